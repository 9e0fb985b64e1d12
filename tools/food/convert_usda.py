#!/usr/bin/env python3
"""Build data/food/foods.tsv from the USDA SR24 food files and mapping.tsv.

Usage: convert_usda.py SR24_DIR [--mapping M] [--out F] [--check-out C]

SR24_DIR is the unpacked usda_sr24.jar (the folder holding usda_sr24/<NDB>.xml,
or that folder itself). Each XML file lists a food's nutrients per 100 g edible
portion by name; the names, their SR nutrient numbers and units are fixed in
SOURCE_NUTRIENTS below. Standard library only.
"""
import argparse
import os
import sys
import xml.etree.ElementTree as ET

# Marker for "not measured" (shown as "—" by the program).
NOT_MEASURED = "3E-10"

# Name in the XML files -> (SR nutrient number, unit in which the value is given).
SOURCE_NUTRIENTS = {
    "Water": ("255", "g"),
    "Energy": ("208", "kcal"),
    "Protein": ("203", "g"),
    "Fat": ("204", "g"),
    "Carbs": ("205", "g"),
    "Fiber": ("291", "g"),
    "Cholesterol": ("601", "mg"),
    "Vitamin A": ("318", "IU"),
    "Retinol": ("319", "µg"),
    "Beta-carotene": ("321", "µg"),
    "Alpha-carotene": ("322", "µg"),
    "Beta-cryptoxanthin": ("334", "µg"),
    "Vitamin D": ("324", "IU"),
    "Vitamin E": ("323", "mg"),  # α-tocopherol
    "Beta Tocopherol": ("341", "mg"),
    "Gamma Tocopherol": ("342", "mg"),
    "Delta Tocopherol": ("343", "mg"),
    "Vitamin K": ("430", "µg"),
    "B1 (Thiamine)": ("404", "mg"),
    "B2 (Riboflavin)": ("405", "mg"),
    "B6 (Pyridoxine)": ("415", "mg"),
    "B12 (Cyanocobalamin)": ("418", "µg"),
    "Vitamin C": ("401", "mg"),
    "B5 (Pantothenic Acid)": ("410", "mg"),
    "Folate": ("417", "µg"),
    "B3 (Niacin)": ("406", "mg"),
    "Calcium": ("301", "mg"),
    "Phosphorus": ("305", "mg"),
    "Potassium": ("306", "mg"),
    "Sodium": ("307", "mg"),
    "Magnesium": ("304", "mg"),
    "Iron": ("303", "mg"),
    "Zinc": ("309", "mg"),
    "Selenium": ("317", "µg"),
    "Copper": ("312", "mg"),
    "Fluoride": ("313", "µg"),
    "Manganese": ("315", "mg"),
    "Choline": ("421", "mg"),
}

# The 38 columns Y29..Y66 in table order: (column, source nutrient or rule, factor).
# Units of the table: g, kcal, mg, µgRE (vitamin A), µg (D, K, B12, folate, Se, I,
# Cr, Mo, biotin), mg α-TE (vitamin E, see TE_PARTS), mg (the rest).
# None = the source has no such value.
COLUMNS = [
    ("Y29", "Water", 1.0),            # 水分 g
    ("Y30", "Energy", 1.0),           # 能量 kcal
    ("Y31", "Protein", 1.0),          # 蛋白质 g
    ("Y32", "Fat", 1.0),              # 脂肪 g
    ("Y33", "Carbs", 1.0),            # 碳水化合物 g (by difference)
    ("Y34", "Fiber", 1.0),            # 膳食纤维 g
    ("Y35", "Cholesterol", 1.0),      # 胆固醇 mg
    ("Y36", "RE", 1.0),               # 维生素A µgRE
    ("Y37", "Vitamin D", 1.0 / 40),   # 维生素D µg (40 IU = 1 µg)
    ("Y38", "TE", 1.0),               # 维生素E mg α-TE
    ("Y39", "Vitamin K", 1.0),        # 维生素K µg
    ("Y40", "B1 (Thiamine)", 1.0),
    ("Y41", "B2 (Riboflavin)", 1.0),
    ("Y42", "B6 (Pyridoxine)", 1.0),
    ("Y43", "B12 (Cyanocobalamin)", 1.0),
    ("Y44", "Vitamin C", 1.0),
    ("Y45", "B5 (Pantothenic Acid)", 1.0),
    ("Y46", "Folate", 1.0),           # 叶酸 µg (total folate)
    ("Y47", "B3 (Niacin)", 1.0),      # 烟酸 mg (preformed)
    ("Y48", "Calcium", 1.0),
    ("Y49", "Phosphorus", 1.0),
    ("Y50", "Potassium", 1.0),
    ("Y51", "Sodium", 1.0),
    ("Y52", "Magnesium", 1.0),
    ("Y53", None, 1.0),               # 氯
    ("Y54", "Iron", 1.0),
    ("Y55", None, 1.0),               # 碘
    ("Y56", "Zinc", 1.0),
    ("Y57", "Selenium", 1.0),         # 硒 µg
    ("Y58", "Copper", 1.0),
    ("Y59", "Fluoride", 0.001),       # 氟 mg (source µg)
    ("Y60", None, 1.0),               # 铬
    ("Y61", "Manganese", 1.0),
    ("Y62", None, 1.0),               # 钼
    ("Y63", None, 1.0),               # 烟酰胺
    ("Y64", "Choline", 1.0),
    ("Y65", None, 1.0),               # 生物素
    ("Y66", None, 1.0),               # 大豆异黄酮
]

RE_PARTS = [("Retinol", 1.0), ("Beta-carotene", 1.0 / 6), ("Alpha-carotene", 1.0 / 12),
            ("Beta-cryptoxanthin", 1.0 / 12)]

# mg α-tocopherol equivalents as the Chinese food composition table counts them:
# α-T + 0.5 β-T + 0.1 γ-T + 0.02 δ-T (+ 0.3 α-tocotrienol, which SR24 does not give).
# A form the source does not give adds nothing; without α-tocopherol there is no value.
TE_PARTS = [("Beta Tocopherol", 0.5), ("Gamma Tocopherol", 0.1), ("Delta Tocopherol", 0.02)]

HEADER = ["编号", "食物名称", "SBS"] + [c for c, _, _ in COLUMNS] + ["类别1", "类别2", "类别3"]


def fmt(value):
    """Plain decimal text, at most four decimals, no exponent."""
    text = ("%.4f" % round(value, 4)).rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def retinol_equivalents(nutrients):
    """µg retinol equivalents: retinol + β-carotene/6 + other provitamin A carotenoids/12.
    None when the source gives no component (a vitamin A of 0 IU still means 0)."""
    parts = [(nutrients[name], f) for name, f in RE_PARTS if name in nutrients]
    if parts:
        return sum(v * f for v, f in parts)
    if nutrients.get("Vitamin A") == 0.0:
        return 0.0
    return None


def tocopherol_equivalents(nutrients):
    """mg α-TE from α-tocopherol and the β-, γ- and δ-tocopherol the source gives."""
    if "Vitamin E" not in nutrients:
        return None
    return nutrients["Vitamin E"] + sum(nutrients[name] * f for name, f in TE_PARTS if name in nutrients)


def convert(nutrients):
    """Table values (texts) of the 38 columns from the source values of one food."""
    out = []
    for _, source, factor in COLUMNS:
        if source == "RE":
            value = retinol_equivalents(nutrients)
        elif source == "TE":
            value = tocopherol_equivalents(nutrients)
        elif source is None or source not in nutrients:
            value = None
        else:
            value = nutrients[source] * factor
        out.append(NOT_MEASURED if value is None else fmt(value))
    return out


def food_file(sr24_dir, ndb):
    for path in (os.path.join(sr24_dir, "usda_sr24", ndb + ".xml"), os.path.join(sr24_dir, ndb + ".xml")):
        if os.path.isfile(path):
            return path
    raise SystemExit("no source file for NDB %s below %s" % (ndb, sr24_dir))


def read_food(sr24_dir, ndb):
    """(description, {nutrient name: value}) of one food; raw texts kept for the check file."""
    root = ET.parse(food_file(sr24_dir, ndb)).getroot()
    values, raw = {}, {}
    for node in root.iter("nutrient"):
        name = node.get("name")
        if name in SOURCE_NUTRIENTS:
            raw[name] = node.get("amount")
            values[name] = float(raw[name])
    return root.get("name"), values, raw


def read_mapping(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    head = lines[0].split("\t")
    return [dict(zip(head, line.split("\t"))) for line in lines[1:] if line.strip()]


# Foods written to the source check file besides the first food of every 类别1.
CHECK_EXTRA = ["食盐", "香蕉", "鸡蛋(白皮)", "猪肉(肥瘦)", "胡萝卜(红)", "大豆油", "牛奶", "对虾"]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = os.path.normpath(os.path.join(here, "..", "..", "data", "food"))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("sr24_dir")
    ap.add_argument("--mapping", default=os.path.join(data, "mapping.tsv"))
    ap.add_argument("--out", default=os.path.join(data, "foods.tsv"))
    ap.add_argument("--check-out", default=os.path.join(data, "source_check.tsv"))
    args = ap.parse_args()

    rows = read_mapping(args.mapping)
    seen_cat1, check_names = set(), []
    for r in rows:
        if r["类别1"] not in seen_cat1:
            seen_cat1.add(r["类别1"])
            check_names.append(r["食物名称"])
    check_names += [n for n in CHECK_EXTRA if n not in check_names]

    foods, checks = [], []
    for r in rows:
        _, values, raw = read_food(args.sr24_dir, r["NDB"])
        foods.append([r["编号"], r["食物名称"], r["SBS"]] + convert(values) + [r["类别1"], r["类别2"], r["类别3"]])
        if r["食物名称"] in check_names:
            for name in sorted(raw, key=lambda n: int(SOURCE_NUTRIENTS[n][0])):
                number, unit = SOURCE_NUTRIENTS[name]
                checks.append([r["NDB"], r["食物名称"], number, name, raw[name], unit])

    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\t".join(HEADER) + "\n")
        for food in foods:
            f.write("\t".join(food) + "\n")
    with open(args.check_out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\t".join(["NDB", "食物名称", "营养素编号", "USDA营养素", "数值", "单位"]) + "\n")
        for c in checks:
            f.write("\t".join(c) + "\n")
    print("%d foods -> %s; %d source values of %d foods -> %s"
          % (len(foods), args.out, len(checks), len(check_names), args.check_out), file=sys.stderr)


if __name__ == "__main__":
    main()
