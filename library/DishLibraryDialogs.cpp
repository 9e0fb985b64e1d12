/*
 * Backs the dish library's dialogs: moving a dish to another category, editing the category
 * captions kept in the numbered sections of CyButton.lbs, the standard weight setting, the five
 * text fields of a dish, and searching dishes by name. Captions are read from the Working/ copy;
 * only writing falls back to CYLib/. Writes that touch several rows pair DbModelHold and
 * DbBulkWrite with a CancelOnError guard, which returns the listed tables to browse state if an
 * exception leaves the scope. MarkDishesByName sets SearchMark on matching dishes, SearchDishes
 * filters the dish view to that mark, and ShowsSearchHits recognises that filter.
 */
#include "library/DishLibraryDialogs.h"

#include <QFile>
#include <exception>
#include <stdexcept>
#include <vector>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "library/DishLibrary.h"
#include "library/LibraryFile.h"
#include "platform/BoundedFile.h"
#include "platform/DbFilter.h"
#include "platform/DbTableModel.h"
#include "platform/DurableFile.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"
#include "platform/TextCodec.h"
#include "platform/WriteFailure.h"

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kCaption = QStringLiteral("Caption");

TDataModule1& dm() { return *DataModule1(); }

QString workingCategoryFile() {
    // Callers treat an empty result as a missing file and report it.
    return FindPathNoCase(programConfig().programFolder, QStringLiteral("Working/CyButton.lbs"));
}

// Working/ first, as every reader of the captions does.
QString categoryFileForWrite() {
    const QString w = workingCategoryFile();
    return w.isEmpty() ? FindPathNoCase(programConfig().programFolder, QStringLiteral("CYLib/CyButton.lbs")) : w;
}

CategoryBoxes readSections(const QString& path) {
    CategoryBoxes out;
    const IniFile ini(path);
    // Sections are named "1" to kCategorySections and each holds a Caption key. Section s lands in
    // slot s−1, so section "1" is out[0].
    for (int s = 1; s <= kCategorySections; ++s) out[size_t(s - 1)] = ini.readString(QString::number(s), kCaption);
    return out;
}

// Puts tables left in edit or insert state by a failed write back to browse.
class CancelOnError {
public:
    explicit CancelOnError(std::initializer_list<DbTable*> tables) : tables_(tables) {}
    // The guard compares the current uncaught-exception count with the one recorded at
    // construction. Only when the count rose, meaning the scope is being left by a throw, are the
    // tables cancelled. A normal exit leaves them alone.
    ~CancelOnError() {
        if (std::uncaught_exceptions() == exceptions_) return;
        for (DbTable* t : tables_) {
            // Each Cancel is wrapped so no second exception leaves a destructor during unwinding,
            // which would terminate the program.
            try {
                if (t->Active() && t->State() != DbState::Browse) t->Cancel();
            } catch (...) {
            }
        }
    }

private:
    std::vector<DbTable*> tables_;
    // The count is recorded at construction, so a guard built inside a catch handler can still
    // tell its own throw from one already in flight.
    int exceptions_ = std::uncaught_exceptions();
};

}  // namespace

// ---------------------------------------------------------------------------
// Moving a dish

std::optional<QStringList> MoveTargetCaptions() {
    const QString path = workingCategoryFile();
    if (path.isEmpty()) {
        prompter().message(kTitle, QStringLiteral("文件 CyButton.lbs 丢失  (Error: 0201)"), MsgIcon::Warning, MbOk,
                           MbOk);
        return std::nullopt;
    }
    QStringList out;
    // Empty captions are unused sections and are left out, so the list holds only categories a
    // dish can go to.
    for (const QString& c : readSections(path))
        if (!c.isEmpty()) out << c;
    return out;
}

MoveDishOutcome MoveCurrentDish(const QString& caption) {
    TDataModule1& d = dm();
    DbTable& m = d.DBTable_CyBaseM;
    DbTable& s = d.DBTable_CyBaseS;
    DbTable& t = d.DBTable_CyBaseT;
    const QString name = fieldText(m, Field::Name);
    // An unnamed row, such as a new one waiting for its name, cannot be moved.
    if (name.isEmpty()) return MoveDishOutcome::NoDish;
    const int n = CategoryIndexOf(caption);
    // A caption that no category has gives a negative index.
    if (n < 0) return MoveDishOutcome::NoCategory;

    // The dish's own category, not the one on screen: in the all-dishes or
    // search view the two differ, and a move onto the same key would
    // rewrite rows without ever taking them out of the old key.
    if (n == DishOwnCategory(m)) {
        prompter().message(kTitle, QStringLiteral("菜肴不能移动至同类别中"), MsgIcon::Information, MbOk, MbOk);
        return MoveDishOutcome::SameCategory;
    }
    if (DishKeyTaken(d, n, name)) {
        prompter().message(kTitle, DuplicateDishNameText(caption), MsgIcon::Information, MbOk, MbOk);
        return MoveDishOutcome::Duplicate;
    }

    // The new key is the category number followed by the name: category 3 and the name "X" give
    // "3X".
    const QString newKey = QString::number(n) + name;
    {
        DbModelHold hold{&d.DataSource_S, &d.DataSource_T};
        // All three tables are guarded, so a throw during the relink or the dish post returns each
        // of them to browse state.
        CancelOnError cancel{&s, &t, &m};
        // One transaction per file: a failure leaves the dish where it was.
        std::optional<DbBulkWrite> bs, bt;
        if (s.Active()) bs.emplace(s);
        if (t.Active()) bt.emplace(t);
        // RelinkDishRows receives the dish row while it still holds its old Category and Link;
        // they are rewritten only below.
        d.RelinkDishRows(m, s, n);
        DbBulkWrite bm(m);
        m.Edit();
        m.FieldByName(Field::Category).setValue(QString::number(n));
        m.FieldByName(Field::Link).setValue(newKey);
        m.Post();
        // The commits come only after every write succeeded, so a throw skips all three.
        if (bs) bs->commit();
        if (bt) bt->commit();
        bm.commit();
        // The detail tables are refiltered to the new key, so they keep showing the moved dish's
        // rows.
        FilterDishDetailsToCurrent();
    }
    return MoveDishOutcome::Moved;
}

// ---------------------------------------------------------------------------
// Category captions

std::optional<QStringList> ReadOpeningCaptions() {
    const QString path = workingCategoryFile();
    if (path.isEmpty()) {
        prompter().message(kTitle, QStringLiteral("CyButton.lbs 文件丢失.[Error 003]"), MsgIcon::Warning, MbOk, MbOk);
        return std::nullopt;
    }
    QStringList out;
    for (const QString& c : readSections(path))
        if (!c.isEmpty()) out << c;
    return out;
}

CategoryBoxes DefaultCategoryBoxes() {
    QStringList defaults;
    DefaultCategoryList(defaults);
    CategoryBoxes out;
    // Defaults beyond kCategorySections are cut off. With fewer defaults, the remaining boxes stay
    // empty.
    for (int i = 0; i < defaults.size() && i < kCategorySections; ++i) out[size_t(i)] = defaults[i];
    return out;
}

bool CategoryHasDishes(int number) {
    LibraryFile dishes(dm().DBTable_CyBaseM, CYBaseMTable(), QStringLiteral("CYBaseM.dat"));
    // The category number is compared as text, the same form MoveCurrentDish stores in Category.
    return dishes.holdsRow(DbFilter::Equal(Field::Category, QString::number(number)));
}

namespace {

// Shows the message and returns the index of the refused box, so the caller knows which box
// failed.
CategoryEditResult refuse(int box, const QString& message, MsgIcon icon) {
    prompter().message(kTitle, message, icon, MbOk, MbOk);
    CategoryEditResult r;
    r.status = CategoryEditResult::BoxRefused;
    r.box = box;
    return r;
}

const QString kNotEmpty = QStringLiteral(
    "此类别中尚有菜肴存在，类别名称不能为空！\r若想删除此类菜肴，须先全部删除此类菜肴中的食物，然后再删除类别名称。");
const QString kSameCaption = QStringLiteral("不能有相同的类别名称");

bool captionElsewhere(const CategoryBoxes& target, int section, const QString& caption) {
    // Passing −1 as the section matches no index, so the caption is checked against every section.
    for (int j = 0; j < kCategorySections; ++j)
        if (j != section && target[size_t(j)] == caption) return true;
    return false;
}

// Applies the captions in one save of the file, so a failure leaves the file
// as it was.
bool writeSections(const QString& path, const CategoryBoxes& current, const CategoryBoxes& target) {
    // The file must already exist; nothing is created here.
    if (!QFileInfo(path).isFile()) return false;
    IniFile ini(path);
    if (!ini.beginChanges()) return false;
    // Only sections whose caption changed are written, and any failed write aborts before
    // saveChanges.
    for (int j = 0; j < kCategorySections; ++j)
        if (target[size_t(j)] != current[size_t(j)] &&
            !ini.writeString(QString::number(j + 1), kCaption, target[size_t(j)]))
            return false;
    return ini.saveChanges();
}

}  // namespace

CategoryEditResult ApplyCategoryBoxes(const QStringList& opening, const CategoryBoxes& boxes,
                                      bool defaultsRestored) {
    const QString path = categoryFileForWrite();
    if (path.isEmpty()) {
        // Opening captions without restored defaults mean existing categories were being renamed,
        // which is reported as a warning. Otherwise the message is a critical error with a
        // different code.
        const bool renames = !opening.isEmpty() && !defaultsRestored;
        prompter().message(kTitle,
                           renames ? QStringLiteral("CyButton.lbs 文件丢失.[Error 008]")
                                   : QStringLiteral("CyButton.lbs 文件丢失.[Error 002]"),
                           renames ? MsgIcon::Warning : MsgIcon::Critical, MbOk, MbOk);
        CategoryEditResult r;
        r.status = CategoryEditResult::FileMissing;
        return r;
    }
    const CategoryBoxes current = readSections(path);
    CategoryBoxes target = current;
    CategoryBoxes box;
    // Boxes are trimmed, so a box holding only spaces counts as empty.
    for (int k = 0; k < kCategorySections; ++k) box[size_t(k)] = boxes[size_t(k)].trimmed();

    // Boxes tied to a section: the opening captions, or every box after the defaults.
    const int tied = defaultsRestored ? kCategorySections : std::min<int>(int(opening.size()), kCategorySections);
    std::array<int, kCategorySections> sectionOf;
    sectionOf.fill(-1);
    for (int k = 0; k < tied; ++k) {
        int sec = k;
        // Without defaults, a box is matched by caption text to the section that holds its opening
        // caption, so a section that moved in the file is still found.
        if (!defaultsRestored) {
            sec = -1;
            for (int j = 0; j < kCategorySections && sec < 0; ++j)
                if (current[size_t(j)] == opening[k]) sec = j;
            if (sec < 0) continue;  // the caption left the file meanwhile
        }
        sectionOf[size_t(k)] = sec;
        // target takes every tied box before any check runs, so the checks below see all renames
        // together. Swapping captions A and B between two boxes gives target [B, A], and neither
        // box is refused.
        target[size_t(sec)] = box[size_t(k)];
    }
    for (int k = 0; k < tied; ++k) {
        const int sec = sectionOf[size_t(k)];
        if (sec < 0) continue;
        const QString& was = current[size_t(sec)];
        if (box[size_t(k)].isEmpty()) {
            if (!was.isEmpty() && CategoryHasDishes(sec)) {
                CategoryEditResult r = refuse(k, kNotEmpty, MsgIcon::Information);
                r.restoreBox = true;
                // restoreText is the caption the box showed when the dialog opened, or the file's
                // caption after defaults.
                r.restoreText = defaultsRestored ? was : opening[k];
                return r;
            }
        } else if (captionElsewhere(target, sec, box[size_t(k)])) {
            return refuse(k, kSameCaption, MsgIcon::Warning);
        }
    }
    // Further boxes take the first free section, in box order.
    for (int k = tied; k < kCategorySections; ++k) {
        const QString& caption = box[size_t(k)];
        if (caption.isEmpty()) continue;
        // A new caption must differ from every caption in target, including ones placed by earlier
        // new boxes.
        if (captionElsewhere(target, -1, caption)) return refuse(k, kSameCaption, MsgIcon::Warning);
        // The caption goes into the first empty section; if none is empty, the caption is not
        // stored.
        for (int j = 0; j < kCategorySections; ++j) {
            if (target[size_t(j)].isEmpty()) {
                target[size_t(j)] = caption;
                break;
            }
        }
    }

    CategoryEditResult r;
    // Nothing is written when no caption changed, and the default-constructed result is returned.
    if (target != current && !writeSections(path, current, target)) {
        prompter().message(kTitle, QStringLiteral("磁盘错误！"), MsgIcon::Critical, MbOk, MbOk);
        r.status = CategoryEditResult::WriteFailed;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Standard weight

int StandardWeightOfSetting() {
    const int v = ReadOptionInteger(QStringLiteral("CYBase"), QStringLiteral("CYZL"), 100);
    // A stored value below 1 falls back to 100, the same as a missing one.
    return v >= 1 ? v : 100;
}

bool StoreStandardWeightText(const QString& text) {
    const std::optional<int> v = ParseStandardWeight(text);
    if (!v) {
        // 0, 12.5 and 120.5 alike: the one rule the setting keeps.
        prompter().message(kTitle, QStringLiteral("总量须为不小于1的整数（克）"), MsgIcon::Information, MbOk,
                           MbOk);
        return false;
    }
    // A failed write keeps the value for the run and is reported by the settings layer.
    WriteOptionString(QStringLiteral("CYBase"), QStringLiteral("CYZL"), QString::number(*v));
    return true;
}

// ---------------------------------------------------------------------------
// Text of a dish

QString DishTextField(int number) {
    // Numbers 1 to 5 map the text boxes to fields of the text table. Any other number gives an
    // empty field name, which ReadDishText and SaveDishText treat as nothing to do.
    switch (number) {
    case 1: return Field::Method;
    case 2: return Field::FeaturesLine;
    case 3: return Field::Nature;
    case 4: return Field::AuxiliaryLine;
    case 5: return Field::EffectLine;
    default: return {};
    }
}

QString DishTextTitle(int number) {
    switch (number) {
    case 1: return QStringLiteral("菜肴做法");
    case 2: return QStringLiteral("菜肴特点");
    case 3: return Field::Nature;
    case 4: return QStringLiteral("辅料名称");
    case 5: return Field::Effect;
    default: return {};
    }
}

namespace {
QString unixLines(QString s) {
    // CRLF is replaced first so one line end becomes one \n, not two; lone \r are converted next.
    // "a\r\nb\rc" becomes "a\nb\nc".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}
}  // namespace

QString ReadDishText(int number) {
    const QString field = DishTextField(number);
    if (field.isEmpty()) return {};
    return unixLines(fieldText(dm().DBTable_CyBaseT, field));
}

bool SaveDishText(int number, const QString& value) {
    const QString field = DishTextField(number);
    TDataModule1& d = dm();
    DbTable& t = d.DBTable_CyBaseT;
    if (field.isEmpty() || !t.Active()) return false;
    CancelOnError cancel{&t};
    if (t.IsEmpty()) {
        // Edit would append a row without a key: it would belong to no dish.
        const QString key = fieldText(d.DBTable_CyBaseM, Field::Link);
        if (key.isEmpty()) return false;
        t.Append();
        t.FieldByName(Field::Link).setValue(key);
    } else {
        t.Edit();
    }
    // Line ends are normalized on save as on read, so stored text uses \n only.
    t.FieldByName(field).setValue(unixLines(value));
    t.Post();
    return true;
}

std::optional<QString> ReadExternalText(const QString& path) {
    // The read is capped at 1 << 20 bytes, and the bytes are decoded by fromGbk.
    const BoundedRead r = ReadFileBounded(path, 1 << 20);
    switch (r.status) {
    case BoundedReadStatus::Ok: return unixLines(fromGbk(r.bytes));
    // A missing file gives nullopt, while an oversized or unreadable file throws, so the caller
    // can tell no file from a broken one.
    case BoundedReadStatus::Missing: return std::nullopt;
    case BoundedReadStatus::TooLarge: throw std::runtime_error("text file above 1 MB");
    case BoundedReadStatus::Unreadable: break;
    }
    throw std::runtime_error("text file not readable");
}

// ---------------------------------------------------------------------------
// Dish search

bool MarkDishesByName(const QString& needle, ProgressSink* bar) {
    LibraryFile dishes(dm().DBTable_CyBaseM, CYBaseMTable(), QStringLiteral("CYBaseM.dat"));
    DbTable& p = dishes.t;
    if (!p.Active()) return false;
    if (bar) {
        bar->setMaximum(p.RecordCount());
        bar->setPosition(0);
        bar->setVisible(true);
    }
    bool any = false;
    DbModelHold hold{&dm().DataSource_M};
    CancelOnError cancel{&p};
    DbBulkWrite bulk(p);
    // Every dish in the file is visited. A hit gets "*" and every other row an empty mark, which
    // clears marks left by an earlier search. A row is edited only when its mark differs.
    for (p.First(); !p.Eof(); p.Next()) {
        // QString::contains is case-sensitive by default and matches anywhere in the name.
        const bool hit = p.FieldByName(Field::Name).asString().contains(needle);
        any = any || hit;
        const QString mark = hit ? QStringLiteral("*") : QString();
        if (p.FieldByName(Field::SearchMark).asString() != mark) {
            p.Edit();
            p.FieldByName(Field::SearchMark).setValue(mark);
            p.Post();
        }
        if (bar) bar->step();
    }
    // The bulk write is committed only after the whole pass, and the progress bar is left visible
    // for the caller.
    bulk.commit();
    return any;
}

DishSearchOutcome SearchDishes(const QString& needle, ProgressSink* bar) {
    if (needle.isEmpty()) {
        prompter().message(kTitle, QStringLiteral("请输入食物名称！"), MsgIcon::Information, MbOk, MbOk);
        return DishSearchOutcome::EmptyText;
    }
    if (MarkDishesByName(needle, bar)) {
        // The dish view is filtered to the "*" mark; ShowsSearchHits recognises exactly this
        // filter.
        dm().DBTable_CyBaseM.setFilter(DbFilter::Equal(Field::SearchMark, QStringLiteral("*")));
        return DishSearchOutcome::Found;
    }
    if (bar) bar->setVisible(false);
    // With no hit, the bar is hidden and the view goes back to the category last shown.
    FilterDishCategory(shownDay().currentDishCategory);
    prompter().message(kTitle, QStringLiteral("没有此食物"), MsgIcon::Information, MbOk, MbOk);
    return DishSearchOutcome::NotFound;
}

bool ShowsSearchHits(const DbTable& dishes) {
    const DbFilter::Node* n = dishes.filter().root();
    // Only a filter whose root is an Equal test on SearchMark counts; a combined filter does not.
    return n && n->kind == DbFilter::Kind::Equal && n->field == Field::SearchMark;
}

QString SearchStatusText(int count) {
    return QStringLiteral(" 查询结果 ") + QString::number(count) + QStringLiteral(" 种菜肴");
}

void FilterDishDetailsToCurrent() {
    TDataModule1& d = dm();
    const QString key = fieldText(d.DBTable_CyBaseM, Field::Link);
    // Both detail tables are filtered to the current dish's Link. With no current dish the key is
    // empty.
    for (DbTable* t : {&d.DBTable_CyBaseS, &d.DBTable_CyBaseT})
        if (t->Active()) t->setFilter(DbFilter::Equal(Field::Link, key));
}
