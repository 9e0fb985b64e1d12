/*
 * Reads, writes and edits the eight quick-list text files, and enters a food picked from them.
 * LoadQuickListFile is the only reader: it reads the file within its bounds, decodes GBK, turns
 * CRLF into LF and drops the empty piece after the last line ending. ReadQuickList, LoadQuickGrid
 * and the add and delete routines are built on it. Every rewrite goes through WriteQuickList, so a
 * failed write leaves the old file whole. EnterQuickName first runs LocateFood on the food table;
 * enterIngredient and the day entry both read the food's fields from the row it lands on, so the
 * lookup must come first.
 */
#include "plan/QuickLists.h"

#include <QFile>
#include <optional>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"
#include "plan/FoodEntry.h"
#include "plan/FoodNutrients.h"
#include "platform/BoundedFile.h"
#include "platform/DbTable.h"
#include "platform/DurableFile.h"
#include "platform/Prompter.h"
#include "platform/TextCodec.h"

namespace {

// Indexed by list number minus one: entry 0 is the title of QLr1.txt, entry 7 that of QLr8.txt.
const char16_t* const kTitles[kQuickListCount] = {
    u"谷薯豆类",         u"蔬菜类1 （嫩茎叶花菜）", u"蔬菜类2 （茄果瓜菜）", u"蔬菜类3 （根茎菌藻）",
    u"干鲜果品类",       u"畜禽肉类",               u"蛋奶水产类",           u"油糖调味品及其他",
};

// The messages differ from list to list.
const char16_t* const kMissing[kQuickListCount] = {u"丢失!",   u"没发现!", u"没发现!", u"没发现!",
                                                   u"丢失!",   u"没发现!", u"没发现!", u"丢失!"};

}  // namespace

// Each line is converted to GBK and ended with CRLF, the last one too. LoadQuickListFile drops the
// empty piece this leaves when the file is read back. An empty list writes an empty file.
bool WriteQuickList(int k, const QStringList& lines, QString* why) {
    QByteArray bytes;
    for (const QString& l : lines) bytes += toGbk(l) + "\r\n";
    // A failed write leaves the old list whole.
    const DurableWrite w = WriteFileDurably(QuickListPath(k), bytes);
    if (why) *why = w.reason;
    return w.ok;
}

bool WriteQuickListOrSay(int k, const QStringList& lines) {
    QString why;
    if (WriteQuickList(k, lines, &why)) return true;
    prompter().warn(QStringLiteral("提示"), DiskErrorText(QuickListPath(k), why));
    return false;
}

namespace {

// The library dish ingredient row for the modal window opened from the dish library.
bool enterIngredient(TDataModule1& dm) {
    DbTable& foods = dm.DBTable_SWCF;
    DbTable& s = dm.DBTable_CyBaseS;
    DbTable& m = dm.DBTable_CyBaseM;
    // The food table must already stand on the picked food. Its values are read before the
    // ingredient table goes into edit state.
    const QVariant code = foods.FieldByName(Field::FoodCode).value();
    const QVariant foodName = foods.FieldByName(Field::FoodName).value();
    const QVariant kind3 = foods.FieldByName(Field::Group3).value();
    try {
        // An empty ingredient table gets its first row. Otherwise the current row is overwritten
        // and no new row is added.
        if (s.IsEmpty())
            s.Append();
        else
            s.Edit();
        s.FieldByName(Field::Code).setValue(code);
        s.FieldByName(Field::Ingredient).setValue(foodName);
        s.FieldByName(Field::Group3).setValue(kind3);
        s.FieldByName(Field::Link).setValue(m.FieldByName(Field::Link).value());
        s.FieldByName(Field::Category).setValue(m.FieldByName(Field::Category).value());
        s.Post();
    } catch (const DbError&) {
        // A failed write is cancelled so the table does not stay in edit state, and the error goes
        // on to the caller.
        if (s.State() != DbState::Browse) s.Cancel();
        throw;
    }
    const auto amount = s.FieldByName(Field::Amount).optFloat();
    DbField* price = s.FindField(Field::UnitPrice);
    // Nutrients are computed only when the row has an amount, has a unit price field holding a
    // value, and LocateFood finds the ingredient name again. Otherwise the row stays without
    // values and true is still returned.
    if (amount && price && price->optFloat() && LocateFood(fieldText(s, Field::Ingredient))) {
        ComputeFoodNutrients(1, LibraryIngredient, *amount, s);
        dm.RecalcDishTotals();
    }
    return true;
}

}  // namespace

QString QuickListPath(int k) {
    return programConfig().path(QStringLiteral("SdbFile/QLr%1.txt").arg(k));
}

QString QuickListTitle(int k) {
    // A k outside 1..8 gives an empty title instead of reading outside kTitles.
    return k >= 1 && k <= kQuickListCount ? QString::fromUtf16(kTitles[k - 1]) : QString();
}

QString QuickListMissingText(int k) {
    if (k < 1 || k > kQuickListCount) return {};
    // For k = 3 the text is "文件QLr3.txt" followed by kMissing[2].
    return QStringLiteral("文件QLr%1.txt").arg(k) + QString::fromUtf16(kMissing[k - 1]);
}

QString QuickListRefusedText(int k) {
    return QStringLiteral("文件QLr%1.txt过大或不是普通文件，未读入。").arg(k);
}

QuickListFile LoadQuickListFile(int k) {
    QuickListFile out;
    const BoundedRead r = ReadFileBounded(QuickListPath(k), kMaxQuickListBytes);
    if (r.status == BoundedReadStatus::Missing) return out;
    // Only a missing file stays Missing. From here on every failure is Refused, so the state is
    // set before the checks.
    out.state = QuickListState::Refused;
    // The line bound counts raw '\n' bytes before decoding. A file with more newlines than
    // kMaxQuickListLines is refused without being decoded, and so is every read status other than
    // Ok.
    if (r.status != BoundedReadStatus::Ok || r.bytes.count('\n') > kMaxQuickListLines) return out;
    QString all = fromGbk(r.bytes);
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = all.split(u'\n');
    // Only the single empty piece left by a final line ending is removed, so blank lines inside
    // the file stay. A zero-byte file splits into one empty piece, which is removed here, so it
    // reads as Read with no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    out.state = QuickListState::Read;
    out.lines = std::move(lines);
    return out;
}

std::optional<QStringList> ReadQuickList(int k) {
    QuickListFile f = LoadQuickListFile(k);
    if (f.state != QuickListState::Read) return std::nullopt;
    return std::move(f.lines);
}

QuickGrid LoadQuickGrid() {
    QuickGrid g;
    for (int k = 1; k <= kQuickListCount; ++k) {
        QuickListFile f = LoadQuickListFile(k);
        g.states[size_t(k - 1)] = f.state;
        if (f.state == QuickListState::Read) g.columns[size_t(k - 1)] = std::move(f.lines);
        // Rows start at kQuickListMinRows and only grow. Lists of 5 and 33 lines give 33 rows; if
        // every list has fewer than 20 lines, the grid still has 20.
        if (const auto& c = g.columns[size_t(k - 1)]) g.rows = std::max(g.rows, int(c->size()));
    }
    return g;
}

int QuickListRows() {
    // Reloads all eight files on every call.
    return LoadQuickGrid().rows;
}

QList<int> QuickListGroups(const QString& category1, const QString& category2) {
    // The 类别1 rules and the 类别2 rules each have disjoint values, so a food
    // meets at most one of each kind.
    QList<int> groups;
    // FoodQuickListGroup is asked once with only 类别1 and once with only 类别2. A result of 0 or less
    // means no list, and a list returned by both is kept once.
    for (const int g : {FoodQuickListGroup(category1, QString()), FoodQuickListGroup(QString(), category2)})
        if (g > 0 && !groups.contains(g)) groups << g;
    std::sort(groups.begin(), groups.end());
    return groups;
}

QList<int> AddToQuickLists(const QString& name, const QString& category1, const QString& category2) {
    QList<int> written;
    if (name.isEmpty()) return written;
    for (const int k : QuickListGroups(category1, category2)) {
        std::optional<QStringList> lines = ReadQuickList(k);
        // A list that could not be read is skipped, so its file is never overwritten. The
        // case-insensitive match keeps one entry per name.
        if (!lines || lines->contains(name, Qt::CaseInsensitive)) continue;
        lines->append(name);
        // Each list is read and rewritten on its own. When one write fails, the error is shown and
        // the remaining lists still go ahead.
        if (WriteQuickListOrSay(k, *lines)) written << k;
    }
    return written;
}

QList<int> AddPickedFoodToQuickLists() {
    TDataModule1* dm = DataModule1();
    // Nothing is added when the pick list is closed or has no row.
    if (!dm || !dm->DBTable_CX.Active() || dm->DBTable_CX.IsEmpty()) return {};
    DbTable& cx = dm->DBTable_CX;
    return AddToQuickLists(fieldText(cx, Field::Name), fieldText(cx, Field::Group1),
                           fieldText(cx, Field::Group2));
}

QuickDeleteResult DeleteQuickListName(int k, int row, const QString& name) {
    std::optional<QStringList> lines = ReadQuickList(k);
    if (!lines) return QuickDeleteResult::Failed;
    // The file may have changed since the grid was filled.
    int at = row >= 0 && row < lines->size() && lines->at(row) == name ? row : int(lines->indexOf(name));
    // An empty name gives NotFound even when an empty line would match, so blank lines are never
    // deleted here.
    if (at < 0 || name.isEmpty()) return QuickDeleteResult::NotFound;
    lines->removeAt(at);
    // Failed covers both an unreadable list and a failed write. No error is shown here.
    return WriteQuickList(k, *lines) ? QuickDeleteResult::Deleted : QuickDeleteResult::Failed;
}

bool EnterQuickName(const QString& name, QuickEntryPlace place, FoodEntryHost& host) {
    if (name.isEmpty()) return false;
    TDataModule1* dm = DataModule1();
    if (!dm) return false;
    RunState& rs = runState();
    if (!LocateFood(name)) {
        prompter().message(QStringLiteral("警告"), QStringLiteral("食物查找失败！可更新食物名称再试一次。"),
                           MsgIcon::Warning, MbOk, MbOk);
        return false;
    }
    // A library row is filled by enterIngredient, which does not touch the day's tables.
    if (place == QuickEntryPlace::LibraryRow) return enterIngredient(*dm);

    DbTable& foods = dm->DBTable_SWCF;
    const QVariant code = foods.FieldByName(Field::FoodCode).value();
    const QVariant kind3 = foods.FieldByName(Field::Group3).value();
    DbTable& dishes = dm->DBTable_MCY0;
    DbTable& dayFoods = dm->DBTable_CY0;
    FoodEntered();
    // In list mode each food gets a new dish header row first. A day with no dish row also gets
    // one, so the food has a dish to belong to.
    if (rs.shown.entryMode == ListMode || dishes.IsEmpty()) host.AppendMealDishHeader();
    // Refreshing is held off while the food is put in and the tables are repositioned. Resetting
    // the optional turns refreshing back on before the second FoodEntered.
    std::optional<RefreshRun> refreshOff(std::in_place);  // Panel84
    PutFoodIntoDay(dayFoods, dishes, code, name, kind3);
    host.FilterFoodsByDish();
    // The dish the user was on becomes current again while its record number is still in range.
    // Last then makes the new food row current.
    if (rs.shown.currentDishRecNo >= 1 && rs.shown.currentDishRecNo <= dishes.RecordCount())
        dishes.setRecNo(rs.shown.currentDishRecNo);
    dayFoods.Last();
    refreshOff.reset();
    FoodEntered();
    dataFileView().EnableSaveMenus(true);

    if (place == QuickEntryPlace::Modal) dataModuleView().ShowAllCategoriesPressed();
    host.FocusFoodAmount();
    MarkDayChanged();
    return true;
}
