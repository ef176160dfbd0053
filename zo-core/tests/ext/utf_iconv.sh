#!/bin/bash
# UTF conversion against iconv, both ways, on valid text only (iconv refuses what the codec skips).
set -euo pipefail
probe=$1

fixtures=(
    'Hello, world! ~ 0123456789'
    'caf\xc3\xa9 \xc3\xbc\xc3\x9f \xc2\xa9 \xc3\xbf \xc2\x80'
    '\xe4\xb8\xad\xe6\x96\x87 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xed\x95\x9c\xea\xb8\x80 \xef\xbf\xbd'
    '\xf0\x9f\x98\x80\xf0\x9f\x8e\x89 \xf0\x9f\x91\x8d \xf4\x8f\xbf\xbf \xf0\x90\x80\x80'
)
status=0
for fixture in "${fixtures[@]}"; do
    for encoding in UTF-16LE UTF-16BE UTF-32LE UTF-32BE; do
        expected=$(printf "$fixture" | iconv -f UTF-8 -t "$encoding" | xxd -p)
        ours=$(printf "$fixture" | "$probe" utf UTF-8 "$encoding" | xxd -p)
        back=$(printf "$fixture" | iconv -f UTF-8 -t "$encoding" | "$probe" utf "$encoding" UTF-8 | xxd -p)
        if [ "$ours" != "$expected" ] || [ "$back" != "$(printf "$fixture" | xxd -p)" ]; then
            echo "mismatch for $encoding: $fixture" >&2
            status=1
        fi
    done
done
exit $status
