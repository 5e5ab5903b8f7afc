"""norvela-cli render on the demo book of a scratch user: a New Year card PDF whose vertical
address reads top to bottom, page pictures, a layout file of the user, and the refusals."""
import os
import re
import shutil
import stat
import subprocess

from cli_common import check, run, scratch_user


def words(pdf):
    html = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True).stdout
    out = []
    page = 0
    for line in html.decode("utf-8").splitlines():
        if "<page " in line:
            page += 1
        m = re.search(r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*)</word>', line)
        if m:
            x0, y0, x1, y1 = (float(v) * 25.4 / 72 for v in m.groups()[:4])
            out.append((page, x0, y0, x1, y1, m.group(5)))
    return out


home, env = scratch_user()
try:
    run("demo", env=env)
    pdf = os.path.join(home, "nenga.pdf")
    out, _ = run("render", "--layout", "年賀状", "--pdf", pdf, env=env)
    pages = int(out.split()[0])
    info = subprocess.run(["pdfinfo", pdf], capture_output=True).stdout.decode()
    check(re.search(r"Pages:\s+%d\b" % pages, info), "page count of the PDF")
    check(pages > 1, "one page per marked recipient")
    w = words(pdf)
    # Address line 1 (item 13) is a vertical column with its right edge at 92 mm, from 25 mm
    # down: its characters on page 1, in order of increasing y.
    column = sorted((y0, text) for p, x0, y0, x1, y1, text in w
                    if p == 1 and 86 <= x0 and x1 <= 92.8 and y0 >= 24)
    check(len(column) >= 5, "a vertical address column: %r" % column)
    check(abs(column[0][0] - 25) < 1.0, "the column starts at the item's top")
    ys = [y for y, _ in column]
    check(ys == sorted(ys) and len(set(ys)) == len(ys), "read top to bottom")
    # The postal-code digits stand in their boxes, left to right from 46 mm.
    digits = sorted((x0, text) for p, x0, y0, x1, y1, text in w
                    if p == 1 and y0 < 20 and x0 > 40 and text.isdigit() and len(text) == 1)
    check(len(digits) == 7 and abs(digits[0][0] - 46) < 1.0, "postal boxes: %r" % digits)

    png = os.path.join(home, "png")
    out, _ = run("render", "--layout", "年賀状", "--png-dir", png, "--dpi", "100", env=env)
    check(sorted(os.listdir(png))[0] == "page-001.png", "page pictures")
    check(len(os.listdir(png)) == pages, "a picture per page")

    # A condition of the user's own picks only those records.
    out, _ = run("render", "--layout", "普通はがき(１)", "--where", "名前='見本　太郎'",
                 "--pdf", os.path.join(home, "one.pdf"), env=env)
    check(out.startswith("1 page "), out)

    # An existing file is replaced only with --yes; what is not a regular file never.
    before = os.path.getsize(pdf)
    with open(pdf, "ab") as f:
        f.write(b"mark")
    _, err = run("render", "--layout", "年賀状", "--pdf", pdf, expect=1, env=env)
    check("上書きしてよろしいですか" in err, err)
    check(os.path.getsize(pdf) == before + 4, "the earlier PDF stays")
    run("--yes", "render", "--layout", "年賀状", "--pdf", pdf, env=env)
    check(os.path.getsize(pdf) == before, "replaced with --yes")
    _, err = run("render", "--layout", "年賀状", "--png-dir", png, "--dpi", "100", expect=1,
                 env=env)
    check("上書きしてよろしいですか" in err, err)
    fifo = os.path.join(home, "fifo.pdf")
    os.mkfifo(fifo)
    _, err = run("--yes", "render", "--layout", "年賀状", "--pdf", fifo, expect=1, env=env)
    check("ファイルではないため、書き込めません。" in err, err)
    check(stat.S_ISFIFO(os.stat(fifo).st_mode), "the FIFO stays")

    _, err = run("render", "--layout", "無い", "--pdf", pdf, expect=2, env=env)
    check("年賀状" in err, "the user's layouts are listed")
    _, err = run("render", "--layout", "年賀状", "--where", "名前='いない'", "--pdf",
                 os.path.join(home, "none.pdf"), expect=1, env=env)
    check("印刷データがありません。" in err, err)
    # A text that does not fit its item even condensed is drawn cut, and said so on stderr,
    # one line per record; the run still succeeds.
    long = os.path.join(home, "long.csv")
    with open(long, "wb") as f:
        f.write(("宛名区分,印字区分,名前,住所１\r\n0,1,長井　一,"
                 + "北海道札幌市中央区北一条西二丁目三番地四号室五六七八九十番地の一二三四五六七八九十北海道札幌市中央区"
                 + "\r\n").encode("cp932"))
    run("csv", "import", long, env=env)
    out, err = run("render", "--layout", "年賀状", "--where", "名前='長井　一'", "--pdf",
                   os.path.join(home, "long.pdf"), env=env)
    check(out.startswith("1 page "), out)
    lines = [l for l in err.splitlines() if "does not fit" in l]
    check(len(lines) == 1 and "長井　一" in lines[0] and "宛名_住所１" in lines[0], err)

    # A name holding a 外字 prints as the character its table gives it, drawn from IPAmj明朝
    # and reads back as itself, though Qt's own text map of a face stops at U+FFFF.
    gaiji = os.path.join(home, "gaiji.csv")
    with open(gaiji, "wb") as f:
        f.write("宛名区分,印字区分,名前,住所１\r\n0,1,𠮷田　一郎,千代田区\r\n".encode("utf-8"))
    run("csv", "import", gaiji, "--register-unmappable", env=env)
    out, _ = run("render", "--layout", "年賀状", "--where", "住所１='千代田区'", "--pdf",
                 os.path.join(home, "gaiji.pdf"), env=env)
    check(out.startswith("1 page "), out)
    fonts = subprocess.run(["pdffonts", os.path.join(home, "gaiji.pdf")],
                           capture_output=True).stdout.decode()
    check("IPAmjMincho" in fonts, fonts)
    text = subprocess.run(["pdftotext", os.path.join(home, "gaiji.pdf"), "-"],
                          capture_output=True).stdout.decode()
    check("\U00020BB7田" in "".join(text.split()), text)  # a column: a character a line

    run("render", "--layout", "年賀状", expect=2, env=env)
    run("render", "--layout", "年賀状", "--pdf", "a.pdf", "--png-dir", "b", expect=2, env=env)
    run("render", "--layout", "年賀状", "--png-dir", png, "--dpi", "x", expect=2, env=env)
finally:
    shutil.rmtree(home)
print("ok")
