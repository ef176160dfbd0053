#!/usr/bin/env python3
"""Fails when a configured key shows up where it must not.

usage: key_hygiene.py SOURCE_DIR BUILD_DIR BINARY...

Looks for each key's 32 raw bytes and its 64 hex digits (either case) in the
binaries (the game's libraries, zo-crypt), compile_commands.json and the output
of a fresh configure and build of zo-crypt; checks that the generated key
header is not under version control. Never prints a key.
"""
import os
import re
import shutil
import subprocess
import sys

source_dir, build_dir, binaries = sys.argv[1], sys.argv[2], sys.argv[3:]


def configured_keys():
    keys = {}
    with open(os.path.join(build_dir, "CMakeCache.txt")) as cache:
        for line in cache:
            m = re.match(r"(ZO_SCRIPT_KEY|ZO_SAVE_KEY):STRING=([0-9a-fA-F]{64})$", line.strip())
            if m:
                keys[m.group(1)] = m.group(2)
    if sorted(keys) != ["ZO_SAVE_KEY", "ZO_SCRIPT_KEY"]:
        sys.exit("the build tree's cache lacks a key setting")
    return keys


def patterns(hex_key):
    return [bytes.fromhex(hex_key), hex_key.lower().encode(), hex_key.upper().encode()]


failures = []


def check(what, data, keys):
    for name, key in keys.items():
        if any(p in data for p in patterns(key)):
            failures.append(f"{name} occurs in {what}")


keys = configured_keys()
for path in binaries + [os.path.join(build_dir, "compile_commands.json")]:
    with open(path, "rb") as f:
        check(path, f.read(), keys)

tracked = subprocess.run(["git", "-C", source_dir, "ls-files"], capture_output=True, text=True, check=True).stdout
if "GameKeyBytes.h" in tracked:
    failures.append("the generated key header is under version control")

# A fresh tree with the same keys: its configure and build output, and its products.
# The keys go in through an initial cache file, never on a command line.
tree = os.path.join(build_dir, "key-hygiene")
shutil.rmtree(tree, ignore_errors=True)
os.makedirs(tree)
initial = os.path.join(tree, "keys.cmake")
with open(initial, "w") as f:
    for name, key in keys.items():
        f.write(f'set({name} "{key}" CACHE STRING "")\n')
configure = ["cmake", "-C", initial, "-S", source_dir, "-B", tree, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
             "-DZO_BUILD_TESTS=OFF", "-DZO_BUILD_BENCH=OFF"]
if shutil.which("ccache"):
    configure += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]
output = b""
for command in (configure, ["cmake", "--build", tree, "--target", "zo-crypt", "-j", "3"]):
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output += run.stdout
    if run.returncode != 0:
        check("the fresh tree's output", output, keys)
        sys.exit("the fresh tree failed to build" + ("; " + "; ".join(failures) if failures else ""))
check("the configure and build output", output, keys)
for name in ("zo-crypt", "compile_commands.json"):
    for folder, _, files in os.walk(tree):
        if name in files:
            with open(os.path.join(folder, name), "rb") as f:
                check(f"the fresh tree's {name}", f.read(), keys)

# A value that is no key fails the configure, and the message does not repeat it.
bad = "0123456789abcdefXYZ"
run = subprocess.run(["cmake", "-S", source_dir, "-B", tree, f"-DZO_SCRIPT_KEY={bad}"], stdout=subprocess.PIPE,
                     stderr=subprocess.STDOUT)
if run.returncode == 0:
    failures.append("a bad ZO_SCRIPT_KEY configured")
if bad.encode() in run.stdout:
    failures.append("the configure error repeats the bad key")
shutil.rmtree(tree, ignore_errors=True)

if failures:
    sys.exit("\n".join(failures))
print("no key found")
