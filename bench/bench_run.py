#!/usr/bin/env python3
"""Runs a benchmark program once with the given arguments. Fails when the program fails or when
any of its benchmarks ended with an error (SkipWithError), which its exit status does not show:
the library's JSON report, written to a folder of its own, says which."""
import json
import os
import subprocess
import sys
import tempfile


def main():
    program, arguments = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "report.json")
        status = subprocess.call([program, *arguments, "--benchmark_out=" + report, "--benchmark_out_format=json"])
        if status != 0:
            print(f"{program} ended with status {status}", file=sys.stderr)
            return 1
        try:
            with open(report) as file:
                benchmarks = json.load(file).get("benchmarks", [])
        except (OSError, ValueError) as e:
            print(f"{program} wrote no report: {e}", file=sys.stderr)
            return 1
    errors = [b for b in benchmarks if b.get("error_occurred")]
    for b in errors:
        print(f"benchmark {b['name']} ended with an error: {b.get('error_message', '')}", file=sys.stderr)
    return 1 if errors else 0


sys.exit(main())
