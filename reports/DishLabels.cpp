/*
 * Implements the dish label maker's rules over the dish library files: it reads and seeds the
 * label settings in the options store, finds the category button file, lists, searches and marks
 * dishes, and builds the printable cards. Each library access opens its own LibraryFile for the
 * call, so any filter set here applies only to that file's table. A mark is the text "*" in the
 * print-mark field. Bulk mark changes go through changeMarks, which runs the whole walk in one
 * DbBulkWrite while the window's dish data source is held. MarkedLabelCards walks the marked
 * dishes, joins each dish's first ingredient row and its text row by the link field, and formats
 * the four values through FillNutrientTexts.
 */
#include "reports/DishLabels.h"

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "library/DishLibrary.h"
#include "library/LibraryFile.h"
#include "platform/DbTable.h"
#include "platform/DbTableModel.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"

namespace {

// An unmarked row holds an empty string; any text other than exactly this one counts as unmarked.
const QString kMarked = QStringLiteral("*");

TDataModule1& dm() { return *DataModule1(); }


// Each call builds a new LibraryFile on the module's dish component, with the CYBaseM layout and
// file name.
LibraryFile dishFile() { return {dm().DBTable_CyBaseM, CYBaseMTable(), QStringLiteral("CYBaseM.dat")}; }

// The comparison is exact and untrimmed, so a stored " *" does not count as marked.
bool isMarked(DbTable& t) { return fieldText(t, Field::PrintMark) == kMarked; }

// Writes the mark of the current row when it differs.
void putMark(DbTable& t, bool marked) {
    // Returning early on an equal mark skips the Edit/Post pair, so a bulk change writes only the
    // rows whose mark really changes.
    const QString want = marked ? kMarked : QString();
    if (fieldText(t, Field::PrintMark) == want) return;
    t.Edit();
    t.FieldByName(Field::PrintMark).setAsString(want);
    t.Post();
}

// A bulk change of marks: one transaction, and the window's dish grid holds
// its rows until it is done.
template <class F>
void changeMarks(F&& change) {
    // The hold and the bulk write are declared after the file, so they are destroyed before it. If
    // `change` throws, commit is never reached.
    LibraryFile f{dm().DBTable_CyBaseM, CYBaseMTable(), QStringLiteral("CYBaseM.dat")};
    DbTable& t = f.t;
    // When the table could not be opened, nothing is held or written.
    if (!t.Active()) return;
    DbModelHold hold{&dm().DataSource_M};
    DbBulkWrite bulk(t);
    // The walk has no filter, so it visits every row once and `change` decides row by row.
    for (t.First(); !t.Eof(); t.Next()) change(t);
    bulk.commit();
}

}  // namespace

// --- Settings -------------------------------------------------------------------------

LabelSettings ReadLabelSettings() {
    LabelSettings s;
    const QString section = QStringLiteral("PrintCYBQ");
    s.nameFont = ReadOptionString(section, QStringLiteral("FontName1"));
    const QString size = ReadOptionString(section, QStringLiteral("Size1"));
    // The name font and its size fall back together: if either key is empty, both become 楷体 36,
    // and a stored size without a font name is dropped.
    if (s.nameFont.isEmpty() || size.isEmpty()) {
        s.nameFont = QStringLiteral("楷体");
        s.nameSize = 36;
    } else {
        s.nameSize = ReadOptionInteger(section, QStringLiteral("Size1"), 36);
    }
    s.otherFont = ReadOptionString(section, QStringLiteral("FontName2"));
    // The other font falls back on its own, independent of the name font.
    if (s.otherFont.isEmpty()) s.otherFont = QStringLiteral("宋体");
    s.bottomMode = ReadOptionInteger(QStringLiteral("WordDot"), QStringLiteral("bottomMode"), 1);
    s.totalMode = ReadOptionInteger(QStringLiteral("CYBase"), QStringLiteral("XZZL"), 1);
    s.setTotal = ReadOptionInteger(QStringLiteral("CYBase"), QStringLiteral("CYZL"), 100);
    return s;
}

LabelSettings LoadLabelSettings() {
    const QString section = QStringLiteral("PrintCYBQ");
    // Key presence is checked before reading, so only the fallbacks that were really applied are
    // written back. For example, if FontName1 is set but Size1 is empty, both keys are rewritten
    // as 楷体 and 36, replacing the stored font name.
    const bool nameSet = !ReadOptionString(section, QStringLiteral("FontName1")).isEmpty() &&
                         !ReadOptionString(section, QStringLiteral("Size1")).isEmpty();
    const bool otherSet = !ReadOptionString(section, QStringLiteral("FontName2")).isEmpty();
    const LabelSettings s = ReadLabelSettings();
    if (!nameSet) {
        WriteOptionString(section, QStringLiteral("FontName1"), s.nameFont);
        WriteOptionInteger(section, QStringLiteral("Size1"), s.nameSize);
    }
    if (!otherSet) WriteOptionString(section, QStringLiteral("FontName2"), s.otherFont);
    return s;
}

// For example, size 36 with 楷体 gives "36,楷体".
QString NameFontText(const LabelSettings& s) { return QString::number(s.nameSize) + QLatin1Char(',') + s.nameFont; }

// --- Categories ------------------------------------------------------------------------

LabelCategories ReadLabelCategories() {
    const QString folder = programConfig().programFolder;
    // FindPathNoCase ignores case in the name. A Working/ copy wins over CYLib/, and an empty path
    // is passed on when neither file is found.
    QString path = FindPathNoCase(folder, QStringLiteral("Working/CyButton.lbs"));
    if (path.isEmpty()) path = FindPathNoCase(folder, QStringLiteral("CYLib/CyButton.lbs"));
    const CategoryButtons b = ReadCategoryButtons(path);
    return {b.captions, b.shown, b.missing};
}

// Button k (0-based) from the tenth on widens the range to 272 + 28 × (k − 9).
int CategoryScrollRange(int count) { return count <= 10 ? 272 : 272 + 28 * (count - 10); }

// --- Print marks ------------------------------------------------------------------------

QList<LabelDish> CategoryDishes(int category) {
    QList<LabelDish> out;
    LibraryFile f = dishFile();
    DbTable& t = f.t;
    if (!t.Active()) return out;
    // The filter compares the category field with the number's decimal text.
    t.setFilter(DbFilter::Equal(Field::Category, QString::number(category)));
    for (t.First(); !t.Eof(); t.Next()) {
        const QString name = fieldText(t, Field::Name);
        if (!name.isEmpty()) out.append({name, isMarked(t)});
    }
    return out;
}

QList<LabelDish> FindLabelDishes(const QString& needle) {
    QList<LabelDish> out;
    LibraryFile f = dishFile();
    DbTable& t = f.t;
    if (!t.Active()) return out;
    for (t.First(); !t.Eof(); t.Next()) {
        const QString name = fieldText(t, Field::Name);
        // QString::contains is true for an empty needle, so an empty search lists every named
        // dish. Results are always unticked, whatever their stored mark.
        if (!name.isEmpty() && name.contains(needle, Qt::CaseSensitive)) out.append({name, false});
    }
    return out;
}

QStringList MarkedDishNames() {
    QStringList out;
    LibraryFile f = dishFile();
    DbTable& t = f.t;
    if (!t.Active()) return out;
    t.setFilter(DbFilter::Equal(Field::PrintMark, kMarked));
    // Unlike the other lists, this one keeps marked rows that have an empty name.
    for (t.First(); !t.Eof(); t.Next()) out << fieldText(t, Field::Name);
    return out;
}

void SetPrintMark(const QString& name, bool marked) {
    // The walk does not stop at the first match, so every duplicate of `name` is changed.
    changeMarks([&](DbTable& t) {
        if (fieldText(t, Field::Name) == name) putMark(t, marked);
    });
}

void MarkDishesNamed(const QStringList& names) {
    changeMarks([&](DbTable& t) {
        // The names list is searched once per row, so the cost is rows × names.
        if (names.contains(fieldText(t, Field::Name))) putMark(t, true);
    });
}

void ClearPrintMarks() {
    // putMark leaves rows that are already clear untouched.
    changeMarks([](DbTable& t) { putMark(t, false); });
}

std::optional<int> DishCategory(const QString& name) {
    LibraryFile f = dishFile();
    DbTable& t = f.t;
    // Locate stops at the first row with this name. A closed table or no match gives nullopt.
    if (!t.Active() || !t.Locate(Field::Name, name)) return std::nullopt;
    bool ok = false;
    // A category text that does not parse gives nullopt rather than 0.
    const int c = fieldText(t, Field::Category).toInt(&ok);
    return ok ? std::optional<int>(c) : std::nullopt;
}

// --- Values ---------------------------------------------------------------------------

std::array<QString, 4> FillNutrientTexts(const std::array<std::optional<double>, 4>& values,
                                         std::optional<double> total, int totalMode, int setTotal) {
    std::array<QString, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        // An absent value stays an empty text, even when the total is also missing.
        if (!values[i]) continue;
        // The total is checked before the value is used, so every present value shows "0" when the
        // total is missing, zero or negative.
        if (!total || *total <= 0) {
            out[i] = QStringLiteral("0");
            continue;
        }
        double v = *values[i];
        // Example: a value of 250 with setTotal 100 and a total of 200 gives 250 × 100 ÷ 200 =
        // 125. Any mode other than 2 keeps the stored value.
        if (totalMode == 2) v = v * setTotal / *total;
        // Position i maps to rounding-table nutrient 2 to 5, matching fields Y02 to Y05.
        const int nutrient = int(i) + 2;  // Y02..Y05
        // Labels print kcal, the library's own unit, whatever the days show.
        out[i] = RoundedTextByTable(DishPerStandardWeightRounding(), nutrient, v);
    }
    return out;
}

// --- Cards ---------------------------------------------------------------------------

std::optional<std::vector<LabelCard>> MarkedLabelCards(const LabelSettings& s,
                                                       const std::function<bool(int, int)>& progress) {
    std::vector<LabelCard> cards;
    LibraryFile dishes = dishFile();
    LibraryFile ingredients{dm().DBTable_CyBaseS, CYBaseSTable(), QStringLiteral("CYBaseS.dat")};
    LibraryFile texts{dm().DBTable_CyBaseT, CYBaseTTable(), QStringLiteral("CYBaseT.dat")};
    DbTable& m = dishes.t;
    // A closed dish table gives an empty list, not nullopt, and `progress` is never called.
    if (!m.Active()) return cards;
    m.setFilter(DbFilter::Equal(Field::PrintMark, kMarked));
    // The count is taken after the mark filter, so it is the number of marked dishes that progress
    // reports against.
    const int count = m.RecordCount();
    if (progress && !progress(0, count)) return std::nullopt;
    int done = 0;
    for (m.First(); !m.Eof(); m.Next()) {
        LabelCard c;
        c.name = fieldText(m, Field::Name);
        const QString link = fieldText(m, Field::Link);
        // The ingredient and text tables are optional; when one is closed, the card keeps those
        // fields empty.
        if (ingredients.t.Active()) {
            // The filter is reset for each dish by its link, and only the first matching row is
            // used.
            ingredients.t.setFilter(DbFilter::Equal(Field::Link, link));
            ingredients.t.First();
            if (!ingredients.t.Eof()) c.mainIngredient = fieldText(ingredients.t, Field::Ingredient);
        }
        if (texts.t.Active()) {
            texts.t.setFilter(DbFilter::Equal(Field::Link, link));
            texts.t.First();
            if (!texts.t.Eof()) {
                c.taste = fieldText(texts.t, Field::Taste);
                c.auxiliary = fieldText(texts.t, Field::AuxiliaryLine);
                c.features = fieldText(texts.t, Field::FeaturesLine);
            }
        }
        std::array<std::optional<double>, 4> v;
        for (int i = 0; i < 4; ++i) {
            // arg(i + 2, 2, 10, '0') pads to two digits, so i = 0 gives "Y02". A missing field
            // becomes nullopt and shows as empty text.
            DbField* f = m.FindField(QStringLiteral("Y%1").arg(i + 2, 2, 10, QLatin1Char('0')));
            v[size_t(i)] = f ? f->optFloat() : std::nullopt;
        }
        DbField* total = m.FindField(Field::Total);
        c.values = FillNutrientTexts(v, total ? total->optFloat() : std::nullopt, s.totalMode, s.setTotal);
        cards.push_back(std::move(c));
        // done counts finished dishes, so the last call is (count, count). A false return at any
        // point throws away the cards built so far.
        if (progress && !progress(++done, count)) return std::nullopt;
    }
    return cards;
}
