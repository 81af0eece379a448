#!/bin/sh
# Runs every convert command that README.md and the manual pages give, as
# written, on the outputs of the README's walkthrough, and checks that each
# makes, from the start of its raw file, a picture of the size it names.
# Exits 77 (skipped) where ImageMagick is not installed.
set -eu
samples=$1
velbrum=$2
quodex=$3
source_dir=$4
if ! command -v convert >/dev/null 2>&1 || ! command -v identify >/dev/null 2>&1; then
    echo "ImageMagick's convert is not installed: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$samples/SAMPLE.DAT" "$samples/DIRECT.DAT" "$work/"
cd "$work"

# The walkthrough, with its replies.
printf '257\n960\nOUT.RAW\n' | "$velbrum" SAMPLE.DAT >/dev/null
printf 'PLANET.RAW\n' | "$quodex" DIRECT.DAT >/dev/null

# README: indented lines that begin with "convert " or "$ convert ".
# Manual pages: lines that begin with "convert ", roff's \- being -.
{
    sed -n 's/^    \(\$ \)\{0,1\}\(convert .*\)$/\2/p' "$source_dir/README.md"
    for page in "$source_dir"/docs/man/*.1; do
        sed -n 's/^\(convert .*\)$/\1/p' "$page" | sed 's/\\-/-/g'
    done
} >commands
[ -s commands ] || { echo "no convert command found in the documentation"; exit 1; }

status=0
while IFS= read -r command; do
    rm -f ./*.png
    if ! sh -c "$command" >out.txt 2>err.txt || [ -s err.txt ]; then
        echo "fails as written: $command"
        cat err.txt
        status=1
        continue
    fi
    size=$(printf '%s\n' "$command" | sed -n 's/.*-size \([0-9]*x[0-9]*\) .*/\1/p')
    raw=$(printf '%s\n' "$command" | sed -n 's/.*rgb:\([A-Za-z0-9_.]*\).*/\1/p')
    picture=${command##* }
    shown=$(identify -format '%wx%h' "$picture")
    if [ "$shown" != "$size" ]; then
        echo "$command: a picture of $shown, not $size"
        status=1
        continue
    fi
    head -c $((${size%x*} * ${size#*x} * 3)) "$raw" >expected.rgb
    convert "$picture" -depth 8 rgb:shown.rgb
    if ! cmp -s expected.rgb shown.rgb; then
        echo "$command: the picture is not the start of $raw"
        status=1
        continue
    fi
    echo "works as written: $command"
done <commands
exit $status
