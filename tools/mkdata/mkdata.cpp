// Build step: turns the shipped base data of data/ (UTF-8 TSV files) into the
// table files and archives of the program folder, as data/manifest.tsv lists
// them. Usage: mkdata <data folder> <program folder>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <array>
#include <cstdio>

#include "core/DataModule.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_numbers.h"
#include "core/backup.h"
#include "plan/FoodNutrients.h"
#include "platform/DbFilter.h"
#include "platform/DbTable.h"
#include "platform/TextCodec.h"
#include "reports/MenuTransfer.h"

namespace {

// Any error ends the whole build here with exit status 1 after one line on standard error, so no
// function in this file returns a failure, and code after each check may assume it passed.
[[noreturn]] void fail(const QString& msg) {
    std::fprintf(stderr, "mkdata: %s\n", qPrintable(msg));
    std::exit(1);
}

// Reads the whole file as UTF-8 and splits it on newlines, chopping a trailing carriage return so
// CRLF files read the same, and skips blank lines. Cells are split on every tab with no quoting or
// trimming. For example, "a\tb\r\n\r\nc" gives the rows [a, b] and [c].
QList<QStringList> readTsv(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail("cannot read " + path);
    QList<QStringList> rows;
    const QString text = QString::fromUtf8(f.readAll());
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty()) continue;
        rows.append(line.split(u'\t'));
    }
    return rows;
}

DbFieldDef fieldOf(const QString& name, const QString& type) {
    if (type == "F") return dbFloat(name);
    if (type == "I") return dbInteger(name);
    if (type.startsWith(u'S')) {
        bool ok = false;
        const int n = type.mid(1).toInt(&ok);
        if (ok && n > 0) return dbString(name, n);
    }
    fail("bad type " + type + " for " + name);
}

// A named layout: type takes its fields from the program's own table layouts and ignores both the
// header and the overrides. Otherwise each header column gets the default type unless the comma
// list of name=type overrides gives it another. For example, header [名称, 量], type S20 and
// overrides "量=F" make 名称 a 20-wide string and 量 a float.
DbFieldList layoutFor(const QStringList& header, const QString& type, const QString& overrides) {
    if (type == "layout:food") return FoodCompositionTable().fields;
    if (type == "layout:listcx") return ListCxTable().fields;
    if (type == "layout:menu-day") return MenuDayTable().fields;
    if (type == "layout:menu-dish") return MenuDishTable().fields;
    if (type == "layout:menu-ingredient") return MenuIngredientTable().fields;
    if (type == "layout:menu-foodname") return MenuFoodNameTable().fields;
    QMap<QString, QString> over;
    for (const QString& item : overrides.split(u',', Qt::SkipEmptyParts)) {
        // Splitting at the last '=' lets a name contain '='; eq <= 0 rejects an item with no '='
        // or with an empty name.
        const qsizetype eq = item.lastIndexOf(u'=');
        if (eq <= 0) fail("bad override " + item);
        over.insert(item.left(eq), item.mid(eq + 1));
    }
    DbFieldList fields;
    for (const QString& name : header) fields.append(fieldOf(name, over.value(name, type)));
    // This check runs after the field list is built, so an override that names no header column
    // stops the build instead of being silently unused.
    for (auto it = over.cbegin(); it != over.cend(); ++it)
        if (!header.contains(it.key())) fail("override of an unknown field " + it.key());
    return fields;
}

// Builds one table file from a TSV file whose first row is the header. An empty source path yields
// an empty table of the given layout. Any old file at the target is removed first, and its folder
// is created if missing.
void makeTable(const QString& source, const QString& target, const QString& type,
               const QString& overrides) {
    QList<QStringList> rows;
    QStringList header;
    if (!source.isEmpty()) {
        rows = readTsv(source);
        // A file holding only blank lines has no header and stops the build.
        if (rows.isEmpty()) fail(source + " has no header");
        header = rows.takeFirst();
    }
    const DbFieldList fields = layoutFor(header, type, overrides);
    QFile::remove(target);
    QDir().mkpath(QFileInfo(target).absolutePath());

    DbTable table;
    table.setFolder(QFileInfo(target).absolutePath() + u'/');
    table.setTableName(QFileInfo(target).fileName());
    table.setFieldDefs(fields);
    table.CreateTable();
    table.Open();
    {
        // All rows go through one bulk write committed after the last row; any bad cell exits
        // before the commit.
        DbBulkWrite bulk(table);
        for (const QStringList& row : rows) {
            // Every row must have exactly as many cells as the header; extra trailing tabs count
            // as cells.
            if (row.size() != header.size())
                fail(QStringLiteral("%1: a row has %2 cells, the header %3").arg(source).arg(row.size()).arg(header.size()));
            table.Append();
            for (int i = 0; i < header.size(); ++i) {
                // An empty cell leaves the field as Append left it, rather than writing zero or an
                // empty string.
                if (row[i].isEmpty()) continue;  // no value
                // Fields are looked up by header name. With a layout: type, the header must
                // therefore use the layout's field names, though the column order may differ from
                // the layout.
                DbField* f = table.FindField(header[i]);
                if (!f) fail(source + ": the layout has no field " + header[i]);
                if (f->type() == DbFieldType::Float) {
                    bool ok = false;
                    const double v = row[i].toDouble(&ok);
                    if (!ok) fail(source + ": not a number: " + row[i]);
                    f->setAsFloat(v);
                } else if (f->type() == DbFieldType::Integer) {
                    bool ok = false;
                    const qint64 v = row[i].toLongLong(&ok);
                    if (!ok) fail(source + ": not a whole number: " + row[i]);
                    f->setAsInteger(v);
                } else {
                    f->setAsString(row[i]);
                }
            }
            table.Post();
        }
        bulk.commit();
    }
    table.Close();
}

// Removes any old file, applies the layout, then creates the table file. Callers open the table
// afterwards.
void createEmpty(DbTable& t, const QString& folder, const QString& name, const TableLayout& layout) {
    QDir().mkpath(folder);
    QFile::remove(folder + name);
    applyLayout(t, layout);
    t.setFolder(folder);
    t.setTableName(name);
    t.CreateTable();
}

// Foods a kitchen makes from table foods (data/food/derived.tsv): per 100 g
// of the finished food, the ingredients' nutrients summed and divided by the
// finished weight. "水" is added water. Water is what the finished weight
// holds beyond the ingredients' dry matter, so steaming, boiling and frying
// losses count as water. A nutrient no ingredient measures stays unmeasured;
// no cooking losses of vitamins are applied.
void addDerivedFoods(const QString& source, const QString& foodsFile) {
    // The header must be exactly these eight columns in this order.
    QList<QStringList> rows = readTsv(source);
    if (rows.isEmpty()) fail(source + " has no header");
    const QStringList header = rows.takeFirst();
    if (header != QStringList{QStringLiteral("食物名称"), QStringLiteral("编号"), QStringLiteral("类别1"),
                              QStringLiteral("类别2"), QStringLiteral("类别3"), QStringLiteral("成品重量"),
                              QStringLiteral("原料名称"), QStringLiteral("用量")})
        fail(source + ": unexpected header");
    // There is one entry per finished food, and parts keeps its ingredient rows in file order.
    struct Derived {
        QStringList head;  // name, code, 类别1..3, finished weight
        QList<QPair<QString, double>> parts;
    };
    QList<Derived> list;
    for (const QStringList& row : rows) {
        if (row.size() != 8) fail(source + ": a row without eight cells");
        // A food's rows must be consecutive: a name that reappears after another food stops the
        // build. Each further row of the same food must repeat the first six cells exactly.
        if (list.isEmpty() || list.last().head.first() != row[0]) {
            for (const Derived& d : list)
                if (d.head.first() == row[0]) fail(source + ": the rows of " + row[0] + " are apart");
            list.append({row.mid(0, 6), {}});
        } else if (list.last().head != row.mid(0, 6)) {
            fail(source + ": rows of " + row[0] + " disagree");
        }
        bool ok = false;
        const double g = row[7].toDouble(&ok);
        if (!ok || g <= 0) fail(source + ": bad amount " + row[7]);
        list.last().parts.append({row[6], g});
    }

    DbTable foods;
    applyLayout(foods, FoodCompositionTable());
    foods.setFolder(QFileInfo(foodsFile).absolutePath() + u'/');
    foods.setTableName(QFileInfo(foodsFile).fileName());
    foods.Open();
    constexpr int kCount = 38;  // Y29..Y66; Y29 is water
    const QString water = QStringLiteral("水");
    const double unmeasured = 3e-10;
    QList<QStringList> made;
    QList<std::array<double, kCount>> values;
    for (const Derived& d : list) {
        const QString& name = d.head[0];
        bool ok = false;
        const double finished = d.head[5].toDouble(&ok);
        if (!ok || finished <= 0) fail(source + ": bad finished weight of " + name);
        // A derived food may not share a name or code with a table food. Ingredients are also
        // looked up only among table foods, because the table is not changed until all foods are
        // computed.
        if (foods.Locate(QStringLiteral("食物名称"), name)) fail(source + ": " + name + " is a table food");
        if (foods.Locate(QStringLiteral("编号"), d.head[1])) fail(source + ": code " + d.head[1] + " is taken");
        std::array<double, kCount> sum{};
        std::array<bool, kCount> measured{};
        double total = 0;
        // total is the raw weight, including any added water.
        for (const auto& [part, grams] : d.parts) {
            total += grams;
            if (part == water) {
                // Added water goes wholly to index 0, which is Y29, water.
                sum[0] += grams;
                measured[0] = true;
                continue;
            }
            if (!foods.Locate(QStringLiteral("食物名称"), part)) fail(source + ": no food " + part);
            for (int k = 0; k < kCount; ++k) {
                DbField& f = foods.FieldByName(nutrientFieldName(k + 29));
                // Null and marker values are skipped. A nutrient therefore counts as measured if
                // at least one ingredient measures it, and unmeasured ingredients add nothing to
                // it.
                if (f.isNull() || IsNutrientMarker(f.asFloat())) continue;
                // Table values are per 100 g, so 20 mg/100 g in 150 g of an ingredient adds 20 ×
                // 150 / 100 = 30 mg.
                sum[size_t(k)] += f.asFloat() * grams / 100;
                measured[size_t(k)] = true;
            }
        }
        // What the finished weight lacks of the raw weight went off as water.
        sum[0] -= total - finished;
        // Example: 100 g flour holding 11 g water plus 50 g 水 makes 150 g raw with 61 g water. A
        // finished weight of 140 g gives 61 − 10 = 51 g of water, which must lie in [0, 140).
        if (sum[0] < 0 || sum[0] >= finished) fail(source + ": the finished weight of " + name + " does not fit");
        std::array<double, kCount> per100{};
        for (int k = 0; k < kCount; ++k)
            per100[size_t(k)] = measured[size_t(k)] ? RoundToDecimals(4, sum[size_t(k)] / finished * 100) : unmeasured;
        made.append(d.head);
        values.append(per100);
    }
    // Each made food takes its place by its code among the table foods of its
    // category (馒头 0101039 right after 0101038), not after the whole table:
    // the lists the user picks from follow the table's order.
    const int codeField = foods.FieldByName(QStringLiteral("编号")).index();
    std::vector<std::vector<QVariant>> table;
    // Every row is copied out before the table is emptied and rewritten.
    for (int r = 0; r < foods.RecordCount(); ++r) table.push_back(foods.rowValues(r));
    // The table has one extra slot at its end, for made foods that no table row precedes.
    std::vector<std::vector<int>> madeAfter(table.size() + 1);  // row -> made foods following it
    for (qsizetype i = 0; i < made.size(); ++i) {
        const QString code = made[i][1];
        size_t at = table.size();
        for (size_t r = 0; r < table.size(); ++r) {
            const QString c = table[r][size_t(codeField)].toString();
            // Codes compare as strings. A made food follows the last row, in table order, whose
            // code shares its first four characters and is smaller. If there is no such row, the
            // food goes to the very end. Several made foods after the same row keep their file
            // order.
            if (c.left(4) == code.left(4) && c < code) at = r;
        }
        madeAfter[at].push_back(int(i));
    }
    foods.EmptyTable();
    foods.Refresh();
    {
        DbBulkWrite bulk(foods);
        const auto putMade = [&](int i) {
            foods.Append();
            foods.FieldByName(QStringLiteral("编号")).setAsString(made[i][1]);
            foods.FieldByName(QStringLiteral("食物名称")).setAsString(made[i][0]);
            // Fields not set here stay as Append leaves them.
            foods.FieldByName(QStringLiteral("SBS")).setAsString(QStringLiteral("100"));
            for (int k = 0; k < kCount; ++k)
                foods.FieldByName(nutrientFieldName(k + 29)).setAsFloat(values[i][size_t(k)]);
            foods.FieldByName(QStringLiteral("类别1")).setAsString(made[i][2]);
            foods.FieldByName(QStringLiteral("类别2")).setAsString(made[i][3]);
            foods.FieldByName(QStringLiteral("类别3")).setAsString(made[i][4]);
            foods.Post();
        };
        for (size_t r = 0; r <= table.size(); ++r) {
            if (r < table.size()) {
                foods.Append();
                // Copied rows are written back field by field in position order, matching the
                // positions that codeField indexes.
                for (int f = 0; f < foods.FieldCount(); ++f) foods.Fields(f).setValue(table[r][size_t(f)]);
                foods.Post();
            }
            // Made foods follow their row; on the last pass, with no table row left, only the end
            // slot is written.
            for (int i : madeAfter[r]) putMade(i);
        }
        bulk.commit();
    }
    foods.Close();
}

// The food name list of the shipped menu database (FoodYyMc.dat): one row
// per food of the finished food table with its code, name and food group;
// the short name is the name before its first bracket (猪肉(瘦) and
// 猪肉(肥瘦) are both 猪肉) unless data/food/short_names.tsv names one. A
// side food's short name goes into a 10-byte slot of the day row, so a
// longer one fails the build instead of being cut there.
void makeMenuFoodNames(const QString& foodsFile, const QString& shortNamesFile, const QString& target) {
    QList<QStringList> given = readTsv(shortNamesFile);
    // The file must start with exactly these two header columns; an empty file also stops the
    // build.
    if (given.isEmpty() || given.takeFirst() != QStringList{QStringLiteral("食物名称"), QStringLiteral("SwName")})
        fail(shortNamesFile + ": unexpected header");
    QMap<QString, QString> shortOf;
    for (const QStringList& row : given) {
        // When a name appears twice, the later short name replaces the earlier one.
        if (row.size() != 2 || row[1].isEmpty()) fail(shortNamesFile + ": a row without a name and a short name");
        shortOf.insert(row[0], row[1]);
    }

    DbTable foods;
    applyLayout(foods, FoodCompositionTable());
    foods.setFolder(QFileInfo(foodsFile).absolutePath() + u'/');
    foods.setTableName(QFileInfo(foodsFile).fileName());
    foods.Open();
    DbTable names;
    applyLayout(names, MenuFoodNameTable());
    names.setFolder(QFileInfo(target).absolutePath() + u'/');
    names.setTableName(QFileInfo(target).fileName());
    names.Open();
    // Widths are counted in the bytes toGbk produces, not in characters.
    const auto bytes = [](const QString& text) { return toGbk(text).size(); };
    const auto width = [](const TableLayout& layout, const QString& field) {
        return layout.fields[dbFieldIndex(layout.fields, field)].size;
    };
    // The side-food slot width is read from the day layout's 副食1 field, so it follows that layout.
    const int sideSlot = width(MenuDayTable(), QStringLiteral("副食1"));
    {
        DbBulkWrite bulk(names);
        for (foods.First(); !foods.Eof(); foods.Next()) {
            const QString name = foods.FieldByName(QStringLiteral("食物名称")).asString();
            const QString group = foods.FieldByName(QStringLiteral("类别3")).asString();
            // take removes each used entry, so any left at the end name foods the food table
            // lacks.
            QString shortName = shortOf.take(name);
            // Cuts at the first ASCII or full-width opening parenthesis. A name that begins with a
            // bracket yields an empty short name and stops the build.
            if (shortName.isEmpty()) shortName = name.section(QRegularExpression(QStringLiteral("[(（]")), 0, 0);
            if (shortName.isEmpty()) fail("no short name for " + name);
            for (const auto& [field, value] : {std::pair{QStringLiteral("食物名称"), name},
                                               std::pair{QStringLiteral("SwName"), shortName},
                                               std::pair{QStringLiteral("类别3"), group}})
                if (bytes(value) > width(MenuFoodNameTable(), field)) fail(value + " does not fit " + field);
            // Only foods of a side-food group are held to the day row's slot width.
            if (IsSideFoodGroup(group) && bytes(shortName) > sideSlot)
                fail(QStringLiteral("the short name %1 of the side food %2 is longer than %3 bytes; name one in %4")
                         .arg(shortName, name)
                         .arg(sideSlot)
                         .arg(shortNamesFile));
            names.Append();
            names.FieldByName(QStringLiteral("编号")).setAsString(foods.FieldByName(QStringLiteral("编号")).asString());
            names.FieldByName(QStringLiteral("食物名称")).setAsString(name);
            names.FieldByName(QStringLiteral("SwName")).setAsString(shortName);
            names.FieldByName(QStringLiteral("类别3")).setAsString(group);
            names.Post();
        }
        bulk.commit();
    }
    // An unused short name stops the build, naming the first leftover in key order, even though
    // the table was already written.
    if (!shortOf.isEmpty()) fail(shortNamesFile + ": no food " + shortOf.firstKey());
    names.Close();
    foods.Close();
}

// The sample dish library: the amounts of data/dishes/dishes.tsv; every
// ingredient's nutrients come from the food table (library basis: whole
// dish, kcal, net weight) and every dish total from the data module's own
// total routine, as the library window computes them.
void makeDishLibrary(const QString& source, const QString& foodsFile, const QString& outDir) {
    QList<QStringList> rows = readTsv(source);
    if (rows.isEmpty()) fail(source + " has no header");
    const QStringList header = rows.takeFirst();
    // The header must be exactly these four columns in this order.
    if (header != QStringList{QStringLiteral("菜肴名称"), QStringLiteral("类别"), QStringLiteral("原料名称"),
                              QStringLiteral("用量")})
        fail(source + ": unexpected header");

    const QString lib = outDir + QStringLiteral("CYLib/");
    const QString sdb = outDir + QStringLiteral("SdbFile/");
    TDataModule1 dm;
    DbTable names;
    // All four tables are recreated empty on each run. This function writes rows only to CyBaseM,
    // CyBaseS and the name list; it only creates CyBaseT.
    createEmpty(dm.DBTable_CyBaseM, lib, QStringLiteral("CYBaseM.dat"), CYBaseMTable());
    createEmpty(dm.DBTable_CyBaseS, lib, QStringLiteral("CYBaseS.dat"), CYBaseSTable());
    createEmpty(dm.DBTable_CyBaseT, lib, QStringLiteral("CYBaseT.dat"), CYBaseTTable());
    createEmpty(names, sdb, QStringLiteral("UserCYName.Dat"), UserCYNameTable());

    DbTable foods;
    applyLayout(foods, FoodCompositionTable());
    foods.setFolder(QFileInfo(foodsFile).absolutePath() + u'/');
    foods.setTableName(QFileInfo(foodsFile).fileName());
    foods.Open();

    DbTable& m = dm.DBTable_CyBaseM;
    DbTable& s = dm.DBTable_CyBaseS;
    m.Open();
    s.Open();
    names.Open();
    const NutrientSettings basis;  // one diner, kcal, net weight
    QStringList order;
    QMap<QString, QString> categoryOf;
    for (const QStringList& row : rows) {
        if (row.size() != 4) fail(source + ": a row without four cells");
        const QString& dish = row[0];
        bool ok = false;
        const int c = row[1].toInt(&ok);
        // The category must be a whole number from 0 to 15. It is kept as its cell text, and that
        // text is what gets compared between a dish's rows and prefixed to its link.
        if (!ok || c < 0 || c > 15) fail(source + ": bad category " + row[1]);
        const double amount = row[3].toDouble(&ok);
        if (!ok || amount <= 0) fail(source + ": bad amount " + row[3]);
        // order keeps dishes by first appearance. Unlike derived foods, a dish's rows need not be
        // adjacent.
        if (!categoryOf.contains(dish)) {
            order.append(dish);
            categoryOf.insert(dish, row[1]);
        } else if (categoryOf.value(dish) != row[1]) {
            fail(source + ": two categories for " + dish);
        }
        // Locate positions foods on the ingredient, so the reads below take that food's code and
        // 类别3.
        if (!foods.Locate(QStringLiteral("食物名称"), row[2])) fail(source + ": no food " + row[2]);
        s.Append();
        s.FieldByName(QStringLiteral("BH")).setAsString(foods.FieldByName(QStringLiteral("编号")).asString());
        s.FieldByName(QStringLiteral("原料名称")).setAsString(row[2]);
        s.FieldByName(QStringLiteral("用量")).setAsFloat(amount);
        // The link is the category text followed by the dish name, so "3" and a dish 红烧肉 give
        // "3红烧肉". It ties ingredient rows to their dish row.
        s.FieldByName(QStringLiteral("关联")).setAsString(row[1] + dish);
        s.FieldByName(QStringLiteral("类别3")).setAsString(foods.FieldByName(QStringLiteral("类别3")).asString());
        s.FieldByName(QStringLiteral("类别")).setAsString(row[1]);
        // The ingredient's nutrients are computed from the located food row for the current
        // ingredient row; a false result stops the build.
        if (!ComputeFoodNutrients(1, LibraryIngredient, amount, s, foods, basis))
            fail(source + ": no nutrients for " + row[2]);
    }
    for (const QString& dish : order) {
        const QString link = categoryOf.value(dish) + dish;
        m.Append();
        m.FieldByName(QStringLiteral("Name")).setAsString(dish);
        m.FieldByName(QStringLiteral("类别")).setAsString(categoryOf.value(dish));
        m.FieldByName(QStringLiteral("关联")).setAsString(link);
        m.FieldByName(QStringLiteral("毛利率")).setAsInteger(45);
        m.Post();
        // The ingredient table is filtered to this dish's link before the data module recomputes
        // totals, and the dish row's 总量 is then copied into the name list.
        s.setFilter(DbFilter::Equal(QStringLiteral("关联"), link));
        dm.RecalcDishTotals();
        names.Append();
        names.FieldByName(QStringLiteral("Name")).setAsString(dish);
        names.FieldByName(QStringLiteral("类别")).setAsString(categoryOf.value(dish));
        names.FieldByName(QStringLiteral("总量")).setAsFloat(m.FieldByName(QStringLiteral("总量")).asFloat());
        names.Post();
    }
    // The filter is cleared before the tables are closed.
    s.clearFilter();
    for (DbTable* t : {&m, &s, &names, &foods}) t->Close();
}

// The dish sheet's extra foods: five empty rows the editor fills in.
void makeDishSheetTable(const QString& outDir) {
    DbTable sheet;
    createEmpty(sheet, outDir + QStringLiteral("CYLib/"), QStringLiteral("CYPrintEdit.DAT"), CYPrintEditTable());
    sheet.Open();
    // Appends five records with no field set.
    for (int i = 0; i < 5; ++i) {
        sheet.Append();
        sheet.Post();
    }
    sheet.Close();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exactly two arguments are required: the data folder and the program folder.
    if (argc != 3) fail("usage: mkdata <data folder> <program folder>");
    // Both folders are made absolute and end in '/', so paths below are joined by plain
    // concatenation.
    const QString dataDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    const QString outDir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + u'/';
    QTemporaryDir staging;
    if (!staging.isValid()) fail("no temporary folder");

    QMap<QString, QStringList> archives;  // archive -> staged files
    QString foodsFile;
    // Manifest columns are source, target, archive, type and optional overrides. Rows starting
    // with # are skipped, and value(4) gives empty overrides when the fifth cell is absent.
    for (const QStringList& row : readTsv(dataDir + "manifest.tsv")) {
        if (row.value(0).startsWith(u'#')) continue;
        if (row.size() < 4) fail("bad manifest row: " + row.join(u' '));
        const QString source = row[0].isEmpty() ? QString() : dataDir + row[0];
        const QString archive = row[2];
        // With an archive, the table is staged under the temporary folder in a subfolder named
        // after the archive and packed later. Without one, it is written straight into the program
        // folder.
        const QString target = archive.isEmpty() ? outDir + row[1]
                                                 : staging.path() + u'/' + archive + u'/' + row[1];
        makeTable(source, target, row[3], row.value(4));
        // If several rows use layout:food, the last one becomes the food table.
        if (row[3] == QStringLiteral("layout:food")) foodsFile = target;
        if (!archive.isEmpty()) archives[archive].append(target);
    }

    if (foodsFile.isEmpty()) fail("the manifest names no food table");
    // Derived foods are added after every table is built and before any archive is packed, so an
    // archived food table already contains them.
    addDerivedFoods(dataDir + QStringLiteral("food/derived.tsv"), foodsFile);

    // QMap iterates in key order, so archives are packed by name, each with its staged files in
    // manifest order.
    for (auto it = archives.cbegin(); it != archives.cend(); ++it) {
        const QString archive = outDir + it.key();
        QDir().mkpath(QFileInfo(archive).absolutePath());
        QFile::remove(archive);
        TBackupFile packer;
        packer.setSaveFileID(true);
        int error = 0;
        // Errors also arrive through this callback, so a nonzero code fails the build even when
        // BackupFiles returns true.
        packer.OnError = [&](TBackupFile&, int code, const QString&) { error = code; };
        if (!packer.BackupFiles(it.value(), archive) || error != 0)
            fail(QStringLiteral("packing %1 failed (error %2)").arg(archive).arg(error));
    }

    // These steps run after the derived foods were added, so they read the finished food table,
    // from its staged copy if it is archived.
    makeMenuFoodNames(foodsFile, dataDir + QStringLiteral("food/short_names.tsv"),
                      outDir + QStringLiteral("UserFile/MenuTransfer/") + kMenuFoodNameFile);
    makeDishLibrary(dataDir + QStringLiteral("dishes/dishes.tsv"), foodsFile, outDir);
    makeDishSheetTable(outDir);

    // The guideline texts are shipped as they are.
    const QDir texts(dataDir + QStringLiteral("XsznText"));
    // Only .rtf files directly inside XsznText are copied, and the target folder is made only if
    // one exists. Each old copy is removed first because QFile::copy does not overwrite an
    // existing file.
    for (const QString& name : texts.entryList({QStringLiteral("*.rtf")}, QDir::Files)) {
        QDir().mkpath(outDir + QStringLiteral("XsznText"));
        QFile::remove(outDir + QStringLiteral("XsznText/") + name);
        if (!QFile::copy(texts.filePath(name), outDir + QStringLiteral("XsznText/") + name))
            fail("copying " + name + " failed");
    }
    return 0;
}
