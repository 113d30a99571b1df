#!/usr/bin/python3
"""A real SMTP server for the tests, on 127.0.0.1 and an OS-chosen port.

Every accepted message is kept in the spool folder as NNNN.eml (the bytes as
received) and NNNN.json (the envelope). The JSON file is written last, so a
message counts once its JSON file is there, and always before the client sees
the 250 for its data.

When ready it prints one JSON line: {"port": N, "ca": "/path/ca.pem" or null}.
It stops on SIGTERM, SIGINT or when its standard input closes.
"""

import argparse
import asyncio
import json
import logging
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from aiosmtpd.smtp import MISSING, SMTP, AuthResult, LoginPassword

from test_ca import KINDS, make_certificates, server_context

STAGES = ("greeting", "ehlo", "helo", "auth", "mail", "rcpt", "data")


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--spool", required=True, help="folder for the received messages")
    p.add_argument("--tls", choices=("none", "starttls", "implicit"), default="none")
    p.add_argument("--cert", choices=KINDS, default="trusted",
                   help="server certificate: signed by the test CA for localhost/127.0.0.1, "
                        "signed by the test CA for another host, or self-signed")
    p.add_argument("--auth-user", help="offer AUTH and accept only this user")
    p.add_argument("--auth-password", default="")
    p.add_argument("--refuse", choices=STAGES,
                   help="refuse at this stage ('helo' refuses EHLO and HELO, 'ehlo' only EHLO; "
                        "'data' refuses at the end of the data)")
    p.add_argument("--refuse-code", type=int, default=550)
    p.add_argument("--refuse-text", default="5.7.1 Refused by the test peer",
                   help="reply text; a newline makes a multi-line reply")
    p.add_argument("--refuse-address", help="with --refuse rcpt: refuse only this recipient")
    p.add_argument("--refuse-after", type=int, default=0,
                   help="refuse only once this many messages were accepted (a rate limit)")
    p.add_argument("--refuse-times", type=int, default=0,
                   help="refuse only this many times, then accept (0: always)")
    p.add_argument("--idle-timeout", type=float, default=300,
                   help="seconds of silence after which the server closes the session")
    p.add_argument("--idle-reply", action="store_true",
                   help="say '421 4.4.2 ... timeout exceeded' before closing an idle session")
    p.add_argument("--no-pipelining", action="store_true", help="do not offer PIPELINING")
    p.add_argument("--require-auth", action="store_true", help="refuse MAIL before a login (530)")
    p.add_argument("--require-tls", action="store_true",
                   help="with --tls starttls: refuse everything but EHLO, STARTTLS and QUIT before TLS")
    p.add_argument("--hold-at", type=int, default=0,
                   help="keep message N's data reply back until --hold-file exists")
    p.add_argument("--hold-file", help="with --hold-at: the file that lets the reply go")
    p.add_argument("--verbose", action="store_true", help="log the SMTP dialogue to stderr")
    return p.parse_args(argv)


class Refusal:
    def __init__(self, args, spool=None):
        self.stage = args.refuse
        self.code = args.refuse_code
        self.lines = args.refuse_text.split("\n")
        self.address = args.refuse_address
        self.after = args.refuse_after
        self.times = args.refuse_times
        self.spool = spool
        self.given = 0

    def applies(self, stage, address=None):
        if self.stage != stage:
            return False
        if stage == "rcpt" and self.address is not None and self.address != address:
            return False
        if self.spool is not None and self.spool.count < self.after:
            return False
        if self.times and self.given >= self.times:
            return False
        self.given += 1
        return True

    def closes(self):
        """A 421 ends the session (RFC 5321 3.8)."""
        return self.code == 421

    def reply_lines(self):
        last = len(self.lines) - 1
        return [f"{self.code}{' ' if i == last else '-'}{line}" for i, line in enumerate(self.lines)]

    def reply(self):
        return "\r\n".join(self.reply_lines())


# --- the server ----------------------------------------------------------------

class Spool:
    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.count = len([n for n in os.listdir(folder) if n.endswith(".json")])

    def note_auth(self):
        """Every AUTH command, one line each in auth.log: tests check none was sent."""
        with open(os.path.join(self.folder, "auth.log"), "a") as f:
            f.write("AUTH\n")

    def keep(self, raw, envelope):
        self.count += 1
        base = os.path.join(self.folder, f"{self.count:04d}")
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        with open(base + ".json.part", "w", encoding="utf-8") as f:
            json.dump(envelope, f, ensure_ascii=False, indent=1)
        os.replace(base + ".json.part", base + ".json")


class Handler:
    def __init__(self, spool, refusal, pipelining, hold_at=0, hold_file=None):
        self.spool = spool
        self.refusal = refusal
        self.pipelining = pipelining
        self.hold_at = hold_at
        self.hold_file = hold_file

    def refuse(self, server):
        if self.refusal.closes() and server.transport is not None:
            # Closed once the reply is on its way.
            asyncio.get_running_loop().call_soon(server.transport.close)
        return self.refusal.reply()

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        if self.refusal.applies("ehlo") or self.refusal.applies("helo"):
            return self.refusal.reply_lines()
        session.host_name = hostname
        if self.pipelining:
            # Commands are read one line at a time, so a pipelined group is served in order.
            responses.insert(1, "250-PIPELINING")
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        if self.refusal.applies("helo"):
            return self.refusal.reply()
        session.host_name = hostname
        return f"250 {server.hostname}"

    async def handle_AUTH(self, server, session, envelope, args):
        self.spool.note_auth()
        if self.refusal.applies("auth"):
            return self.refusal.reply()
        # Lets aiosmtpd run its own LOGIN/PLAIN exchange and ask the authenticator.
        return MISSING

    async def handle_MAIL(self, server, session, envelope, address, options):
        if self.refusal.applies("mail"):
            return self.refuse(server)
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        if self.refusal.applies("rcpt", address):
            return self.refuse(server)
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.refusal.applies("data"):
            return self.refuse(server)
        self.spool.keep(envelope.original_content, {
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "mail_options": list(envelope.mail_options),
            "auth_user": (session.auth_data.decode("utf-8", "replace")
                          if session.authenticated else None),
            "helo": session.host_name,
            "esmtp": bool(session.extended_smtp),
            "tls": server.transport is not None
                   and server.transport.get_extra_info("ssl_object") is not None,
        })
        # Kept, not yet answered: the client waits while the test changes the world.
        if self.hold_at and self.spool.count == self.hold_at:
            while not os.path.exists(self.hold_file):
                await asyncio.sleep(0.01)
        return "250 OK: queued"


class PeerSMTP(SMTP):
    def __init__(self, *args, refusal, idle_reply, **kwargs):
        super().__init__(*args, **kwargs)
        self.refusal = refusal
        self.idle_reply = idle_reply

    def _timeout_cb(self):
        # As Postfix does: say why before closing an idle session.
        if self.idle_reply and self.transport is not None:
            self.transport.write(b"421 4.4.2 localhost Error: timeout exceeded\r\n")
        super()._timeout_cb()

    async def _handle_client(self):
        if not self.refusal.applies("greeting"):
            return await super()._handle_client()
        # A refusing server still waits for QUIT and answers 503 to anything else.
        await self.push(self.refusal.reply())
        while self.transport is not None:
            line = await self._reader.readline()
            if not line:
                break
            if line.strip().upper() == b"QUIT":
                await self.push("221 Bye")
                break
            await self.push("503 5.5.1 Bad sequence of commands")
        if self.transport is not None:
            self.transport.close()


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        if (isinstance(auth_data, LoginPassword)
                and auth_data.login == user.encode() and auth_data.password == password.encode()):
            return AuthResult(success=True, auth_data=auth_data.login)
        return AuthResult(success=False, handled=False)
    return authenticate


async def serve(args, work):
    loop = asyncio.get_running_loop()
    stopped = loop.create_future()

    def stop():
        if not stopped.done():
            stopped.set_result(None)

    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop)

    def stdin_readable():
        if not os.read(sys.stdin.fileno(), 4096):
            loop.remove_reader(sys.stdin.fileno())
            stop()

    loop.add_reader(sys.stdin.fileno(), stdin_readable)

    ca_path = None
    tls_context = None
    if args.tls != "none":
        ca_path, cert, key = make_certificates(work, args.cert)
        tls_context = server_context(cert, key)

    spool = Spool(args.spool)
    refusal = Refusal(args, spool)
    handler = Handler(spool, refusal, not args.no_pipelining, args.hold_at, args.hold_file)
    smtp_kwargs = dict(
        hostname="localhost",
        ident="Velora test peer",
        auth_require_tls=False,
        refusal=refusal,
        idle_reply=args.idle_reply,
        timeout=args.idle_timeout,
        loop=loop,
    )
    if args.auth_user is not None:
        smtp_kwargs["authenticator"] = make_authenticator(args.auth_user, args.auth_password)
    if args.tls == "starttls":
        smtp_kwargs["tls_context"] = tls_context
        smtp_kwargs["require_starttls"] = args.require_tls
    if args.require_auth:
        smtp_kwargs["auth_required"] = True

    server = await loop.create_server(
        lambda: PeerSMTP(handler, **smtp_kwargs),
        host="127.0.0.1", port=0,
        ssl=tls_context if args.tls == "implicit" else None)
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write(json.dumps({"port": port, "ca": ca_path}) + "\n")
    sys.stdout.flush()

    await stopped
    server.close()
    await server.wait_closed()


def main(argv):
    args = parse_args(argv)
    logging.basicConfig(stream=sys.stderr, level=logging.DEBUG if args.verbose else logging.CRITICAL)
    work = tempfile.mkdtemp(prefix="smtp-peer-")
    try:
        asyncio.run(serve(args, work))
    except subprocess.CalledProcessError as error:
        sys.stderr.write(f"openssl failed: {error.stderr.decode(errors='replace')}\n")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
