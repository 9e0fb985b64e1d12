#!/usr/bin/python3
"""Reads the tables of a menu database folder with sqlite3, independently of
the program: prints {"<file name>": [{field: value, ...}, ...]} as JSON, rows
in insertion order, for every *.dat file (any letter case) of the folder; null for a file that is
no table file."""
import json
import os
import sqlite3
import sys


def read_table(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    fields = [r[0] for r in db.execute("SELECT name FROM sotra_fields ORDER BY no")]
    cols = ",".join("c%d" % i for i in range(len(fields)))
    rows = [dict(zip(fields, r)) for r in db.execute("SELECT %s FROM sotra_rows ORDER BY id" % cols)]
    db.close()
    return rows


def main():
    folder = sys.argv[1]
    out = {}
    for name in sorted(os.listdir(folder)):
        if name.lower().endswith(".dat"):
            try:
                out[name] = read_table(os.path.join(folder, name))
            except sqlite3.DatabaseError:
                out[name] = None  # not a table file
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
