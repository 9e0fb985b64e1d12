"""An FTP server on loopback for the update-check tests (Debian's pyftpdlib).

Serves --root read-only to --user/--password and to anonymous logins, on a
free port that it prints as the first line of its output. Every listing line
names --owner as the files' owner and group, so tests can put "_" there. It
ends when its standard input closes (the test process went away).
"""
import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--owner", default="owner")
    a = p.parse_args()

    class OwnerFS(AbstractedFS):
        def get_user_by_uid(self, uid):
            return a.owner

        def get_group_by_gid(self, gid):
            return a.owner

    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elr")
    auth.add_anonymous(a.root, perm="elr")
    handler = FTPHandler
    handler.authorizer = auth
    handler.abstracted_fs = OwnerFS
    handler.passive_ports = None
    handler.auth_failed_timeout = 0  # no pause after a wrong password
    logging.basicConfig(level=logging.ERROR)
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
