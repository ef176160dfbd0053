#!/usr/bin/env python3
"""Traces every fixed-function template's passes on the real driver and
compares the calls of each pass with the list worked out by hand.

    template_passes_apitrace.py GL1CONTEXTTEST EXPECTED_LIST

The list holds a "NAME PASS" line per pass and its calls indented below it,
one a line; "#" starts a comment and {colour} and {mask} stand for the texture
objects the test's "textures" marker names. Only the calls between a pass's
marker and the "draw" marker after it count: the setup before the first pass,
the triangles drawn between passes and the test's end are not compared.
"""
import difflib
import sys

from apitrace_markers import traced_sections


def expected_passes(path):
    """Pass name to its list of calls, in the file's order."""
    passes, current = {}, None
    with open(path) as lines:
        for line in lines:
            text = line.split('#', 1)[0].rstrip()
            if not text:
                continue
            if not text[0].isspace():
                current = passes.setdefault(text, [])
            elif current is None:
                raise SystemExit(f'{path}: a call before the first pass: {text.strip()}')
            else:
                current.append(text.strip())
    return passes


def main():
    test, path = sys.argv[1:3]
    found = traced_sections(test, 'GL1ContextDriver.TracedTemplatePasses')
    marker = [key for key in found if key.startswith('textures ')]
    if len(marker) != 1:
        raise SystemExit('no "textures" marker in the trace')
    colour, mask = marker[0].split()[1:]
    traced = [key for key in found if key not in (marker[0], 'draw')]
    expected = expected_passes(path)
    failures = []
    if traced != list(expected):
        failures.append(f'passes traced: {traced}\npasses expected: {list(expected)}')
    for name, calls in expected.items():
        want = [call.replace('{colour}', colour).replace('{mask}', mask) for call in calls]
        got = found.get(name, [])
        if got != want:
            diff = difflib.unified_diff(want, got, 'expected', 'traced', lineterm='')
            failures.append(f'{name}:\n' + '\n'.join(diff))
    for failure in failures:
        print(failure)
    print(f'{len(expected) - len(failures)} of {len(expected)} passes as expected')
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
