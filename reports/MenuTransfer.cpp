/*
 * Copies saved diet days (.Dtx files) into a menu database folder. That folder holds a day table,
 * a dish table and an ingredient table for each of three meals, and a food name table. Begin
 * copies each table into a hidden stage folder inside the target and opens it there. Each
 * TransferFile then unpacks one file into workspace 0, and ExportDay reads that workspace, refuses
 * duplicates, copies each meal's dishes with their ingredients and appends one day row. Commit
 * first commits the bulk writes and syncs them. It then writes a marker naming the staged files
 * and renames those files over the originals. A run killed after the marker is completed by the
 * next Begin, and an unmarked stage is thrown away. MenuBatch drives Begin, one Step per file and
 * Commit, and the error list file is rewritten on each line added.
 */
#include "reports/MenuTransfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/FieldKeys.h"
#include "core/OldLayouts.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "core/backup.h"
#include "evaluation/IntakePages.h"
#include "plan/DaySums.h"
#include "platform/DbTable.h"
#include "platform/DurableFile.h"
#include "platform/IniFile.h"
#include "platform/KillPoints.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"
#include "platform/TextCodec.h"

namespace {

QStringList namesOf(const DbFieldList& f) {
    QStringList out;
    for (const DbFieldDef& d : f) out << d.name;
    return out;
}

// A layout whose exposed fields are all of its fields, in table order.
TableLayout layoutOf(const DbFieldList& f) { return {f, namesOf(f)}; }

// The 22 nutrient columns in table order; the day and dish tables both use this order.
const char16_t* const kNutrientFields[kMenuNutrients] = {
    u"能量", u"蛋白质", u"脂肪", u"碳水化合物", u"膳食纤维", u"胆固醇", u"维生素A", u"硫胺素",
    u"核黄素", u"尼克酸", u"维生素C", u"维生素E", u"钙", u"磷", u"钾", u"钠",
    u"镁", u"铁", u"锌", u"硒", u"铜", u"锰"};

// 能量 is the only integer column. That is why copyDish and writeDayRow round a value when a field's
// type is Integer.
void addNutrientFields(DbFieldList& f) {
    f << dbInteger(QStringLiteral("能量"));
    for (int i = 1; i < kMenuNutrients; ++i) f << dbFloat(QString::fromUtf16(kNutrientFields[i]));
}

const QString kStageMarker = QStringLiteral("renaming");
// Stage folders are named with this prefix plus random characters; FinishInterruptedTransfer finds
// leftovers by it.
const QString kStagePrefix = QStringLiteral(".menu-transfer-");
const QString kBreakfast = QStringLiteral("早餐");

QString withSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// A staged file's name in the target: the existing file whatever its case.
QString targetPathOf(const QString& target, const QString& name) {
    // FindPathNoCase gives an empty path when no file matches, and then the plain name inside the
    // target is used.
    const QString found = FindPathNoCase(target, name);
    return found.isEmpty() ? target + name : found;
}

// Flushes a file, or a folder's entries, to disk with fsync. Gives false when the path cannot be
// opened or the flush fails.
bool syncPath(const QString& path, bool folder) {
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Renames every staged file the marker lists over its original; true when all went.
bool renameStaged(const QString& stage, const QString& target) {
    // The marker lists one staged file name per line. Without a readable marker nothing is renamed
    // and the result is false.
    QFile marker(stage + kStageMarker);
    if (!marker.open(QIODevice::ReadOnly)) return false;
    const QStringList names = QString::fromUtf8(marker.readAll()).split(u'\n', Qt::SkipEmptyParts);
    marker.close();
    bool ok = true;
    for (const QString& name : names) {
        // A name with a slash or a leading dot stops the loop with false. Renames made before it
        // stay done.
        if (name.contains(u'/') || name.startsWith(u'.')) return false;
        const QString from = stage + name;
        if (!QFileInfo::exists(from)) continue;  // renamed before the kill
        // A failed rename clears ok but the remaining files are still renamed.
        ok &= ::rename(QFile::encodeName(from).constData(),
                       QFile::encodeName(targetPathOf(target, name)).constData()) == 0;
        KillPoint("menu database: a staged table renamed in");
    }
    // Syncing the target folder makes the renames themselves last past a crash.
    syncPath(target, true);
    return ok;
}

// The page-0 text of a nutrient as a number; none for an empty or marker text.
std::optional<double> numberOf(const QString& text) {
    bool ok = false;
    const double v = TextToFloat(text, &ok);
    if (!ok) return std::nullopt;
    return v;
}

// The name of the first dish of workspace n's dish table.
QString firstDishName(int n) {
    // Reads workspace n's dish table under Working/ directly. The name is empty when the table has
    // no rows.
    DbTable m;
    applyLayout(m, WorkspaceDishTable());
    m.setFolder(programConfig().path(QStringLiteral("Working/")));
    m.setTableName(programConfig().workspacePrefix() + QString::number(n) + QStringLiteral("_M.dat"));
    m.Open();
    m.First();
    return m.IsEmpty() ? QString() : m.FieldByName(Field::DishName).asString();
}

}  // namespace

// --- Tables ---------------------------------------------------------------------------------

const TableLayout& MenuDayTable() {
    // Built once, on the first call, by the lambda; later calls return the same layout.
    static const TableLayout t = [] {
        DbFieldList f;
        f << dbString(Field::Code, 20) << dbString(QStringLiteral("季节"), 4)
          << dbString(QStringLiteral("餐型"), 6);
        for (int i = 1; i <= 5; ++i) f << dbString(QStringLiteral("主食%1").arg(i), 10);
        for (int i = 1; i <= 30; ++i) f << dbString(QStringLiteral("副食%1").arg(i), 10);
        addNutrientFields(f);
        f << dbString(QStringLiteral("性别"), 3) << dbString(QStringLiteral("年龄段"), 10)
          << dbInteger(QStringLiteral("热量等级")) << dbInteger(QStringLiteral("蛋白质等级"))
          << dbInteger(QStringLiteral("脂肪等级"));
        TableLayout l = layoutOf(f);
        // The component's fields: BH, 主食1..5, 副食1..30, 能量..锰, 性别, 年龄段.
        l.exposed.clear();
        l.exposed << Field::Code;
        for (int i = 1; i <= 5; ++i) l.exposed << QStringLiteral("主食%1").arg(i);
        for (int i = 1; i <= 30; ++i) l.exposed << QStringLiteral("副食%1").arg(i);
        for (const char16_t* n : kNutrientFields) l.exposed << QString::fromUtf16(n);
        l.exposed << QStringLiteral("性别") << QStringLiteral("年龄段");
        return l;
    }();
    return t;
}

const TableLayout& MenuDishTable() {
    // The 30-byte 关联 field here limits the length of the file name plus dish name in
    // copyMealDishes.
    static const TableLayout t = [] {
        DbFieldList f;
        f << dbString(Field::FoodCode, 20) << dbString(QStringLiteral("名称"), 20)
          << dbString(QStringLiteral("季节"), 5);
        addNutrientFields(f);
        f << dbString(Field::Link, 30) << dbString(Field::TransferMark, 2);
        return layoutOf(f);
    }();
    return t;
}

const TableLayout& MenuIngredientTable() {
    static const TableLayout t = layoutOf(DbFieldList{
        dbString(Field::Link, 50), dbString(Field::Ingredient, 40), dbFloat(Field::Amount),
        dbString(QStringLiteral("单位"), 8), dbString(QStringLiteral("原料简称"), 30)});
    return t;
}

const TableLayout& MenuFoodNameTable() {
    static const TableLayout t = layoutOf(DbFieldList{
        dbString(Field::FoodCode, 8), dbString(Field::FoodName, 30),
        dbString(QStringLiteral("SwName"), 20), dbString(QStringLiteral("NameBIG5"), 20),
        dbString(Field::Nature, 30), dbString(QStringLiteral("禁忌"), 30), dbString(Field::Group3, 10),
        dbString(Field::EditorMark, 3)});
    return t;
}

// Index 0, 1 and 2 match MenuMealIndex: breakfast, lunch and dinner. MenuIngredientFiles uses the
// same order.
const std::array<QString, 3>& MenuDishFiles() {
    static const std::array<QString, 3> f{QStringLiteral("Food_Mbf.DAT"), QStringLiteral("Food_Mlc.DAT"),
                                          QStringLiteral("Food_Msp.DAT")};
    return f;
}

const std::array<QString, 3>& MenuIngredientFiles() {
    static const std::array<QString, 3> f{QStringLiteral("Food_Sbf.DAT"), QStringLiteral("Food_Slc.DAT"),
                                          QStringLiteral("Food_Ssp.DAT")};
    return f;
}

// Any other text, the extra meals included, gives −1, and copyMealDishes skips such dishes.
int MenuMealIndex(const QString& meal) {
    if (meal == kBreakfast) return 0;
    if (meal == QStringLiteral("午餐")) return 1;
    if (meal == QStringLiteral("晚餐")) return 2;
    return -1;
}

// Each entry holds, in order, the field, the 1-based nutrient index into a food's Y values and
// page 0's intake texts, the rule RoundByRule applies to a dish's total, and whether each food's
// value is rounded half-even before summing. For example, 能量 reads y[1] and intake[1].
const std::array<MenuNutrientField, kMenuNutrients>& MenuNutrientMap() {
    constexpr RoundingRule kept{-1}, whole{0}, one{1}, two{2};
    static const std::array<MenuNutrientField, kMenuNutrients> kMenuDishRounding{{
        {u"能量", 2, whole, true},    {u"蛋白质", 3, one, false},  {u"脂肪", 4, one, false},
        {u"碳水化合物", 5, one, false}, {u"膳食纤维", 6, one, false}, {u"胆固醇", 7, kept, false},
        {u"维生素A", 8, kept, false},  {u"硫胺素", 12, two, false}, {u"核黄素", 13, two, false},
        {u"尼克酸", 19, one, false},   {u"维生素C", 16, one, false}, {u"维生素E", 10, two, false},
        {u"钙", 20, kept, false},      {u"磷", 21, kept, false},    {u"钾", 22, kept, false},
        {u"钠", 23, one, false},       {u"镁", 24, whole, true},    {u"铁", 26, one, false},
        {u"锌", 28, one, false},       {u"硒", 29, one, false},     {u"铜", 30, one, false},
        {u"锰", 33, one, false},
    }};
    return kMenuDishRounding;
}

// Gives 通常 for a usual staple, the name itself for 馅饼, 饺子, 面条 and 包子, 饺子 for 水饺, and 面条 for the
// four noodle dishes. Every other name gives an empty text, which writeDayRow ignores.
QString StapleKindOf(const QString& dishName) {
    static const QSet<QString> usual{
        QStringLiteral("米饭"),   QStringLiteral("大米饭"),   QStringLiteral("二米饭"),   QStringLiteral("豆饭"),
        QStringLiteral("红豆饭"), QStringLiteral("红小豆饭"), QStringLiteral("馒头"),     QStringLiteral("花卷"),
        QStringLiteral("窝头"),   QStringLiteral("金银卷"),   QStringLiteral("发糕"),     QStringLiteral("丝糕"),
        QStringLiteral("黄玉面发糕"), QStringLiteral("发面饼"), QStringLiteral("麻酱花卷"), QStringLiteral("烙饼"),
        QStringLiteral("烧饼"),   QStringLiteral("面包"),     QStringLiteral("果酱面包")};
    static const QSet<QString> itself{QStringLiteral("馅饼"), QStringLiteral("饺子"), QStringLiteral("面条"),
                                      QStringLiteral("包子")};
    static const QSet<QString> noodles{QStringLiteral("打卤面"), QStringLiteral("牛肉面"), QStringLiteral("鸡丝面"),
                                       QStringLiteral("炸酱面")};
    if (usual.contains(dishName)) return QStringLiteral("通常");
    if (itself.contains(dishName)) return dishName;
    if (dishName == QStringLiteral("水饺")) return QStringLiteral("饺子");
    if (noodles.contains(dishName)) return QStringLiteral("面条");
    return {};
}

bool IsSideFoodGroup(const QString& group) {
    // By the names of the food table, which the shipped list takes: its
    // beans other than soybeans are 杂豆类 and its milk powders 奶粉 beside
    // 奶类. 豆类 stays for a list that names the beans so.
    static const QSet<QString> groups{QStringLiteral("薯类"),   QStringLiteral("大豆类"),   QStringLiteral("杂豆类"),
                                      QStringLiteral("豆类"),   QStringLiteral("蔬菜类"),   QStringLiteral("畜禽肉类"),
                                      QStringLiteral("鱼虾类"), QStringLiteral("奶类"),     QStringLiteral("奶粉"),
                                      QStringLiteral("蛋类")};
    return groups.contains(group);
}

// The text that follows the file name in the error list. kUnpackLoaded and any unknown code give
// an empty text.
QString UnpackErrorText(int code) {
    switch (code) {
    case kUnpackFailed: return QStringLiteral(" --解压缩失败，可能不是本软件的压缩包文件、或已损坏");
    case kUnpackEmpty: return QStringLiteral(" --是一个空压缩包文件，或此文件已损坏");
    case kUnpackWeek: return QStringLiteral(" --是多日压缩包文件，不能载入");
    case kUnpackFoodList: return QStringLiteral(" --是没有菜肴名称的食材列表文件，不能录入");
    case kUnpackOther: return QStringLiteral(" --解压缩后文件打开异常，不能录入");
    default: return {};
    }
}

// Unknown archive codes are reported by number as "错误 n".
QString ArchiveErrorReason(int code) {
    switch (code) {
    case TBackupFile::errReadFile: return QStringLiteral("压缩包中的文件不能读出或写入");
    case TBackupFile::errOverwrite: return QStringLiteral("文件不能覆盖");
    case TBackupFile::errReadArchive: return QStringLiteral("压缩包文件不能读取");
    case TBackupFile::errWriteArchive: return QStringLiteral("压缩包文件不能写入");
    case TBackupFile::errArchiveType: return QStringLiteral("不是有效的压缩包文件");
    case TBackupFile::errCompression: return QStringLiteral("压缩数据已损坏");
    case TBackupFile::errTempFile: return QStringLiteral("不能建立存放文件列表的临时文件");
    default: return QStringLiteral("错误 %1").arg(code);
    }
}

QString MenuTransferFolder() { return programConfig().path(QStringLiteral("UserFile/MenuTransfer/")); }

QString MenuErrorFilePath() { return MenuTransferFolder() + QStringLiteral("Error.txt"); }

// Entries of any kind, hidden and system ones included, whose names end in ".Dtx" with exactly
// that case. *found is false when the folder is missing or not a folder.
QStringList ListDietFiles(const QString& folder, bool* found) {
    QStringList names;
    const QFileInfo fi(folder);
    if (found) *found = fi.isDir();
    if (!fi.isDir()) return names;
    // In name order, as the original system's file search gave them.
    const QStringList entries = QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : entries)
        if (name.endsWith(QStringLiteral(".Dtx"))) names << name;
    return names;
}

// A stage with a marker has its files renamed in first. Every stage is then removed, so an
// unmarked stage's writes are lost and the target keeps its old tables.
void FinishInterruptedTransfer(const QString& targetFolder) {
    const QString target = withSlash(targetFolder);
    // The error list of a run killed while rewriting it.
    RemoveLeftoverTemporaries(target + QFileInfo(MenuErrorFilePath()).fileName());
    const QDir dir(target);
    // Symbolic links named like a stage are not followed.
    for (const QString& name : dir.entryList({kStagePrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        const QString stage = target + name + u'/';
        if (QFileInfo::exists(stage + kStageMarker)) renameStaged(stage, target);
        QDir(stage).removeRecursively();
    }
}

// --- A run ----------------------------------------------------------------------------------

struct MenuTransfer::Dish {
    QString name, meal, link;
    // One food can appear in several dishes' lists when those dishes share a link key.
    QList<int> foods;  // indexes into Day::foods, in table order
};

struct MenuTransfer::Day {
    struct Food {
        QString name, meal;
        QVariant amount;
        // The food row's 38 values from Y01 onward, in field order.
        std::array<double, 38> y{};
    };
    QList<Dish> dishes;
    QList<Food> foods;
    IntakePage0 page0;  // the whole day as result page 0 shows it
};

MenuTransfer::MenuTransfer(const QString& targetFolder)
    : target_(withSlash(QDir::cleanPath(targetFolder))), archive_(std::make_unique<TBackupFile>()) {}

MenuTransfer::~MenuTransfer() {
    closeTables();  // uncommitted writes roll back; the stage folder goes with stage_
}

// The bulk writers hold references to the tables, so they are cleared before any table is reset.
void MenuTransfer::closeTables() {
    bulk_.clear();
    for (auto* t : {&foodId_, &foodNames_}) t->reset();
    for (auto& t : dishes_) t.reset();
    for (auto& t : ingredients_) t.reset();
}

void MenuTransfer::addError(const QString& line) {
    errors_ << line;
    // The whole list each time: the file tells how far a run came.
    QDir().mkpath(MenuTransferFolder());
    // The full list is written again each time, in GBK with CRLF line ends.
    WriteFileDurably(MenuErrorFilePath(), toGbk(errors_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// Order: complete any killed run, make a new stage, stage and open every table, require the day
// table and the food name table, clear the marks, then start the error list. A false result leaves
// the target's files as they were.
bool MenuTransfer::Begin(bool emptyTables) {
    FinishInterruptedTransfer(target_);
    // The stage lies inside the target folder, so the later rename() calls stay on one file
    // system.
    stage_ = std::make_unique<QTemporaryDir>(target_ + kStagePrefix + QStringLiteral("XXXXXX"));
    if (!stage_->isValid()) {
        sayNotWritten();
        return false;
    }
    const QString stage = stage_->path() + u'/';
    // A table that cannot be read is said and left out; one that cannot be
    // written beside the others (a full disk) stops the run.
    bool diskFull = false;
    auto open = [&](std::unique_ptr<DbTable>& t, const QString& component, const QString& file,
                    const TableLayout& layout, bool empty) {
        // After one copy fails, every later open does nothing.
        if (diskFull) return;
        const QString from = FindPathNoCase(target_, file);
        // A table that is absent is skipped silently and its pointer stays empty. For a meal
        // table, copyMealDishes then reports that the meal's target could not be opened.
        if (from.isEmpty() || !QFileInfo(from).isFile()) return;
        const QString name = QFileInfo(from).fileName();
        try {
            // A file already staged is opened again from the stage without being copied a second
            // time.
            if (!staged_.contains(name)) {
                QFile in(from);
                // An unreadable original raises DbError and leaves only that table out. A failed
                // copy instead counts as a full disk and stops the run.
                if (!in.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("cannot read ") + from);
                in.close();
                QString why;
                if (!CopyFileTo(from, stage + name, &why)) {
                    qWarning("%s", qPrintable(why));
                    prompter().error(QString(), DiskErrorText(from));
                    diskFull = true;
                    return;
                }
                staged_ << name;
            }
            t = std::make_unique<DbTable>(component);
            t->setFolder(stage);
            t->setTableName(name);
            t->setFieldDefs(layout.fields);
            t->setPersistentFields(layout.exposed);
            // Only the staged copy is emptied; the original stays whole until Commit renames it
            // over.
            if (empty) t->EmptyTable();
            t->Open();
            // Every opened table gets a bulk writer, and Commit commits them all together.
            bulk_.push_back(std::make_unique<DbBulkWrite>(*t));
        } catch (const DbError& e) {
            qWarning("%s", e.what());
            t.reset();
            prompter().message(QString(), QStringLiteral("数据") + component + QStringLiteral("打开错误"),
                               MsgIcon::Warning, MbOk, MbOk);
        }
    };
    for (int m = 0; m < 3; ++m) {
        open(dishes_[size_t(m)], QStringLiteral("DBIST_M"), MenuDishFiles()[size_t(m)], MenuDishTable(), emptyTables);
        open(ingredients_[size_t(m)], QStringLiteral("DBIST_S"), MenuIngredientFiles()[size_t(m)],
             MenuIngredientTable(), emptyTables);
    }
    open(foodId_, QStringLiteral("FoodID"), kMenuDayFile, MenuDayTable(), emptyTables);
    if (diskFull) {
        closeTables();
        return false;
    }
    // Without the day table the run stops. The message is shown only when the file is absent,
    // because an unreadable one was already reported by open.
    if (!foodId_) {
        if (FindPathNoCase(target_, kMenuDayFile).isEmpty())
            prompter().message(QString(), QStringLiteral("目标文件夹中没有菜单数据库文件 FoodID.DAT"),
                               MsgIcon::Warning, MbOk, MbOk);
        return false;
    }
    // The food name table is never emptied, whatever emptyTables says.
    open(foodNames_, QStringLiteral("FoodYyMc"), kMenuFoodNameFile, MenuFoodNameTable(), false);
    if (!foodNames_ || diskFull) {
        if (FindPathNoCase(target_, kMenuFoodNameFile).isEmpty())
            prompter().message(QString(), QStringLiteral("数据FoodYyMc打开错误"), MsgIcon::Warning, MbOk, MbOk);
        closeTables();
        return false;
    }

    // ClearFoodMarks, and the names for the look-ups of the run.
    DbTable& names = *foodNames_;
    // The first row of each food name feeds the look-ups. Every row with a mark set has it
    // cleared, so only marks set by this run remain.
    for (names.First(); !names.Eof(); names.Next()) {
        const QString food = names.FieldByName(Field::FoodName).asString();
        if (!foodNameRows_.contains(food))
            foodNameRows_.insert(food, {names.FieldByName(QStringLiteral("SwName")).asString(),
                                    names.FieldByName(Field::Group3).asString()});
        if (!names.FieldByName(Field::EditorMark).isNull()) {
            names.Edit();
            names.FieldByName(Field::EditorMark).clear();
            names.Post();
        }
    }
    errors_.clear();
    addError(QStringLiteral("以下文件发现异常："));
    addError(QStringLiteral("------------------"));
    return true;
}

// Returns kUnpackLoaded, or the first refusal found, in this order: not unpacked or too large, an
// empty list, a multi-day archive, then any other kind or status. A disk error while unpacking
// throws DbError out of the call.
int MenuTransfer::TransferFile(const QString& path) {
    int code = kUnpackLoaded;
    {
        const ReceivedDataFile received = UnpackReceivedDataFile(*archive_, path);
        if (received.status == ReceivedDataFile::DiskError) throw DbError(QStringLiteral("disk error while unpacking"));
        // The archive's own texts are English: its error is said here, in Chinese.
        if (received.archiveError != TBackupFile::errNone)
            prompter().error(QString(), QStringLiteral("解压缩失败: ") + ArchiveErrorReason(received.archiveError));
        if (received.status == ReceivedDataFile::NotUnpacked || received.status == ReceivedDataFile::TooLarge)
            code = kUnpackFailed;
        else if (received.fileList.isEmpty())
            code = kUnpackEmpty;
        else if (received.kind == 2)
            code = kUnpackWeek;
        else if (received.kind != 1 || received.status != ReceivedDataFile::Ok)
            code = kUnpackOther;
        if (code == kUnpackLoaded) {
            // Workspace 0's tables are closed before LoadCheckedDay replaces them with the file's
            // day.
            CloseWorkTables();
            const CheckedDayLoad loaded = LoadCheckedDay(0, QStringLiteral("N_Open2"), received.source);
            if (loaded != CheckedDayLoad::Loaded)
                code = kUnpackOther;
            else if (firstDishName(0).contains(QStringLiteral("食谱**")))
                code = kUnpackFoodList;  // the meal header of a food list
        }
    }
    ClearTempFiles();
    const QFileInfo fi(path);
    if (code != kUnpackLoaded) {
        addError(fi.fileName() + UnpackErrorText(code));
        return code;
    }
    // Workspace 0 now is that file, unchanged.
    shownDay().dataFileNames[0] = fi.path() + u'/' + fi.completeBaseName();
    WriteSaveAlter(QStringLiteral("0"), 0);
    WriteDialogFlag(QStringLiteral("0"), 0);
    ExportDay(0, fi.completeBaseName());
    return code;
}

void MenuTransfer::ExportDay(int n, const QString& bh) {
    // BH is limited to 20 GBK bytes, matching the width of the code field: 10 Chinese characters
    // or 20 letters. The refusal is shown as a message and is not added to the error list.
    if (toGbk(bh).size() > 20) {
        prompter().message(QStringLiteral("提示"),
                           QStringLiteral("文件名超出最大字符数。\r\r导入的文件名最多为10个中文汉字，或20个英文字母。"),
                           MsgIcon::Information, MbOk, MbOk);
        return;
    }

    // The day as its tables hold it.
    Day day;
    const QString working = programConfig().path(QStringLiteral("Working/"));
    const QString base = programConfig().workspacePrefix() + QString::number(n);
    DbTable m, s;
    applyLayout(m, WorkspaceDishTable());
    applyLayout(s, WorkspaceFoodTable());
    m.setFolder(working);
    s.setFolder(working);
    m.setTableName(base + QStringLiteral("_M.dat"));
    s.setTableName(base + QStringLiteral("_s.dat"));
    m.Open();
    s.Open();
    // The index of the first dish of each link key; the loop below starts there to find every dish
    // with the same key.
    QHash<QString, int> dishOfLink;
    for (m.First(); !m.Eof(); m.Next()) {
        Dish d{m.FieldByName(Field::DishName).asString(), m.FieldByName(Field::Meal).asString(),
               m.FieldByName(Field::Link).asString(), {}};
        if (!dishOfLink.contains(d.link)) dishOfLink.insert(d.link, int(day.dishes.size()));
        day.dishes << d;
    }
    const int nameField = s.FieldByName(Field::Name).index();
    const int amountField = s.FieldByName(Field::Amount).index();
    const int mealField = s.FieldByName(Field::Meal).index();
    const int linkField = s.FieldByName(Field::Link).index();
    const int y01 = s.FieldByName(QStringLiteral("Y01")).index();
    // Values are read by position, so Y01 and the 37 fields after it must be consecutive in the
    // food table.
    const int rows = s.RecordCount();
    for (int r = 0; r < rows; ++r) {
        const std::vector<QVariant>& v = s.rowValues(r);
        Day::Food f;
        f.name = v[size_t(nameField)].toString();
        f.amount = v[size_t(amountField)];
        f.meal = v[size_t(mealField)].toString();
        for (int k = 0; k < 38; ++k) f.y[size_t(k)] = v[size_t(y01 + k)].toDouble();
        const auto d = dishOfLink.constFind(v[size_t(linkField)].toString());
        // A food whose link has no dish stays in day.foods. It belongs to no dish but still counts
        // among the day's side foods.
        if (d != dishOfLink.cend()) {
            // Every dish row of that key lists the food, as a filter on 关联 would.
            for (int i = *d; i < day.dishes.size(); ++i)
                if (day.dishes[i].link == d.key()) day.dishes[i].foods << int(day.foods.size());
        }
        day.foods << f;
    }
    // Result page 0 of the whole day.
    SumOptions o;
    o.shownMeal = kAllDay;
    o.labelMode = programConfig().labelMode();
    const IniFile ini(DayIniPath(n));
    // Snack meals 1 and 3 default to hidden and meal 2 to shown; a stored value of 1 shows a meal.
    const std::array<int, 3> snackDefaults{0, 1, 0};
    for (int i = 0; i < 3; ++i)
        o.snackShown[size_t(i)] = ini.readInteger(QStringLiteral("SotraOption"), QStringLiteral("JC%1").arg(i + 1),
                                                  snackDefaults[size_t(i)]) == 1;
    const WorkspaceSums sums = SumWorkspaceRows(s, m, o, FoodLookup{});
    day.page0 = ComputeIntakePage0(sums.totals, ReadEnergyUnitName(DayIniPath(n)));
    m.Close();
    s.Close();

    // The day row is written only when copyMealDishes reports every dish copied. Dishes of extra
    // meals are skipped without clearing that result. Dishes copied before a refusal stay in the
    // meal tables.
    if (checkDuplicate(bh, day)) return;
    if (copyMealDishes(bh, day)) writeDayRow(bh, day);
}

bool MenuTransfer::checkDuplicate(const QString& bh, const Day& day) {
    // intake[1], [2] and [3] are page 0's energy, protein and fat texts, the same indexes that
    // MenuNutrientMap gives for these three nutrients.
    const QString e = day.page0.intake[1], p = day.page0.intake[2], f = day.page0.intake[3];
    if (e.isEmpty() || p.isEmpty() || f.isEmpty()) {
        addError(bh + QStringLiteral(" --获取的能量、蛋白质、脂肪数值有空缺，不能录入"));
        return true;
    }
    // Energy is compared as a half-even rounded integer, and protein and fat by exact equality. A
    // row counts as a duplicate only when all three match, or when its code alone equals BH.
    const qint64 energy = RoundHalfEvenInt(numberOf(e).value_or(0));
    const double protein = numberOf(p).value_or(0), fat = numberOf(f).value_or(0);
    DbTable& t = *foodId_;
    for (t.First(); !t.Eof(); t.Next()) {
        if (t.FieldByName(Field::Code).asString() == bh) {
            addError(bh + QStringLiteral(" --文件名称重复，不能录入"));
            return true;
        }
        if (t.FieldByName(QStringLiteral("能量")).asInteger() == energy &&
            t.FieldByName(QStringLiteral("蛋白质")).asFloat() == protein &&
            t.FieldByName(QStringLiteral("脂肪")).asFloat() == fat) {
            addError(bh + QStringLiteral(" --营养素含量重复，不能录入"));
            return true;
        }
    }
    return false;
}

bool MenuTransfer::copyMealDishes(const QString& bh, const Day& day) {
    // The progress bar counts dishes. It returns to 0 on a meal refusal and at the end.
    if (dishProgress_) {
        dishProgress_->setMaximum(int(day.dishes.size()));
        dishProgress_->setPosition(0);
    }
    if (day.dishes.isEmpty()) {
        addError(bh + QStringLiteral("-- 源主库文件为空，不能导入"));
        return false;
    }
    bool all = true;
    for (const Dish& dish : day.dishes) {
        if (dishProgress_) dishProgress_->step();
        // An empty meal counts as 全日, and the dish is refused.
        if (dish.meal.isEmpty() || dish.meal == kAllDay) {
            addError(bh + QStringLiteral("-- 源主库“") + dish.name + QStringLiteral("” 餐别为全日，不能拷贝"));
            if (dishProgress_) dishProgress_->setPosition(0);
            all = false;
            continue;
        }
        const int meal = MenuMealIndex(dish.meal);
        if (meal < 0) {
            // The menu database has no tables for the extra meals.
            addError(bh + QStringLiteral("-- 源主库“") + dish.name + QStringLiteral("” 餐别为") + dish.meal +
                     QStringLiteral("，目标库没有此餐别，未拷贝"));
            continue;
        }
        // The key links ingredients to their dish: a cut key would link them
        // to another dish or to none.
        if (toGbk(bh + dish.name).size() > MenuDishTable().fields[dbFieldIndex(MenuDishTable().fields,
                                                                                Field::Link)].size) {
            addError(bh + QStringLiteral("-- 源主库“") + dish.name +
                     QStringLiteral("” 文件名与菜肴名称合计超过30个字节，不能拷贝"));
            all = false;
            continue;
        }
        if (!dishes_[size_t(meal)] || !ingredients_[size_t(meal)]) {
            addError(QStringLiteral("在拷贝 ") + bh + QStringLiteral(" 文件时，") + dish.meal +
                     QStringLiteral("目标库打开失败"));
            all = false;
            continue;
        }
        if (dish.foods.isEmpty()) {
            addError(QStringLiteral("源文件 ") + bh + QStringLiteral("  --") + dish.meal + QStringLiteral("辅库为空"));
            all = false;
            continue;
        }
        copyDish(bh, day, dish, meal);
    }
    if (dishProgress_) dishProgress_->setPosition(0);
    return all;
}

// The nutrient sums are built while each food is appended as an ingredient row in grams. The dish
// row then gets the totals, rounded by each nutrient's rule. For example, with per-row rounding,
// energies 120.5 and 80.5 round half-even to 120 and 80 and sum to 200, where the raw sum would be
// 201.
void MenuTransfer::copyDish(const QString& bh, const Day& day, const Dish& dish, int meal) {
    const auto& map = MenuNutrientMap();
    std::array<double, kMenuNutrients> sums{};
    const QString link = bh + dish.name;
    DbTable& s = *ingredients_[size_t(meal)];
    for (int i : dish.foods) {
        const Day::Food& f = day.foods[i];
        for (int k = 0; k < kMenuNutrients; ++k) {
            // A nutrient marker (trace, not measured) adds nothing.
            const double v = NutrientValueOrZero(f.y[size_t(map[size_t(k)].nutrient - 1)]);
            sums[size_t(k)] += map[size_t(k)].wholeRows ? RoundHalfEven(v) : v;
        }
        s.Append();
        s.FieldByName(Field::Link).setAsString(link);
        s.FieldByName(Field::Ingredient).setAsString(f.name);
        s.FieldByName(Field::Amount).setValue(f.amount);
        s.FieldByName(QStringLiteral("单位")).setAsString(QStringLiteral("克"));
        const QString shortName = shortFoodNameOf(f.name);
        // The short name is written only when the food name table has one for this food.
        if (!shortName.isEmpty()) s.FieldByName(QStringLiteral("原料简称")).setAsString(shortName);
        s.Post();
    }
    DbTable& m = *dishes_[size_t(meal)];
    m.Append();
    m.FieldByName(Field::FoodCode).setAsString(bh);
    m.FieldByName(QStringLiteral("名称")).setAsString(dish.name);
    m.FieldByName(Field::Link).setAsString(link);
    for (int k = 0; k < kMenuNutrients; ++k) {
        // The integer field (能量) is rounded half-even again after its rule.
        const double v = RoundByRule(map[size_t(k)].dishTotal, sums[size_t(k)]);
        DbField& field = m.FieldByName(QString::fromUtf16(map[size_t(k)].field));
        if (field.type() == DbFieldType::Integer)
            field.setAsInteger(RoundHalfEvenInt(v));
        else
            field.setAsFloat(v);
    }
    m.Post();
}

// The staple column is 通常 unless a dish names a kind. Side foods skip breakfast foods, foods
// outside the side groups or without a short name, and repeats. Only the first 30 distinct side
// foods are written to 副食1..30; later ones are still counted and marked.
void MenuTransfer::writeDayRow(const QString& bh, const Day& day) {
    DbTable& t = *foodId_;
    t.Append();
    t.FieldByName(Field::Code).setAsString(bh);
    QString staple = QStringLiteral("通常");
    for (const Dish& dish : day.dishes)
        if (const QString kind = StapleKindOf(dish.name); !kind.isEmpty()) staple = kind;  // the last one wins
    t.FieldByName(QStringLiteral("主食1")).setAsString(staple);
    QStringList used;
    for (const Day::Food& f : day.foods) {
        if (f.meal == kBreakfast) continue;
        const QString s = sideFoodNameOf(f.name);
        if (s.isEmpty() || used.contains(s)) continue;
        used << s;
        if (used.size() <= 30) t.FieldByName(QStringLiteral("副食%1").arg(used.size())).setAsString(s);
    }
    // The day's totals as result page 0 shows them; an empty text leaves the field alone.
    const auto& map = MenuNutrientMap();
    // The totals come from page 0's texts, not from the dish sums. A text that is not a number
    // leaves its field as appended.
    for (int k = 0; k < kMenuNutrients; ++k) {
        const std::optional<double> v = numberOf(day.page0.intake[size_t(map[size_t(k)].nutrient - 1)]);
        if (!v) continue;
        DbField& field = t.FieldByName(QString::fromUtf16(map[size_t(k)].field));
        if (field.type() == DbFieldType::Integer)
            field.setAsInteger(RoundHalfEvenInt(*v));
        else
            field.setAsFloat(*v);
    }
    t.Post();
    ++daysTransferred_;
}

// Empty when the food is not in the food name table.
QString MenuTransfer::shortFoodNameOf(const QString& food) const { return foodNameRows_.value(food).shortName; }

// Returns the short name of a food in a side food group, else an empty text. The first time a
// non-empty short name comes up in a run, the last food name row with that SwName is marked "*".
QString MenuTransfer::sideFoodNameOf(const QString& food) {
    const auto it = foodNameRows_.constFind(food);
    if (it == foodNameRows_.cend() || !IsSideFoodGroup(it->group)) return {};
    const QString s = it->shortName;
    if (s.isEmpty() || marked_.contains(s)) return s;
    // Marks are cleared at the start of a run, so only this run's mark counts.
    DbTable& t = *foodNames_;
    t.setFilter(DbFilter::Equal(QStringLiteral("SwName"), s));
    if (!t.IsEmpty()) {
        t.Last();
        t.Edit();
        t.FieldByName(Field::EditorMark).setAsString(QStringLiteral("*"));
        t.Post();
    }
    t.clearFilter();
    marked_.insert(s);
    return s;
}

void MenuTransfer::sayNotWritten() const {
    prompter().error(QString(), QStringLiteral("磁盘错误！\r菜单数据库“%1”没有写成：磁盘已满或不能写入。")
                                    .arg(QDir::toNativeSeparators(target_)));
}

// Order: commit the bulk writes, close the tables, sync each staged file, durably write the marker
// and sync the stage, then rename the files in. A failure before the marker leaves the target as
// it was, and the stage goes with stage_. A failure while renaming leaves some tables replaced and
// others not, and the result is false.
bool MenuTransfer::Commit() {
    try {
        for (auto& b : bulk_) b->commit();
    } catch (const DbError& e) {
        qWarning("%s", e.what());
        sayNotWritten();
        return false;
    }
    closeTables();
    KillPoint("menu database: staged tables committed");
    const QString stage = stage_->path() + u'/';
    // The data is flushed before the marker exists, so a marked stage never refers to unwritten
    // tables.
    for (const QString& name : staged_) syncPath(stage + name, false);
    // The marker says the stage is complete: from here a kill is finished by
    // the next run instead of being discarded.
    {
        if (!WriteFileDurably(stage + kStageMarker, staged_.join(u'\n').toUtf8())) {
            sayNotWritten();
            return false;
        }
        syncPath(stage, true);
    }
    KillPoint("menu database: stage marked complete");
    const bool ok = renameStaged(stage, target_);
    KillPoint("menu database: every table renamed in");
    // Resetting stage_ removes the stage folder and anything still in it.
    stage_.reset();
    committed_ = ok;
    if (!ok) sayNotWritten();
    return ok;
}

// --- The batch of the window ------------------------------------------------------------------

bool Workspace0HasUnsavedFoods() {
    // True only when workspace 0's save flag is 1 and its food table has a row whose name is not
    // null. A table that cannot be read counts as true.
    if (ReadSaveAlter(0) != 1) return false;
    const QString working = programConfig().path(QStringLiteral("Working/"));
    const QString path = FindPathNoCase(working, programConfig().workspacePrefix() + QStringLiteral("0_s.dat"));
    if (path.isEmpty()) return false;
    try {
        DbTable t;
        t.setFolder(working);
        t.setTableName(QFileInfo(path).fileName());
        t.Open();
        t.setFilter(DbFilter::NotEqual(Field::Name, QVariant()));
        return t.RecordCount() > 0;
    } catch (const DbError&) {
        return true;  // unreadable: better asked once too often
    }
}

// Shows workspace 0 again on the first tab with every category.
void ReopenWorkspace0() {
    CloseWorkTables();
    shownDay().currentTab = 0;
    workspaceView().SelectTab(0);
    ShowCurrentWorkspace(1);
    dataModuleView().ShowAllCategoriesPressed();
}

MenuBatch::MenuBatch(const QString& sourceFolder, const QString& targetFolder)
    : source_(withSlash(sourceFolder)), transfer_(targetFolder) {}

MenuBatch::~MenuBatch() = default;

// Begin runs first, and a refusal there returns false before anything else. A missing source
// folder is reported but Start still returns true with no files, so Finish still commits the
// staged tables, emptied or not. Result refreshing stays off until Finish.
bool MenuBatch::Start(bool emptyTables) {
    if (!transfer_.Begin(emptyTables)) return false;
    refreshOff_.emplace(BusyMark::ResultRefresh);
    bool found = false;
    files_ = ListDietFiles(source_, &found);
    if (!found) prompter().message(QString(), QStringLiteral("目录不存在"), MsgIcon::Warning, MbOk, MbOk);
    // The day tables are replaced file by file: the workspace's components let go of them.
    CloseWorkTables();
    return true;
}

// One file per call, in name order; false once every file has been handled. A DbError from
// TransferFile leaves the call, and the batch's destruction then discards the stage.
bool MenuBatch::Step() {
    if (next_ >= files_.size()) return false;
    transfer_.TransferFile(source_ + files_[next_]);
    ++next_;
    KillPoint("menu database: a day transferred");
    return true;
}

bool MenuBatch::Finish() {
    // Refreshing is turned back on before the commit, whatever its result.
    refreshOff_.reset();
    return transfer_.Commit();
}

// False when Start refuses; otherwise every file is transferred and Commit's result returned.
bool RunMenuBatch(const QString& sourceFolder, const QString& targetFolder, bool emptyTables) {
    MenuBatch batch(sourceFolder, targetFolder);
    if (!batch.Start(emptyTables)) return false;
    while (batch.Step()) {
    }
    return batch.Finish();
}
