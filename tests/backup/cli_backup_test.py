"""norvela-cli backup / restore on a scratch data folder, as a timer job would run them."""
import fcntl
import os
import subprocess
import sys
import tempfile

CLI = sys.argv[1]


def run(env, *args, expect=0):
    p = subprocess.run([CLI, *args], capture_output=True, env=env)
    if p.returncode != expect:
        print("exit", p.returncode, "expected", expect, args, p.stderr.decode())
        sys.exit(1)
    return p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("cp932")


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("cp932"))


with tempfile.TemporaryDirectory() as d:
    env = dict(os.environ, HOME=d + "/home", XDG_DATA_HOME=d + "/data",
               XDG_RUNTIME_DIR=d + "/run", XDG_DOCUMENTS_DIR=d + "/docs", LC_ALL="C.UTF-8")
    os.makedirs(env["XDG_RUNTIME_DIR"])
    data = os.path.join(d, "data", "tavrin", "kiv")
    main = os.path.join(data, "メインユーザー")
    backups = os.path.join(d, "backups")
    run(env, "demo")
    book_count, _ = run(env, "count", "--file", os.path.join(main, "kiv.ndb"))

    # Without the backup switched on in the options nothing is written.
    _, err = run(env, "backup", expect=1)
    assert "バックアップの設定をしてください。" in err, err

    write(os.path.join(main, "KivUser.ini"),
          "[OPT]\r\nRITU=120\r\n[HBACK]\r\nON=1\r\nPATH=%s\r\nSU=2\r\n" % backups)
    # The backup folder itself is never made (an unplugged disk).
    _, err = run(env, "backup", expect=1)
    assert "ファイルのコピーに失敗しました。" in err, err
    assert not os.path.exists(backups)

    os.makedirs(backups)
    sets = []
    for _ in range(3):
        out, _ = run(env, "backup")
        sets.append(out.strip())
    base = os.path.join(backups, "メインユーザー")
    assert sets == [base + "/SV1", base + "/SV2", base + "/SV1"], sets
    assert sorted(os.listdir(base)) == ["SV1", "SV2"], os.listdir(base)
    ls2 = read(os.path.join(main, "back.ls2")).split("\r\n")
    assert len(ls2) == 3 and ls2[0].startswith("1:保存日：") and ls2[1].startswith("2:保存日："), ls2
    ini = read(os.path.join(main, "KivUser.ini"))
    assert "SU_CU=1" in ini and "RITU=120" in ini, ini
    assert "YMD=" in ini, ini

    # Restore the first set into a new user: the same contacts, the user listed, the schedule
    # of the new user starting afresh; kiv.ini still opens the main user.
    out, err = run(env, "restore", base + "/SV1", "--new-user", "三郎")
    assert out == "%s records restored into 三郎\n" % book_count.strip(), (out, err)
    third = os.path.join(data, "三郎")
    a, _ = run(env, "list", "--file", os.path.join(main, "kiv.ndb"))
    b, _ = run(env, "list", "--file", os.path.join(third, "kiv.ndb"))
    assert a == b
    assert read(os.path.join(data, "userlist.dat")) == "三郎\r\n"
    ini = read(os.path.join(third, "KivUser.ini"))
    assert "SU_CU=0" in ini and "YMD=0" in ini and "RITU=120" in ini, ini
    assert not os.path.exists(os.path.join(data, "kiv.ini")) or "三郎" not in read(
        os.path.join(data, "kiv.ini"))

    # The new user backs up on its own with --user, into its own folder.
    out, _ = run(env, "backup", "--user", "三郎")
    assert out.strip() == os.path.join(backups, "三郎", "SV1"), out
    _, err = run(env, "backup", "--user", "nobody", expect=1)
    assert "no such user" in err, err

    # Names and sets the new-user window refuses are refused here too.
    _, err = run(env, "restore", base + "/SV1", "--new-user", "三郎", expect=1)
    assert "既に存在するユーザーです。" in err, err
    _, err = run(env, "restore", base + "/SV1", "--new-user", "../x", expect=1)
    assert "使用出来ない文字(.)が使われました。" in err, err
    _, err = run(env, "restore", d, "--new-user", "四郎", expect=1)
    assert "コピー元のファイルが存在しません。" in err, err
    assert not os.path.exists(os.path.join(data, "四郎"))

    # A deleted user's folder is taken over only with --yes.
    write(os.path.join(data, "userlist.dat"), "")
    _, err = run(env, "restore", base + "/SV2", "--new-user", "三郎", expect=1)
    assert "既存データが存在します。" in err, err
    run(env, "--yes", "restore", base + "/SV2", "--new-user", "三郎")

    # Both take the program's lock: while Norvela runs they refuse.
    with open(os.path.join(env["XDG_RUNTIME_DIR"], "KivTomo"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        _, err = run(env, "backup", expect=1)
        assert "既に起動されています" in err, err
        _, err = run(env, "restore", base + "/SV1", "--new-user", "五郎", expect=1)
        assert "既に起動されています" in err, err
    assert sorted(os.listdir(base)) == ["SV1", "SV2"]

    _, err = run(env, "restore", base + "/SV1", expect=2)
    assert "usage" in err, err
print("1 passed, 0 failed")
