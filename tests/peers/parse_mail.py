#!/usr/bin/python3
"""Prints a JSON summary of one .eml file ("-": standard input), as Python's email package reads it.

Used by the tests as a parser independent of the code that built the message:
    {"headers": [{"name", "value"}...], "header": {lower-case name: first value},
     "defects": [...], "mime": node, "attachments": [{"filename", "content_type", "size"}...]}
where a MIME node is
    {"content_type", "charset", "content_id", "transfer_encoding", "disposition",
     "filename", "defects", "size" (decoded bytes), "text" (text parts, "\\n" line breaks), "parts" (multipart)}
"""

import json
import sys
from email import policy
from email.parser import BytesParser


def headers(message):
    result = []
    for name, raw in message.raw_items():
        try:
            value = str(message.policy.header_fetch_parse(name, raw))
        except Exception:  # an undecodable header still shows as it came
            value = str(raw)
        result.append({"name": name, "value": value})
    return result


def decoded_text(part):
    """The text in its declared charset, line breaks as "\\n" whatever the wire used."""
    try:
        text = part.get_content()
    except (LookupError, UnicodeError):
        payload = part.get_payload(decode=True) or b""
        text = payload.decode("utf-8", "replace")
    return text.replace("\r\n", "\n")


def node(part, attachments):
    entry = {
        "content_type": part.get_content_type(),
        "charset": part.get_content_charset(),
        "content_id": part.get("Content-ID"),
        "transfer_encoding": part.get("Content-Transfer-Encoding"),
        "disposition": part.get_content_disposition(),
        "filename": part.get_filename(),
        "defects": [type(d).__name__ for d in part.defects],
    }
    if part.is_multipart():
        entry["parts"] = [node(child, attachments) for child in part.iter_parts()]
        return entry
    payload = part.get_payload(decode=True) or b""
    entry["size"] = len(payload)
    if part.get_content_maintype() == "text":
        entry["text"] = decoded_text(part)
    if entry["filename"] is not None or entry["disposition"] == "attachment":
        attachments.append({"filename": entry["filename"],
                            "content_type": entry["content_type"],
                            "size": entry["size"]})
    return entry


def summary(raw):
    message = BytesParser(policy=policy.default).parsebytes(raw)
    attachments = []
    result = {
        "headers": headers(message),
        "defects": [type(d).__name__ for d in message.defects],
        "mime": node(message, attachments),
        "attachments": attachments,
    }
    first = {}
    for h in result["headers"]:
        first.setdefault(h["name"].lower(), h["value"])
    result["header"] = first
    return result


def main(argv):
    if len(argv) != 1:
        sys.stderr.write("usage: parse_mail.py FILE.eml|-\n")
        return 2
    if argv[0] == "-":
        raw = sys.stdin.buffer.read()
    else:
        with open(argv[0], "rb") as f:
            raw = f.read()
    json.dump(summary(raw), sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
