"""norvela-cli vcard import / export: phones' files in, vCard 3.0 out, read back by vobject."""
import os
import subprocess
import sys
import tempfile

import vobject

CLI = sys.argv[1]
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vcard")
FIELDS = "名前,カナ,郵便番号,都道府県,住所１,住所２,電話番号,携帯番号,ＦＡＸ,メール,ＨＰ,生年月日,備考１,備考２"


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
    kiv = os.path.join(d, "data", "tavrin", "kiv")
    book = os.path.join(kiv, "メインユーザー", "kiv.ndb")

    # A second mobile number and 𠮷 find no place: listed, nothing imported without consent.
    iphone = os.path.join(FIXTURES, "iphone-3.0.vcf")
    _, err = run(env, "vcard", "import", iphone, expect=1)
    assert "2件目 [TEL] 080-0000-2222" in err, err
    _, err = run(env, "--yes", "vcard", "import", iphone, expect=1)
    assert "2件目 [名前] 𠮷: no Shift-JIS form" in err, err
    assert not os.path.exists(book) or run(env, "count", "--file", book)[0] == "0\n"
    out, _ = run(env, "--yes", "vcard", "import", iphone, "--replace-unmappable")
    assert out == "2 added, 0 skipped\n", out
    for name in ("android-3.0.vcf", "android-2.1.vcf", "feature-2.1.vcf"):
        out, _ = run(env, "vcard", "import", os.path.join(FIXTURES, name))
        assert out == "1 added, 0 skipped\n", (name, out)
    out, _ = run(env, "list", "--file", book, "--fields", "名前,カナ", "--sort", "カナ")
    assert out == ("名前\tカナ\n佐藤 次郎\tｻﾄｳ ｼﾞﾛｳ\n鈴木 一郎\tｽｽﾞｷ ｲﾁﾛｳ\n表　能子\tﾋｮｳ ﾖｼｺ\n"
                   "山田 太郎\tﾔﾏﾀﾞ ﾀﾛｳ\n〓田 花子\tﾖｼﾀﾞ ﾊﾅｺ\n"), repr(out)

    # A bare name is a file of the current folder, as for every command-line tool.
    out, _ = run(env, "vcard", "export", "all", "--sort", "カナ", cwd=d)
    exported = os.path.join(d, "all.vcf")
    assert out == "5 written to %s\n" % exported, out

    # An independent parser reads every card with its name, reading and fields.
    with open(exported, encoding="utf-8") as f:
        cards = list(vobject.readComponents(f.read()))
    assert len(cards) == 5, len(cards)
    by_name = {c.fn.value: c for c in cards}
    taro = by_name["山田 太郎"]
    assert taro.version.value == "3.0"
    assert (taro.n.value.family, taro.n.value.given) == ("山田", "太郎"), taro.n.value
    assert taro.contents["x-phonetic-last-name"][0].value == "ヤマダ"
    assert taro.contents["x-phonetic-first-name"][0].value == "タロウ"
    assert taro.contents["sort-string"][0].value == "ヤマダ タロウ"
    adr = taro.adr.value
    assert (adr.region, adr.code, adr.street) == ("東京都", "100-0001", "千代田区千代田1-1"), adr
    tels = {tuple(t.params.get("TYPE", [])): t.value for t in taro.contents["tel"]}
    assert tels == {("HOME", "VOICE"): "03-1111-2222", ("CELL", "VOICE"): "090-1234-5678"}, tels
    assert taro.email.value == "taro@example.jp"
    assert taro.bday.value == "1989-01-08"
    assert taro.org.value == ["山田商事株式会社　営業部"], taro.org.value
    assert taro.note.value.startswith("一行目 二行目, 続き。"), taro.note.value
    assert by_name["表　能子"].note.value == "能登の友人;同窓会"
    assert by_name["鈴木 一郎"].url.value == "https://example.com/ichiro"

    # And the file comes back into another user's book field for field.
    with open(os.path.join(kiv, "kiv.ini"), "wb") as f:
        f.write("[USER]\r\nNAME=別の人\r\n".encode("cp932"))
    out, _ = run(env, "vcard", "import", exported)
    assert out == "5 added, 0 skipped\n", out
    other = os.path.join(kiv, "別の人", "kiv.ndb")
    a, _ = run(env, "list", "--file", book, "--fields", FIELDS, "--sort", "カナ")
    b, _ = run(env, "list", "--file", other, "--fields", FIELDS, "--sort", "カナ")
    assert a == b, (a, b)

    _, err = run(env, "vcard", "frobnicate", expect=2)
    assert "usage" in err, err
print("1 passed, 0 failed")
