"""norvela-cli list / count on a .ndb written here to the documented byte layout."""
import os
import struct
import subprocess
import sys
import tempfile

CLI = sys.argv[1]


def field(name, size, typ=0):
    b = name.encode("cp932")
    return b + b"\0" * (80 - len(b)) + struct.pack("<iii", typ, size, 0) + b"\0" * 24


def record(values):
    enc = [v.encode("cp932") for v in values]
    at = 1 + 2 * len(enc)
    offsets = b""
    for v in enc:
        offsets += struct.pack("<H", at)
        at += len(v) + 1
    return b"\0" + offsets + b"".join(v + b"\0" for v in enc)


def ndb(fields, records):
    out = struct.pack("<i", len(fields)) + b"".join(fields) + struct.pack("<ii", 0, 0)
    for r in records:
        out += struct.pack("<i", len(r) + 1) + r + b"\0"
    return out + struct.pack("<i", 0)


def run(*args, expect=0):
    p = subprocess.run([CLI, *args], capture_output=True)
    if p.returncode != expect:
        print("exit", p.returncode, "expected", expect, args, p.stderr.decode())
        sys.exit(1)
    return p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


with tempfile.TemporaryDirectory() as d:
    path = os.path.join(d, "住所録.ndb")
    fields = [field("宛名区分", 1), field("名前", 30), field("カナ", 30), field("番号", 9, 1)]
    rows = [
        ["0", "佐藤 花子", "ｻﾄｳ ﾊﾅｺ", "3"],
        ["0", "安藤 一郎", "ｱﾝﾄﾞｳ ｲﾁﾛｳ", "12"],
        ["1", "差出 人", "ｻｼﾀﾞｼ", "1"],
        ["0", "加藤 次郎", "ｶﾄｳ ｼﾞﾛｳ", "7"],
        ["0", "O'Brien", "ｵﾌﾞﾗｲｴﾝ", "5"],
    ]
    with open(path, "wb") as f:
        f.write(ndb(fields, [record(r) for r in rows]))

    out, _ = run("list", "--file", path, "--where", "宛名区分='0' and カナ>='ｱ' and カナ<'ｶ'",
                 "--sort", "カナ", "--fields", "名前,カナ")
    want = "名前\tカナ\n安藤 一郎\tｱﾝﾄﾞｳ ｲﾁﾛｳ\nO'Brien\tｵﾌﾞﾗｲｴﾝ\n"
    assert out == want, repr(out)

    out, _ = run("list", "--file", path, "--where", "名前='O''Brien'", "--fields", "番号")
    assert out == "番号\n5\n", repr(out)

    out, _ = run("list", "--file", path, "--sort", "番号 ND", "--fields", "番号")
    assert out.split("\n")[1:4] == ["12", "7", "5"], repr(out)

    # The New Year record as the fields it is read through, in a book written with the record
    # field after the others: as columns and in conditions, also named as a column only.
    nenga = os.path.join(d, "年賀.ndb")
    with open(nenga, "wb") as f:
        f.write(ndb([field("名前", 30), field("年賀状記録", 255)],
                    [record(["佐藤", "2026:SR/RM"]), record(["安藤", "2027:S"]), record(["加藤", ""])]))
    out, _ = run("list", "--file", nenga, "--fields", "名前,受取2027,喪中2027,送付2027")
    assert out == "名前\t受取2027\t喪中2027\t送付2027\n佐藤\t1\t1\t0\n安藤\t0\t0\t1\n" \
        "加藤\t0\t0\t0\n", repr(out)
    out, _ = run("list", "--file", nenga, "--where", "受取2027='1' and 送付2027='0'",
                 "--fields", "名前")
    assert out == "名前\n佐藤\n", repr(out)
    out, _ = run("count", "--file", path, "--where", "送付2027='0'")
    assert out == "5\n", repr(out)

    out, _ = run("count", "--file", path, "--where", "名前='*藤*'")
    assert out == "3\n", repr(out)

    _, err = run("count", "--file", path, "--where", "名前=佐藤", expect=2)
    assert "-13" in err and "quotes" in err, err
    _, err = run("list", "--file", path, "--where", "住所='x'", expect=2)
    assert "-6" in err and "no field has that name\n" in err, err
    # The second '(' belongs to the name by the grammar; the reason says so, and where a
    # group may open instead.
    for where in ("((名前='a'))", "( (名前='a'))"):
        _, err = run("list", "--file", path, "--where", where, expect=2)
        assert "-6" in err and "'(名前' is not a field name; a '(' opens a group only at the " \
            "start of the condition or after AND / OR" in err, err
    out, _ = run("count", "--file", path, "--where", "名前='x' or (名前='O''Brien')")
    assert out == "1\n", repr(out)
    # A condition ending right after its connector is refused like every other, not taken for
    # a damaged record (exit 1 without a word).
    for cmd in ("list", "count"):
        _, err = run(cmd, "--file", path, "--where", "カナ>='ｱ' and", expect=2)
        assert "MakeSql code -1" in err and "right after AND or OR" in err, err
    _, err = run("list", "--file", os.path.join(d, "none.ndb"), expect=1)
    assert "cannot open" in err, err
    _, err = run("list", "--file", path, "--where", "名前='😀'", expect=2)
    assert "Shift-JIS" in err, err

    # A damaged length field: the rows before the damage are listed, then the damage is said
    # and the exit code is 1 (it used to be 0 without a word).
    good = ndb(fields, [record(r) for r in rows])
    second = 4 + 116 * len(fields) + 8 + 4 + len(record(rows[0])) + 1
    damaged = good[:second] + struct.pack("<i", 0x7FFF0000) + good[second + 4:]
    bad = os.path.join(d, "damaged.ndb")
    with open(bad, "wb") as f:
        f.write(damaged)
    out, err = run("list", "--file", bad, "--fields", "名前", expect=1)
    assert out == "名前\n佐藤 花子\n", repr(out)
    assert f"damaged at byte {second}" in err, err
    out, err = run("count", "--file", bad, expect=1)
    assert out == "1\n" and f"damaged at byte {second}" in err, (out, err)

    # A refused field definition refuses the file: nothing is listed under shifted names.
    shifted = bytearray(good)
    shifted[4 + 80] = 7  # the first field's type
    with open(bad, "wb") as f:
        f.write(bytes(shifted))
    out, err = run("list", "--file", bad, expect=1)
    assert out == "" and "field definition" in err and "byte 4" in err, (out, err)
print("1 passed, 0 failed")
