#!/usr/bin/python3
"""A real SMTP server (aiosmtpd) for the mail client's tests.

Listens on 127.0.0.1 on a free port and prints "PORT <n>" on stdout once it accepts
connections. Every message received is written to <outdir>/msg-<n>.eml (the bytes after the
client's dot transparency was undone) and <outdir>/msg-<n>.txt (what Python's email package
decodes from it, UTF-8). The server ends when its stdin closes, so a test that dies takes its
server with it.
"""
import argparse
import asyncio
import email
import email.policy
import hmac
import os
import secrets
import ssl
import sys
import logging
import threading

from aiosmtpd.smtp import SMTP, AuthResult, MISSING


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--outdir", required=True)
    p.add_argument("--user", default="user")
    p.add_argument("--password", default="secret")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--mode", choices=["plain", "starttls", "implicit"], default="plain")
    p.add_argument("--refuse-rcpt", action="append", default=[],
                   help="answer RCPT TO for this address with 550")
    p.add_argument("--defer-rcpt", action="append", default=[],
                   help="answer RCPT TO for this address with 451")
    p.add_argument("--count-only", action="store_true",
                   help="accept everything and store nothing (benchmarks)")
    return p.parse_args()


class Handler:
    def __init__(self, args):
        self.args = args
        self.count = 0

    async def auth_CRAM__MD5(self, server, args):
        challenge = f"<{secrets.token_hex(8)}@127.0.0.1>".encode()
        answer = await server.challenge_auth(challenge)
        if answer is MISSING:
            return AuthResult(success=False, handled=True)
        user, _, digest = answer.decode("ascii", "replace").rpartition(" ")
        want = hmac.new(self.args.password.encode(), challenge, "md5").hexdigest()
        ok = user == self.args.user and hmac.compare_digest(digest, want)
        return AuthResult(success=ok, handled=False, auth_data="CRAM-MD5" if ok else None)

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        ok = (mechanism == "LOGIN" and auth_data.login == self.args.user.encode()
              and auth_data.password == self.args.password.encode())
        return AuthResult(success=ok, handled=False, auth_data="LOGIN" if ok else None)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.args.refuse_rcpt:
            return f"550 5.1.1 <{address}>: Recipient address rejected"
        if address in self.args.defer_rcpt:
            return f"451 4.7.1 <{address}>: Try again later"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        if self.args.count_only:
            return "250 OK"
        raw = envelope.original_content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        encrypted = server.transport.get_extra_info("ssl_object") is not None
        lines = [
            f"mail_from: {envelope.mail_from}",
            f"rcpt_tos: {','.join(envelope.rcpt_tos)}",
            f"auth: {session.auth_data if session.authenticated else 'none'}",
            f"tls: {'yes' if encrypted else 'no'}",
            f"peer: {session.peer[0]}:{session.peer[1]}",
        ]
        for name in ("From", "To", "Subject", "X-Priority", "Content-Type",
                     "Content-Transfer-Encoding", "X-Mailer", "Date"):
            value = msg.get(name)
            lines.append(f"header {name}: {'' if value is None else str(value)}")
        # Each address as the package parses it, so a name split into made-up addresses shows.
        for name in ("From", "To"):
            value = msg.get(name)
            for a in (value.addresses if value is not None else ()):
                lines.append(f"address {name}: {a.display_name}|{a.addr_spec}")
        # What the package found wrong in the header (an undecodable word, a bare special).
        defects = [type(d).__name__ for name in ("From", "To", "Subject")
                   if msg.get(name) is not None for d in msg.get(name).defects]
        lines.append(f"defects: {' '.join(defects)}")
        lines.append("body:")
        text = "\n".join(lines) + "\n" + msg.get_content()
        base = os.path.join(self.args.outdir, f"msg-{self.count}")
        # Written under another name and renamed, so a reader never sees half a file.
        for suffix, data in ((".eml", raw), (".txt", text.encode("utf-8"))):
            with open(base + suffix + ".tmp", "wb") as f:
                f.write(data)
            os.rename(base + suffix + ".tmp", base + suffix)
        return "250 OK"


def main():
    args = parse_args()
    # Failed handshakes are expected in the certificate tests; the traceback aiosmtpd logs for
    # them would only bury a real failure in the test output.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    import warnings
    warnings.filterwarnings("ignore")
    handler = Handler(args)
    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        return SMTP(handler, hostname="norvela-test", loop=loop,
                    authenticator=handler.authenticate,
                    tls_context=context if args.mode == "starttls" else None,
                    # With STARTTLS on offer, AUTH before TLS is refused, so a test proves the
                    # password went encrypted; without TLS the plain LAN case must still work.
                    auth_require_tls=(args.mode == "starttls"),
                    timeout=30)

    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=0,
        ssl=context if args.mode == "implicit" else None))
    port = server.sockets[0].getsockname()[1]
    print(f"PORT {port}", flush=True)

    def watch_stdin():
        sys.stdin.buffer.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=watch_stdin, daemon=True).start()
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
