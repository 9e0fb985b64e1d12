#!/usr/bin/env python3
"""Compare foods.tsv with the raw USDA SR24 values kept in source_check.tsv.

Usage: check_source.py [--foods data/food/foods.tsv] [--source data/food/source_check.tsv]

source_check.tsv holds, for a sample of foods, every SR24 value the converter
read (nutrient number, value, unit). This script converts them again on its own
(by nutrient number and unit, not through the converter's code) and checks each
of the 38 nutrient columns of those foods: the converted value where the source
has one, the "not measured" marker 3E-10 where it has none. Exit status 1 on
any difference. Needs neither the jar nor anything outside the standard library.
"""
import argparse
import os
import sys

NOT_MEASURED = 3e-10

# column -> (SR nutrient number, unit expected in the source, factor to the table's unit)
DIRECT = {
    "Y29": ("255", "g", 1), "Y30": ("208", "kcal", 1), "Y31": ("203", "g", 1),
    "Y32": ("204", "g", 1), "Y33": ("205", "g", 1), "Y34": ("291", "g", 1),
    "Y35": ("601", "mg", 1), "Y37": ("324", "IU", 0.025),
    "Y39": ("430", "µg", 1), "Y40": ("404", "mg", 1), "Y41": ("405", "mg", 1),
    "Y42": ("415", "mg", 1), "Y43": ("418", "µg", 1), "Y44": ("401", "mg", 1),
    "Y45": ("410", "mg", 1), "Y46": ("417", "µg", 1), "Y47": ("406", "mg", 1),
    "Y48": ("301", "mg", 1), "Y49": ("305", "mg", 1), "Y50": ("306", "mg", 1),
    "Y51": ("307", "mg", 1), "Y52": ("304", "mg", 1), "Y54": ("303", "mg", 1),
    "Y56": ("309", "mg", 1), "Y57": ("317", "µg", 1), "Y58": ("312", "mg", 1),
    "Y59": ("313", "µg", 0.001), "Y61": ("315", "mg", 1), "Y64": ("421", "mg", 1),
}
NO_SOURCE = ["Y53", "Y55", "Y60", "Y62", "Y63", "Y65", "Y66"]
# Vitamin A in µg retinol equivalents: retinol, β-carotene / 6, α-carotene and β-cryptoxanthin / 12.
RE_PARTS = {"319": 1.0, "321": 1.0 / 6, "322": 1.0 / 12, "334": 1.0 / 12}
# Vitamin E in mg α-tocopherol equivalents: α-tocopherol (323) plus β- (341), γ- (342) and
# δ-tocopherol (343) at 0.5, 0.1 and 0.02, each where the source gives it; none without α.
TE_ALPHA = "323"
TE_PARTS = {"341": 0.5, "342": 0.1, "343": 0.02}


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    head = lines[0].split("\t")
    return [dict(zip(head, line.split("\t"))) for line in lines[1:] if line]


def expected_values(source):
    """column -> expected float for one food's {number: (value, unit)}."""
    out = {}
    for column, (number, unit, factor) in DIRECT.items():
        if number in source:
            value, got_unit = source[number]
            if got_unit != unit:
                raise ValueError("nutrient %s in %s, expected %s" % (number, got_unit, unit))
            out[column] = value * factor
        else:
            out[column] = NOT_MEASURED
    parts = [source[n][0] * f for n, f in RE_PARTS.items() if n in source]
    if parts:
        out["Y36"] = sum(parts)
    elif "318" in source and source["318"][0] == 0:
        out["Y36"] = 0.0
    else:
        out["Y36"] = NOT_MEASURED
    if TE_ALPHA in source:
        for number in [TE_ALPHA] + list(TE_PARTS):
            if number in source and source[number][1] != "mg":
                raise ValueError("nutrient %s in %s, expected mg" % (number, source[number][1]))
        out["Y38"] = source[TE_ALPHA][0] + sum(source[n][0] * f for n, f in TE_PARTS.items() if n in source)
    else:
        out["Y38"] = NOT_MEASURED
    for column in NO_SOURCE:
        out[column] = NOT_MEASURED
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = os.path.normpath(os.path.join(here, "..", "..", "data", "food"))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--foods", default=os.path.join(data, "foods.tsv"))
    ap.add_argument("--source", default=os.path.join(data, "source_check.tsv"))
    args = ap.parse_args()

    foods = {r["食物名称"]: r for r in read_tsv(args.foods)}
    sources = {}
    for row in read_tsv(args.source):
        sources.setdefault(row["食物名称"], {})[row["营养素编号"]] = (float(row["数值"]), row["单位"])

    errors = []
    if len(sources) < 20:
        errors.append("only %d foods in %s" % (len(sources), args.source))
    if not any("342" in source for source in sources.values()):
        errors.append("no food of %s gives γ-tocopherol: the vitamin E rule goes unchecked" % args.source)
    for name, source in sources.items():
        if name not in foods:
            errors.append("%s: not in foods.tsv" % name)
            continue
        for column, want in sorted(expected_values(source).items()):
            got = float(foods[name][column])
            if want == NOT_MEASURED or got == NOT_MEASURED:
                ok = got == want
            else:
                # foods.tsv keeps four decimals.
                ok = abs(got - want) <= 0.00005 + 1e-9 * abs(want)
            if not ok:
                errors.append("%s %s: foods.tsv %s, source gives %r" % (name, column, foods[name][column], want))
    for e in errors:
        print(e, file=sys.stderr)
    print("%d foods checked against the source, %d differences" % (len(sources), len(errors)))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
