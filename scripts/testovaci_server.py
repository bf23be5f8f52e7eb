"""Throwaway servers for the update tests, on loopback only, ending by themselves.

  testovaci_server.py ftp --dir DIR --user USER --password PASS [common options]
                          [--divna-velikost NAME] [--prava PERMS]
                          [--kapkovy-vypis] [--nekonecny NAME]
                          [--tls-cert FILE --tls-key FILE]
  testovaci_server.py json --soubor FILE [common options]
  testovaci_server.py ticho [common options]
  testovaci_server.py mysql --metoda NAME --zaznam FILE [--rezim MODE ...]
                            [--soubor NAME] [common options]

Common options: --port N (0, the default, takes a free port), --port-file FILE (the
port in use is written there once the server listens; without it, printed), --doba
SECONDS (lifetime, default 300; SIGTERM ends it sooner).

ftp: pyftpdlib with one user whose home is DIR. Wrong passwords are refused at once,
so tests need not wait. --divna-velikost makes SIZE of that name answer with a text
that is no number, as some servers do. --prava sets the user's pyftpdlib
permissions (default elradfmwMT: everything). --kapkovy-vypis makes every name
listing endless and sends it at two bytes a second; --nekonecny makes a download of
that name an endless stream (its SIZE says 10 bytes), as a hostile server would.
--tls-cert/--tls-key require explicit FTPS (AUTH TLS, protected data connections)
with that certificate and key (PEM).
json: answers GET /json with the content of FILE (an IP-information document) and
everything else with 404.
ticho: accepts connections and never says a word, like a hung server.
mysql: a fake MySQL server (no TLS) that asks every client to log in with the method
NAME (mysql_clear_password, sha256_password or caching_sha2_password, the last two
handing out an RSA key of its own), then refuses the login. Everything a client sends
is appended to FILE, and so is what any RSA-encrypted part decrypts to with the
server's private key (as sent and with the login's scramble taken off), so a test can
look for the password in it. A line "ZADOST <method>" precedes each switch request, a
line "KLIC" each time the server's own key is handed out.
With mysql_native_password it takes any login instead and answers every statement with
OK, except one that sets sql_mode, which fails as a server may refuse it. A line
"SCHOPNOSTI 0x..." records the capability flags of each client's login answer.
--rezim: the statement that sets sql_mode succeeds, and a select that reads sql_mode
back gets MODE; given more than once, the n-th connection gets the n-th MODE (the last
one from then on), so a connection made again can get another one than the first.
--soubor: every other statement is answered with a LOCAL INFILE request for the file
NAME (as the client would open it), as a rogue server may answer anything; a line
"SOUBOR" is written before each request, and whatever the client sends in reply lands
in FILE like everything else.
"""
import argparse
import os
import sys
import threading


def ohlasit_port(port, soubor):
    if soubor:
        tmp = soubor + ".tmp"
        with open(tmp, "w") as f:
            f.write(str(port))
        os.replace(tmp, soubor)
    else:
        print(port, flush=True)


def konec_za(sekundy):
    """Ends the whole process after its lifetime, whatever it is doing."""
    t = threading.Timer(sekundy, lambda: os._exit(0))
    t.daemon = True
    t.start()


def ftp(a):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer
    import logging

    logging.basicConfig(level=logging.WARNING)
    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, os.path.abspath(a.dir), perm=a.prava)

    zaklad = FTPHandler
    if a.tls_cert:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        zaklad = TLS_FTPHandler

        class TLS_Data(TLS_DTPHandler):
            """A client may start the data connection's handshake before it sends the
            transfer command (libcurl does); pyftpdlib would take those bytes for a
            hang-up, so the handshake is let through and the command awaited."""

            def readable(self):
                if self._ssl_accepting:
                    return True
                if not self.receive and not self._initialized:
                    return False
                return super().readable()

    class Bez_Konce:
        """A producer that never runs dry."""

        def __init__(self, kus):
            self.kus = kus

        def more(self):
            return self.kus

    class Kapkove(ThrottledDTPHandler):
        write_limit = 2

    class Obsluha(zaklad):
        authorizer = auth
        auth_failed_timeout = 0
        if a.tls_cert:
            certfile = a.tls_cert
            keyfile = a.tls_key
            tls_control_required = True
            tls_data_required = True
            dtp_handler = TLS_Data
        if a.kapkovy_vypis:
            dtp_handler = Kapkove

        def ftp_SIZE(self, path):
            if a.divna_velikost and os.path.basename(path) == a.divna_velikost:
                self.respond("213 neni-cislo")
                return
            if a.nekonecny and os.path.basename(path) == a.nekonecny:
                self.respond("213 10")
                return
            return super().ftp_SIZE(path)

        def ftp_NLST(self, path):
            if a.kapkovy_vypis:
                self.push_dtp_data(Bez_Konce(b"soubor.txt\r\n"), isproducer=True, cmd="NLST")
                return path
            return super().ftp_NLST(path)

        def ftp_RETR(self, file):
            if a.nekonecny and os.path.basename(file) == a.nekonecny:
                self.push_dtp_data(Bez_Konce(b"x" * 65536), isproducer=True, cmd="RETR")
                return file
            return super().ftp_RETR(file)

    server = FTPServer(("127.0.0.1", a.port), Obsluha)
    ohlasit_port(server.address[1], a.port_file)
    konec_za(a.doba)
    server.serve_forever()


def json(a):
    from http.server import BaseHTTPRequestHandler, HTTPServer

    class Obsluha(BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path != "/json":
                self.send_error(404)
                return
            with open(a.soubor, "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass

    server = HTTPServer(("127.0.0.1", a.port), Obsluha)
    ohlasit_port(server.server_address[1], a.port_file)
    konec_za(a.doba)
    server.serve_forever()


def ticho(a):
    import socket

    s = socket.socket()
    s.bind(("127.0.0.1", a.port))
    s.listen(16)
    ohlasit_port(s.getsockname()[1], a.port_file)
    konec_za(a.doba)
    spojeni = []
    while True:
        spojeni.append(s.accept()[0])


def mysql(a):
    import socket
    import struct
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import padding, rsa

    klic = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    pem = klic.public_key().public_bytes(
        serialization.Encoding.PEM, serialization.PublicFormat.SubjectPublicKeyInfo)
    zamek = threading.Lock()
    spojeni_celkem = [0]

    def zapsat(data):
        with zamek, open(a.zaznam, "ab") as f:
            f.write(data)

    def paket(spojeni, cislo, data):
        spojeni.sendall(struct.pack("<I", len(data))[:3] + bytes([cislo & 0xFF]) + data)

    def precist(spojeni):
        """One packet: (sequence number, payload); None when the client hung up."""
        hlava = b""
        while len(hlava) < 4:
            kus = spojeni.recv(4 - len(hlava))
            if not kus:
                return None
            hlava += kus
        delka = hlava[0] | hlava[1] << 8 | hlava[2] << 16
        data = b""
        while len(data) < delka:
            kus = spojeni.recv(delka - len(data))
            if not kus:
                return None
            data += kus
        zapsat(data)
        return hlava[3], data

    def lenenc(data):
        return bytes([len(data)]) + data  # short texts only

    def vysledek(spojeni, nazev, hodnota):
        """A result of one text column and one row, ended by EOF packets (no
        CLIENT_DEPRECATE_EOF is offered)."""
        eof = b"\xfe\x00\x00\x02\x00"
        sloupec = (lenenc(b"def") + lenenc(b"") * 3 + lenenc(nazev) + lenenc(b"") + b"\x0c" +
                   struct.pack("<HIBHB", 33, 1024, 0xFD, 0, 0) + b"\x00\x00")
        for cislo, data in enumerate((b"\x01", sloupec, eof, lenenc(hodnota), eof), 1):
            paket(spojeni, cislo, data)

    def rozsifrovat(data, kod):
        """What an RSA-encrypted answer holds, as sent and xor the scramble."""
        if len(data) != 256:
            return
        for vypln in (padding.OAEP(mgf=padding.MGF1(hashes.SHA1()), algorithm=hashes.SHA1(), label=None),
                      padding.PKCS1v15()):
            try:
                text = klic.decrypt(data, vypln)
            except ValueError:
                continue
            zapsat(b"\nROZSIFROVANO " + text + b"\nBEZ_KODU " +
                   bytes(b ^ kod[i % len(kod)] for i, b in enumerate(text)) + b"\n")

    def obsluha(spojeni):
        spojeni.settimeout(30)
        kod = os.urandom(20)
        kod = bytes((b % 94) + 33 for b in kod)  # printable, no zero byte
        with zamek:
            spojeni_celkem[0] += 1
            poradi = spojeni_celkem[0]
        # Those of a real server, CLIENT_LOCAL_FILES (0x80) among them.
        schopnosti = (0x1 | 0x8 | 0x80 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x80000 |
                      0x200000)
        pozdrav = (b"\x0a" + b"8.0.36-falesny\x00" + struct.pack("<I", 7) + kod[:8] + b"\x00" +
                   struct.pack("<H", schopnosti & 0xFFFF) + b"\x21" + struct.pack("<H", 2) +
                   struct.pack("<H", schopnosti >> 16) + bytes([21]) + b"\x00" * 10 +
                   kod[8:] + b"\x00" + a.metoda.encode() + b"\x00")
        try:
            paket(spojeni, 0, pozdrav)
            odpoved = precist(spojeni)
            if odpoved is None:
                return
            cislo = odpoved[0] + 1
            if len(odpoved[1]) >= 4:
                zapsat(b"\nSCHOPNOSTI 0x%08x\n" % struct.unpack("<I", odpoved[1][:4]))
            if a.metoda == "mysql_native_password":
                ok = b"\x00\x00\x00\x02\x00\x00\x00"
                paket(spojeni, cislo, ok)
                rezim = a.rezim[min(poradi, len(a.rezim)) - 1].encode() if a.rezim else None
                while (prikaz := precist(spojeni)) is not None and prikaz[1][:1] != b"\x01":
                    text = prikaz[1][1:]
                    if b"sql_mode" in text and rezim is None:
                        paket(spojeni, 1, b"\xff" + struct.pack("<H", 1231) +
                              b"#42000Variable 'sql_mode' can't be set here")
                    elif b"sql_mode" in text and text.lstrip()[:6].lower() == b"select":
                        vysledek(spojeni, text.strip(), rezim)
                    elif a.soubor and prikaz[1][:1] == b"\x03" and b"sql_mode" not in text:
                        zapsat(b"\nSOUBOR\n")
                        paket(spojeni, 1, b"\xfb" + a.soubor.encode())
                        # The file's bytes, if any, then an empty packet.
                        while (kus := precist(spojeni)) is not None and kus[1]:
                            pass
                        if kus is None:
                            return
                        paket(spojeni, kus[0] + 1, ok)
                    else:
                        paket(spojeni, 1, ok)
                return
            zapsat(b"\nZADOST " + a.metoda.encode() + b"\n")
            paket(spojeni, cislo, b"\xfe" + a.metoda.encode() + b"\x00" + kod + b"\x00")
            for _ in range(4):
                odpoved = precist(spojeni)
                if odpoved is None:
                    return
                cislo, data = odpoved[0] + 1, odpoved[1]
                rozsifrovat(data, kod)
                if a.metoda == "caching_sha2_password" and len(data) == 32:
                    paket(spojeni, cislo, b"\x01\x04")  # no cached entry: full login
                elif data in (b"\x01", b"\x02"):  # the client asks for the public key
                    zapsat(b"\nKLIC\n")
                    paket(spojeni, cislo, b"\x01" + pem)
                else:
                    break
            paket(spojeni, cislo, b"\xff" + struct.pack("<H", 1045) + b"#28000Access denied")
        except OSError:
            pass
        finally:
            spojeni.close()

    s = socket.socket()
    s.bind(("127.0.0.1", a.port))
    s.listen(16)
    ohlasit_port(s.getsockname()[1], a.port_file)
    konec_za(a.doba)
    while True:
        spojeni = s.accept()[0]
        threading.Thread(target=obsluha, args=(spojeni,), daemon=True).start()


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="druh", required=True)
    f = sub.add_parser("ftp")
    f.add_argument("--dir", required=True)
    f.add_argument("--user", required=True)
    f.add_argument("--password", required=True)
    f.add_argument("--divna-velikost")
    f.add_argument("--prava", default="elradfmwMT")
    f.add_argument("--kapkovy-vypis", action="store_true")
    f.add_argument("--nekonecny")
    f.add_argument("--tls-cert")
    f.add_argument("--tls-key")
    j = sub.add_parser("json")
    j.add_argument("--soubor", required=True)
    t = sub.add_parser("ticho")
    m = sub.add_parser("mysql")
    m.add_argument("--metoda", required=True,
                   choices=["mysql_clear_password", "sha256_password", "caching_sha2_password",
                            "mysql_native_password"])
    m.add_argument("--zaznam", required=True)
    m.add_argument("--rezim", action="append")
    m.add_argument("--soubor")
    for s in (f, j, t, m):
        s.add_argument("--port", type=int, default=0)
        s.add_argument("--port-file")
        s.add_argument("--doba", type=float, default=300)
    a = p.parse_args()
    {"ftp": ftp, "json": json, "ticho": ticho, "mysql": mysql}[a.druh](a)


if __name__ == "__main__":
    sys.exit(main())
