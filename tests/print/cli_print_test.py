"""norvela-cli print on the demo book of a scratch user: --pdf pages match render --pdf page for
page (pictures by pdftoppm), --pages picks pages, an existing file is replaced only with --yes,
and the refusals."""
import glob
import os
import shutil
import subprocess

from cli_common import check, run, scratch_user


def pictures(pdf, prefix):
    """Grey pictures of every page at 60 dpi, as (width, height, bytes)."""
    subprocess.run(["pdftoppm", "-r", "60", "-gray", pdf, prefix], check=True)
    out = []
    for path in sorted(glob.glob(prefix + "*.pgm")):
        with open(path, "rb") as f:
            data = f.read()
        parts = data.split(b"\n", 3)  # P5, size, maxval, pixels
        w, h = (int(v) for v in parts[1].split())
        out.append((w, h, parts[3]))
    return out


def same(a, b):
    """Pictures alike but for anti-aliasing: at most 0.5 % of the pixels differ by more than 32."""
    if a[0] != b[0] or a[1] != b[1]:
        return False
    far = sum(1 for x, y in zip(a[2], b[2]) if abs(x - y) > 32)
    return far <= len(a[2]) * 0.005


home, env = scratch_user()
try:
    out, _ = run("demo", env=env)
    book = out.split(" written to ", 1)[1].strip()
    printed = os.path.join(home, "print.pdf")
    rendered = os.path.join(home, "render.pdf")
    out, _ = run("print", "--layout", "年賀状", "--pdf", printed, env=env)
    run("render", "--layout", "年賀状", "--pdf", rendered, env=env)
    pages = int(out.split()[0])
    p = pictures(printed, os.path.join(home, "p"))
    r = pictures(rendered, os.path.join(home, "r"))
    check(pages > 1 and len(p) == pages == len(r), "page counts %d %d %d" % (pages, len(p), len(r)))
    for i in range(pages):
        check(same(p[i], r[i]), "page %d as render draws it" % (i + 1))

    # An existing file is kept without --yes, replaced with it.
    before = open(printed, "rb").read()
    _, err = run("print", "--layout", "年賀状", "--pdf", printed, "--pages", "2-3", expect=1,
                 env=env)
    check("--yes" in err and open(printed, "rb").read() == before, "kept without --yes: " + err)
    out, _ = run("--yes", "print", "--layout", "年賀状", "--pdf", printed, "--pages", "2-3",
                 env=env)
    check(out.startswith("2 pages "), out)
    two = pictures(printed, os.path.join(home, "two"))
    check(len(two) == 2 and same(two[0], r[1]) and same(two[1], r[2]), "pages 2 and 3")
    check(not glob.glob(printed + ".*"), "nothing of the run left beside the file")

    _, err = run("print", "--layout", "年賀状", "--where", "名前='いない'", "--pdf",
                 os.path.join(home, "none.pdf"), expect=1, env=env)
    check("印刷データがありません。" in err and not os.path.exists(os.path.join(home, "none.pdf")),
          err)
    # A malformed condition is named as such, not taken for an empty selection.
    _, err = run("print", "--layout", "年賀状", "--where", "名前=", "--pdf",
                 os.path.join(home, "none.pdf"), expect=2, env=env)
    check("condition refused" in err and not os.path.exists(os.path.join(home, "none.pdf")),
          err)
    # Pages beyond the run print nothing: said so, and neither a blank file nor a lost one.
    empty = os.path.join(home, "empty.pdf")
    _, err = run("print", "--layout", "年賀状", "--pdf", empty, "--pages", "900-901", expect=1,
                 env=env)
    check("900-901" in err and not os.path.exists(empty), "nothing to print: " + err)
    before = open(printed, "rb").read()
    run("--yes", "print", "--layout", "年賀状", "--pdf", printed, "--pages", "900", expect=1,
        env=env)
    check(open(printed, "rb").read() == before, "the old file stays")
    check(not glob.glob(home + "/*.pdf.*"), "nothing of a run left beside its file")
    _, err = run("print", "--layout", "無い", "--pdf", printed, expect=2, env=env)
    check("年賀状" in err, "the user's layouts are listed")
    run("print", "--layout", "年賀状", "--pages", "3-2", "--pdf", printed, expect=2, env=env)
    run("print", "--layout", "年賀状", "--pdf", printed, "--printer", "q", expect=2, env=env)
    _, err = run("print", "--layout", "年賀状", "--printer", "no-such-queue", expect=2, env=env)
    check("no-such-queue" in err, err)

    # A 外字 printed into a PDF file reads back as its character, as a rendered one does.
    gaiji = os.path.join(home, "gaiji.csv")
    with open(gaiji, "wb") as f:
        f.write("宛名区分,印字区分,名前,住所１\r\n0,1,𠮷田　一郎,外字町\r\n".encode("utf-8"))
    run("csv", "import", gaiji, "--register-unmappable", env=env)
    card = os.path.join(home, "gaiji.pdf")
    run("print", "--layout", "年賀状", "--where", "住所１='外字町'", "--pdf", card, env=env)
    text = subprocess.run(["pdftotext", card, "-"], capture_output=True).stdout.decode()
    check("\U00020BB7田" in "".join(text.split()), text)

    # A text cut at its frame is printed all the same and said on stderr, for the pages printed.
    long = os.path.join(home, "long.csv")
    with open(long, "wb") as f:
        f.write(("宛名区分,印字区分,名前,カナ,住所１\r\n0,1,長井　一,ｲ,"
                 + "北海道札幌市中央区北一条西二丁目三番地四号室五六七八九十番地の一二三四五六七八九十北海道札幌市中央区"
                 + "\r\n0,1,短井　二,ｱ,札幌市\r\n").encode("cp932"))
    run("csv", "import", long, env=env)
    where = "名前='長井　一' or 名前='短井　二'"
    cut = os.path.join(home, "cut.pdf")
    out, err = run("--yes", "print", "--layout", "年賀状", "--where", where, "--pdf", cut, env=env)
    lines = [l for l in err.splitlines() if "does not fit" in l]
    check(out.startswith("2 pages ") and len(lines) == 1 and "長井　一" in lines[0], out + err)
    for pages, said in (("1", False), ("2", True)):  # 短井 first, by カナ
        _, err = run("--yes", "print", "--layout", "年賀状", "--where", where, "--pages", pages,
                     "--pdf", cut, env=env)
        check(("does not fit" in err) == said, "page %s: %s" % (pages, err))

    # A book that did not load whole is refused by every command that draws it, as by the
    # program's other commands: pages of part of it would leave out the other contacts, and a
    # 年賀状 record would be saved over the contacts after the damage.
    with open(book, "rb") as f:
        whole = f.read()
    for name, bytes_ in [("cut inside its last record", whole[:-3]),
                         ("cut inside its fields", b"\x05\x00")]:
        with open(book, "wb") as f:
            f.write(bytes_)
        bad = os.path.join(home, "bad.pdf")
        for args in (["print", "--layout", "年賀状", "--record-sent", "2027"],
                     ["render", "--layout", "年賀状"], ["list-print"]):
            _, err = run(*args, "--pdf", bad, expect=1, env=env)
            check("nothing was written" in err and not os.path.exists(bad),
                  "%s: %s refused: %s" % (name, args[0], err))
            with open(book, "rb") as f:
                check(f.read() == bytes_, "%s: %s leaves the book as it was" % (name, args[0]))
finally:
    shutil.rmtree(home)
print("ok")
