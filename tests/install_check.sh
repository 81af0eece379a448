#!/bin/sh
# Installs the build under a fresh prefix and checks that the programs and
# their manual pages arrive, and that the manual pages format without
# warnings.
set -eu
build_dir=$1
source_dir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for tool in zorvanik velbrum quodex zorvanik-find; do
    test -x "$prefix/bin/$tool" || { echo "missing $prefix/bin/$tool"; exit 1; }
    page="$prefix/share/man/man1/$tool.1"
    test -f "$page" || { echo "missing $page"; exit 1; }
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
    cmp -s "$page" "$source_dir/docs/man/$tool.1" || { echo "$page differs"; exit 1; }
done
echo "installed and formatted: zorvanik velbrum quodex zorvanik-find"
