# What the two package tests share: the build, the release under test and its
# older stand-in, the layout, the user's folders the tests make, and the check
# of the musicians' manual. Sourced by debian-package.sh and
# windows-installer.sh after they cd to the repository, with the Linux build
# folder as their first argument.

source scripts/lib/common.sh
source scripts/lib/layout.sh

linux_build=$(realpath "${1:?the Linux build folder}")
version=$(cat "$linux_build/plugin/packaging/version")

# The older release both tests install first: lower than this one, with one
# preset this one lacks.
old_version=0.0.1
dpkg --compare-versions "$old_version" lt "$version" || { echo "$old_version is not older than $version" >&2; exit 1; }
old_only_preset="Old Factory Sweep.vstpreset"

scratch=$(mktemp -d)
# Folders made for the user's own presets, as the first of them that did not
# exist before (removed with what is in them when the test ends).
made_dirs=()
remove_scratch() {
    local dir
    for dir in "${made_dirs[@]}"; do rm -rf "$dir"; done
    rm -rf "$scratch"
}

# Makes DIR and remembers the outermost folder that this made.
make_user_dir() {
    local dir=$1 top=""
    while [ ! -e "$dir" ]; do
        top=$dir
        dir=$(dirname "$dir")
    done
    mkdir -p "$1"
    [ -z "$top" ] || made_dirs+=("$top")
}

# The manual in FOLDER, whose package lists the files of that folder (paths
# relative to it) in LISTING: manual.html and every picture it shows are in
# the package, and it has a section for every preset the render tool lists.
check_manual() {
    local folder=$1 listing=$2 where=$3 src name pictures=0
    if ! grep -qx 'manual.html' "$listing" || [ ! -f "$folder/manual.html" ]; then
        fail "$where: no manual.html"
        return
    fi
    while IFS= read -r src; do
        pictures=$((pictures + 1))
        grep -qxF "$src" "$listing" && [ -f "$folder/$src" ] || fail "$where: manual.html shows a picture that is not shipped: $src"
    done < <(grep -o '<img src="[^"]*"' "$folder/manual.html" | sed 's/^<img src="//; s/"$//')
    while IFS= read -r name; do
        grep -qF ">$name</h3>" "$folder/manual.html" || fail "$where: the manual has no section for the preset \"$name\""
    done < <("$linux_build/tools/veltrano-render" --list-presets | tail -n +2 | sed -E 's/ {2,}.*//')
    [ "$pictures" -gt 0 ] || fail "$where: manual.html shows no pictures"
    echo "$where: manual.html with $pictures pictures"
}
