#!/usr/bin/env python3
"""Checks a written particle description with Python's own number formatting and a
stdlib reading of the property rules (lower-case keys, ';' ends a pair, '--' starts a
comment).

  particle_check.py written.prs expected.txt

expected.txt holds one line per key: the lower-case key and the numbers it must carry.
Prints "ok <keys>" or the problems, exiting 1.
"""
import sys


def properties(text):
    """key -> value text, as the engine's property parser pairs them."""
    found = {}
    for line in text.split("\n"):
        line = line.split("--", 1)[0]
        for pair in line.split(";"):
            if "=" not in pair:
                continue
            key, value = pair.split("=", 1)
            found[key.strip().lower()] = value.strip()
    return found


def numbers(words):
    out = []
    for w in words:
        try:
            out.append(float(w))
        except ValueError:
            pass
    return out


def main():
    problems = []
    text = open(sys.argv[1]).read()
    for line in text.split("\n"):
        if line.startswith("--") or " = " not in line:
            continue
        for word in line.split(" = ", 1)[1].split():
            try:
                value = float(word)
            except ValueError:
                continue
            if "%g" % value != word:
                problems.append("%r is not %%g of %r" % (word, value))
    found = properties(text)
    expected = {}
    for line in open(sys.argv[2]):
        words = line.split()
        if words:
            expected[words[0]] = [float(w) for w in words[1:]]
    if sorted(found) != sorted(expected):
        problems.append("keys %s against %s" % (sorted(found), sorted(expected)))
    for key, want in expected.items():
        got = numbers(found.get(key, "").split())
        if len(got) != len(want) or any(abs(a - b) > 1e-5 * max(abs(a), abs(b), 1e-30) for a, b in zip(got, want)):
            problems.append("%s: %s against %s" % (key, got, want))
    if problems:
        print("\n".join(problems))
        sys.exit(1)
    print("ok", len(found))


if __name__ == "__main__":
    main()
