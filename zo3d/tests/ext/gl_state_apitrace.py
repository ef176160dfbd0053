#!/usr/bin/env python3
"""Traces the real-driver pass scenarios with apitrace and checks that the
driver saw exactly the calls the fake OpenGL records for them.

    gl_state_apitrace.py GLDRIVERTEST
"""
import sys

from apitrace_markers import traced_sections

# Calls between the test's markers, as the fake tests pin them.
EXPECTED = {
    'source-only pass': ['glBlendFunc(sfactor = GL_SRC_ALPHA, dfactor = GL_ZERO)'],
    'equal pass': [],
    'forced pass': 9,
}


def main():
    found = traced_sections(sys.argv[1], 'GLStateDriver.TracedScenarios')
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
