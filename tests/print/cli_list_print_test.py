"""norvela-cli list-print on a scratch user's book of 250 contacts made through csv import:
the page count, a page range, and an existing PDF kept without --yes."""
import os
import re
import shutil
import stat
import subprocess

from cli_common import check, run, scratch_user


def pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True).stdout.decode()
    return int(re.search(r"Pages:\s+(\d+)", info).group(1))


home, env = scratch_user()
try:
    csv = home + "/docs/list.csv"
    with open(csv, "wb") as f:
        f.write("名前,カナ,郵便番号,住所１\r\n".encode("cp932"))
        for i in range(250):
            f.write(("名簿%03d,ﾒｲﾎﾞ,100-0001,千代田区千代田%d\r\n" % (i, i)).encode("cp932"))
    run("--yes", "csv", "import", csv, env=env)

    pdf = home + "/list.pdf"
    out, _ = run("list-print", "--pdf", pdf, env=env)
    # A4 takes 63 rows a page: 250 rows fill four pages.
    check(pages(pdf) == 4 and out.startswith("4 pages"), "four pages: %r" % out)

    before = open(pdf, "rb").read()
    _, err = run("list-print", "--pdf", pdf, "--pages", "2-3", expect=1, env=env)
    check(open(pdf, "rb").read() == before, "an existing PDF kept without --yes")
    check("上書き" in err, "the question on stderr: %r" % err)
    run("--yes", "list-print", "--pdf", pdf, "--pages", "2-3", env=env)
    check(pages(pdf) == 2, "a range of two pages")
    fifo = home + "/fifo.pdf"
    os.mkfifo(fifo)
    _, err = run("--yes", "list-print", "--pdf", fifo, expect=1, env=env)
    check("ファイルではないため、書き込めません。" in err and stat.S_ISFIFO(os.stat(fifo).st_mode),
          "a FIFO is never written over: %r" % err)
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True).stdout.decode()
    check("名簿063" in text and "名簿188" in text and "名簿062" not in text and
          "名簿189" not in text, "pages 2 and 3 hold rows 63 to 188")

    run("list-print", "--pdf", home + "/x.pdf", "--pages", "3-2", expect=2, env=env)
    _, err = run("list-print", "--pdf", home + "/none.pdf", "--where", "名前='なし'", expect=1,
                 env=env)
    check("印刷されるデータがありませんでした。" in err, "empty list: %r" % err)
    check(not os.path.exists(home + "/none.pdf"), "no file for an empty list")
    _, err = run("list-print", "--pdf", home + "/cut.pdf", "--where", "名前='x' or", expect=2,
                 env=env)
    check("MakeSql code -1" in err and not os.path.exists(home + "/cut.pdf"),
          "a condition ending in OR is refused with its code: %r" % err)
finally:
    shutil.rmtree(home, ignore_errors=True)
print("ok")
