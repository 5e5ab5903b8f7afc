#!/usr/bin/python3
"""The peer of bench_mail: a raw smtplib client sending the same personalised messages.

Reads the recipients (name TAB address, UTF-8) and the body template from files, builds each
message as ISO-2022-JP with the same header lines and personalised lines, sends all of them
over one connection and prints the seconds it took.
"""
import smtplib
import sys
import time
from email.header import Header


def main():
    port, recipients_file, body_file = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    with open(recipients_file, encoding="utf-8") as f:
        recipients = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    with open(body_file, encoding="utf-8") as f:
        template = f.read().split("\n")
    start = time.perf_counter()
    smtp = smtplib.SMTP("127.0.0.1", port)
    smtp.helo("127.0.0.1")
    sender = "sender@example.jp"
    subject = Header("年賀のご挨拶", "iso-2022-jp").encode()
    from_phrase = Header("差出 太郎", "iso-2022-jp").encode()
    for name, address in recipients:
        fields = {"名前": name, "敬称": "様", "住所１": "東京都千代田区千代田1-1",
                  "備考１": "昨年は大変お世話になりました"}
        lines = []
        for line in template:
            if "%" in line:
                for key, value in fields.items():
                    line = line.replace(f"%{key}%", value)
                line = line.replace("%%", "%")
            lines.append(line.encode("iso2022_jp"))
        head = (
            "X-Mailer: Kiv\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n"
            "Content-Transfer-Encoding: 7bit\r\n"
            f"Date: {time.strftime('%a, %d %b %Y %H:%M:%S +0900')}\r\n"
            f"From: {from_phrase} <{sender}>\r\n"
            f"To: {Header(name, 'iso-2022-jp').encode()} <{address}>\r\n"
            f"Subject: {subject} \r\n\r\n").encode("ascii")
        smtp.sendmail(sender, [address], head + b"\r\n".join(lines) + b"\r\n")
    smtp.quit()
    print(f"{time.perf_counter() - start:.6f}")


if __name__ == "__main__":
    main()
