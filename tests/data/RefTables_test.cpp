// Checks the shipped reference tables in data/ref and data/sdb: their shape,
// the cells that the product's design states one by one, and the agreement of
// tables that are built from the same sources.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QStringList>
#include <cmath>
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

// Halves away from zero at n decimals.
double roundTo(double v, int n) {
    const double f = std::pow(10.0, n);
    return std::round(v * f + (v >= 0 ? 1e-9 : -1e-9)) / f;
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

TEST(RefTables, PersonTableShippedRows) {
    const RefTsv t = readRefTsv(u("data/ref/RyRNI.tsv"));
    ASSERT_EQ(t.rows.size(), 2);
    // Label mode first, then the diet-mode person. Fat and cholesterol of the
    // label row are the GB 28050-2011 reference values (60 g, 300 mg).
    const QStringList yybq = list(
        {"Yybq", "1",    "0",  "0",   "0",   "",    "",    "",     "",     "0",   "0",  "0",   "0",   "",
         "",     "8400", "60", "60",  "300", "25",  "300", "800",  "5",    "14",  "80", "1.4", "1.4", "1.4",
         "2.4",  "100",  "5",  "400", "14",  "800", "700", "2000", "2000", "300", "0",  "15",  "150", "15",
         "50",   "1.5",  "1",  "0",   "3",   "0",   "0",   "450",  "30",   "0",   "",   "",    ""});
    const QStringList names =
        list({"Names", "1",   "男",   "18",   "18～", "轻体力", "",     "",      "",     "180",   "50",
              "9.4",   "",    "-",    "",     "2250", "65",     "62.5", "320.6", "25",   "300",   "800",
              "10",    "14",  "80",   "1.4",  "1.4",  "1.4",    "2.4",  "100",   "5",    "400",   "15",
              "800",   "720", "2000", "1500", "330",  "2300",   "12",   "120",   "12.5", "60",    "0.8",
              "1.5",   "30",  "4.5",  "100",  "310",  "500",    "40",   "55",    "",     "268.1", ""});
    EXPECT_EQ(t.rows[0], yybq);
    EXPECT_EQ(t.rows[1], names);
    // The 37 values are fields 16..52.
    EXPECT_EQ(t.header.indexOf(u("能量")), 15);
    EXPECT_EQ(t.header.indexOf(u("大豆异黄酮")), 51);
}

TEST(RefTables, DrisRowsAndLayoutRules) {
    const RefTsv t = readRefTsv(u("data/ref/DRIs.tsv"));
    ASSERT_EQ(t.rows.size(), 27);
    QStringList ages = list({"0～", "0.5～"});
    for (int a = 1; a <= 18; ++a) ages << QString::number(a) + u("～");
    ages << list({"50～", "65～", "80～", "孕早", "孕中", "孕晚", "乳母"});
    for (int r = 0; r < 27; ++r) EXPECT_EQ(t.at(r, u("Age")), ages[r]) << "record " << r + 1;

    // Stated cells: record number, column, text.
    struct Cell {
        int record;
        const char* column;
        const char* text;
    } cells[] = {
        {20, "能量(男轻)", "2250"},  {20, "能量(男中)", "2600"}, {20, "能量(男重)", "3000"},
        {20, "能量(女轻)", "1800"},  {20, "能量(女中)", "2100"}, {20, "能量(女重)", "2400"},
        {20, "蛋白质(男)", "65"},    {20, "蛋白质(女)", "55"},   {20, "总脂肪", "20～30"},
        {20, "维生素A(男)", "800"},  {20, "维生素A(女)", "700"}, {20, "钙", "800"},
        {20, "铁(男)", "12"},        {20, "铁(女)", "20"},       {20, "锌(男)", "12.5"},
        {20, "锌(女)", "7.5"},       {20, "膳食纤维", "25"},     {20, "胆碱(UL)", "3000"},
        {1, "能量(男中)", "90"},     {1, "能量(女中)", "90"},    {2, "能量(男中)", "80"},
        {2, "能量(女中)", "80"},     {1, "蛋白质(男)", "9"},     {1, "蛋白质(女)", "9"},
        {1, "总脂肪", "48"},         {1, "钙", "200"},           {27, "能量(女轻)", "2300"},
        {27, "能量(女中)", "2600"},  {27, "能量(女重)", "2900"}, {27, "蛋白质(女)", "80"},
        {27, "维生素A(女)", "1300"},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(t.at(c.record - 1, u(c.column)), u(c.text)) << "record " << c.record << " " << c.column;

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
    // Pregnancy and lactation energies are the adult woman's plus 0, 300, 450, 500 kcal.
    const double adultMid = t.num(19, u("能量(女中)")).value();
    const int extra[] = {0, 300, 450, 500};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.num(23 + i, u("能量(女中)")).value(), adultMid + extra[i]);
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

// The energy of the under-18 standards equals the moderate-activity DRIs energy.
TEST(RefTables, UnderEighteenEnergyMatchesDris) {
    const RefTsv nt = readRefTsv(u("data/ref/RyNT18.tsv"));
    const RefTsv dri = readRefTsv(u("data/ref/DRIs.tsv"));
    int checked = 0;
    for (int r = 0; r < nt.rows.size(); ++r) {
        const int girl = nt.at(r, u("Age0")).toInt(), boy = nt.at(r, u("Age1")).toInt();
        ASSERT_TRUE((girl > 0) != (boy > 0)) << "row " << r;
        const int age = girl > 0 ? girl : boy;
        const auto e = nt.num(r, u("NL_SD"));
        if (age > 11) {
            EXPECT_FALSE(e.has_value()) << "age " << age;
            continue;
        }
        ASSERT_TRUE(e.has_value()) << "age " << age;
        EXPECT_EQ(*e, dri.num(age + 1, girl > 0 ? u("能量(女中)") : u("能量(男中)")).value())
            << "age " << age;
        ++checked;
    }
    EXPECT_EQ(checked, 22);
}

TEST(RefTables, UnderEighteenStatedValues) {
    const RefTsv t = readRefTsv(u("data/ref/RyNT18.tsv"));
    ASSERT_EQ(t.rows.size(), 35);
    struct Row {
        double h, w;
        int e;
    };
    const Row girls[] = {{75.0, 9.4, 800},     {87.2, 11.92, 1000},  {95.6, 14.13, 1200},
                         {103.1, 16.17, 1250}, {110.2, 18.26, 1300}, {116.6, 20.37, 1450},
                         {122.5, 22.64, 1550}, {128.5, 25.25, 1700}, {134.1, 28.19, 1800},
                         {140.1, 31.76, 1900}, {146.6, 36.1, 2050},  {152.4, 40.77, 0},
                         {156.3, 44.79, 0},    {158.6, 47.83, 0},    {159.8, 49.82, 0},
                         {160.1, 50.81, 0},    {160.3, 51.2, 0},     {160.6, 51.41, 0}};
    const Row boys[] = {{76.5, 10.05, 900},   {88.5, 12.54, 1100},  {96.8, 14.65, 1250},
                        {104.1, 16.64, 1300}, {111.3, 18.98, 1400}, {117.7, 21.26, 1600},
                        {124.0, 24.06, 1700}, {130.0, 27.33, 1850}, {135.4, 30.46, 2000},
                        {140.2, 33.74, 2050}, {145.3, 37.69, 2350}, {151.9, 42.49, 0},
                        {159.5, 48.08, 0},    {165.9, 53.37, 0},    {169.8, 57.08, 0},
                        {171.6, 59.35, 0},    {172.3, 60.68, 0}};
    auto check = [&](int r, int age0, int age1, const Row& x) {
        SCOPED_TRACE(r);
        EXPECT_EQ(t.at(r, u("Age0")).toInt(), age0);
        EXPECT_EQ(t.at(r, u("Age1")).toInt(), age1);
        EXPECT_DOUBLE_EQ(t.num(r, u("SG_SD")).value(), x.h);
        EXPECT_DOUBLE_EQ(t.num(r, u("TZ_SD")).value(), x.w);
        EXPECT_EQ(t.num(r, u("NL_SD")).value_or(0), x.e);
    };
    for (int i = 0; i < 18; ++i) check(i, i + 1, 0, girls[i]);
    for (int i = 0; i < 17; ++i) check(18 + i, 0, i + 1, boys[i]);
}

// The diet-mode person is an adult man of light activity: his values are those
// that the DRIs method computes from the 18～ row.
TEST(RefTables, AdultPersonRowFollowsDris) {
    const RefTsv ry = readRefTsv(u("data/ref/RyRNI.tsv"));
    const RefTsv dri = readRefTsv(u("data/ref/DRIs.tsv"));
    const int p = ry.findRow(u("Name"), u("Names"));
    ASSERT_GE(p, 0);
    const int a = 19;  // record 20, "18～"
    const double e = dri.num(a, u("能量(男轻)")).value();
    const QStringList sexed = list({"蛋白质", "维生素A", "维生素B1", "维生素B2", "烟酸", "铁", "锌", "胆碱"});
    for (const QString& n : kRef37) {
        SCOPED_TRACE(n.toStdString());
        double want;
        if (n == u("能量"))
            want = e;
        else if (n == u("脂肪"))
            want = roundTo(e * 0.25 / 9, 1);
        else if (n == u("碳水化合物"))
            want = roundTo(e * 0.57 / 4, 1);
        else if (n == u("胆固醇"))
            want = 300;
        else
            want = dri.num(a, sexed.contains(n) ? n + u("(男)") : n).value_or(-1);
        EXPECT_EQ(ry.at(p, n), shortest(want));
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

TEST(RefTables, NrvTableCells) {
    const RefTsv t = readRefTsv(u("data/ref/YYBQNIV.tsv"));
    ASSERT_EQ(t.rows.size(), 42);
    const char* rows[42][7] = {
        {"能量", "0", "kJ", "1", "17", "8400", "1"},
        {"蛋白质", "1", "g", "0.1", "0.5", "60", "2"},
        {"脂肪", "0", "g", "0.1", "0.5", "60", "3"},
        {"饱和脂肪酸", "0", "g", "0.1", "0.1", "20", "-1"},
        {"反式脂肪酸", "0", "g", "0.1", "0.3", "-1", "-1"},
        {"单不饱和脂肪酸", "0", "g", "0.1", "0.1", "-1", "-1"},
        {"多不饱和脂肪酸", "0", "g", "0.1", "0.1", "-1", "-1"},
        {"胆固醇", "0", "mg", "1", "5", "300", "6"},
        {"碳水化合物", "1", "g", "0.1", "0.5", "300", "4"},
        {"乳糖", "0", "g", "0.1", "0.5", "-1", "-1"},
        {"膳食纤维", "0", "g", "0.1", "0.5", "25", "5"},
        {"钠", "0", "mg", "1", "5", "2000", "22"},
        {"维生素A", "1", "μgRE", "1", "8", "800", "7"},
        {"维生素D", "1", "μg", "0.1", "0.1", "5", "8"},
        {"维生素E", "0", "mg α-TE", "0.01", "0.28", "14", "9"},
        {"维生素K", "0", "μg", "0.1", "1.6", "80", "10"},
        {"维生素B1", "0", "mg", "0.01", "0.03", "1.4", "11"},
        {"维生素B2", "0", "mg", "0.01", "0.03", "1.4", "12"},
        {"维生素B6", "0", "mg", "0.01", "0.03", "1.4", "13"},
        {"维生素B12", "0", "μg", "0.01", "0.05", "2.4", "14"},
        {"维生素C", "0", "mg", "0.1", "2", "100", "15"},
        {"烟酸", "0", "mg", "0.01", "0.28", "14", "18"},
        {"叶酸", "0", "μgDFE", "1", "8", "400", "17"},
        {"泛酸", "0", "mg", "0.01", "0.1", "5", "16"},
        {"生物素", "0", "μg", "0.1", "0.6", "30", "36"},
        {"胆碱", "0", "mg", "0.1", "9", "450", "35"},
        {"磷", "0", "mg", "1", "14", "700", "20"},
        {"钾", "0", "mg", "1", "20", "2000", "21"},
        {"镁", "0", "mg", "1", "6", "300", "23"},
        {"钙", "0", "mg", "1", "8", "800", "19"},
        {"铁", "0", "mg", "0.1", "0.3", "15", "25"},
        {"锌", "0", "mg", "0.01", "0.3", "15", "27"},
        {"碘", "0", "μg", "0.1", "3", "150", "26"},
        {"硒", "0", "μg", "0.1", "1", "50", "28"},
        {"铜", "0", "mg", "0.01", "0.03", "1.5", "29"},
        {"氟", "0", "mg", "0.01", "0.02", "1", "30"},
        {"锰", "0", "mg", "0.01", "0.06", "3", "32"},
        {"铬", "0", "μg", "0.1", "-1", "-1", "31"},
        {"钼", "0", "μg", "0.1", "-1", "-1", "33"},
        {"氯", "0", "mg", "-1", "-1", "-1", "24"},
        {"烟酰胺", "0", "mg", "-1", "-1", "-1", "34"},
        {"大豆异黄酮", "0", "mg", "-1", "-1", "-1", "37"},
    };
    const QHash<QString, QString> words = {{"kJ", u("千焦")},
                                           {"g", u("克")},
                                           {"mg", u("毫克")},
                                           {u("μg"), u("微克")},
                                           {u("μgRE"), u("微克视黄醇当量")},
                                           {u("mg α-TE"), u("毫克α-生育酚当量")},
                                           {u("μgDFE"), u("微克叶酸当量")}};
    for (int r = 0; r < 42; ++r) {
        SCOPED_TRACE(rows[r][0]);
        EXPECT_EQ(t.at(r, u("XMName")), u(rows[r][0]));
        EXPECT_EQ(t.at(r, u("XZBJ")), u(rows[r][1]));
        EXPECT_EQ(t.at(r, u("DW2")), u(rows[r][2]));
        EXPECT_EQ(t.at(r, u("DW1")), words.value(u(rows[r][2]), u("?")));
        EXPECT_EQ(t.at(r, u("XYJG")), u(rows[r][3]));
        EXPECT_EQ(t.num(r, u("JXZ")).value(), u(rows[r][4]).toDouble());
        EXPECT_EQ(t.num(r, u("NRV")).value(), u(rows[r][5]).toDouble());
        EXPECT_EQ(t.at(r, u("Is")), u(rows[r][6]));
    }
    // Each of the 37 positions is used at most once.
    QList<int> seen;
    for (int r = 0; r < 42; ++r) {
        const int is = t.at(r, u("Is")).toInt();
        if (is < 0) continue;
        EXPECT_FALSE(seen.contains(is)) << is;
        seen << is;
    }
}

// Nutrient reference values of GB 28050-2011 (annex A) for the label items.
TEST(RefTables, NrvValuesOfTheLabelStandard) {
    const RefTsv t = readRefTsv(u("data/ref/YYBQNIV.tsv"));
    const QList<std::pair<const char*, double>> gb = {
        {"能量", 8400},      {"蛋白质", 60},   {"脂肪", 60},      {"饱和脂肪酸", 20}, {"胆固醇", 300},
        {"碳水化合物", 300}, {"膳食纤维", 25}, {"钠", 2000},      {"维生素A", 800},   {"维生素D", 5},
        {"维生素E", 14},     {"维生素K", 80},  {"维生素B1", 1.4}, {"维生素B2", 1.4},  {"维生素B6", 1.4},
        {"维生素B12", 2.4},  {"维生素C", 100}, {"烟酸", 14},      {"叶酸", 400},      {"泛酸", 5},
        {"生物素", 30},      {"胆碱", 450},    {"钙", 800},       {"磷", 700},        {"钾", 2000},
        {"镁", 300},         {"铁", 15},       {"锌", 15},        {"碘", 150},        {"硒", 50},
        {"铜", 1.5},         {"氟", 1},        {"锰", 3},
    };
    for (const auto& [name, v] : gb) {
        const int r = t.findRow(u("XMName"), u(name));
        ASSERT_GE(r, 0) << name;
        EXPECT_EQ(t.num(r, u("NRV")).value(), v) << name;
    }
}

TEST(RefTables, StudentTable) {
    const RefTsv t = readRefTsv(u("data/ref/XSDIRs.tsv"));
    ASSERT_EQ(t.rows.size(), 8);
    const char* rows[8][11] = {
        {"6～8", "男", "1700", "40", "750", "12", "6.5", "450", "0.9", "0.9", "60"},
        {"6～8", "女", "1550", "40", "750", "12", "6.5", "450", "0.9", "0.9", "60"},
        {"9～11", "男", "2100", "50", "850", "14", "8", "550", "1.1", "1.1", "75"},
        {"9～11", "女", "1900", "50", "850", "14", "8", "550", "1.1", "1.1", "75"},
        {"12～14", "男", "2450", "65", "950", "18", "10.5", "720", "1.4", "1.4", "95"},
        {"12～14", "女", "2100", "60", "950", "18", "9", "630", "1.2", "1.2", "95"},
        {"15～17", "男", "2900", "75", "800", "18", "11.5", "820", "1.6", "1.6", "100"},
        {"15～17", "女", "2350", "60", "800", "18", "8.5", "630", "1.3", "1.3", "100"},
    };
    const QStringList cols = list(
        {"年龄段", "性别", "能量", "蛋白质", "钙", "铁", "锌", "维生素A", "维生素B1", "维生素B2", "维生素C"});
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < cols.size(); ++c) EXPECT_EQ(t.at(r, cols[c]), u(rows[r][c])) << r << " " << c;
        EXPECT_EQ(t.at(r, u("脂肪供能比（%E）")), u("20～30"));
        EXPECT_EQ(t.at(r, u("碳水化合物供能比（%E）")), u("50～65"));
        // Food groups depend on the age band only, and every one is filled.
        for (int c = 13; c < t.header.size(); ++c) {
            EXPECT_FALSE(t.rows[r][c].isEmpty()) << t.header[c].toStdString();
            if (r % 2 == 1) {
                EXPECT_EQ(t.rows[r][c], t.rows[r - 1][c]) << t.header[c].toStdString();
            }
        }
    }
    EXPECT_EQ(t.at(0, u("谷薯类（早）")), u("75～90"));
    EXPECT_EQ(t.at(0, u("谷薯类（全日）")), u("250～300"));
    EXPECT_EQ(t.at(7, u("盐（全日）")), u("6"));
}

// The fixed fat and carbohydrate of the student method are the student energy
// times 25 % / 9 and 57.5 % / 4, at one decimal.
TEST(RefTables, StudentFatAndCarbohydrate) {
    const RefTsv fc = readRefTsv(u("data/ref/StudentFatCarb.tsv"));
    const RefTsv xs = readRefTsv(u("data/ref/XSDIRs.tsv"));
    const char* stated[4][5] = {{"6～8", "47.2", "43.1", "244.4", "222.8"},
                                {"9～11", "58.3", "52.8", "301.9", "273.1"},
                                {"12～14", "68.1", "58.3", "352.2", "301.9"},
                                {"15～17", "80.6", "65.3", "416.9", "337.8"}};
    ASSERT_EQ(fc.rows.size(), 4);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) EXPECT_EQ(fc.rows[r][c], u(stated[r][c]));
        for (int sex = 0; sex < 2; ++sex) {
            const double e = xs.num(2 * r + sex, u("能量")).value();
            EXPECT_EQ(xs.at(2 * r + sex, u("年龄段")), fc.rows[r][0]);
            EXPECT_EQ(fc.rows[r][1 + sex], shortest(roundTo(e * 0.25 / 9, 1)));
            EXPECT_EQ(fc.rows[r][3 + sex], shortest(roundTo(e * 0.575 / 4, 1)));
        }
    }
}

TEST(RefTables, CategoryFileBytes) {
    QFile f(TestFolder::sourcePath(u("data/sdb/CyButton.lbs")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QStringList want = list({"[CYButton]", ""});
    const QStringList caps = list({"面点主食类", "荤菜类", "素菜类", "荤素菜类", "冷菜类", "汤煲类", "特色菜",
                                   "粥羹类", "药膳类", "其它"});
    for (int s = 1; s <= 16; ++s)
        want << u("[%1]").arg(s) << u("Caption=") + (s <= 10 ? caps[s - 1] : QString());
    ASSERT_EQ(want.size(), 34);
    EXPECT_EQ(bytes, toGbk(want.join(u("\r\n")) + u("\r\n")));
    EXPECT_EQ(bytes.count('\n'), 34);
    EXPECT_EQ(bytes.count("\r\n"), 34);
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

TEST(RefTables, PagodaTables) {
    const RefTsv g = readRefTsv(u("data/ref/PagodaGroups.tsv"));
    const int milkPowder = g.findRow(u("类别"), u("奶粉"));
    ASSERT_GE(milkPowder, 0);
    EXPECT_EQ(g.at(milkPowder, u("letter")), u("K"));
    EXPECT_EQ(g.at(milkPowder, u("factor")), u("3.5714"));
    QStringList animal;
    for (int r = 0; r < g.rows.size(); ++r)
        if (g.at(r, u("animal")) == u("1")) animal << g.at(r, u("类别"));
    EXPECT_EQ(animal, list({"畜禽肉类", "鱼虾类", "蛋类", "奶类"}));

    const RefTsv a = readRefTsv(u("data/ref/PagodaAdvice.tsv"));
    QHash<int, int> bars, rows;
    for (int r = 0; r < a.rows.size(); ++r) {
        const int group = a.at(r, u("group")).toInt();
        ++rows[group];
        if (a.at(r, u("bar")) != u("0")) {
            ++bars[group];
            EXPECT_FALSE(a.at(r, u("advice_bar")).isEmpty());
            EXPECT_TRUE(a.at(r, u("bar_label")).contains(u("\\r("))) << r;
        } else {
            EXPECT_EQ(a.at(r, u("caption")), u("-"));
            EXPECT_EQ(a.at(r, u("intake")), u("-"));
        }
    }
    const QHash<int, int> wantBars = {{0, 10},  {1, 8},   {2, 8},   {3, 9},  {4, 9},
                                      {10, 11}, {11, 11}, {12, 11}, {13, 11}};
    EXPECT_EQ(bars, wantBars);
    // Advice bars of the adult group, rows 1..10.
    const int adult[] = {108, 133, 138, 58, 58, 45, 150, 30, 28, 6};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(a.at(k, u("advice_bar")).toInt(), adult[k]) << k + 1;
    EXPECT_EQ(a.at(9, u("bar_label")), u("盐类\\r(＜6克)"));
    // Lactating: soybean and nut bars side by side in row 8.
    int soyRow = -1;
    for (int r = 0; r < a.rows.size(); ++r)
        if (a.at(r, u("group")) == u("10") && a.at(r, u("row")) == u("8") && a.at(r, u("bar")) == u("2"))
            soyRow = r;
    ASSERT_GE(soyRow, 0);
    EXPECT_EQ(a.at(soyRow, u("bar_label")), u("坚果\\r(10克)"));
    EXPECT_EQ(a.at(soyRow - 1, u("advice")), u("25    10"));
    EXPECT_EQ(a.at(soyRow - 1, u("caption")), u("大豆   坚果"));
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
