#!/usr/bin/env bash
# The converters show text only: neither SDL2 nor libpng may be among the
# shared libraries they load.
#   converter_libraries.sh PROGRAM...
set -euo pipefail
failures=0
for program in "$@"; do
    libraries=$(ldd "$program")
    if grep -iE 'sdl|png' <<<"$libraries"; then
        echo "$program loads SDL2 or libpng" >&2
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
