// Checks the shipped reference tables in data/ref and data/sdb: their shape,
// the rules their rows follow, and the agreement of tables that are built from
// the same sources. What a person gets from them is tested where the program
// looks the values up (tests/evaluation/ReferenceIntakes_test.cpp).
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QStringList>
#include <optional>

#include "platform/TextCodec.h"
#include "support/TestFolder.h"

namespace {

struct RefTsv {
    QStringList header;
    QList<QStringList> rows;

    int col(const QString& name) const { return header.indexOf(name); }
    // Cell of a 0-based row by column name; fails the test on an unknown column.
    QString at(int row, const QString& name) const {
        const int c = col(name);
        EXPECT_GE(c, 0) << "no column " << name.toStdString();
        if (c < 0 || row < 0 || row >= rows.size()) return QStringLiteral("<missing>");
        return rows[row][c];
    }
    std::optional<double> num(int row, const QString& name) const {
        const QString t = at(row, name);
        if (t.isEmpty()) return std::nullopt;
        bool ok = false;
        const double v = t.toDouble(&ok);
        EXPECT_TRUE(ok) << name.toStdString() << " row " << row << ": " << t.toStdString();
        return v;
    }
    int findRow(const QString& column, const QString& value) const {
        const int c = col(column);
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r][c] == value) return r;
        return -1;
    }
};

RefTsv readRefTsv(const QString& relative) {
    RefTsv t;
    QFile f(TestFolder::sourcePath(relative));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << relative.toStdString();
        return t;
    }
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(text.contains(QLatin1Char('\r'))) << relative.toStdString() << " has CR characters";
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) return t;
    t.header = lines.takeFirst().split(QLatin1Char('\t'));
    for (const QString& l : lines) t.rows.append(l.split(QLatin1Char('\t')));
    return t;
}

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QStringList list(std::initializer_list<const char*> items) {
    QStringList l;
    for (const char* s : items) l << u(s);
    return l;
}

// Shortest decimal text of a value, as the boxes show it.
QString shortest(double v) {
    return QString::number(v, 'g', 15);
}

const QStringList kRef37 =
    list({"能量",    "蛋白质",  "脂肪",     "碳水化合物", "膳食纤维",  "胆固醇",    "维生素A", "维生素D",
          "维生素E", "维生素K", "维生素B1", "维生素B2",   "维生素B6",  "维生素B12", "维生素C", "泛酸",
          "叶酸",    "烟酸",    "钙",       "磷",         "钾",        "钠",        "镁",      "氯",
          "铁",      "碘",      "锌",       "硒",         "铜",        "氟",        "铬",      "锰",
          "钼",      "烟酰胺",  "胆碱",     "生物素",     "大豆异黄酮"});

const QStringList kDriHeader = list({"Age",
                                     "能量(男轻)",
                                     "能量(男中)",
                                     "能量(男重)",
                                     "能量(女轻)",
                                     "能量(女中)",
                                     "能量(女重)",
                                     "蛋白质(男)",
                                     "蛋白质(女)",
                                     "总脂肪",
                                     "饱和脂肪酸",
                                     "n-6多不饱和脂肪酸",
                                     "n-3多不饱和脂肪酸",
                                     "亚油酸",
                                     "α-亚麻酸",
                                     "EPA+DHA",
                                     "维生素A(男)",
                                     "维生素A(女)",
                                     "维生素A(UL)",
                                     "维生素D",
                                     "维生素D(UL)",
                                     "维生素E",
                                     "维生素E(UL)",
                                     "维生素K",
                                     "维生素B1(男)",
                                     "维生素B1(女)",
                                     "维生素B2(男)",
                                     "维生素B2(女)",
                                     "维生素B6",
                                     "维生素B6(UL)",
                                     "维生素B12",
                                     "泛酸",
                                     "叶酸",
                                     "叶酸(UL)",
                                     "烟酸(男)",
                                     "烟酸(女)",
                                     "烟酸(UL)",
                                     "烟酰胺",
                                     "烟酰胺(UL)",
                                     "胆碱(男)",
                                     "胆碱(女)",
                                     "胆碱(UL)",
                                     "生物素",
                                     "维生素C",
                                     "维生素C(UL)",
                                     "钙",
                                     "钙(UL)",
                                     "磷",
                                     "磷(UL)",
                                     "钾",
                                     "钠",
                                     "镁",
                                     "氯",
                                     "铁(男)",
                                     "铁(女)",
                                     "铁(UL)",
                                     "碘",
                                     "碘(UL)",
                                     "锌(男)",
                                     "锌(女)",
                                     "锌(UL)",
                                     "硒",
                                     "硒(UL)",
                                     "铜",
                                     "铜(UL)",
                                     "氟",
                                     "氟(UL)",
                                     "铬",
                                     "锰",
                                     "锰(UL)",
                                     "钼",
                                     "钼(UL)",
                                     "膳食纤维",
                                     "植物甾醇",
                                     "植物甾醇(UL)",
                                     "植物甾醇脂",
                                     "植物甾醇脂(UL)",
                                     "番茄红素",
                                     "番茄红素(UL)",
                                     "叶黄素",
                                     "叶黄素(UL)",
                                     "原花青素",
                                     "原花青素(UL)",
                                     "大豆异黄酮",
                                     "大豆异黄酮(UL)",
                                     "花色苷",
                                     "氨基葡萄糖",
                                     "硫酸氨基葡萄糖",
                                     "姜黄素",
                                     "姜黄素(UL)"});

const QStringList kDriTextColumns =
    list({"Age", "总脂肪", "饱和脂肪酸", "n-6多不饱和脂肪酸", "n-3多不饱和脂肪酸", "EPA+DHA"});

QStringList personHeader() {
    QStringList h = list({"Name", "人数", "性别", "年龄", "年龄段", "劳动强度", "孕妇", "孕期", "乳母",
                          "身高", "体重", "BZTZ", "BMI", "健康评价", "身体状况"});
    h << kRef37 << list({"脂肪(S)", "碳水化合物(S)", "Bji"});
    return h;
}

QStringList studentHeader() {
    QStringList h = list({"年龄段", "性别", "能量", "蛋白质", "脂肪供能比（%E）", "碳水化合物供能比（%E）",
                          "钙", "铁", "锌", "维生素A", "维生素B1", "维生素B2", "维生素C"});
    const QStringList groups = list({"谷薯类", "蔬菜类", "水果类", "畜禽肉类", "鱼虾类", "蛋类", "奶及奶制品",
                                     "大豆及坚果", "植物油", "盐"});
    for (const QString& g : groups) h << g + u("（早）") << g + u("（午晚）");
    for (const QString& g : groups) h << g + u("（全日）");
    return h;
}

// ---------------------------------------------------------------------------

TEST(RefTables, ShapeAndHeaders) {
    struct Case {
        const char* file;
        int rows;
        QStringList header;
    } cases[] = {
        {"data/ref/RyRNI.tsv", 2, personHeader()},
        {"data/ref/DRIs.tsv", 27, kDriHeader},
        {"data/ref/XSDIRs.tsv", 8, studentHeader()},
        {"data/ref/YYBQNIV.tsv", 42, list({"XMName", "XZBJ", "DW1", "DW2", "XYJG", "JXZ", "NRV", "Is"})},
        {"data/ref/RyNT18.tsv", 35, list({"Age0", "Age1", "SG_SD", "TZ_SD", "NL_SD"})},
        {"data/ref/StudentFatCarb.tsv", 4,
         list({"年龄段", "脂肪(男)", "脂肪(女)", "碳水化合物(男)", "碳水化合物(女)"})},
        {"data/ref/PagodaGroups.tsv", 14, list({"letter", "group", "类别", "factor", "animal"})},
        {"data/ref/PagodaAdvice.tsv", 94,
         list(
             {"group", "row", "bar", "caption", "advice", "intake", "bar_label", "bar_value", "advice_bar"})},
        {"data/ref/Reference37.tsv", 37,
         list({"n", "field", "RyRNI_field_no", "caption", "dris_column", "label_text", "student_column"})},
        {"data/ref/Nutrients.tsv", 38, list({"k", "row_field", "food_field", "name", "unit"})},
        {"data/sdb/SWLBLast.tsv", 114, list({"类别1", "类别2"})},
        {"data/ref/SoyFactors.tsv", 24,
         list({"product", "grams_per_50g_soybean", "food", "protein_g", "factor", "source"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RefTsv t = readRefTsv(u(c.file));
        EXPECT_EQ(t.header, c.header);
        EXPECT_EQ(t.rows.size(), c.rows);
        for (int r = 0; r < t.rows.size(); ++r) EXPECT_EQ(t.rows[r].size(), t.header.size()) << "row " << r;
    }
    EXPECT_EQ(personHeader().size(), 55);
    EXPECT_EQ(kDriHeader.size(), 90);
    EXPECT_EQ(studentHeader().size(), 43);
}

// String fields must fit their declared GBK widths; numeric fields must parse.
TEST(RefTables, FieldTypesAndWidths) {
    struct Field {
        const char* name;
        int width;  // >0 String(width); 0 Float; -1 Integer
    };
    struct Case {
        const char* file;
        std::vector<Field> fields;  // the fields not listed are Float
        bool restFloat;
    } cases[] = {
        {"data/ref/RyRNI.tsv",
         {{"Name", 30},
          {"人数", -1},
          {"性别", 2},
          {"年龄", 4},
          {"年龄段", 10},
          {"劳动强度", 6},
          {"孕妇", 4},
          {"孕期", 4},
          {"乳母", 4},
          {"身高", -1},
          {"BMI", 10},
          {"健康评价", 20},
          {"身体状况", 20},
          {"脂肪(S)", 10},
          {"碳水化合物(S)", 10},
          {"Bji", 3}},
         true},
        {"data/ref/DRIs.tsv",
         {{"Age", 6},
          {"总脂肪", 8},
          {"饱和脂肪酸", 4},
          {"n-6多不饱和脂肪酸", 12},
          {"n-3多不饱和脂肪酸", 12},
          {"EPA+DHA", 12}},
         true},
        {"data/ref/YYBQNIV.tsv",
         {{"XMName", 20}, {"XZBJ", 2}, {"DW1", 20}, {"DW2", 10}, {"XYJG", 5}, {"Is", -1}},
         true},
        {"data/ref/RyNT18.tsv", {{"Age0", -1}, {"Age1", -1}, {"NL_SD", -1}}, true},
        {"data/sdb/SWLBLast.tsv", {{"类别1", 30}, {"类别2", 30}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RefTsv t = readRefTsv(u(c.file));
        QHash<QString, int> kind;
        for (const Field& f : c.fields) kind.insert(u(f.name), f.width);
        for (int r = 0; r < t.rows.size(); ++r) {
            for (int col = 0; col < t.header.size(); ++col) {
                const QString& cell = t.rows[r][col];
                const QString& name = t.header[col];
                if (!kind.contains(name) && !c.restFloat) continue;
                const int k = kind.value(name, 0);
                if (k > 0) {
                    EXPECT_LE(toGbk(cell).size(), k) << name.toStdString() << " row " << r;
                } else if (!cell.isEmpty()) {
                    bool ok = false;
                    if (k == -1)
                        cell.toInt(&ok);
                    else
                        cell.toDouble(&ok);
                    EXPECT_TRUE(ok) << name.toStdString() << " row " << r << ": " << cell.toStdString();
                }
            }
        }
    }
    // Every student-table field is String(10).
    const RefTsv xs = readRefTsv(u("data/ref/XSDIRs.tsv"));
    for (const QStringList& row : xs.rows)
        for (const QString& cell : row) EXPECT_LE(toGbk(cell).size(), 10) << cell.toStdString();
}

TEST(RefTables, DrisRowsAndLayoutRules) {
    const RefTsv t = readRefTsv(u("data/ref/DRIs.tsv"));
    ASSERT_EQ(t.rows.size(), 27);
    QStringList ages = list({"0～", "0.5～"});
    for (int a = 1; a <= 18; ++a) ages << QString::number(a) + u("～");
    ages << list({"50～", "65～", "80～", "孕早", "孕中", "孕晚", "乳母"});
    for (int r = 0; r < 27; ++r) EXPECT_EQ(t.at(r, u("Age")), ages[r]) << "record " << r + 1;

    const QStringList light = list({"能量(男轻)", "能量(女轻)"});
    const QStringList mid = list({"能量(男中)", "能量(女中)"});
    const QStringList heavy = list({"能量(男重)", "能量(女重)"});
    const QStringList maleEnergy = list({"能量(男轻)", "能量(男中)", "能量(男重)"});
    for (int r = 0; r < 27; ++r) {
        const int rec = r + 1;
        SCOPED_TRACE(rec);
        if (rec <= 7) {  // below age 6: only the moderate columns
            for (const QString& c : light + heavy) EXPECT_EQ(t.at(r, c), QString());
            for (const QString& c : mid) EXPECT_GT(t.num(r, c).value_or(0), 0);
        } else if (rec <= 21) {
            for (const QString& c : light + mid + heavy)
                EXPECT_GT(t.num(r, c).value_or(0), 0) << c.toStdString();
        } else if (rec <= 23) {  // 65～, 80～: no heavy activity
            for (const QString& c : heavy) EXPECT_EQ(t.at(r, c), QString());
            for (const QString& c : light + mid) EXPECT_GT(t.num(r, c).value_or(0), 0);
        } else {  // pregnancy and lactation: female columns only
            for (const QString& h : t.header)
                if (h.contains(u("(男"))) {
                    EXPECT_EQ(t.at(r, h), QString()) << h.toStdString();
                }
            for (const QString& c : list({"能量(女轻)", "能量(女中)", "能量(女重)", "蛋白质(女)"}))
                EXPECT_GT(t.num(r, c).value_or(0), 0);
        }
        // Saturated fat: "8" from record 6, "10" from record 20; read as a number.
        const QString sfa = t.at(r, u("饱和脂肪酸"));
        EXPECT_EQ(sfa, rec < 6 ? QString() : rec < 20 ? u("8") : u("10"));
        // Energy share texts: "48", "40", then "35" (ages 1-3), then a range.
        const QString fat = t.at(r, u("总脂肪"));
        EXPECT_EQ(fat, rec == 1 ? u("48") : rec == 2 ? u("40") : rec <= 5 ? u("35") : u("20～30"));
        // All numeric columns parse; the method reads the same float for both sexes
        // of infants and children.
        for (const QString& h : t.header) {
            if (kDriTextColumns.contains(h)) continue;
            if (!t.at(r, h).isEmpty()) {
                EXPECT_TRUE(t.num(r, h).has_value());
            }
        }
    }
    // Energy rises with activity in every row that has it.
    for (int r = 7; r < 27; ++r) {
        for (const auto& [a, b, c] : {std::tuple{"能量(男轻)", "能量(男中)", "能量(男重)"},
                                      std::tuple{"能量(女轻)", "能量(女中)", "能量(女重)"}}) {
            const auto l = t.num(r, u(a)), m = t.num(r, u(b)), h = t.num(r, u(c));
            if (l && m) {
                EXPECT_LT(*l, *m) << r + 1;
            }
            if (m && h) {
                EXPECT_LT(*m, *h) << r + 1;
            }
        }
    }
    // Every upper level lies at or above its intake in the same row.
    const QStringList ulPairs =
        list({"维生素A", "维生素D", "维生素E", "维生素B6", "叶酸", "烟酸", "胆碱", "维生素C", "钙", "磷",
              "铁", "碘", "锌", "硒", "铜", "氟", "锰", "钼", "大豆异黄酮"});
    for (int r = 0; r < 27; ++r) {
        for (const QString& n : ulPairs) {
            const auto ul = t.num(r, n + u("(UL)"));
            if (!ul) continue;
            for (const QString& c : {n, n + u("(男)"), n + u("(女)")}) {
                if (t.col(c) < 0) continue;
                if (const auto v = t.num(r, c)) {
                    EXPECT_LE(*v, *ul) << c.toStdString() << " record " << r + 1;
                }
            }
        }
    }
}

// The standards under 18: one row per age and sex, girls 1..18 then boys
// 1..17, height and weight growing with the age; an energy up to 11 only (the
// method computes it above). What a child gets from them is tested where the
// method looks them up.
TEST(RefTables, UnderEighteenRowsByAgeAndSex) {
    const RefTsv t = readRefTsv(u("data/ref/RyNT18.tsv"));
    ASSERT_EQ(t.rows.size(), 35);
    double lastHeight = 0, lastWeight = 0;
    for (int r = 0; r < t.rows.size(); ++r) {
        SCOPED_TRACE(r);
        const int girl = t.at(r, u("Age0")).toInt(), boy = t.at(r, u("Age1")).toInt();
        ASSERT_TRUE((girl > 0) != (boy > 0));
        EXPECT_EQ(girl > 0, r < 18);
        const int age = girl > 0 ? girl : boy;
        EXPECT_EQ(age, r < 18 ? r + 1 : r - 17);
        const double height = t.num(r, u("SG_SD")).value_or(0), weight = t.num(r, u("TZ_SD")).value_or(0);
        if (age > 1) {
            EXPECT_GT(height, lastHeight);
            EXPECT_GT(weight, lastWeight);
        }
        lastHeight = height;
        lastWeight = weight;
        EXPECT_EQ(t.num(r, u("NL_SD")).has_value(), age <= 11);
    }
}

// Label-mode person: the GB 28050-2011 reference values where the label has
// one; the adult DRIs row where it has none.
TEST(RefTables, LabelPersonRowFollowsNrvTable) {
    const RefTsv ry = readRefTsv(u("data/ref/RyRNI.tsv"));
    const RefTsv nrv = readRefTsv(u("data/ref/YYBQNIV.tsv"));
    const RefTsv dri = readRefTsv(u("data/ref/DRIs.tsv"));
    const int p = ry.findRow(u("Name"), u("Yybq"));
    ASSERT_GE(p, 0);
    for (int r = 0; r < nrv.rows.size(); ++r) {
        const int is = nrv.at(r, u("Is")).toInt();
        const double v = nrv.num(r, u("NRV")).value();
        if (is < 1) continue;
        const QString field = kRef37[is - 1];
        EXPECT_EQ(field, nrv.at(r, u("XMName")));
        EXPECT_EQ(ry.at(p, field), v > 0 ? shortest(v) : u("0")) << field.toStdString();
    }
    // Boxes that keep the adult DRIs values in label mode.
    for (const char* n : {"维生素K", "维生素B6", "维生素B12", "维生素C", "泛酸", "叶酸", "钙", "钾"})
        EXPECT_EQ(ry.at(p, u(n)), dri.at(19, u(n))) << n;
}

// The label items: every unit has its word, the mandatory mark is 0 or 1,
// rounding steps and thresholds are numbers (-1: none), and each of the 37
// reference values has exactly one item. The label person's values and the
// items the settings dialog lists are tested where the program reads them.
TEST(RefTables, NrvItemsAndTheirUnits) {
    const RefTsv t = readRefTsv(u("data/ref/YYBQNIV.tsv"));
    ASSERT_EQ(t.rows.size(), 42);
    const QHash<QString, QString> words = {{"kJ", u("千焦")},
                                           {"g", u("克")},
                                           {"mg", u("毫克")},
                                           {u("μg"), u("微克")},
                                           {u("μgRE"), u("微克视黄醇当量")},
                                           {u("mg α-TE"), u("毫克α-生育酚当量")},
                                           {u("μgDFE"), u("微克叶酸当量")}};
    QList<int> seen;
    for (int r = 0; r < t.rows.size(); ++r) {
        SCOPED_TRACE(t.at(r, u("XMName")).toStdString());
        EXPECT_EQ(t.at(r, u("DW1")), words.value(t.at(r, u("DW2")), u("?")));
        EXPECT_TRUE(t.at(r, u("XZBJ")) == u("0") || t.at(r, u("XZBJ")) == u("1"));
        for (const char* c : {"XYJG", "JXZ", "NRV"}) {
            const double v = t.num(r, u(c)).value_or(0);
            EXPECT_TRUE(v > 0 || v == -1) << c;
        }
        const int is = t.at(r, u("Is")).toInt();
        if (is < 0) continue;
        EXPECT_FALSE(seen.contains(is)) << is;
        seen << is;
    }
    EXPECT_EQ(seen.size(), 37);
    // The one standard value without a reference box of its own.
    EXPECT_EQ(t.num(t.findRow(u("XMName"), u("饱和脂肪酸")), u("NRV")).value_or(0), 20);
}

// Student rows: each band for 男 then 女, the nine nutrients as numbers, the
// energy shares of every row, and food-group amounts that are all filled and
// depend on the band only. What a student gets is tested where the method
// looks the row up.
TEST(RefTables, StudentRowsByBandAndSex) {
    const RefTsv t = readRefTsv(u("data/ref/XSDIRs.tsv"));
    ASSERT_EQ(t.rows.size(), 8);
    const QStringList bands = list({"6～8", "9～11", "12～14", "15～17"});
    const QStringList nutrients =
        list({"能量", "蛋白质", "钙", "铁", "锌", "维生素A", "维生素B1", "维生素B2", "维生素C"});
    for (int r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(t.at(r, u("年龄段")), bands[r / 2]);
        EXPECT_EQ(t.at(r, u("性别")), r % 2 ? u("女") : u("男"));
        for (const QString& n : nutrients) EXPECT_GT(t.num(r, n).value_or(0), 0) << n.toStdString();
        EXPECT_EQ(t.at(r, u("脂肪供能比（%E）")), u("20～30"));
        EXPECT_EQ(t.at(r, u("碳水化合物供能比（%E）")), u("50～65"));
        for (int c = 13; c < t.header.size(); ++c) {
            EXPECT_FALSE(t.rows[r][c].isEmpty()) << t.header[c].toStdString();
            if (r % 2 == 1) {
                EXPECT_EQ(t.rows[r][c], t.rows[r - 1][c]) << t.header[c].toStdString();
            }
        }
    }
}

// The dish categories as the library reads them: GBK text with CRLF line
// ends, sections 1..16 each with its Caption key, the first ten named and the
// rest free. The names are the library window's buttons (its road test).
TEST(RefTables, CategoryFileFormat) {
    QFile f(TestFolder::sourcePath(u("data/sdb/CyButton.lbs")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QString text = fromGbk(bytes);
    EXPECT_EQ(toGbk(text), bytes);
    const QStringList lines = text.split(u("\r\n"));
    ASSERT_EQ(lines.size(), 35);
    EXPECT_EQ(lines[0], u("[CYButton]"));
    for (int s = 1; s <= 16; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(lines[2 * s], u("[%1]").arg(s));
        EXPECT_TRUE(lines[2 * s + 1].startsWith(u("Caption=")));
        EXPECT_EQ(lines[2 * s + 1] == u("Caption="), s > 10);
    }
}

TEST(RefTables, CategoryPairsAndSoybeanFactors) {
    const RefTsv t = readRefTsv(u("data/sdb/SWLBLast.tsv"));
    // The pairs of the category tree, in tree order.
    EXPECT_EQ(t.rows.first(), list({"谷类及制品", "小麦"}));
    EXPECT_GE(t.rows.indexOf(list({"谷类及制品", "其它谷类"})), 0);
    EXPECT_GE(t.rows.indexOf(list({"药食两用食物及其它", "其他"})), 0);
    int groups = 0;
    QString last;
    for (const QStringList& r : t.rows) {
        EXPECT_FALSE(r[0].isEmpty());
        EXPECT_FALSE(r[1].isEmpty());
        if (r[0] != last) ++groups, last = r[0];
    }
    // 21 category groups with their sub-groups, then one row per soy product.
    const RefTsv soy = readRefTsv(u("data/ref/SoyFactors.tsv"));
    EXPECT_EQ(groups, 21 + soy.rows.size());
    // The guideline's exchange amounts where it gives one, else protein against dry soybean.
    const int soybean = soy.findRow(u("food"), u("黄豆"));
    ASSERT_GE(soybean, 0);
    const double soybeanProtein = soy.num(soybean, u("protein_g")).value();
    for (int r = 0; r < soy.rows.size(); ++r) {
        const QString name = soy.at(r, u("food"));
        SCOPED_TRACE(name.toStdString());
        const int at = t.findRow(u("类别1"), name);
        ASSERT_GE(at, 0);
        EXPECT_EQ(t.at(at, u("类别2")), soy.at(r, u("factor")));
        const double factor = soy.num(r, u("factor")).value();
        if (const auto grams = soy.num(r, u("grams_per_50g_soybean"))) {
            EXPECT_EQ(soy.at(r, u("source")), u("膳食指南2016"));
            EXPECT_NEAR(factor, 50.0 / *grams, 0.00005);
        } else {
            EXPECT_EQ(soy.at(r, u("source")), u("蛋白质比"));
            EXPECT_NEAR(factor, soy.num(r, u("protein_g")).value() / soybeanProtein, 0.00005);
        }
    }
    EXPECT_EQ(soy.at(soybean, u("factor")), u("1"));
    // The logo key is not shipped: the about box shows no custom logo.
    EXPECT_LT(t.findRow(u("类别1"), u("Logo定制1")), 0);
}

// Pagoda rows: a bar row has its advice bar and a two-line label, a row
// without a bar shows "-". The page's texts and bars against this table, the
// animal categories and the milk-powder factor are tested where the program
// computes them.
TEST(RefTables, PagodaRowsWithAndWithoutBars) {
    const RefTsv g = readRefTsv(u("data/ref/PagodaGroups.tsv"));
    for (int r = 0; r < g.rows.size(); ++r) {
        EXPECT_EQ(g.at(r, u("letter")).size(), 1) << r;
        EXPECT_TRUE(g.at(r, u("animal")) == u("0") || g.at(r, u("animal")) == u("1")) << r;
    }
    const RefTsv a = readRefTsv(u("data/ref/PagodaAdvice.tsv"));
    for (int r = 0; r < a.rows.size(); ++r) {
        SCOPED_TRACE(r);
        if (a.at(r, u("bar")) != u("0")) {
            EXPECT_FALSE(a.at(r, u("advice_bar")).isEmpty());
            EXPECT_TRUE(a.at(r, u("bar_label")).contains(u("\\r(")));
        } else {
            EXPECT_EQ(a.at(r, u("caption")), u("-"));
            EXPECT_EQ(a.at(r, u("intake")), u("-"));
        }
    }
}

TEST(RefTables, ReferenceOrderAgreesEverywhere) {
    const RefTsv ref = readRefTsv(u("data/ref/Reference37.tsv"));
    const RefTsv nut = readRefTsv(u("data/ref/Nutrients.tsv"));
    const RefTsv ry = readRefTsv(u("data/ref/RyRNI.tsv"));
    const RefTsv dri = readRefTsv(u("data/ref/DRIs.tsv"));
    ASSERT_EQ(ref.rows.size(), 37);
    EXPECT_EQ(nut.at(0, u("name")), u("水分"));
    for (int n = 1; n <= 37; ++n) {
        const QString field = ref.at(n - 1, u("field"));
        EXPECT_EQ(field, kRef37[n - 1]);
        EXPECT_EQ(nut.at(n, u("name")), field);
        EXPECT_EQ(nut.at(n, u("row_field")), u("Y%1").arg(n + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(nut.at(n, u("food_field")), u("Y%1").arg(n + 29));
        EXPECT_EQ(ry.header.indexOf(field), n + 14);
        EXPECT_TRUE(ref.at(n - 1, u("caption")).startsWith(field + u("(")));
        // Every DRIs source column exists.
        for (const QString& c : ref.at(n - 1, u("dris_column")).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(c.startsWith(field)) << c.toStdString();
            EXPECT_GE(dri.col(c), 0) << c.toStdString();
        }
    }
}

}  // namespace
