#!/usr/bin/python3
"""An independent writer and reader of user food files for the tests.

write-table OUT: reads {"fields": [[name, type, size], ...], "rows": [[...], ...],
  "trigger": bool} as JSON from stdin and writes a table file with Python's
  sqlite3 (our layout: sotra_fields and sotra_rows); "trigger" adds a trigger.
read-archive ARCHIVE: parses the archive container with zlib, takes its one
  .dat entry, reads it with sqlite3 and prints {"entries": [...], "fields":
  [...], "rows": [{field: value}, ...]} as JSON.
"""
import json
import os
import sqlite3
import struct
import sys
import tempfile
import zlib

COLUMN_TYPES = {"String": "TEXT", "Memo": "TEXT", "Float": "REAL", "Integer": "INTEGER",
                "Boolean": "INTEGER", "Graphic": "BLOB"}


def write_table(out):
    request = json.load(sys.stdin)
    fields = request["fields"]
    if os.path.exists(out):
        os.remove(out)
    db = sqlite3.connect(out)
    db.execute("PRAGMA journal_mode=DELETE")
    db.execute("CREATE TABLE sotra_fields(no INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL, "
               "size INTEGER NOT NULL)")
    cols = "".join(", c%d %s" % (i, COLUMN_TYPES[f[1]]) for i, f in enumerate(fields))
    db.execute("CREATE TABLE sotra_rows(id INTEGER PRIMARY KEY%s)" % cols)
    for i, (name, type_, size) in enumerate(fields):
        db.execute("INSERT INTO sotra_fields VALUES(?,?,?,?)", (i, name, type_, size))
    marks = ",".join("?" * len(fields))
    for row in request["rows"]:
        db.execute("INSERT INTO sotra_rows(%s) VALUES(%s)" % (",".join("c%d" % i for i in range(len(fields))), marks),
                   row)
    if request.get("trigger"):
        db.execute("CREATE TRIGGER t AFTER INSERT ON sotra_rows BEGIN DELETE FROM sotra_rows; END")
    db.commit()
    db.close()


def read_int(data, pos):
    return struct.unpack_from("<i", data, pos)[0], pos + 4


def read_archive(path):
    data = open(path, "rb").read()
    pos = 0
    title_len, pos = read_int(data, pos)
    pos += title_len
    _total, pos = read_int(data, pos)
    _count, pos = read_int(data, pos)
    entries = {}
    while True:
        name_len, pos = read_int(data, pos)
        if name_len == 0:
            break
        name = data[pos:pos + name_len].decode("gb18030")
        pos += name_len
        _dos, pos = read_int(data, pos)
        assert data[pos:pos + 4] == b"EC2\0", "segment tag"
        pos += 4
        body = bytearray()
        while True:
            n, pos = read_int(data, pos)
            if n == 0:
                break
            if n > 0:
                body += zlib.decompress(data[pos:pos + n])
                pos += n
            else:
                body += data[pos:pos - n]
                pos -= n
        entries[name] = bytes(body)
    tables = [n for n in entries if n.lower().endswith(".dat")]
    assert len(tables) == 1, tables
    with tempfile.TemporaryDirectory() as d:
        table = os.path.join(d, "t.dat")
        open(table, "wb").write(entries[tables[0]])
        db = sqlite3.connect(table)
        fields = [r[0] for r in db.execute("SELECT name FROM sotra_fields ORDER BY no")]
        rows = [dict(zip(fields, r[1:])) for r in db.execute("SELECT * FROM sotra_rows ORDER BY id")]
        db.close()
    json.dump({"entries": list(entries), "fields": fields, "rows": rows}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    if sys.argv[1] == "write-table":
        write_table(sys.argv[2])
    elif sys.argv[1] == "read-archive":
        read_archive(sys.argv[2])
    else:
        sys.exit("unknown command")
