#!/usr/bin/env python3
"""Checks that only the durable write routine opens a file for writing.

Every file the program writes goes through platform/DurableFile (a temporary
file beside the target, checked writes, sync, rename): a save cut short by a
full disk or a kill then leaves the old file whole. This check fails on any
other way to open a file for writing in the program's folders: QSaveFile, a
device opened WriteOnly/ReadWrite/Append, std::ofstream, fopen, a POSIX
open() with a write flag, creat(), QFile::copy, a write into a QTemporaryFile
(one that only reserves a name for another writer passes).

A memory device (QBuffer, a QDataStream over a QByteArray) is no file. The
few places that must write otherwise are listed in ALLOWED with the line
they may hold and why.

Usage: check_writers.py SOURCE_DIR   prints each offending line, exits 1
       check_writers.py --self-test  plants writers in a scratch tree and
                                     checks that each is found
"""
import pathlib
import re
import sys
import tempfile

FOLDERS = ["app", "core", "plan", "evaluation", "library", "reports", "platform", "installer"]

WRITERS = re.compile(
    r"\bQSaveFile\b"
    r"|QIODevice::(?:WriteOnly|ReadWrite|Append)\b"
    r"|\bofstream\b"
    r"|\bf(?:re)?open\s*\("
    r"|\bO_(?:WRONLY|RDWR|CREAT|APPEND|TRUNC)\b"
    r"|\bcreat\s*\("
    r"|\bQFile::copy\b"
)

# (file, text the line holds) -> why it may write on its own.
ALLOWED = {
    ("platform/SingleInstance.cpp", "O_RDWR | O_CREAT | O_CLOEXEC, 0600);"):
        "the single-instance lock file: holds a lock, never data",
    ("platform/DurableFile.cpp", ""): "the routine itself",
    ("platform/DurableFile.h", ""): "the routine itself",
    ("reports/SpreadsheetReader.cpp", '::open("/dev/null", O_WRONLY | O_CLOEXEC);'):
        "the spreadsheet reader's child talks into /dev/null, no file",
    ("installer/Installation.cpp", "markFile.open(QIODevice::Append)"):
        "the installer's journal of landed files: appended line by line, a torn last line is ignored",
}

MEMORY_DECL = re.compile(r"\bQBuffer\s+(\w+)")
TEMP_DECL = re.compile(r"\bQTemporaryFile\s*[&*]?\s+(\w+)|(\w+)\s*=\s*std::make_unique<QTemporaryFile>")
WRITE_CALL = re.compile(r"\b(\w+)\s*(?:\.|->)\s*write\s*\(")
OPEN_CALL = re.compile(r"\b(\w+)\s*(?:\.|->)\s*open\s*\(")


def code_of(line: str) -> str:
    """The line without its // comment (string literals kept)."""
    out, quoted, i = [], False, 0
    while i < len(line):
        c = line[i]
        if c == '"' and (i == 0 or line[i - 1] != "\\"):
            quoted = not quoted
        if not quoted and line.startswith("//", i):
            break
        out.append(c)
        i += 1
    return "".join(out)


def offending_in(rel: str, text: str):
    buffers = set(MEMORY_DECL.findall(text))
    temporaries = {a or b for a, b in TEMP_DECL.findall(text)}
    in_block = False
    for number, line in enumerate(text.splitlines(), 1):
        code = re.sub(r"/\*.*?\*/", " ", line)
        if in_block:
            if "*/" not in code:
                continue
            code, in_block = code.split("*/", 1)[1], False
        if "/*" in code and "*/" not in code.split("/*", 1)[1]:
            code, in_block = code.split("/*", 1)[0], True
        code = code_of(code)
        m = WRITERS.search(code)
        if not m:
            if any(w in temporaries for w in WRITE_CALL.findall(code)):
                yield f"{rel}:{number}: {line.strip()}"
            continue
        token = m.group(0)
        if token.startswith("QIODevice::") and token != "QIODevice::Append":
            opened = OPEN_CALL.search(code)
            if "QDataStream" in code or "QBuffer" in code or (opened and opened.group(1) in buffers):
                continue
        if any(rel == f and piece in line for (f, piece) in ALLOWED):
            continue
        yield f"{rel}:{number}: {line.strip()}"


def offending(root: pathlib.Path):
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in {".h", ".cpp"}:
                continue
            rel = path.relative_to(root).as_posix()
            yield from offending_in(rel, path.read_text(encoding="utf-8", errors="replace"))


PLANTED = {
    "QSaveFile f(path);": True,
    "std::ofstream out(path);": True,
    "FILE* f = fopen(path, \"w\");": True,
    "f.open(QIODevice::WriteOnly);": True,
    "f.open(QIODevice::ReadWrite | QIODevice::Unbuffered);": True,
    "log.open(QIODevice::Append);": True,
    "int fd = ::open(p, O_WRONLY | O_CREAT, 0600);": True,
    "QFile::copy(a, b);": True,
    "// QSaveFile renames only when complete": False,
    "/* QSaveFile */ int x = 0;": False,
    "mem.open(QIODevice::WriteOnly);": False,  # a QBuffer, declared below
    "QDataStream out(&bytes, QIODevice::WriteOnly);": False,
    "QTemporaryFile t(name); t.open(); t.write(bytes);": True,
    "QTemporaryFile t(name); t.open(); t.close(); lib_write(t.fileName());": False,
}


def self_test() -> int:
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        (root / "core").mkdir()
        for i, (line, flagged) in enumerate(PLANTED.items()):
            (root / "core" / f"Planted{i}.cpp").write_text(f"QBuffer mem;\n{line}\n", encoding="utf-8")
        found = "\n".join(offending(root))
        for i, (line, flagged) in enumerate(PLANTED.items()):
            if (f"core/Planted{i}.cpp:" in found) != flagged:
                failures.append(f"{'missed' if flagged else 'wrongly flagged'}: {line}")
        # An allowed line elsewhere than its file is still found.
        (root / "plan").mkdir()
        (root / "plan" / "Copy.cpp").write_text("markFile.open(QIODevice::Append);\n", encoding="utf-8")
        if "plan/Copy.cpp:1:" not in "\n".join(offending(root)):
            failures.append("an allowed line was let through in another file")
    for f in failures:
        print(f)
    return 1 if failures else 0


def main() -> int:
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        return self_test()
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    found = list(offending(root))
    for f in found:
        print(f)
    if found:
        print("Write files through platform/DurableFile (WriteFileDurably, DurableFile).")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
