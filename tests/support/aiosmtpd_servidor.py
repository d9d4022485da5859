#!/usr/bin/python3
"""SMTP server of the e-mail tests built on Debian's python3-aiosmtpd: STARTTLS required, AUTH
required over TLS with one account, each message stored whole in a folder as it arrived.

Usage: aiosmtpd_servidor.py <folder> <certificate.pem> <key.pem> <user> <password>
Listens on 127.0.0.1 at a port the system picks and prints "PORT <n>" once it accepts
connections. Message n is written to <folder>/<n>.eml, its envelope to <folder>/<n>.env
(sender, then one recipient a line)."""

import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Armazenar:
    def __init__(self, pasta):
        self.pasta = pasta
        self.contador = 0

    async def handle_DATA(self, server, session, envelope):
        self.contador += 1
        base = os.path.join(self.pasta, str(self.contador))
        with open(base + ".env.tmp", "w", encoding="utf-8") as env:
            env.write("\n".join([envelope.mail_from] + list(envelope.rcpt_tos)) + "\n")
        with open(base + ".eml.tmp", "wb") as eml:
            eml.write(envelope.original_content)
        os.rename(base + ".env.tmp", base + ".env")
        os.rename(base + ".eml.tmp", base + ".eml")
        return "250 2.0.0 OK"


def main():
    pasta, certificado, chave, usuario, senha = sys.argv[1:6]
    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(certificado, chave)

    def autenticar(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == usuario.encode() and auth_data.password == senha.encode())
        # handled=False: aiosmtpd itself answers "535 5.7.8 Authentication credentials invalid".
        return AuthResult(success=ok, handled=False)

    armazenar = Armazenar(pasta)
    loop = asyncio.new_event_loop()
    servidor = loop.run_until_complete(loop.create_server(
        lambda: SMTP(armazenar, hostname="localhost", tls_context=contexto, require_starttls=True,
                     auth_required=True, auth_require_tls=True, authenticator=autenticar, loop=loop),
        host="127.0.0.1", port=0))
    print("PORT %d" % servidor.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
