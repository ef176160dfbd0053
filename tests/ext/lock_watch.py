#!/usr/bin/env python3
"""Holds an flock on PATH (made when missing) as another program would, says "held"
once it has it, then "opened" each time another process opens PATH, until killed.
usage: lock_watch.py PATH"""
import ctypes
import fcntl
import os
import struct
import sys

IN_OPEN = 0x20
EVENT = struct.Struct("iIII")

path = sys.argv[1]
lock = os.open(path, os.O_RDONLY | os.O_CREAT, 0o666)
fcntl.flock(lock, fcntl.LOCK_EX)
libc = ctypes.CDLL(None, use_errno=True)
watch = libc.inotify_init()
if watch < 0 or libc.inotify_add_watch(watch, path.encode(), IN_OPEN) < 0:
    sys.exit("lock_watch: inotify: " + os.strerror(ctypes.get_errno()))
print("held", flush=True)
while True:
    data = os.read(watch, 4096)
    at = 0
    while at < len(data):
        _, mask, _, name_length = EVENT.unpack_from(data, at)
        at += EVENT.size + name_length
        if mask & IN_OPEN:
            print("opened", flush=True)
