#!/usr/bin/python3
"""Makes the guideline texts XsznText/*.rtf from src/*.txt (UTF-8).

Markup of the sources: "# " a title, "## " a heading, "- " a list item,
other lines plain paragraphs. The files are plain ASCII RTF: Sszn01*.rtf
spell Chinese characters as {\\uN?} with \\uc1, Sszn02.rtf and Sszn03.rtf as
GBK bytes \\'hh under \\ansicpg936 (the two forms the program reads).
Run it from this folder after editing a source: python3 make_texts.py
"""
import glob
import os

HEAD = (r"{\rtf1\ansi\ansicpg936\deff0{\fonttbl{\f0\fnil\fcharset134 SimSun;}}"
        r"{\colortbl ;\red192\green0\blue0;\red0\green64\blue128;}"
        r"{\*\generator make_texts.py;}\uc1\pard\fs24 ")


def escape(text, gbk):
    out = []
    for ch in text:
        code = ord(ch)
        if ch in "\\{}":
            out.append("\\" + ch)
        elif code < 128:
            out.append(ch)
        elif gbk:
            out.append("".join("\\'%02x" % b for b in ch.encode("gbk")))
        else:
            # Each in its own group, so the text after it is plain text for
            # every reader (some take the letters after the fallback as part
            # of the control word).
            out.append("{\\u%d?}" % (code if code < 32768 else code - 65536))
    return "".join(out)


def convert(src, dst):
    gbk = os.path.basename(dst) in ("Sszn02.rtf", "Sszn03.rtf")
    body = []
    for line in open(src, encoding="utf-8").read().splitlines():
        if line.startswith("# "):
            body.append(r"{\b\fs32\cf1 %s}\par" % escape(line[2:], gbk))
        elif line.startswith("## "):
            body.append(r"{\b\fs26\cf2 %s}\par" % escape(line[3:], gbk))
        elif line.startswith("- "):
            body.append(r"\tab %s\par" % escape(line[2:], gbk))
        elif line.strip():
            body.append(r"%s\par" % escape(line, gbk))
    with open(dst, "w", encoding="ascii", newline="\r\n") as f:
        f.write(HEAD + "\n" + "\n".join(body) + "\n}\n")


if __name__ == "__main__":
    for src in sorted(glob.glob("src/*.txt")):
        convert(src, os.path.splitext(os.path.basename(src))[0] + ".rtf")
