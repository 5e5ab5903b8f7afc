#!/usr/bin/env python3
"""norvela-cli starts its commands that do not draw without Qt and the printing stack (and
binds ICU and OpenSSL only when a command uses them), and hands the drawing ones to norvela-cli-print beside it with the caller's arguments and exit code.

  cli_start_test.py NORVELA_CLI NORVELA_CLI_PRINT
"""
import os
import subprocess
import sys
import tempfile

cli, helper = sys.argv[1], sys.argv[2]
failures = []


def needed(path):
    out = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True)
    return [line.split("[")[1].rstrip("]") for line in out.stdout.splitlines() if "(NEEDED)" in line]


libs = needed(cli)
for lib in libs:
    if any(lib.startswith(p) for p in ("libQt6", "libcups", "libharfbuzz", "libfontconfig")):
        failures.append(f"norvela-cli links {lib}")
    # Bound on first use (cli/LazyLibrary.h): a new call of theirs needs its stub.
    if any(lib.startswith(p) for p in ("libicu", "libssl", "libcrypto")):
        failures.append(f"norvela-cli loads {lib} at its start: a function of it lacks its stub")
if not any(lib.startswith("libQt6Gui") for lib in needed(helper)):
    failures.append("norvela-cli-print does not link Qt Gui: the check above proves nothing")

with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               QT_QPA_PLATFORM="offscreen")
    # A drawing command's refusal of its arguments comes from norvela-cli-print, through
    # norvela-cli, with its exit code and its message.
    r = subprocess.run([cli, "--yes", "render"], capture_output=True, text=True, env=env)
    if r.returncode != 2 or "usage: norvela-cli render" not in r.stderr:
        failures.append(f"render without arguments: {r.returncode} {r.stderr!r}")
    r = subprocess.run([cli, "version"], capture_output=True, text=True, env=env)
    if r.returncode != 0 or not r.stdout.startswith("norvela-cli "):
        failures.append(f"version: {r.returncode} {r.stdout!r}")
    # Alone, the drawing program leaves the other commands to norvela-cli.
    r = subprocess.run([helper, "count", "--file", "x"], capture_output=True, text=True, env=env)
    if r.returncode != 2:
        failures.append(f"norvela-cli-print count: {r.returncode} {r.stderr!r}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
