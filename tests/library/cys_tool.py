#!/usr/bin/python3
"""An independent writer and reader of dish library files for the tests.

write-table OUT: as cfk_tool.py; a request may add "repeat": N to write its
  first row N times.
read-tables ARCHIVE: parses the archive container with zlib, reads each .dat
  entry with sqlite3 and prints {"entries": [...], "tables": {name: [{field:
  value}, ...]}} as JSON (names in lower case, without folders).
"""
import io
import json
import os
import sqlite3
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cfk_tool  # noqa: E402


def write_table(out):
    request = json.load(sys.stdin)
    repeat = request.pop("repeat", 0)
    if not repeat:
        return _write(out, request)
    fields = request["fields"]
    rows = request["rows"]
    request["rows"] = []
    _write(out, request)
    db = sqlite3.connect(out)
    marks = ",".join("?" * len(fields))
    names = ",".join("c%d" % i for i in range(len(fields)))
    db.executemany("INSERT INTO sotra_rows(%s) VALUES(%s)" % (names, marks), (rows[0] for _ in range(repeat)))
    db.commit()
    db.close()


def _write(out, request):
    sys.stdin = io.StringIO(json.dumps(request))
    cfk_tool.write_table(out)


def entries_of(path):
    data = open(path, "rb").read()
    pos = 0
    read = cfk_tool.read_int
    title_len, pos = read(data, pos)
    pos += title_len
    _total, pos = read(data, pos)
    _count, pos = read(data, pos)
    entries = {}
    while True:
        name_len, pos = read(data, pos)
        if name_len == 0:
            break
        name = data[pos:pos + name_len].decode("gb18030")
        pos += name_len
        _dos, pos = read(data, pos)
        assert data[pos:pos + 4] == b"EC2\0", "segment tag"
        pos += 4
        body = bytearray()
        while True:
            n, pos = read(data, pos)
            if n == 0:
                break
            if n > 0:
                body += zlib.decompress(data[pos:pos + n])
                pos += n
            else:
                body += data[pos:pos - n]
                pos -= n
        entries[name] = bytes(body)
    return entries


def read_tables(path):
    entries = entries_of(path)
    tables = {}
    with tempfile.TemporaryDirectory() as d:
        for name, body in entries.items():
            short = name.replace("\\", "/").split("/")[-1].lower()
            if not short.endswith(".dat"):
                continue
            table = os.path.join(d, short)
            open(table, "wb").write(body)
            db = sqlite3.connect(table)
            fields = [r[0] for r in db.execute("SELECT name FROM sotra_fields ORDER BY no")]
            tables[short] = [dict(zip(fields, r[1:])) for r in db.execute("SELECT * FROM sotra_rows ORDER BY id")]
            db.close()
    json.dump({"entries": list(entries), "tables": tables}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    if sys.argv[1] == "write-table":
        write_table(sys.argv[2])
    elif sys.argv[1] == "read-tables":
        read_tables(sys.argv[2])
    else:
        sys.exit("unknown command")
