"""Test certificates for the peers, made with openssl at test time.

make_certificates() writes a test CA and a server certificate into a folder;
server_context() turns them into a TLS server context.
"""

import os
import ssl
import subprocess

KINDS = ("trusted", "wrong-host", "self-signed")


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificates(folder, kind):
    """Makes a test CA and a server certificate of the given kind; returns (ca, cert, key)."""
    key_opts = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *key_opts, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Velora Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)
    if kind == "self-signed":
        openssl("req", "-x509", *key_opts, "-keyout", "server.key", "-out", "server.pem",
                "-days", "2", "-subj", "/CN=localhost",
                "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", cwd=folder)
    else:
        names = ("DNS:mail.wrong-host.invalid" if kind == "wrong-host"
                 else "DNS:localhost,IP:127.0.0.1")
        common_name = "mail.wrong-host.invalid" if kind == "wrong-host" else "localhost"
        with open(os.path.join(folder, "server.ext"), "w") as ext:
            ext.write(f"subjectAltName={names}\n"
                      "basicConstraints=critical,CA:FALSE\n"
                      "keyUsage=critical,digitalSignature,keyEncipherment\n"
                      "extendedKeyUsage=serverAuth\n")
        openssl("req", "-new", *key_opts, "-keyout", "server.key", "-out", "server.csr",
                "-subj", f"/CN={common_name}", cwd=folder)
        openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-out", "server.pem", "-days", "2",
                "-extfile", "server.ext", cwd=folder)
    return tuple(os.path.join(folder, name) for name in ("ca.pem", "server.pem", "server.key"))


def server_context(cert, key, old_tls_only=False):
    """old_tls_only: a server stuck on TLS 1.0/1.1, as clients must refuse."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    if old_tls_only:
        context.minimum_version = ssl.TLSVersion.TLSv1
        context.maximum_version = ssl.TLSVersion.TLSv1_1
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
    context.load_cert_chain(cert, key)
    return context
