#!/bin/bash
# A full device makes the write fail with the file's name, the size and the reason.
set -uo pipefail
probe=$1
message=$("$probe" write-file /dev/full 10 2>&1 >/dev/null)
status=$?
test "$status" -ne 0 && test "$message" = "Failed to write 10 bytes to /dev/full: No space left on device"
