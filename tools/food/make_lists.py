#!/usr/bin/env python3
"""Write the shipped quick-entry lists and the recent-food list from foods.tsv.

Usage: make_lists.py [--foods data/food/foods.tsv] [--sdb data/sdb]

COMMON_FOODS below names the everyday foods the shipped lists start with. Each
goes into every quick list QLr1.txt .. QLr8.txt whose 类别1/类别2 rule it meets
(categories.QUICK_LISTS), in the order given here; the files are GBK text with
CRLF after every line, as the program reads and writes them. Foodrank.tsv (the
rows of Foodrank.dat: SWName, 分类3) takes the foods of the eight lists in turns,
at most 101 names, so that a first start already offers common foods first.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from categories import quick_lists_of  # noqa: E402

COMMON_FOODS = """
大米(籼,标一) 大米(粳,标一) 米饭(蒸,籼米) 小麦粉(标准粉) 小麦粉(富强粉,特一粉) 挂面(标准粉) 面条(煮)
面包 糯米 小米 玉米(鲜) 玉米面(黄) 燕麦片 荞麦 高粱米 米粉(干) 馄饨皮 苏打饼干 糙米(籼) 大麦
马铃薯 红薯(红心) 粉丝 玉米淀粉
黄豆 绿豆 红小豆 豆腐(北) 豆腐(南) 豆浆 豆腐干 油豆腐 蚕豆(干) 豌豆(干) 芸豆(红)
大白菜 小白菜 圆白菜 菠菜 芹菜(茎) 生菜(结球) 莴笋 西兰花 菜花 茼蒿 香菜 蕹菜 苋菜 芦笋 竹笋
藕 荸荠 西洋菜 马齿苋 蕨菜
番茄 黄瓜 茄子 甜椒(青) 辣椒(青,尖) 冬瓜 南瓜 苦瓜 丝瓜 西葫芦 四季豆 豇豆(长) 荷兰豆 毛豆
绿豆芽 黄豆芽 豌豆(鲜) 佛手瓜 葫芦 扁豆(鲜)
胡萝卜(红) 白萝卜 洋葱 大蒜 大葱 小葱 姜 山药 芋头 蘑菇(鲜) 香菇(鲜) 香菇(干) 平菇 金针菇
黑木耳(干) 海带(鲜) 紫菜(鲜) 豆薯 甜菜根 牛蒡
苹果 梨 香蕉 橙 橘 葡萄 西瓜 桃 草莓 猕猴桃 菠萝 芒果 柚 哈密瓜 樱桃 李子 枣(干) 荔枝 龙眼 柿子
核桃 花生仁(生) 葵花子(炒) 栗子(鲜) 杏仁(巴旦木) 芝麻 腰果 松子仁 开心果 莲子(干)
猪肉(肥瘦) 猪肉(瘦) 猪里脊 猪排骨 猪五花肉 猪肝 猪蹄 猪肉馅 牛肉(肥瘦) 牛腩 牛后腿肉 羊肉(肥瘦)
羊肉(瘦) 鸡 鸡胸脯肉 鸡腿 鸡翅 鸡肝 鸭 鹅 火腿(切片) 培根 猪肉香肠(鲜) 兔肉 鸽
牛奶 牛奶(低脂) 牛奶(脱脂) 酸奶 全脂奶粉 脱脂奶粉 奶酪(切达) 鸡蛋(白皮) 鸡蛋(红皮) 鸭蛋 鹌鹑蛋
鲤鱼 罗非鱼 鲈鱼(淡水) 鲶鱼 鳕鱼 鲅鱼 鲳鱼 黄花鱼 三文鱼(养殖) 对虾 小龙虾 海蟹 蛤蜊 扇贝(鲜)
牡蛎 鱿鱼 墨鱼 婴儿配方奶粉 婴儿米粉
大豆油 花生油 菜籽油 玉米油 芝麻油 橄榄油 猪油(炼) 黄油 食盐 酱油 白醋 大酱(味噌) 蚝油 芝麻酱
白砂糖 红糖 冰糖 蜂蜜 啤酒 红葡萄酒 蒸馏酒(40度) 可乐 橙汁 红茶(冲泡) 胡椒(黑) 辣椒粉 花生酱
番茄酱 腐乳(白) 酸菜
""".split()

MAX_RECENT = 101


def read_foods(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    head = lines[0].split("\t")
    return {r["食物名称"]: r for r in (dict(zip(head, line.split("\t"))) for line in lines[1:] if line)}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.normpath(os.path.join(here, "..", ".."))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--foods", default=os.path.join(root, "data", "food", "foods.tsv"))
    ap.add_argument("--sdb", default=os.path.join(root, "data", "sdb"))
    args = ap.parse_args()

    foods = read_foods(args.foods)
    missing = [n for n in COMMON_FOODS if n not in foods]
    if missing or len(set(COMMON_FOODS)) != len(COMMON_FOODS):
        raise SystemExit("unknown or repeated names: %s" % " ".join(missing))

    lists = {n: [] for n in range(1, 9)}
    for name in COMMON_FOODS:
        food = foods[name]
        numbers = quick_lists_of(food["类别1"], food["类别2"])
        if not numbers:
            raise SystemExit("%s fits no quick list" % name)
        for n in numbers:
            lists[n].append(name)

    os.makedirs(args.sdb, exist_ok=True)
    for n, names in lists.items():
        with open(os.path.join(args.sdb, "QLr%d.txt" % n), "wb") as f:
            f.write("".join(name + "\r\n" for name in names).encode("gbk"))

    recent, depth = [], 0
    while len(recent) < MAX_RECENT and any(depth < len(v) for v in lists.values()):
        for n in range(1, 9):
            if depth < len(lists[n]) and lists[n][depth] not in recent and len(recent) < MAX_RECENT:
                recent.append(lists[n][depth])
        depth += 1
    with open(os.path.join(args.sdb, "Foodrank.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("SWName\t分类3\n")
        for name in recent:
            f.write("%s\t%s\n" % (name, foods[name]["类别3"]))
    print("quick lists: %s; Foodrank: %d names"
          % (", ".join(str(len(lists[n])) for n in range(1, 9)), len(recent)), file=sys.stderr)


if __name__ == "__main__":
    main()
