#!/usr/bin/env python3
"""Writes data/Options.ini, the default settings file laid down by the installer.

GBK (GB18030) text with CRLF line ends, as the program reads and writes it. Run from the
repository root: python3 tools/make_options_ini.py
"""
import pathlib

SECTIONS = [
    ("Option", [
        ("SaveDefault", "0"),
        ("Reset", ""),
        ("UpData", "0"),
        ("DataServer", "2"),
        ("Window", "0"),
        ("WindowsOnOff", "1"),
        ("SWCBCheck", "1"),
        ("AutoRNI", "1"),
    ]),
    ("Windows", [
        ("Top", "50"),
        ("Left", "10"),
        ("Width", "1900"),
        ("Height", "1100"),
        ("Splitter", "290"),
    ]),
    ("SotraOption",
     [("Fielpath", "")]
     + [(f"SaveAlter{n}", "0") for n in (*range(8), 10)]
     + [(f"Dialog{n}", "1") for n in (*range(8), 10)]
     + [("JC1", "1"), ("JC2", "0"), ("JC3", "0")]),
    ("ButtonMov", [("Default1", "1")]),
    ("MDbBox", [("MDBase", "1")]),
    ("CYBase", [("CYZL", "100"), ("XZZL", "1"), ("CyDBName", "")]),
    ("PrintCYBQ", [("FontName1", "楷体"), ("Size1", "36"), ("FontName2", "宋体")]),
    ("WordDot", [("Footer", ""), ("bottomMode", "1")]),
    ("SWCFPath", [("path", "")]),
    ("SwCf",
     [(f"yys{n}", "0" if n in (9, 28) else "1") for n in range(1, 31)]
     + [("GridFix", "0")]),
    ("SWLY",
     [(f"Z{i}", z) for i, z in enumerate(("77", "64", "58", "86", "69", "68", "97", "78", "66"))]
     + [(f"D{i}", d) for i, d in enumerate(("23", "36", "42", "14", "31", "32", "3", "22", "34"))]),
    ("就餐人数", [("Int", "1")]),
    ("年龄段", [("Name", "18～"), ("Int", "18")]),
    ("性别", [("Name", "男")]),
    ("劳动强度", [("Name", "轻体力")]),
    ("孕妇Box", [("Name", "False")]),
    ("孕妇", [("YQ", "早期")]),
    ("乳母", [("Name", "False")]),
    ("身高", [("Int", "180")]),
    ("体重", [("Int", "60")]),
    ("体重评价", [("Name", "-")]),
    ("小于1岁体重", [("Float", "6")]),
    ("能量单位", [("Name", "Kcal"), ("Int", "0")]),
    ("重量单位", [("Name", "g"), ("Int", "0")]),
    ("重量属性", [("Name", "净重")]),
    # The supper target carries trailing blanks in the shipped file; readers
    # cut at the first blank.
    ("三餐能量比", [("EditBF", "25～30"), ("EditLC", "40"), ("EditSP", "30～35   ")]),
    ("参考摄入量方式", [("Int", "2")]),
    ("修正碳水化合物", [("Int", "1")]),
]


def render() -> bytes:
    lines = []
    for section, keys in SECTIONS:
        lines.append(f"[{section}]")
        lines.extend(f"{k}={v}" for k, v in keys)
        lines.append("")
    return ("".join(l + "\r\n" for l in lines)).encode("gb18030")


def main() -> None:
    out = pathlib.Path(__file__).resolve().parent.parent / "data" / "Options.ini"
    out.write_bytes(render())


if __name__ == "__main__":
    main()
