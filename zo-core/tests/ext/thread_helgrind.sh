#!/bin/bash
# The thread, mutex and functor tests under helgrind, in a build without sanitizers.
# Left out: the tests that provoke a failing pthread_create and a stray unlock on purpose.
set -euo pipefail
tests=$1
here=$(dirname "$0")
valgrind --tool=helgrind --error-exitcode=9 --suppressions="$here/helgrind.supp" \
    "$tests" --gtest_filter='-Thread.CreationFailureThrowsAndFreesTheCopy:Mutex.UnlockByAnotherThreadLeavesTheLockHeld'
