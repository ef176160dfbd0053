#!/usr/bin/env python3
"""Traces the real-driver pass scenarios with apitrace and checks that the
driver saw exactly the calls the fake OpenGL records for them.

    gl_state_apitrace.py GLDRIVERTEST
"""
import os
import re
import subprocess
import sys
import tempfile

# Calls between the test's markers, as the fake tests pin them.
EXPECTED = {
    'source-only pass': ['glBlendFunc(sfactor = GL_SRC_ALPHA, dfactor = GL_ZERO)'],
    'equal pass': [],
    'forced pass': 9,
}

CALL = re.compile(r'^\d+ (gl\w+\(.*\))')
MARKER = re.compile(r'glDebugMessageInsert\(.*buf = "([^"]*)"')


def sections(dump):
    """The calls after each marker, up to the next one."""
    found, current = {}, None
    for line in dump.splitlines():
        call = CALL.match(line)
        if not call:
            continue
        marker = MARKER.search(call.group(1))
        if marker:
            current = marker.group(1)
            found[current] = []
        elif current is not None:
            found[current].append(call.group(1))
    return found


def main():
    test = sys.argv[1]
    env = dict(os.environ, ASAN_OPTIONS='verify_asan_link_order=0:detect_leaks=0')
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, 'scenarios.trace')
        subprocess.run(['apitrace', 'trace', '-o', trace, test, '--gtest_filter=GLStateDriver.TracedScenarios'],
                       env=env, check=True)
        dump = subprocess.run(['apitrace', 'dump', '--color=never', trace], env=env, check=True,
                              capture_output=True, text=True).stdout
    found = sections(dump)
    failures = 0
    for name, expected in EXPECTED.items():
        calls = found.get(name)
        if calls is None:
            print(f'marker "{name}" not in the trace')
            failures += 1
        elif (len(calls) != expected) if isinstance(expected, int) else (calls != expected):
            print(f'{name}: expected {expected}, traced {calls}')
            failures += 1
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
