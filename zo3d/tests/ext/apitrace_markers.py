"""Runs one gtest case under apitrace and splits the dump at the test's debug
markers (markTrace in the GL test support): each marker's text names the
OpenGL calls that follow it, up to the next marker."""
import os
import re
import subprocess
import tempfile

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


def traced_sections(test, gtest_filter):
    """The marked sections of the trace of one run of test with gtest_filter."""
    # apitrace preloads its wrapper in front of the sanitizer runtime.
    env = dict(os.environ, ASAN_OPTIONS='verify_asan_link_order=0:detect_leaks=0')
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, 'run.trace')
        subprocess.run(['apitrace', 'trace', '--api', 'gl', '-o', trace, test, '--gtest_filter=' + gtest_filter],
                       env=env, check=True)
        dump = subprocess.run(['apitrace', 'dump', '--color=never', trace], env=env, check=True,
                              capture_output=True, text=True).stdout
    return sections(dump)
