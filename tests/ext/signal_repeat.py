#!/usr/bin/env python3
"""Sends SIGTERM to PID, then SIGHUP, SIGINT and SIGTERM in turn every millisecond until PID has
ended (a zombie has), for at most 60 s: more signals at any moment of its end, its saving and
teardown included. Between them it watches whether PID still catches all three, and sends the
first it does not catch at once: no moment of the end leaves one to its default.
usage: signal_repeat.py PID"""
import os
import signal
import sys
import time

SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGTERM)
pid = int(sys.argv[1])


def status_lines():
    """The lines of PID's status, none once it has ended."""
    # The shell that started PID reaps it as soon as it ends, even between the open and the read.
    try:
        with open(f"/proc/{pid}/status") as status:
            lines = status.read().splitlines()
    except (FileNotFoundError, ProcessLookupError):
        return []
    return [] if "State:\tZ (zombie)" in lines else lines


def uncaught(lines):
    """The first of the signals PID does not catch, or None."""
    mask = next(int(line.split()[1], 16) for line in lines if line.startswith("SigCgt:"))
    return next((s for s in SIGNALS if not mask >> (s - 1) & 1), None)


os.kill(pid, signal.SIGTERM)
sent = 1
deadline = time.monotonic() + 60
due = time.monotonic() + 0.001
while lines := status_lines():
    now = time.monotonic()
    if now > deadline:
        sys.exit("signal_repeat: still running 60 s after SIGTERM")
    left = uncaught(lines)
    if left is None and now < due:
        time.sleep(0.0001)
        continue
    try:
        os.kill(pid, left or SIGNALS[sent % len(SIGNALS)])
    except ProcessLookupError:
        break
    sent += 1
    due = now + 0.001
print(f"signal_repeat: {sent} signals sent")
