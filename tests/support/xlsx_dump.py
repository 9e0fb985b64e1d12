#!/usr/bin/python3
"""Reads an .xlsx workbook with openpyxl and prints what a test checks as JSON.

Usage: xlsx_dump.py WORKBOOK [SNIPPET]
Without a snippet: every sheet's name, cells (value, type, bold, size, fill),
merged ranges, column widths and row formats. With one: the snippet runs with
`wb` (the loaded workbook) and `path` bound and prints what it likes.
"""
import json
import sys

import openpyxl


def colour(fill):
    if fill is None or fill.fill_type != "solid":
        return None
    rgb = fill.fgColor.rgb if fill.fgColor is not None else None
    return rgb[-6:].upper() if isinstance(rgb, str) else None


def cell_entry(c):
    e = {}
    if c.value is not None:
        e["v"] = c.value
        e["t"] = {"n": "n", "s": "s"}.get(c.data_type, c.data_type)
    if c.font is not None:
        if c.font.b:
            e["bold"] = True
        if c.font.sz is not None:
            e["size"] = float(c.font.sz)
    f = colour(c.fill)
    if f:
        e["fill"] = f
    return e


def dump(wb):
    sheets = []
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if isinstance(c, openpyxl.cell.cell.MergedCell):
                    continue
                e = cell_entry(c)
                if "v" in e or "fill" in e or "bold" in e:
                    cells[c.coordinate] = e
        widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
        rows = {}
        for r, d in ws.row_dimensions.items():
            e = {}
            if d.ht is not None and d.customHeight:
                e["height"] = d.ht
            if d.s:
                if d.font is not None and d.font.b:
                    e["bold"] = True
                f = colour(d.fill)
                if f:
                    e["fill"] = f
            if e:
                rows[str(r)] = e
        sheets.append({
            "name": ws.title,
            "cells": cells,
            "merges": sorted(str(m) for m in ws.merged_cells.ranges),
            "widths": widths,
            "rows": rows,
            "maxRow": ws.max_row,
            "maxCol": ws.max_column,
        })
    return {"sheets": sheets}


def main():
    path = sys.argv[1]
    wb = openpyxl.load_workbook(path)
    if len(sys.argv) > 2:
        exec(sys.argv[2], {"wb": wb, "path": path, "openpyxl": openpyxl, "json": json})
    else:
        json.dump(dump(wb), sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
