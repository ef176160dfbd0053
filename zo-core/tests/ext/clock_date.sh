#!/bin/bash
# The microsecond wall clock lies within 50 ms of date's, taken around it.
set -euo pipefail
probe=$1
before=$(date +%s%6N)
ours=$("$probe" now-micros)
after=$(date +%s%6N)
test "$ours" -ge $((before - 50000)) && test "$ours" -le $((after + 50000))
