#!/bin/bash
# Builds an up-to-date companion tree once more, as its own test does while the
# tree's tests run, and expects no file of its data folders to be written again:
# a test reading one then would find it missing or half copied.
# usage: rebuild_writes_nothing.sh BUILD_TREE_SCRIPT SETTINGS TREE
set -euo pipefail
script=$1 settings=$2 tree=$3

# Every file below the data folders with its inode, size and time of change.
listing() {
  (cd "$tree" && find data coverage -type f -printf '%p %i %s %C@\n' | sort)
}
before=$(listing)
[[ -n $before ]] || { echo "no data folders in $tree" >&2; exit 1; }
cmake -DSETTINGS="$settings" -P "$script" >/dev/null
after=$(listing)
if [[ $before != "$after" ]]; then
  echo "the build of the up-to-date tree $tree wrote these files again:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || :
  exit 1
fi
echo "$(wc -l <<<"$before") files left as they were"
