#!/usr/bin/python3
"""Reads an Internet message with Python's own e-mail parser (no code shared with Zavo's
writer) and prints what a mail program shows, as JSON: the decoded headers, the plain and
HTML bodies, and each attachment's name and bytes (Base64).

Usage: ler_mensagem.py <message file>"""

import base64
import email
import email.policy
import json
import sys


def main():
    with open(sys.argv[1], "rb") as arquivo:
        mensagem = email.message_from_binary_file(arquivo, policy=email.policy.default)
    saida = {
        "subject": str(mensagem["Subject"] or ""),
        "from": str(mensagem["From"] or ""),
        "to": str(mensagem["To"] or ""),
        "cc": str(mensagem["Cc"] or ""),
        "bcc": str(mensagem["Bcc"] or ""),
        "reply_to": str(mensagem["Reply-To"] or ""),
        "date": str(mensagem["Date"] or ""),
        "plain": "",
        "html": "",
        "attachments": [],
        "defects": len(mensagem.defects),
    }
    for parte in mensagem.walk():
        saida["defects"] += len(parte.defects)
        if parte.is_multipart():
            continue
        if parte.get_content_disposition() == "attachment":
            saida["attachments"].append({
                "name": parte.get_filename(),
                "type": parte.get_content_type(),
                "data": base64.b64encode(parte.get_payload(decode=True)).decode("ascii"),
            })
        elif parte.get_content_type() == "text/plain":
            saida["plain"] = parte.get_content()
        elif parte.get_content_type() == "text/html":
            saida["html"] = parte.get_content()
    json.dump(saida, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
