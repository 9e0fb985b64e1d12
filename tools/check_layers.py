#!/usr/bin/env python3
"""Checks that the lower folders include nothing of the folders above them.

platform/ stands for the platform and includes no other folder of the tree;
core/ builds on platform/ only; the subsystems build on both, and the program's
setup in app/ is the one place that includes every subsystem. Among the
subsystems, evaluation/ judges the sums plan/ computes, so plan/ includes no
evaluation/. A lower folder that needs a service of an upper one declares an
interface or hook that the setup fills in.

Usage: check_layers.py SOURCE_DIR. Prints each offending include and exits 1.
"""
import pathlib
import re
import sys

# Folder -> the folders of the tree its files may include; the rule holds for
# its subfolders too (plan/ui as plan).
ALLOWED = {
    "platform": {"platform"},
    "core": {"core", "platform"},
    "plan": {"plan", "core", "platform", "library"},
}
TREE = {"app", "core", "platform", "plan", "evaluation", "library", "reports", "installer"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/', re.MULTILINE)


def offending(root: pathlib.Path):
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in {".h", ".cpp", ".in"}:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for m in INCLUDE.finditer(text):
                top = m.group(1)
                if top in TREE and top not in allowed:
                    line = text.count("\n", 0, m.start()) + 1
                    yield f"{path.relative_to(root)}:{line}: includes {top}/"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    found = list(offending(root))
    for f in found:
        print(f)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
