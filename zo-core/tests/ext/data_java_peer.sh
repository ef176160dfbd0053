#!/bin/bash
# Big-endian data against java.io.DataOutputStream and DataInputStream, both ways.
set -euo pipefail
probe=$1
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The virtual machines keep no performance data: it goes to /tmp/hsperfdata_$USER, whatever TMPDIR says.
javac -J-XX:-UsePerfData -d "$work" "$here/DataPeer.java"
long=$(head -c 32767 /dev/zero | tr '\0' x)

java -XX:-UsePerfData -cp "$work" DataPeer write "$work/java.bin"
"$probe" data-read "$work/java.bin" '?BhifdUUU' > "$work/values.txt"
printf '%s\n' 1 254 -2 -5 1 1 abc héllo "$long" | diff - "$work/values.txt"

"$probe" data-write "$work/ours.bin" '?BhifdUUU' 1 254 -2 -5 1.0 1.0 abc héllo "$long"
java -XX:-UsePerfData -cp "$work" DataPeer read "$work/ours.bin"
cmp "$work/java.bin" "$work/ours.bin"
