"""norvela-cli csv import / export on the current user's book in a scratch data folder."""
import os
import subprocess
import sys
import tempfile

CLI = sys.argv[1]


def run(env, *args, expect=0, cwd=None):
    p = subprocess.run([CLI, *args], capture_output=True, env=env, cwd=cwd)
    if p.returncode != expect:
        print("exit", p.returncode, "expected", expect, args, p.stderr.decode())
        sys.exit(1)
    return p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


with tempfile.TemporaryDirectory() as d:
    env = dict(os.environ, HOME=d + "/home", XDG_DATA_HOME=d + "/data",
               XDG_DOCUMENTS_DIR=d + "/docs", LC_ALL="C.UTF-8")
    os.makedirs(env["XDG_DOCUMENTS_DIR"])
    user = os.path.join(d, "data", "tavrin", "kiv", "メインユーザー")
    book = os.path.join(user, "kiv.ndb")

    src = os.path.join(d, "in.csv")
    with open(src, "wb") as f:
        f.write('名前,カナ,大分類,生年月日,備考１\r\n'
                '"山田 ""T"" 太郎",ﾔﾏﾀﾞ,東京,H1/1/8,"a,b"\r\n'
                '鈴木,ｽｽﾞｷ,大阪,1970/1/2,\r\n'.encode("cp932"))
    out, err = run(env, "csv", "import", src)
    assert out == "2 added, 0 skipped\n", out
    assert "正常にインポートされました。" in err, err
    with open(os.path.join(user, "kiv_ms01.nms"), "rb") as f:
        assert f.read().decode("cp932") == "東京\r\n大阪\r\n"

    out, _ = run(env, "list", "--file", book, "--sort", "カナ", "--fields", "名前,生年月日,宛名区分,印字区分")
    assert out == "名前\t生年月日\t宛名区分\t印字区分\n鈴木\t1970/01/02\t0\t1\n" \
                  '山田 "T" 太郎\t1989/01/08\t0\t1\n', repr(out)

    # A save killed before its rename left its temporary file; the next command that takes
    # the lock (here demo, which refuses a book with records) removes it: its process is gone.
    ended = subprocess.Popen(["true"])
    ended.wait()
    stale = os.path.join(user, "kiv.ndb.tmp%d_0" % ended.pid)
    with open(stale, "wb") as f:
        f.write(b"half a book")
    run(env, "demo", expect=1)
    assert not os.path.exists(stale), os.listdir(user)

    # A value that is no date is named by line and field; without --yes nothing comes in.
    bad = os.path.join(d, "bad.csv")
    with open(bad, "wb") as f:
        f.write("名前,生年月日\r\nA,1989/1/8\r\nB,1989/2/30\r\n".encode("cp932"))
    # A bare name is the file of the current folder; one that is not there is named in full.
    _, err = run(env, "csv", "import", "bad.csv", expect=1, cwd=d)
    assert "3行目：[生年月日] 1989/2/30" in err, err
    _, err = run(env, "csv", "import", "nothere.csv", expect=1, cwd=d)
    assert "ファイルが見つかりません。\n" + os.path.join(d, "nothere.csv") in err, err
    out, _ = run(env, "count", "--file", book)
    assert out == "2\n", out


    # Export: a bare name is a file of the current folder, as for every command-line tool;
    # the values come back quoted.
    work = os.path.join(d, "work")
    os.makedirs(work)
    out, _ = run(env, "csv", "export", "list", "--fields", "名前,備考１", "--sort", "カナ",
                 "--where", "宛名区分='0'", cwd=work)
    target = os.path.join(work, "list.CSV")
    assert not os.path.exists(os.path.join(d, "docs", "list.CSV"))
    assert out == "2 written to %s\n" % target, out
    with open(target, "rb") as f:
        assert f.read().decode("cp932") == \
            '"名前","備考１"\r\n"鈴木",""\r\n"山田 ""T"" 太郎","a,b"\r\n'
    _, err = run(env, "csv", "export", "cut", "--where", "宛名区分='0' or", expect=2)
    assert "MakeSql code -1" in err, err
    assert not os.path.exists(os.path.join(d, "docs", "cut.CSV"))
    assert not os.path.exists(os.path.join(work, "cut.CSV"))
    # An existing file is only replaced with --yes.
    _, err = run(env, "csv", "export", "list", "--no-header", expect=1, cwd=work)
    assert "上書きしてよろしいですか" in err, err
    run(env, "--yes", "csv", "export", "./list", "--no-header", "--fields", "名前", cwd=work)
    with open(target, "rb") as f:
        assert f.read().decode("cp932") == '"山田 ""T"" 太郎"\r\n"鈴木"\r\n'

    # A UTF-8 file with LF line ends (LibreOffice, web exports) and a character Shift-JIS
    # cannot hold: refused with the character named, stored as 〓 only when asked for.
    utf8 = os.path.join(d, "utf8.csv")
    with open(utf8, "wb") as f:
        f.write("名前,カナ\n𠮷田 一,ﾖｼﾀﾞ\n".encode("utf-8"))
    _, err = run(env, "csv", "import", utf8, expect=1)
    assert "3行目" not in err and "2行目 [名前] 𠮷: no Shift-JIS form" in err, err
    out, _ = run(env, "count", "--file", book)
    assert out == "2\n", out
    out, _ = run(env, "csv", "import", utf8, "--replace-unmappable")
    assert out == "1 added, 0 skipped\n", out
    out, _ = run(env, "list", "--file", book, "--where", "カナ='ﾖｼﾀﾞ'", "--fields", "名前,敬称")
    assert out == "名前\t敬称\n〓田 一\t様\n", repr(out)
    # Registered as 外字 of the data folder's table, the character comes in as its code and
    # lists as itself.
    with open(utf8, "wb") as f:
        f.write("名前,カナ\n𠮷田 二,ﾖｼﾀﾞﾆ\n".encode("utf-8"))
    out, _ = run(env, "csv", "import", utf8, "--register-unmappable")
    assert out == "1 added, 0 skipped\n", out
    with open(os.path.join(d, "data", "tavrin", "kiv", "gaiji.tbl"), encoding="utf-8") as f:
        assert "F040\tU+20BB7\t𠮷\n" in f.read()
    out, _ = run(env, "list", "--file", book, "--where", "名前='𠮷田 二'", "--fields", "名前")
    assert out == "名前\n𠮷田 二\n", repr(out)
    # Exported in UTF-8 it is the character again; in Shift-JIS its code, and said so.
    made = os.path.join(d, "gaiji-utf8.csv")
    run(env, "csv", "export", made, "--encoding", "utf8", "--fields", "名前",
        "--where", "カナ='ﾖｼﾀﾞﾆ'")
    with open(made, "rb") as f:
        got = f.read()
        assert got == "\ufeff\"名前\"\r\n\"𠮷田 二\"\r\n".encode("utf-8"), got
    _, err = run(env, "csv", "export", os.path.join(d, "gaiji-sjis.csv"), "--fields", "名前",
                 "--where", "カナ='ﾖｼﾀﾞﾆ'")
    assert "外字1文字は外字のコードのまま書き出しました。" in err, err
    with open(os.path.join(d, "gaiji-sjis.csv"), "rb") as f:
        assert f.read().endswith(b"\"\xf0\x40" + "田 二\"\r\n".encode("cp932"))

    # The whole book goes out and into a second user's empty book unchanged.
    run(env, "--yes", "csv", "export", os.path.join(d, "all.csv"))
    with open(os.path.join(d, "data", "tavrin", "kiv", "kiv.ini"), "wb") as f:
        f.write("[USER]\r\nNAME=別の人\r\n".encode("cp932"))
    # (F040 of the 外字 row travels as its code in the Shift-JIS file.)
    out, _ = run(env, "csv", "import", os.path.join(d, "all.csv"))
    assert out == "4 added, 0 skipped\n", out
    other = os.path.join(d, "data", "tavrin", "kiv", "別の人", "kiv.ndb")
    a, _ = run(env, "list", "--file", book)
    b, _ = run(env, "list", "--file", other)
    assert a == b, (a, b)

    # A book that exists but cannot be read is never replaced.
    with open(other, "wb") as f:
        f.write(b"\x05\x00")
    _, err = run(env, "csv", "import", src, expect=1)
    assert "ends inside its field definitions" in err, err
    with open(other, "rb") as f:
        assert f.read() == b"\x05\x00"

    # A damaged length field: the import used to save the records before the damage over
    # the whole book ("1 added"); now it refuses, names the byte, and writes nothing.
    with open(book, "rb") as f:
        whole = f.read()
    first = 4 + 116 * 24 + 8
    damaged = whole[:first] + b"\xff\xff\xff\x7f" + whole[first + 4:]
    with open(other, "wb") as f:
        f.write(damaged)
    _, err = run(env, "csv", "import", src, expect=1)
    assert f"is damaged at byte {first}" in err and "nothing was written" in err, err
    with open(other, "rb") as f:
        assert f.read() == damaged

    _, err = run(env, "csv", "frobnicate", expect=2)
    assert "usage" in err, err

    # A data folder that cannot be written (here its parent is a file) stops the import; the
    # program's own folder is never used in its place.
    blocked = os.path.join(d, "blocked")
    with open(blocked, "wb") as f:
        f.write(b"")
    cli_folder = os.path.dirname(os.path.abspath(CLI))
    before = sorted(os.listdir(cli_folder))
    _, err = run(dict(env, XDG_DATA_HOME=blocked), "csv", "import", src, expect=1)
    assert "データフォルダに書き込めません: " + blocked + "/tavrin/kiv" in err, err
    assert "インポート" not in err, err
    assert sorted(os.listdir(cli_folder)) == before, set(os.listdir(cli_folder)) - set(before)

# A sheet saved by LibreOffice (UTF-8, LF, its own column names) needs --map.
with tempfile.TemporaryDirectory() as d:
    env = dict(os.environ, HOME=d + "/home", XDG_DATA_HOME=d + "/data",
               XDG_DOCUMENTS_DIR=d + "/docs", LC_ALL="C.UTF-8")
    os.makedirs(env["XDG_DOCUMENTS_DIR"])
    book = os.path.join(d, "data", "tavrin", "kiv", "メインユーザー", "kiv.ndb")
    lo = os.path.join(d, "lo.csv")
    with open(lo, "wb") as f:
        f.write("氏名,フリガナ,郵便番号,住所,電話番号\n"
                "山田 太郎,やまだ たろう,100-0001,東京都千代田区千代田1-1,090-1234-5678\n"
                .encode("utf-8"))
    _, err = run(env, "csv", "import", lo, expect=1)
    assert "フィールド「氏名」は対象外のデータです。" in err, err
    _, err = run(env, "csv", "import", lo, "--map", "年齢=名前", expect=2)
    assert "ファイルに列「年齢」はありません。" in err, err
    _, err = run(env, "csv", "import", lo, "--map", "saved", expect=2)
    assert "no saved mapping named saved" in err, err
    out, _ = run(env, "csv", "import", lo, "--map", "auto")
    assert out == "1 added, 0 skipped\n", out
    out, _ = run(env, "csv", "import", lo, "--map", "auto,電話番号=携帯番号,郵便番号=-")
    assert out == "1 added, 0 skipped\n", out
    out, _ = run(env, "list", "--file", book,
                 "--fields", "名前,カナ,郵便番号,都道府県,住所１,電話番号,携帯番号,敬称")
    assert out == "名前\tカナ\t郵便番号\t都道府県\t住所１\t電話番号\t携帯番号\t敬称\n" \
                  "山田 太郎\tﾔﾏﾀﾞ ﾀﾛｳ\t100-0001\t東京都\t千代田区千代田1-1\t090-1234-5678\t\t様\n" \
                  "山田 太郎\tﾔﾏﾀﾞ ﾀﾛｳ\t\t東京都\t千代田区千代田1-1\t\t090-1234-5678\t様\n", repr(out)

    # The same sheet as LibreOffice Calc 7.4 saved it (UTF-8, LF, every cell quoted), with 鷗.
    made = os.path.join(os.path.dirname(os.path.abspath(__file__)), "libreoffice.csv")
    _, err = run(env, "csv", "import", made, "--map", "auto", expect=1)
    assert "3行目 [氏名] 鷗: no Shift-JIS form" in err, err
    out, _ = run(env, "csv", "import", made, "--map", "auto", "--replace-unmappable")
    assert out == "3 added, 0 skipped\n", out
    out, _ = run(env, "list", "--file", book, "--where", "郵便番号='113-0022'",
                 "--fields", "名前,カナ,都道府県,住所１")
    assert out == "名前\tカナ\t都道府県\t住所１\n森 〓外\tﾓﾘ ｵｳｶﾞｲ\t東京都\t文京区千駄木1-23-4, 観潮楼\n", \
        repr(out)
# A code another user's book holds without an entry (a Shift-JIS file of another installation
# carries it as it is) is not handed out to a character registered for this user's import.
with tempfile.TemporaryDirectory() as d:
    env = dict(os.environ, HOME=d + "/home", XDG_DATA_HOME=d + "/data",
               XDG_DOCUMENTS_DIR=d + "/docs", LC_ALL="C.UTF-8")
    os.makedirs(env["XDG_DOCUMENTS_DIR"])
    kiv = os.path.join(d, "data", "tavrin", "kiv")
    foreign = os.path.join(d, "foreign.csv")
    with open(foreign, "wb") as f:
        f.write("名前,カナ\r\n".encode("cp932") + b"\xf0\x40" + "田,ﾀﾞ\r\n".encode("cp932"))
    out, _ = run(env, "csv", "import", foreign)
    assert out == "1 added, 0 skipped\n", out
    with open(os.path.join(kiv, "kiv.ini"), "wb") as f:
        f.write("[USER]\r\nNAME=別の人\r\n".encode("cp932"))
    utf8 = os.path.join(d, "utf8.csv")
    with open(utf8, "wb") as f:
        f.write("名前,カナ\n𠮷田,ﾖｼﾀﾞ\n".encode("utf-8"))
    out, _ = run(env, "csv", "import", utf8, "--register-unmappable")
    assert out == "1 added, 0 skipped\n", out
    with open(os.path.join(kiv, "gaiji.tbl"), encoding="utf-8") as f:
        table = f.read()
    assert "F041\tU+20BB7\t𠮷\n" in table and "F040" not in table, table
print("1 passed, 0 failed")
