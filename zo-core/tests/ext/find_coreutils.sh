#!/bin/bash
# File search against find and stat: the same matches, attributes and tree order.
set -euo pipefail
probe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
T=$work
mkdir -p "$T/data/c.png" "$T/data/sub/deeper" "$T/data/other"
for f in a.png b.png c.png/inner.png sub/s.png sub/deeper/d.png sub/t.txt other/o.png; do
    printf '%s' "$f" > "$T/data/$f"
done
chmod o+w "$T/data/b.png" "$T/data/sub"

"$probe" find "$T/data/*.png" 1 | cut -d' ' -f2- | sort > "$T/ours.txt"
find "$T/data" -name '*.png' | sort > "$T/find.txt"
diff "$T/find.txt" "$T/ours.txt"

"$probe" find "$T/data/*" 1 | while read -r attributes path; do
    read -r kind mode < <(stat -c '%F %a' "$path" | sed 's/^regular empty file/regular/; s/^regular file/regular/')
    expected=0
    case "$kind" in regular) expected=1 ;; directory) expected=8 ;; esac
    if (( 8#$mode & 2 )); then expected=$((expected + 4)); fi
    test "$attributes" -eq "$expected" || { echo "$path: $attributes, stat says $kind $mode"; exit 1; }
done
test "$("$probe" find "$T/data/b.png" 0 | cut -d' ' -f1)" -eq 5

mkdir -p "$T/D/A/A1" "$T/D/A/A2" "$T/D/B/B1"
for d in D D/A D/A/A1 D/A/A2 D/B D/B/B1; do : > "$T/$d/f.txt"; done
"$probe" find "$T/D/*.txt" 1 | cut -d' ' -f2- > "$T/order.txt"
printf "$T/%s/f.txt\n" D D/B/B1 D/A/A2 D/A/A1 D/B D/A | diff - "$T/order.txt"
