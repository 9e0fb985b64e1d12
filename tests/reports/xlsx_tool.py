#!/usr/bin/python3
"""Workbooks for the spreadsheet reader and the day import tests, written
independently of the program: openpyxl for ordinary workbooks, Python's
zipfile for hand-made packages and hostile ones.

  xlsx_tool.py rows OUT JSON       one sheet "全日营养及评价" with the rows of
                                   JSON (a list of rows, each a list of cells:
                                   null, a number or a text)
  xlsx_tool.py sheets OUT          three sheets of numbers and texts, the
                                   second one active
  xlsx_tool.py hand OUT            a package written by hand: inline strings,
                                   cells without addresses, rich text
  xlsx_tool.py hostile KIND OUT    a hostile package (see HOSTILE)
  xlsx_tool.py read IN             the active sheet's values as JSON
                                   {"A1": value, ...}
"""
import io
import json
import struct
import sys
import zipfile

CT = ('<?xml version="1.0" encoding="UTF-8"?>'
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/>'
      '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
      '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
      '</Types>')
ROOT_RELS = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
             '</Relationships>')
WORKBOOK = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
NS_REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'


def wb_rels(sheet_target='worksheets/sheet1.xml', strings=True, mode=''):
    s = ('<?xml version="1.0" encoding="UTF-8"?>'
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         f'<Relationship Id="rId1" Type="{NS_REL}/worksheet" Target="{sheet_target}"{mode}/>')
    if strings:
        s += f'<Relationship Id="rId2" Type="{NS_REL}/sharedStrings" Target="sharedStrings.xml"/>'
    return s + '</Relationships>'


def sheet(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            f'<sheetData>{body}</sheetData></worksheet>')


def strings(items):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            + ''.join(f'<si><t>{t}</t></si>' for t in items) + '</sst>')


def base_parts():
    return {
        '[Content_Types].xml': CT,
        '_rels/.rels': ROOT_RELS,
        'xl/workbook.xml': WORKBOOK,
        'xl/_rels/workbook.xml.rels': wb_rels(),
        'xl/sharedStrings.xml': strings(['早餐', '黄瓜']),
        'xl/worksheets/sheet1.xml': sheet('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>70</v></c></row>'),
    }


def package(parts, out=None):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in (parts.items() if isinstance(parts, dict) else parts):
            z.writestr(name, data if isinstance(data, bytes) else data.encode('utf-8'))
    data = buf.getvalue()
    if out:
        open(out, 'wb').write(data)
    return data


def patch_size(data, name, size):
    """Sets the inflated size of entry `name` in its local and central headers."""
    data = bytearray(data)
    n = name.encode()
    pos = 0
    while True:
        pos = data.find(n, pos)
        if pos < 0:
            break
        if data[pos - 30:pos - 26] == b'PK\x03\x04':
            struct.pack_into('<I', data, pos - 30 + 22, size)
        if data[pos - 46:pos - 42] == b'PK\x01\x02':
            struct.pack_into('<I', data, pos - 46 + 24, size)
        pos += 1
    return bytes(data)


def hostile(kind, out):
    p = base_parts()
    if kind == 'none':  # the package the others change
        pass
    elif kind == 'bomb':  # an honest entry that inflates to 200 MB
        p['xl/worksheets/sheet1.xml'] = sheet('') + ' ' * (200 << 20)
    elif kind == 'bomb-lying':  # the central directory understates its size
        p['xl/worksheets/sheet1.xml'] = sheet('<row r="1"><c r="A1"><v>1</v></c></row>' + ' ' * (8 << 20))
        open(out, 'wb').write(patch_size(package(p), 'xl/worksheets/sheet1.xml', 4096))
        return
    elif kind == 'entities':  # entity expansion in the shared strings
        lol = '<!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa">' + ''.join(
            f'<!ENTITY {chr(98 + i)} "' + f'&{chr(97 + i)};' * 10 + '">' for i in range(8)) + ']>'
        p['xl/sharedStrings.xml'] = ('<?xml version="1.0"?>' + lol +
                                     '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                                     '<si><t>&i;</t></si><si><t>x</t></si></sst>')
    elif kind == 'external-entity':
        p['xl/worksheets/sheet1.xml'] = (
            '<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY x SYSTEM "file:///etc/passwd">]>'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
            '<row r="1"><c r="A1" t="inlineStr"><is><t>&x;</t></is></c></row></sheetData></worksheet>')
    elif kind == 'huge':  # more cells than a workbook may hold
        rows = ''.join(f'<row r="{r}">' + ''.join(f'<c r="{c}{r}"><v>1</v></c>' for c in 'ABCDEFGHIJ') + '</row>'
                       for r in range(1, 50002))
        p['xl/worksheets/sheet1.xml'] = sheet(rows)
    elif kind == 'far-cell':  # beyond the last row a sheet has
        p['xl/worksheets/sheet1.xml'] = sheet('<row r="1"><c r="A2000000"><v>1</v></c></row>')
    elif kind == 'dotdot':  # the sheet's relationship climbs out of the package
        p['xl/_rels/workbook.xml.rels'] = wb_rels('../../../../etc/passwd')
    elif kind == 'dotdot-inside':  # climbs a folder and comes back inside the package
        p['xl/_rels/workbook.xml.rels'] = wb_rels('../xl/worksheets/sheet1.xml')
    elif kind == 'external':
        p['xl/_rels/workbook.xml.rels'] = wb_rels('http://example.invalid/s.xml', mode=' TargetMode="External"')
    elif kind == 'malformed':
        p['xl/worksheets/sheet1.xml'] = sheet('<row r="1"><c r="A1"><v>1</v></row>')
    elif kind == 'unclosed':
        p['xl/worksheets/sheet1.xml'] = sheet('<row r="1"><c r="A1"><v>1</v></c></row>')[:-30]
    elif kind == 'bad-string-index':
        p['xl/worksheets/sheet1.xml'] = sheet('<row r="1"><c r="A1" t="s"><v>7</v></c></row>')
    elif kind == 'bad-number':
        p['xl/worksheets/sheet1.xml'] = sheet('<row r="1"><c r="A1"><v>1e999</v></c></row>')
    elif kind == 'extra-entry':
        p['evil.sh'] = '#!/bin/sh\n'
    elif kind == 'dotdot-entry':
        p['xl/../../evil.xml'] = '<x/>'
    elif kind == 'twice':
        package(list(p.items()) + [('xl/worksheets/sheet1.xml', sheet(''))], out)
        return
    elif kind == 'missing-sheet':
        del p['xl/worksheets/sheet1.xml']
    elif kind == 'missing-types':
        del p['[Content_Types].xml']
    elif kind == 'missing-strings':
        del p['xl/sharedStrings.xml']
    elif kind == 'truncated':
        data = package(p)
        open(out, 'wb').write(data[:len(data) // 2])
        return
    elif kind == 'damaged':  # a byte of the sheet's deflated data changed
        data = bytearray(package(p))
        at = data.find(b'xl/worksheets/sheet1.xml') + len('xl/worksheets/sheet1.xml') + 4
        data[at] ^= 0xFF
        open(out, 'wb').write(bytes(data))
        return
    elif kind == 'not-zip':
        open(out, 'wb').write(b'PK\x03\x04' + b'\0' * 200)
        return
    else:
        raise SystemExit('unknown kind ' + kind)
    package(p, out)


def rows_book(out, rows):
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = '全日营养及评价'
    for r, row in enumerate(rows, start=1):
        for c, v in enumerate(row, start=1):
            if v is not None:
                ws.cell(row=r, column=c, value=v)
    wb.save(out)


def sheets_book(out):
    import openpyxl
    wb = openpyxl.Workbook()
    a = wb.active
    a.title = '甲'
    a['A1'] = '第一'
    a['C2'] = 2.5
    b = wb.create_sheet('乙')
    b['A1'] = '早餐'
    b['B1'] = 70
    b['A2'] = '黄瓜'
    b['B2'] = -1.25e-3
    b['AB300'] = '远处'
    b['D4'] = 3
    c = wb.create_sheet('丙')
    c['A1'] = '早餐'  # shared with sheet 乙
    wb.active = 1
    save_same_bytes(wb, out)


def save_same_bytes(wb, out):
    """Saves so that the same book gives the same bytes on every run (no
    clock in the properties or the zip entries): tests key a conversion of
    it by its bytes."""
    import datetime
    when = datetime.datetime(2020, 1, 1)
    wb.properties.created = when
    wb.properties.modified = when
    buf = io.BytesIO()
    wb.save(buf)
    with zipfile.ZipFile(io.BytesIO(buf.getvalue())) as src, \
            zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            fixed = zipfile.ZipInfo(info.filename, date_time=(2020, 1, 1, 0, 0, 0))
            fixed.compress_type = zipfile.ZIP_DEFLATED
            dst.writestr(fixed, src.read(info.filename))


def hand_book(out):
    p = base_parts()
    p['xl/worksheets/sheet1.xml'] = sheet(
        '<row r="2"><c t="inlineStr"><is><t xml:space="preserve">  早餐</t></is></c>'
        '<c><v>12</v></c><c t="str"><f>A1</f><v>公式</v></c></row>'
        '<row><c r="A3" t="inlineStr"><is><r><t>黄</t></r><r><rPr><b/></rPr><t>瓜</t></r>'
        '<rPh><t>huang</t></rPh></is></c><c r="C3" t="s"><v>1</v></c><c r="D3"/><c r="E3" t="b"><v>1</v></c></row>')
    package(p, out)


def read_book(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).active
    out = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                out[c.coordinate] = c.value
    json.dump(out, sys.stdout, ensure_ascii=False)


def main(argv):
    cmd = argv[1]
    if cmd == 'rows':
        rows_book(argv[2], json.loads(open(argv[3], encoding='utf-8').read()))
    elif cmd == 'sheets':
        sheets_book(argv[2])
    elif cmd == 'hand':
        hand_book(argv[2])
    elif cmd == 'hostile':
        hostile(argv[2], argv[3])
    elif cmd == 'read':
        read_book(argv[2])
    else:
        raise SystemExit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
