# Reads the installed layout (plugin/packaging/layout.txt, described there).
#   source scripts/lib/layout.sh

layout_file=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/plugin/packaging/layout.txt

# Prints the lines of one platform (deb or win) without the platform:
# "WHAT PATH" or "WHAT STAGED FOLDER", in the file's order.
layout_entries() {
    local platform what rest
    while read -r platform what rest; do
        [ "$platform" != "$1" ] || printf '%s %s\n' "$what" "$rest"
    done < "$layout_file"
}

# Prints where one platform puts WHAT (the rest of its line); fails when the
# layout does not name it.
layout_of() {
    local what rest
    while read -r what rest; do
        [ "$what" != "$2" ] || { printf '%s\n' "$rest"; return 0; }
    done < <(layout_entries "$1")
    echo "the layout has no $1 $2" >&2
    return 1
}
