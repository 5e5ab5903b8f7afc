"""What the norvela-cli tests of the print folder share: running the command with its expected
exit code, a check that ends the test, and a scratch user's environment (HOME and the XDG folders
inside one temporary folder)."""
import os
import subprocess
import sys
import tempfile

CLI = sys.argv[1]


def run(*args, expect=0, env=None):
    p = subprocess.run([CLI, *args], capture_output=True, env=env)
    if p.returncode != expect:
        print("exit", p.returncode, "expected", expect, args, p.stderr.decode())
        sys.exit(1)
    return p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


def check(cond, what):
    if not cond:
        print("FAILED:", what)
        sys.exit(1)


def scratch_user():
    """A temporary home and the environment that points every user folder into it."""
    home = tempfile.mkdtemp()
    env = dict(os.environ)
    env.update(HOME=home, XDG_DATA_HOME=home + "/share", XDG_CONFIG_HOME=home + "/config",
               XDG_DOCUMENTS_DIR=home + "/docs", XDG_RUNTIME_DIR=home + "/run",
               QT_QPA_PLATFORM="offscreen")
    os.makedirs(home + "/docs", exist_ok=True)
    os.makedirs(home + "/run", mode=0o700, exist_ok=True)
    return home, env
