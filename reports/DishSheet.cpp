/*
 * Serves the dish sheet print. It reads the sheet's options from the CYBasePrintEdit section and
 * maps the right-column choice and the category buttons to fields and category numbers.
 * DishSheetEditor works with two tables: the module's extra-food sheet CYPrintEdit.DAT, which
 * stays open between Open and Close, and a private dish component. For each call, the dish
 * component reopens the library window's current file and closes it again through Closer.
 * EnterExtraFoodAmount computes nutrients for the sheet's current row. Content gathers the marked
 * dishes, five extra-food lines and the note lines into one DishSheetContent. The report date is a
 * process-wide text, set by SetDayReportDateText and read by DayReportDateText, which falls back
 * to today.
 */
#include "reports/DishSheet.h"
#include "reports/DayReports.h"

#include <QDate>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_settings.h"
#include "plan/FoodNutrients.h"
#include "plan/FoodTableLoad.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"

namespace {

const QString kSection = QStringLiteral("CYBasePrintEdit");
const QString kMarked = QStringLiteral("*");

int margin(const char* key) {
    bool ok = false;
    const int v = ReadOptionString(kSection, QLatin1String(key)).trimmed().toInt(&ok);
    // The trimmed text must parse and lie within kSheetMarginMin to kSheetMarginMax; anything else
    // gives 10. For example, " 15 " gives 15 if it is within the bounds, and "abc" gives 10.
    return ok && v >= kSheetMarginMin && v <= kSheetMarginMax ? v : 10;
}

// An empty amountField leaves the amount blank, as dish lines do. Values are copied as stored
// text, without rounding.
SheetLine lineOf(DbTable& t, const QString& nameField, const QString& amountField, const QString& rightField) {
    SheetLine l;
    l.name = fieldText(t, nameField);
    if (!amountField.isEmpty()) l.amount = fieldText(t, amountField);
    l.energy = fieldText(t, QStringLiteral("Y02"));
    l.protein = fieldText(t, QStringLiteral("Y03"));
    l.fat = fieldText(t, QStringLiteral("Y04"));
    l.carbohydrate = fieldText(t, QStringLiteral("Y05"));
    l.right = fieldText(t, rightField);
    return l;
}

// Closes a component when the call ends, whichever way.
struct Closer {
    DbTable& t;
    ~Closer() {
        // The destructor swallows std::exception, so a close failure during unwinding from another
        // exception does not escape the destructor.
        try {
            t.Close();
        } catch (const std::exception&) {
        }
    }
};

// Only a null text counts as unset. A non-null empty text is returned as it is.
QString& dateText() {
    static QString t;
    return t;
}

}  // namespace

DishSheetSettings ReadDishSheetSettings() {
    DishSheetSettings s;
    s.selector = ReadOptionString(kSection, QStringLiteral("YYName"));
    // Only the exact text "True" turns the option on; "true" or "1" read as off.
    s.extraFoods = ReadOptionString(kSection, QStringLiteral("FJSWBox1")) == QLatin1String("True");
    s.note = ReadOptionString(kSection, QStringLiteral("FJSWBox2")) == QLatin1String("True");
    s.title = ReadOptionString(kSection, QStringLiteral("Title"));
    s.extraTitle = ReadOptionString(kSection, QStringLiteral("FJSMTitle1"));
    s.noteTitle = ReadOptionString(kSection, QStringLiteral("FJSMTitle2"));
    s.top = margin("TopPrint");
    s.bottom = margin("BottomPrint");
    s.left = margin("LeftPrint");
    s.right = margin("RightPrint");
    return s;
}

QStringList RightColumnNames() {
    return {QStringLiteral("维生素C"), QStringLiteral("钙"), QStringLiteral("磷"), QStringLiteral("铁")};
}

QString RightColumnField(const QString& selector) {
    static const QStringList fields{QStringLiteral("Y16"), QStringLiteral("Y20"), QStringLiteral("Y21"),
                                    QStringLiteral("Y26")};
    const qsizetype i = RightColumnNames().indexOf(selector);
    // This relies on the two lists being parallel, so they must keep the same order and length.
    // For example, "钙" is at index 1 and gives Y20; any other selector, including none, gives Y22.
    return i >= 0 ? fields[i] : QStringLiteral("Y22");
}

QStringList SheetButtonCaptions() {
    return {QStringLiteral("面点主食类"), QStringLiteral("荤菜类"), QStringLiteral("素菜类"),
            QStringLiteral("荤素菜类"),   QStringLiteral("冷菜类"), QStringLiteral("汤煲类"),
            QStringLiteral("特色菜"),     QStringLiteral("其他")};
}

int SheetButtonCategory(int tag, const QStringList& captions) {
    const QStringList buttons = SheetButtonCaptions();
    // The tag is the 1-based button number. The result is the index of the matching caption, which
    // counts only among the first 16 captions, or -1 when nothing matches.
    if (tag < 1 || tag > buttons.size()) return -1;
    QStringList wanted{buttons[tag - 1]};
    // The button says "其他" where the default category is "其它".
    if (tag == 8) wanted << QStringLiteral("其它");
    for (const QString& w : wanted) {
        const qsizetype c = captions.indexOf(w);
        if (c >= 0 && c < 16) return int(c);
    }
    return -1;
}

// The private component shares the module's session. Its layout is applied once here, while its
// folder and file name are set again on each openDishes call.
DishSheetEditor::DishSheetEditor(TDataModule1& dm) : dm_(dm), dishes_(std::make_unique<DbTable>(nullptr, &dm.DBISAMSession1)) {
    applyLayout(*dishes_, CYBaseMTable());
}

DishSheetEditor::~DishSheetEditor() {
    try {
        Close();
    } catch (const std::exception&) {
    }
}

void DishSheetEditor::Open() {
    DbTable& sheet = dm_.DBTable_CYPE;
    // The sheet is closed before its folder and name are changed. A failed open leaves it closed,
    // so extraFoodsOpen reports false and Content treats the sheet as having no rows.
    sheet.Close();
    sheet.setFolder(QStringLiteral("CYLib/"));
    sheet.setTableName(QStringLiteral("CYPrintEdit.DAT"));
    try {
        sheet.Open();
    } catch (const DbError&) {
        sheet.Close();
    }
    // Food names are loaded only when SWCF is not already active. A load failure closes SWCF, so
    // EnterExtraFoodAmount then returns false.
    if (!dm_.DBTable_SWCF.Active()) {
        try {
            LoadWorkingFoodNames();
        } catch (const DbError&) {
            dm_.DBTable_SWCF.Close();
        }
    }
}

DbTable& DishSheetEditor::openDishes() {
    // The file of the library window's own component, so its unsaved edits
    // are what the sheet lists and marks. Opened for one call only: the
    // library window may replace or delete its files while the editor stays.
    DbTable& library = dm_.DBTable_CyBaseM;
    // A library component without a table name falls back to Working/CYBaseM.dat.
    const bool none = library.tableName().isEmpty();
    dishes_->Close();
    dishes_->setFolder(none ? QStringLiteral("Working/") : library.folder());
    dishes_->setTableName(none ? QStringLiteral("CYBaseM.dat") : library.tableName());
    dishes_->Open();
    return *dishes_;
}

void DishSheetEditor::Close() {
    // A pending edit on the sheet is cancelled, not posted, so unsaved sheet input is lost on
    // Close.
    if (dm_.DBTable_CYPE.Active() && dm_.DBTable_CYPE.State() != DbState::Browse) dm_.DBTable_CYPE.Cancel();
    dm_.DBTable_CYPE.Close();
    dishes_->Close();
}

bool DishSheetEditor::extraFoodsOpen() const {
    return dm_.DBTable_CYPE.Active();
}

QList<ListedDish> DishSheetEditor::DishesOfCategory(int category) {
    QList<ListedDish> out;
    // A negative category, such as -1 from SheetButtonCategory, gives an empty list without
    // opening the file.
    if (category < 0) return out;
    // The Closer is built before openDishes, so the component is closed even when the open or the
    // walk throws.
    const Closer closer{*dishes_};
    openDishes();
    dishes_->setFilter(DbFilter::Equal(Field::Category, QString::number(category)));
    for (dishes_->First(); !dishes_->Eof(); dishes_->Next()) {
        const QString name = fieldText(*dishes_, Field::Name);
        if (!name.isEmpty()) out.append({name, fieldText(*dishes_, Field::PrintMark) == kMarked});
    }
    return out;
}

void DishSheetEditor::UpdatePrintMarks(const QString& name, bool checked) {
    if (name.isEmpty()) return;
    const Closer closer{*dishes_};
    openDishes();
    dishes_->setFilter(DbFilter::Equal(Field::Name, name));
    const QString mark = checked ? kMarked : QString();
    DbBulkWrite bulk(*dishes_);
    for (dishes_->First(); !dishes_->Eof(); dishes_->Next()) {
        // Rows that already have the wanted mark are skipped, so only real changes are written in
        // the transaction.
        if (fieldText(*dishes_, Field::PrintMark) == mark) continue;
        dishes_->Edit();
        dishes_->FieldByName(Field::PrintMark).setAsString(mark);
        dishes_->Post();
    }
    bulk.commit();
}

QStringList DishSheetEditor::MarkedDishNames() {
    QStringList out;
    const Closer closer{*dishes_};
    openDishes();
    dishes_->setFilter(DbFilter::Equal(Field::PrintMark, kMarked));
    for (dishes_->First(); !dishes_->Eof(); dishes_->Next()) out << fieldText(*dishes_, Field::Name);
    return out;
}

void DishSheetEditor::ClearPrintMarks() {
    const Closer closer{*dishes_};
    openDishes();
    dishes_->setFilter(DbFilter::Equal(Field::PrintMark, kMarked));
    DbBulkWrite bulk(*dishes_);
    // The filter drops each row once it is cleared.
    for (dishes_->First(); !dishes_->IsEmpty(); dishes_->First()) {
        dishes_->Edit();
        dishes_->FieldByName(Field::PrintMark).setAsString(QString());
        dishes_->Post();
    }
    bulk.commit();
}

bool DishSheetEditor::EnterExtraFoodAmount() {
    DbTable& sheet = dm_.DBTable_CYPE;
    if (!sheet.Active() || sheet.IsEmpty()) return false;
    // A pending edit is posted first, so the name and amount read below are the ones just entered.
    if (sheet.State() != DbState::Browse) sheet.Post();
    const QString name = fieldText(sheet, Field::Name).trimmed();
    if (name.isEmpty()) {
        prompter().warn(QString(), QStringLiteral("请输入食物名称"));
        return false;
    }
    // An unknown food returns false without a warning; only an empty name is reported to the user.
    if (!dm_.DBTable_SWCF.Active() || !LocateFood(name)) return false;
    return ComputeFoodNutrients(1, DishSheetRow, sheet.FieldByName(Field::Amount).asFloat(), sheet);
}

DishSheetContent DishSheetEditor::Content(const DishSheetSettings& o, const QString& noteText) {
    DishSheetContent c;
    c.title = o.title;
    // The date comes from the shared report date text, not from the sheet's settings.
    c.date = DayReportDateText();
    c.extraTitle = o.extraTitle;
    c.noteTitle = o.noteTitle;
    c.rightCaption = o.selector;
    const QString right = RightColumnField(o.selector);
    const Closer closer{*dishes_};
    openDishes();
    dishes_->setFilter(DbFilter::Equal(Field::PrintMark, kMarked));
    for (dishes_->First(); !dishes_->Eof(); dishes_->Next())
        c.dishes << lineOf(*dishes_, Field::Name, QString(), right);
    c.extraFoods = o.extraFoods;
    if (o.extraFoods) {
        DbTable& sheet = dm_.DBTable_CYPE;
        const bool open = sheet.Active();
        // Exactly five extra lines are always added. Rows beyond the sheet's count, or rows with
        // an empty name, give blank lines; for example, a sheet of three named rows gives three
        // filled lines and two blanks.
        const int count = open ? sheet.RecordCount() : 0;
        const int keep = open ? sheet.RecNo() : 0;
        for (int r = 1; r <= 5; ++r) {
            SheetLine l;
            if (r <= count) {
                sheet.setRecNo(r);
                if (!fieldText(sheet, Field::Name).isEmpty()) l = lineOf(sheet, Field::Name, Field::Amount, right);
            }
            c.extra << l;
        }
        // The sheet's cursor is put back where it was, unless the sheet is closed.
        if (keep > 0) sheet.setRecNo(keep);
    }
    c.note = o.note;
    // split keeps empty parts, so an empty note gives one empty line and blank lines between
    // paragraphs survive.
    if (o.note) c.noteLines = noteText.split(u'\n');
    c.top = o.top;
    c.bottom = o.bottom;
    c.left = o.left;
    c.right = o.right;
    return c;
}

QString DayReportDateText() {
    return dateText().isNull() ? ReportDateText(QDate::currentDate()) : dateText();
}

void SetDayReportDateText(const QString& text) {
    dateText() = text;
}
