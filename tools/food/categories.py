"""Food category texts shared by the food data tools.

CATEGORY_TREE is the fixed two-level tree of the food entry window (类别1 ->
its 类别2 values, in display order); the food table may use no other texts.
QUICK_LISTS gives the eight quick-entry lists and the 类别1/类别2 values that
file a food into each. FOOD_GROUPS are the 类别3 texts a food row may carry:
the pagoda and food-source groups first, then the groups that neither counts.
"""

CATEGORY_TREE = [
    ("谷类及制品", ["小麦", "稻米", "玉米", "大麦", "小米，黄米", "其它谷类"]),
    ("薯类、淀粉及制品", ["薯类", "淀粉类"]),
    ("干豆类及制品", ["大豆", "绿豆", "赤豆", "芸豆", "蚕豆", "其它干豆"]),
    ("蔬菜类及其制品", ["根菜类", "鲜豆类", "茄果、瓜菜类", "葱蒜类", "嫩茎、叶、花菜类",
                  "水生蔬菜类", "薯芋类", "野生蔬菜类"]),
    ("菌藻类", ["菌类", "藻类"]),
    ("水果类及制品", ["仁果类", "核果类", "浆果类", "柑橘类", "热带、亚热带水果", "瓜果类"]),
    ("坚果、种子类", ["树坚果", "种子"]),
    ("畜肉类及制品", ["猪", "牛", "羊", "驴", "马", "其它畜肉"]),
    ("禽肉类及制品", ["鸡", "鸭", "鹅", "火鸡", "其它禽肉"]),
    ("乳类及制品", ["液态乳", "奶粉", "酸奶", "奶酪", "奶油", "其它乳品"]),
    ("蛋类及制品", ["鸡蛋", "鸭蛋", "鹅蛋", "鹌鹑蛋"]),
    ("鱼虾蟹贝类", ["鱼", "虾", "蟹", "贝", "其它水产"]),
    ("婴幼儿食品", ["婴幼儿配方乳品", "婴幼儿补充谷物"]),
    ("小吃、甜饼", ["小吃", "蛋糕、甜点"]),
    ("速食食品", ["方便食品", "休闲食品"]),
    ("糖、蜜饯类", ["糖", "糖果", "蜜饯"]),
    ("饮料类", ["碳酸饮料", "果汁及果汁饮料", "蔬菜汁饮料", "含乳饮料", "植物蛋白饮料",
             "茶叶及茶饮料", "固体饮料", "冰棒、冰激凌类", "其它软饮料"]),
    ("含酒精饮料", ["发酵酒", "蒸馏酒", "露酒"]),
    ("油脂类", ["动物油脂", "植物油"]),
    ("调味品类", ["酱油", "醋", "酱", "腐乳", "咸菜类", "香辛料", "盐、味精及其它"]),
    ("药食两用食物及其它", ["药食两用植物", "其他"]),
]

# (list number, field, values): a food goes into every list whose field value matches.
QUICK_LISTS = [
    (1, "类别1", ["谷类及制品", "薯类、淀粉及制品", "干豆类及制品", "小吃、甜饼", "速食食品"]),
    (2, "类别2", ["嫩茎、叶、花菜类", "水生蔬菜类", "野生蔬菜类"]),
    (3, "类别2", ["茄果、瓜菜类", "鲜豆类"]),
    (4, "类别2", ["根菜类", "葱蒜类", "薯芋类", "菌类", "藻类"]),
    (5, "类别1", ["水果类及制品", "坚果、种子类"]),
    (6, "类别1", ["畜肉类及制品", "禽肉类及制品"]),
    (7, "类别1", ["乳类及制品", "蛋类及制品", "鱼虾蟹贝类", "婴幼儿食品"]),
    (8, "类别1", ["饮料类", "含酒精饮料", "糖、蜜饯类", "油脂类", "调味品类", "药食两用食物及其它"]),
]

# Groups counted by the pagoda page (and, the animal ones, by the food-source page).
PAGODA_GROUPS = ["谷类", "薯类", "杂豆类", "蔬菜类", "水果类", "畜禽肉类", "鱼虾类", "蛋类",
                 "奶类", "奶粉", "大豆类", "坚果类", "油脂类", "盐类"]
OTHER_GROUPS = ["糖类", "饮料类", "酒类", "调味品类", "其他"]
FOOD_GROUPS = PAGODA_GROUPS + OTHER_GROUPS


def quick_lists_of(cat1, cat2):
    """Numbers of the quick lists a food with these categories belongs to."""
    return [n for n, field, values in QUICK_LISTS
            if (cat1 if field == "类别1" else cat2) in values]
