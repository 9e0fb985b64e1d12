/*
 * Defines the field layouts of the program's tables as static TableLayout values built on first
 * call, and copies rows between tables by field position. Each layout lists typed fields in order.
 * Its exposed list names the fields applyLayout makes persistent, and several layouts leave that
 * list empty. Nutrient blocks come from nutrientFieldName, so a layout's nutrient range fixes both
 * those names and the position of every later field. CopyFieldsByPosition and AppendRowsByPosition
 * match fields by index, not name, so two tables line up only where their layouts share the same
 * leading fields.
 */
#include "core/TableLayouts.h"

#include <array>

#include "core/FieldKeys.h"

namespace {

// Adds one float field per number from first to last inclusive: 1 to 38 gives Y01 through Y38,
// which is 38 fields.
void addNutrients(DbFieldList& f, int first, int last) {
    for (int n = first; n <= last; ++n) f << dbFloat(nutrientFieldName(n));
}

// Names of the first count fields. A count past the end of the list yields only the fields there
// are.
QStringList namesOf(const DbFieldList& f, int count) {
    QStringList out;
    for (int i = 0; i < count && i < f.size(); ++i) out << f[i].name;
    return out;
}

// The two dish tables differ only in the Meal field's size. The first four fields (name, meal,
// amount and link) are exposed; DishMark is not.
TableLayout dishTable(int mealSize) {
    TableLayout t;
    t.fields << dbString(Field::DishName, 20) << dbString(Field::Meal, mealSize)
             << dbFloat(Field::Amount) << dbString(Field::Link, 60)
             << dbString(Field::DishMark, 2);
    t.exposed = namesOf(t.fields, 4);
    return t;
}

// Only the name and category sizes vary. Code, amount, nutrients 1 to 38, price, link and Group3
// keep the same order in both uses.
DbFieldList cyBaseS(int nameSize, int categorySize) {
    DbFieldList f;
    f << dbString(Field::Code, 8) << dbString(Field::Ingredient, nameSize)
      << dbFloat(Field::Amount);
    addNutrients(f, 1, 38);
    f << dbFloat(Field::UnitPrice) << dbString(Field::Link, 60)
      << dbString(Field::Group3, 18) << dbString(Field::Category, categorySize);
    return f;
}

// withPicture adds a graphic field before Label, so Label's index differs by one between the two
// uses.
DbFieldList cyBaseTConversion(bool withPicture, int labelSize) {
    DbFieldList f;
    f << dbString(Field::Link, 60) << dbString(Field::AuxiliaryLine, 200)
      << dbString(Field::Taste, 30) << dbString(Field::FeaturesLine, 200)
      << dbMemo(Field::Method) << dbString(Field::Nature, 50) << dbMemo(Field::Effect)
      << dbString(Field::EffectLine, 100) << dbString(Field::Suits, 100)
      << dbString(Field::Avoid, 100);
    if (withPicture) f << dbGraphic(Field::Picture);
    f << dbString(Field::Label, labelSize);
    return f;
}

}  // namespace

void applyLayout(DbTable& table, const TableLayout& layout) {
    table.setFieldDefs(layout.fields);
    table.setPersistentFields(layout.exposed);
}

// Names are zero-padded to two digits: 5 gives Y05. Numbers 0 to 38 come from a table built once,
// and others are formatted on each call. The width is a minimum, so 66 gives Y66 and 100 gives
// Y100.
QString nutrientFieldName(int n) {
    // Asked for some forty times per table checked or summed: made once.
    static const std::array<QString, 39> names = [] {
        std::array<QString, 39> a;
        for (int i = 0; i < int(a.size()); ++i) a[size_t(i)] = QStringLiteral("Y%1").arg(i, 2, 10, QLatin1Char('0'));
        return a;
    }();
    return n >= 0 && n < int(names.size()) ? names[size_t(n)] : QStringLiteral("Y%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Code, name and amount, then Y01 to Y38, then category, meal and link: all 44 fields are exposed.
const TableLayout& WorkspaceFoodTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(Field::Code, 8) << dbString(Field::Name, 40)
                 << dbFloat(Field::Amount);
        addNutrients(l.fields, 1, 38);
        l.fields << dbString(Field::Category, 22) << dbString(Field::Meal, 30)
                 << dbString(Field::Link, 60);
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

// Uses nutrients 29 to 66. Its names differ from the workspace's Y01 to Y38, but the count and
// positions match: 38 fields starting at index 3. All 46 fields are exposed.
const TableLayout& FoodCompositionTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(Field::FoodCode, 8) << dbString(Field::FoodName, 40)
                 << dbString(Field::EdiblePart, 4);
        addNutrients(l.fields, 29, 66);
        l.fields << dbString(Field::Group1, 18) << dbString(Field::Group2, 16)
                 << dbString(Field::Group3, 10) << dbString(Field::Alias, 50)
                 << dbString(Field::Comp, 30);
        l.exposed = namesOf(l.fields, int(l.fields.size()));
        return l;
    }();
    return t;
}

// Same layout as FoodCompositionTable except for a shorter name, Origin in Alias's place and an
// extra EditorMark. Exposed is left empty.
const TableLayout& FoodEditorTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(Field::FoodCode, 8) << dbString(Field::FoodName, 30)
                 << dbString(Field::EdiblePart, 4);
        addNutrients(l.fields, 29, 66);
        l.fields << dbString(Field::Group1, 18) << dbString(Field::Group2, 16)
                 << dbString(Field::Group3, 10) << dbString(Field::Origin, 10)
                 << dbString(Field::Comp, 30) << dbString(Field::EditorMark, 3);
        return l;
    }();
    return t;
}

// Seven of the eight fields are exposed; Category is defined but not persistent.
const TableLayout& ListCxTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(Field::Code, 8) << dbString(Field::Name, 40)
                 << dbString(Field::Group1, 18) << dbString(Field::Group2, 16)
                 << dbString(Field::Group3, 10) << dbFloat(Field::MaxNutrient)
                 << dbFloat(Field::MinNutrient) << dbString(Field::Category, 16);
        l.exposed = namesOf(l.fields, 7);
        return l;
    }();
    return t;
}

const TableLayout& UserCYNameTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(Field::Name, 20) << dbString(Field::Category, 2)
                 << dbFloat(Field::Total) << dbString(Field::ListMark, 4);
        return l;
    }();
    return t;
}

const TableLayout& FoodrankTable() {
    // Brace-initialised as fields then exposed. The empty second list leaves no persistent fields.
    static const TableLayout t{{dbString(Field::RankFood, 40), dbString(Field::RankGroup3, 18)}, {}};
    return t;
}

const TableLayout& SwlbLastTable() {
    static const TableLayout t{{dbString(Field::Group1, 30), dbString(Field::Group2, 30)}, {}};
    return t;
}

// Defines nutrients 1 to 28 but exposes only name, amount and Y01 to Y27. Category, Link and Y28
// are defined without being exposed.
const TableLayout& CYPrintEditTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(Field::Name, 40) << dbFloat(Field::Amount)
                 << dbString(Field::Category, 30) << dbString(Field::Link, 60);
        addNutrients(l.fields, 1, 28);
        l.exposed << Field::Name << Field::Amount;
        for (int n = 1; n <= 27; ++n) l.exposed << nutrientFieldName(n);
        return l;
    }();
    return t;
}

// Three leading fields, 38 nutrients and five trailing fields; all 46 are exposed.
const TableLayout& CYBaseMTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(Field::Name, 30) << dbString(Field::Category, 2)
                 << dbString(Field::Link, 60);
        addNutrients(l.fields, 1, 38);
        l.fields << dbFloat(Field::Total) << dbInteger(Field::Margin)
                 << dbString(Field::SalePrice, 8) << dbString(Field::PrintMark, 2)
                 << dbString(Field::SearchMark, 2);
        l.exposed = namesOf(l.fields, int(l.fields.size()));
        return l;
    }();
    return t;
}

const TableLayout& CYBaseSTable() {
    static const TableLayout t{cyBaseS(30, 2), {}};
    return t;
}

// Same field order as CYBaseSTable, with Ingredient and Category widened from 30 and 2 to 40 and
// 30. Rows therefore line up by position between the two.
const TableLayout& CYBaseSShippedTable() {
    static const TableLayout t{cyBaseS(40, 30), {}};
    return t;
}

const TableLayout& CYBaseTTable() {
    static const TableLayout t = [] {
        TableLayout l;
        l.fields << dbString(Field::Link, 60) << dbMemo(Field::Auxiliary)
                 << dbString(Field::AuxiliaryLine, 200) << dbString(Field::Taste, 30)
                 << dbMemo(Field::Features) << dbString(Field::FeaturesLine, 200)
                 << dbMemo(Field::Method) << dbString(Field::MethodLine, 250)
                 << dbString(Field::Nature, 50) << dbMemo(Field::Effect)
                 << dbString(Field::EffectLine, 100) << dbString(Field::Suits, 100)
                 << dbString(Field::Avoid, 100) << dbGraphic(Field::Picture);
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

// A negative count copies as many fields as both tables have. Otherwise count is further limited
// by both field counts, so 0 copies nothing. Null source values are skipped, leaving the
// destination's value untouched.
void CopyFieldsByPosition(DbTable& src, DbTable& dst, int count) {
    const int n = count < 0 ? std::min(src.FieldCount(), dst.FieldCount())
                            : std::min({count, src.FieldCount(), dst.FieldCount()});
    for (int i = 0; i < n; ++i) {
        const QVariant v = src.Fields(i).value();
        if (!v.isNull()) dst.Fields(i).setValue(v);
    }
}

// Walks src from its first row, appending and posting one dst row per src row inside one bulk
// write committed at the end. Returns the number of rows appended, and leaves src at its end.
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
