#include "core/TableLayouts.h"

namespace {

void addNutrients(DbFieldList& f, int first, int last) {
    for (int n = first; n <= last; ++n) f << dbFloat(nutrientFieldName(n));
}

QStringList namesOf(const DbFieldList& f, int count) {
    QStringList out;
    for (int i = 0; i < count && i < f.size(); ++i) out << f[i].name;
    return out;
}

TableLayout dishTable(int mealSize) {
    TableLayout t;
    t.fields << dbString(QStringLiteral("饭菜名称"), 20) << dbString(QStringLiteral("餐别"), mealSize)
             << dbFloat(QStringLiteral("用量")) << dbString(QStringLiteral("关联"), 60)
             << dbString(QStringLiteral("BJi"), 2);
    t.exposed = namesOf(t.fields, 4);
    return t;
}

DbFieldList cyBaseS(int nameSize, int categorySize) {
    DbFieldList f;
    f << dbString(QStringLiteral("BH"), 8) << dbString(QStringLiteral("原料名称"), nameSize)
      << dbFloat(QStringLiteral("用量"));
    addNutrients(f, 1, 38);
    f << dbFloat(QStringLiteral("单价")) << dbString(QStringLiteral("关联"), 60)
      << dbString(QStringLiteral("类别3"), 18) << dbString(QStringLiteral("类别"), categorySize);
    return f;
}

DbFieldList cyBaseTConversion(bool withPicture, int labelSize) {
    DbFieldList f;
    f << dbString(QStringLiteral("关联"), 60) << dbString(QStringLiteral("Field_辅料"), 200)
      << dbString(QStringLiteral("口味"), 30) << dbString(QStringLiteral("Field_特点"), 200)
      << dbMemo(QStringLiteral("做法")) << dbString(QStringLiteral("性味"), 50) << dbMemo(QStringLiteral("功效"))
      << dbString(QStringLiteral("Field_功效"), 100) << dbString(QStringLiteral("宜"), 100)
      << dbString(QStringLiteral("忌"), 100);
    if (withPicture) f << dbGraphic(QStringLiteral("Picture"));
    f << dbString(QStringLiteral("标签"), labelSize);
    return f;
}

}  // namespace

void applyLayout(DbTable& table, const TableLayout& layout) {
    table.setFieldDefs(layout.fields);
    table.setPersistentFields(layout.exposed);
}

QString nutrientFieldName(int n) { return QStringLiteral("Y%1").arg(n, 2, 10, QLatin1Char('0')); }

const TableLayout& WorkspaceFoodTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(QStringLiteral("BH"), 8) << dbString(QStringLiteral("Name"), 40)
                 << dbFloat(QStringLiteral("用量"));
        addNutrients(l.fields, 1, 38);
        l.fields << dbString(QStringLiteral("类别"), 22) << dbString(QStringLiteral("餐别"), 30)
                 << dbString(QStringLiteral("关联"), 60);
        l.exposed = namesOf(l.fields, int(l.fields.size()));
        return l;
    }();
    return t;
}

const TableLayout& WorkspaceDishTable() {
    static const TableLayout t = dishTable(8);
    return t;
}

const TableLayout& WorkspaceDishStagingTable() {
    static const TableLayout t = dishTable(7);
    return t;
}

const TableLayout& FoodCompositionTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(QStringLiteral("编号"), 8) << dbString(QStringLiteral("食物名称"), 40)
                 << dbString(QStringLiteral("SBS"), 4);
        addNutrients(l.fields, 29, 66);
        l.fields << dbString(QStringLiteral("类别1"), 18) << dbString(QStringLiteral("类别2"), 16)
                 << dbString(QStringLiteral("类别3"), 10) << dbString(QStringLiteral("别名"), 50)
                 << dbString(QStringLiteral("COMP"), 30);
        l.exposed = namesOf(l.fields, int(l.fields.size()));
        return l;
    }();
    return t;
}

const TableLayout& FoodEditorTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(QStringLiteral("编号"), 8) << dbString(QStringLiteral("食物名称"), 30)
                 << dbString(QStringLiteral("SBS"), 4);
        addNutrients(l.fields, 29, 66);
        l.fields << dbString(QStringLiteral("类别1"), 18) << dbString(QStringLiteral("类别2"), 16)
                 << dbString(QStringLiteral("类别3"), 10) << dbString(QStringLiteral("产地"), 10)
                 << dbString(QStringLiteral("COMP"), 30) << dbString(QStringLiteral("Bji"), 3);
        return l;
    }();
    return t;
}

const TableLayout& ListCxTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(QStringLiteral("BH"), 8) << dbString(QStringLiteral("Name"), 40)
                 << dbString(QStringLiteral("类别1"), 18) << dbString(QStringLiteral("类别2"), 16)
                 << dbString(QStringLiteral("类别3"), 10) << dbFloat(QStringLiteral("MaxYY"))
                 << dbFloat(QStringLiteral("MinYY")) << dbString(QStringLiteral("类别"), 16);
        l.exposed = namesOf(l.fields, 7);
        return l;
    }();
    return t;
}

const TableLayout& UserCYNameTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(QStringLiteral("Name"), 20) << dbString(QStringLiteral("类别"), 2)
                 << dbFloat(QStringLiteral("总量")) << dbString(QStringLiteral("Bj"), 4);
        return l;
    }();
    return t;
}

const TableLayout& FoodrankTable() {
    static const TableLayout t{{dbString(QStringLiteral("SWName"), 40), dbString(QStringLiteral("分类3"), 18)}, {}};
    return t;
}

const TableLayout& SwlbLastTable() {
    static const TableLayout t{{dbString(QStringLiteral("类别1"), 30), dbString(QStringLiteral("类别2"), 30)}, {}};
    return t;
}

const TableLayout& CYPrintEditTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(QStringLiteral("Name"), 40) << dbFloat(QStringLiteral("用量"))
                 << dbString(QStringLiteral("类别"), 30) << dbString(QStringLiteral("关联"), 60);
        addNutrients(l.fields, 1, 28);
        l.exposed << QStringLiteral("Name") << QStringLiteral("用量");
        for (int n = 1; n <= 27; ++n) l.exposed << nutrientFieldName(n);
        return l;
    }();
    return t;
}

const TableLayout& CYBaseMTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(QStringLiteral("Name"), 30) << dbString(QStringLiteral("类别"), 2)
                 << dbString(QStringLiteral("关联"), 60);
        addNutrients(l.fields, 1, 38);
        l.fields << dbFloat(QStringLiteral("总量")) << dbInteger(QStringLiteral("毛利率"))
                 << dbString(QStringLiteral("售价"), 8) << dbString(QStringLiteral("PrintBJ"), 2)
                 << dbString(QStringLiteral("CxBJ"), 2);
        l.exposed = namesOf(l.fields, int(l.fields.size()));
        return l;
    }();
    return t;
}

const TableLayout& CYBaseSTable() {
    static const TableLayout t{cyBaseS(30, 2), {}};
    return t;
}

const TableLayout& CYBaseSShippedTable() {
    static const TableLayout t{cyBaseS(40, 30), {}};
    return t;
}

const TableLayout& CYBaseTTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(QStringLiteral("关联"), 60) << dbMemo(QStringLiteral("辅料"))
                 << dbString(QStringLiteral("Field_辅料"), 200) << dbString(QStringLiteral("口味"), 30)
                 << dbMemo(QStringLiteral("特点")) << dbString(QStringLiteral("Field_特点"), 200)
                 << dbMemo(QStringLiteral("做法")) << dbString(QStringLiteral("Field_做法"), 250)
                 << dbString(QStringLiteral("性味"), 50) << dbMemo(QStringLiteral("功效"))
                 << dbString(QStringLiteral("Field_功效"), 100) << dbString(QStringLiteral("宜"), 100)
                 << dbString(QStringLiteral("忌"), 100) << dbGraphic(QStringLiteral("Picture"));
        return l;
    }();
    return t;
}

const TableLayout& CYBaseTConversionTable() {
    static const TableLayout t{cyBaseTConversion(false, 12), {}};
    return t;
}

const TableLayout& CYBaseTShippedTable() {
    static const TableLayout t{cyBaseTConversion(true, 6), {}};
    return t;
}

void CopyFieldsByPosition(DbTable& src, DbTable& dst, int count) {
    const int n = count < 0 ? std::min(src.FieldCount(), dst.FieldCount())
                            : std::min({count, src.FieldCount(), dst.FieldCount()});
    for (int i = 0; i < n; ++i) {
        const QVariant v = src.Fields(i).value();
        if (!v.isNull()) dst.Fields(i).setValue(v);
    }
}

int AppendRowsByPosition(DbTable& src, DbTable& dst, int count) {
    DbBulkWrite bulk(dst);
    int rows = 0;
    src.First();
    while (!src.Eof()) {
        dst.Append();
        CopyFieldsByPosition(src, dst, count);
        dst.Post();
        ++rows;
        src.Next();
    }
    bulk.commit();
    return rows;
}
