#!/usr/bin/env bash
# Builds the musicians' manual as standalone HTML with its pictures beside it:
#   OUT/manual.html
#   OUT/manual-images/editor.png          the editor, from docs/
#   OUT/manual-images/preset-NAME.png     each factory preset on the demo chord
# What the code knows is written here from the programs themselves, so the
# manual cannot fall behind them; the rest of the text is docs/manual.md,
# whose marker lines say where:
#   "<!-- controls: ... -->"   before the controls table, which gets each
#                              control's range and default from
#                              veltrano-manual-tables (beside veltrano-render);
#   "<!-- factory presets -->" the presets section, from the render tool's
#                              own preset list, with a spectrogram of each;
#   "<!-- render options -->"  the render tool's --help, as it prints it.
#
# Usage: scripts/build-manual.sh path/to/veltrano-render OUT
# Needs pandoc (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

render=$(realpath "$1")
tables=$(dirname "$render")/veltrano-manual-tables
out=$(realpath -m "$2")
controls_marker='<!-- controls: the build adds each control'"'"'s range and default -->'
presets_marker='<!-- factory presets -->'
options_marker='<!-- render options -->'
for marker in "$controls_marker" "$presets_marker" "$options_marker"; do
    grep -qxF "$marker" docs/manual.md || { echo "docs/manual.md lacks the line $marker" >&2; exit 1; }
done
[ -x "$tables" ] || { echo "no $tables: build the target veltrano-manual-tables" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/manual-images"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

install -m 644 docs/editor.png "$out/manual-images/editor.png"

# --list-presets prints a header line, then one preset a line in columns that
# are two or more spaces apart: name, shape, rate, depth, dry/wet, volume.
"$render" --list-presets | tail -n +2 | sed -E 's/ {2,}/\t/g' > "$work/presets.tsv"
[ -s "$work/presets.tsv" ] || { echo "$render lists no presets" >&2; exit 1; }

section=$work/presets.md
cat > "$section" <<'INTRO'
Each picture is the spectrogram of the tool's built-in demo, a four-second A
major chord, before (left) and after the preset (right): time runs across,
pitch upwards, and the vibrato shows as every partial of the chord wobbling,
the higher ones wider. The pitch swing is the furthest the preset bends the
pitch up and down, in cents (100 cents make a semitone); at audio rates
it is heard not as a bend but as how strong the new tones are.

INTRO

while IFS=$'\t' read -r name shape rate depth dry_wet volume; do
    slug=$(echo "$name" | tr '[:upper:]' '[:lower:]' | sed -E 's/[^a-z0-9]+/-/g; s/^-|-$//g')
    picture=preset-$slug.png
    "$render" --demo --preset "$name" -o "$work/$slug.wav" --spectrogram "$out/manual-images/$picture" > "$work/render.log" 2>&1 \
        || { cat "$work/render.log" >&2; exit 1; }

    # The pitch bends by the speed of the delay's sweep: depth x pi/2 with
    # the sine LFO, depth x 1 with the triangle (the one labelled "Square").
    awk -v name="$name" -v shape="$shape" -v rate="$rate" -v depth="$depth" -v mix="$dry_wet" \
        -v volume="$volume" -v picture="$picture" 'BEGIN {
        pi = 3.14159265358979
        label = shape == "square" ? "Square" : "Sine"
        speed = depth / 100 * (shape == "square" ? 1 : pi / 2)
        up = 1200 * log(1 + speed) / log(2)
        if (speed < 1)
            swing = sprintf("+%.0f / −%.0f cents", up, -1200 * log(1 - speed) / log(2))
        else
            swing = sprintf("+%.0f cents, and backwards", up)
        longest = depth / 100 * (0.1 / rate) * 5
        delay = longest >= 1 ? sprintf("%.2f s", longest) : longest >= 0.001 ? sprintf("%.1f ms", longest * 1000) \
                                                                              : sprintf("%.3f ms", longest * 1000)
        sign = volume < 0 ? "−" : volume > 0 ? "+" : ""
        printf "### %s\n\n", name
        printf "| Shape | Rate | Depth | Dry/Wet | Volume | Pitch swing | Longest delay |\n"
        printf "|---|---|---|---|---|---|---|\n"
        printf "| \"%s\" | %s Hz | %s %% | %s %% | %s%s dB | %s | %s |\n\n", label, rate, depth, mix, sign, (volume < 0 ? -volume : volume), swing, delay
        printf "![The demo chord before and after %s](%s)\n\n", name, picture
    }' >> "$section"
done < "$work/presets.tsv"

# Name, range and default of each parameter, tab-separated.
"$tables" > "$work/controls.tsv"
[ -s "$work/controls.tsv" ] || { echo "$tables lists no parameters" >&2; exit 1; }

{
    echo '```'
    "$render" --help
    echo '```'
} > "$work/options.md"

# docs/manual.md with the sections in place of their marker lines, and the
# controls table that follows its marker with two more columns after the
# first: every row must name a parameter, and every parameter needs a row.
awk -F '\t' -v controls="$controls_marker" -v presets="$presets_marker" -v presets_file="$section" \
    -v options="$options_marker" -v options_file="$work/options.md" '
    FILENAME != "docs/manual.md" { range[$1] = $2; default_[$1] = $3; next }
    $0 == presets { while ((getline line < presets_file) > 0) print line; next }
    $0 == options { while ((getline line < options_file) > 0) print line; next }
    $0 == controls { row = 0; in_table = 1; next }
    in_table && match($0, /^\|[^|]*\|/) {
        first = substr($0, 1, RLENGTH); rest = substr($0, RLENGTH + 1)
        if (row == 0)
            added = " Range | Default |"
        else if (row == 1)
            added = "---|---|"
        else {
            name = first; gsub(/^\| \*\*|\*\* \|$/, "", name)
            if (!(name in range)) { print "docs/manual.md: no parameter is called " name > "/dev/stderr"; failed = 1 }
            added = " " range[name] " | " default_[name] " |"
            shown[name] = 1
        }
        row++
        print first added rest
        next
    }
    { in_table = 0; print }
    END {
        for (name in range)
            if (!(name in shown)) { print "docs/manual.md: the controls table lacks " name > "/dev/stderr"; failed = 1 }
        exit failed
    }' "$work/controls.tsv" docs/manual.md > "$work/manual.md"

# Pictures sit in manual-images/ beside the page; the Markdown names them
# without a folder, as docs/manual.md does for the editor's picture.
cat > "$work/images.lua" <<'LUA'
function Image (image)
  if not image.src:find ("/", 1, true) then
    image.src = "manual-images/" .. image.src
  end
  return image
end
LUA

pandoc --standalone --template=docs/manual-template.html --lua-filter="$work/images.lua" \
    --toc --toc-depth=2 --no-highlight --columns=1000 --from=markdown --to=html5 \
    --output="$out/manual.html" "$work/manual.md"

# Every picture the page shows must be there.
missing=0
while IFS= read -r src; do
    [ -f "$out/$src" ] || { echo "manual.html shows a missing picture: $src" >&2; missing=1; }
done < <(grep -o '<img src="[^"]*"' "$out/manual.html" | sed 's/^<img src="//; s/"$//')
[ "$missing" -eq 0 ]
echo "manual: $out/manual.html, $(ls "$out/manual-images" | wc -l) pictures"
