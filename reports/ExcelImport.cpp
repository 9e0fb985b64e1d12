#include "reports/ExcelImport.h"

#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "evaluation/DefaultSettings.h"
#include "plan/FoodNutrients.h"
#include "plan/PlanGrids.h"
#include "platform/BoundedFile.h"
#include "platform/DbTable.h"
#include "platform/DurableFile.h"
#include "platform/Prompter.h"
#include "platform/TextCodec.h"
#include "platform/WriteFailure.h"
#include "reports/SpreadsheetReader.h"

namespace {

const QString kWorking = QStringLiteral("Working/");
const QStringList& meals() {
    static const QStringList m{QStringLiteral("早餐"),   QStringLiteral("午餐"),   QStringLiteral("晚餐"),
                               QStringLiteral("早加餐"), QStringLiteral("午加餐"), QStringLiteral("晚加餐")};
    return m;
}

QString cellText(const CellValue* v) {
    if (!v) return QString();
    if (const auto* t = std::get_if<QString>(v)) return *t;
    if (const auto* d = std::get_if<double>(v)) return FloatToText(*d);
    return QString();
}

void showFailure() {
    prompter().message(QStringLiteral("运行提示"), QStringLiteral("打开 Excel 文件失败"), MsgIcon::Warning, MbOk, MbOk);
}

// A food of the list with what the day's row gets.
struct PreparedFood {
    bool known = false;
    QString category;  // the food's 类别3
    NutrientVector values{};
};

// A file's bytes as they were, or its absence.
struct SavedFile {
    QString path;
    bool existed = false;
    QByteArray bytes;
};

bool saveFile(const QString& path, SavedFile& out) {
    out.path = path;
    out.existed = QFileInfo::exists(path);
    if (!out.existed) return true;
    const BoundedRead r = ReadFileBounded(path, 16 << 20);
    out.bytes = r.bytes;
    return r.status == BoundedReadStatus::Ok;
}

// Puts the file back as it was (a file that still is so is left alone);
// why not, when it could not be.
QString restoreFile(const SavedFile& f) {
    if (!f.existed) {
        if (::unlink(QFile::encodeName(f.path).constData()) == 0 || errno == ENOENT) return {};
        return WriteFailureReason(errno);
    }
    const BoundedRead now = ReadFileBounded(f.path, 16 << 20);
    if (now.status == BoundedReadStatus::Ok && now.bytes == f.bytes) return {};
    return WriteFileDurably(f.path, f.bytes).reason;
}

// Whether two files hold the same bytes (a file too large to compare does not).
bool sameBytes(const QString& a, const QString& b) {
    const BoundedRead x = ReadFileBounded(a, 16 << 20);
    if (x.status != BoundedReadStatus::Ok) return false;
    const BoundedRead y = ReadFileBounded(b, 16 << 20);
    return y.status == BoundedReadStatus::Ok && x.bytes == y.bytes;
}

// The day's table files copied aside, and put back after a failed write.
struct DayFilesAside {
    QStringList files;
    QString folder;

    bool copy(const QString& asideFolder, const QStringList& paths) {
        folder = asideFolder;
        files = paths;
        for (const QString& f : files) {
            const QString to = aside(f);
            if (QFileInfo::exists(f) && !CopyFileTo(f, to)) return false;
        }
        return true;
    }
    // The first file that could not be put back, and why (DiskErrorText);
    // none when every file is as it was.
    struct NotRestored {
        QString file;
        QString why;
    };
    NotRestored putBack() const {
        NotRestored first;
        const auto note = [&first](const QString& f, const QString& why) {
            if (first.file.isEmpty()) first = {f, why};
        };
        // Each file replaced whole: a kill here leaves every file old or new.
        for (const QString& f : files) {
            if (!QFileInfo::exists(aside(f))) {
                if (::unlink(QFile::encodeName(f).constData()) != 0 && errno != ENOENT)
                    note(f, WriteFailureReason(errno));
                continue;
            }
            // A failed write that left the file as it was needs no copy,
            // which a full disk would refuse.
            if (sameBytes(aside(f), f)) continue;
            QString error, why;
            if (!CopyFileTo(aside(f), f, &error, &why)) {
                qWarning("Excel import: not put back: %s", qPrintable(error));
                note(f, why);
            }
        }
        return first;
    }
    QString aside(const QString& f) const { return folder + u'/' + QFileInfo(f).fileName(); }
};

QString fieldName(int k) {
    return nutrientFieldName(k + 1);
}

}  // namespace

ImportedList ReadImportedFoodList(const Sheet& sheet, const std::function<bool(const QString&)>& isFood) {
    QHash<int, const CellValue*> names;
    QHash<int, const CellValue*> amounts;
    for (const Cell& c : sheet.cells) {
        if (c.col == 1) names.insert(c.row, &c.value);
        if (c.col == 2) amounts.insert(c.row, &c.value);
    }
    ImportedList out;
    // Our export titles the amounts with the unit the day kept them in.
    const QString amountTitle = cellText(amounts.value(1));
    if (amountTitle.startsWith(QStringLiteral("用量(")) && amountTitle.endsWith(u')'))
        out.unitFactor = std::max(1, WeightUnitFactor(amountTitle.mid(3, amountTitle.size() - 4)));
    QString current;
    // A text naming a meal is a heading; the meals named within its first
    // 10 bytes (as the original counted them, in GBK) start that meal.
    const auto heading = [&](const QString& t) {
        // Our own export lists 午餐肉 as a food: a food's name is never a heading.
        if (isFood && isFood(t)) return false;
        bool any = false;
        for (const QString& m : meals()) any = any || t.contains(m);
        if (!any) return false;
        const QString head = fromGbk(toGbkCut(t, 10));
        for (const QString& m : meals()) {
            if (!head.contains(m)) continue;
            out.items.push_back({true, m, QString(), std::nullopt});
            current = m;
        }
        return true;
    };
    heading(cellText(names.value(3)));
    for (int row = 4; row <= kMaxSpreadsheetRow; ++row) {
        const QString t = cellText(names.value(row));
        if (t.isEmpty() || t.contains(QStringLiteral("总摄入量")) || t.contains(QStringLiteral("平均摄入量"))) break;
        if (heading(t)) continue;
        ImportedItem food{false, current, t, std::nullopt};
        if (const CellValue* a = amounts.value(row)) {
            if (const auto* d = std::get_if<double>(a)) {
                food.amount = *d;
            } else if (const auto* s = std::get_if<QString>(a); s && !s->trimmed().isEmpty()) {
                bool ok = false;
                const double v = TextToFloat(s->trimmed(), &ok);
                if (!ok || !std::isfinite(v)) {
                    out.ok = false;
                    out.error = QStringLiteral("row %1: the amount is not a number").arg(row);
                    out.items.clear();
                    return out;
                }
                food.amount = v;
            }
        }
        out.items.push_back(std::move(food));
    }
    return out;
}

QString ChooseExcelImportFile() {
    return prompter().openFileName(QStringLiteral("打开Excel数据文件"),
                                   programConfig().path(QStringLiteral("UserFile/")),
                                   QStringLiteral("Excel(*.xlsx);;Excel 97-2003工作簿(*.xls)"));
}

namespace {

// Every food of the list looked up in the food table and computed from its
// amount; false when a food of the table has no amount or cannot be computed.
bool PrepareFoods(const ImportedList& list, DbTable& foods, std::vector<PreparedFood>& prepared) {
    const NutrientSettings settings = ReadNutrientSettings();
    for (size_t i = 0; i < list.items.size(); ++i) {
        const ImportedItem& item = list.items[i];
        if (item.heading) continue;
        PreparedFood& p = prepared[i];
        p.known = foods.Active() && LocateFood(foods, nameLists().FoodNameList, item.name);
        if (!p.known) continue;
        // A food of the table is computed from its amount: none is an error.
        if (!item.amount) return false;
        p.category = foods.FieldByName(Field::Group3).asString();
        const NutrientResult r = ComputeNutrientValues(ReadFoodContent(foods), *item.amount,
                                                       list.unitFactor, MenuFoodRow, settings);
        if (!r.ok) return false;
        p.values = r.values;
    }
    return true;
}

// The list's meal headings and foods as the day's dish and food rows, each
// table in one transaction; the amounts in the day's own unit.
void WriteImportedRows(TDataModule1& d, const ImportedList& list, const std::vector<PreparedFood>& prepared,
                       int unitFactor) {
    DbTable& dishes = d.DBSave_MCY;
    DbTable& rows = d.DBSave_CY;
    DbBulkWrite dishWrite(dishes);
    DbBulkWrite rowWrite(rows);
    for (size_t i = 0; i < list.items.size(); ++i) {
        const ImportedItem& item = list.items[i];
        const QString link = item.meal + QStringLiteral("食谱");
        if (item.heading) {
            dishes.Append();
            dishes.FieldByName(Field::DishName).setAsString(link);
            dishes.FieldByName(Field::Meal).setAsString(item.meal);
            dishes.FieldByName(Field::Link).setAsString(link);
            dishes.Post();
            continue;
        }
        rows.Append();
        rows.FieldByName(Field::Name).setAsString(item.name);
        rows.FieldByName(Field::Meal).setAsString(item.meal);
        rows.FieldByName(Field::Link).setAsString(link);
        if (item.amount)
            rows.FieldByName(Field::Amount)
                .setAsFloat(ConvertWeightAmount(*item.amount, list.unitFactor, unitFactor));
        const PreparedFood& p = prepared[i];
        if (p.known) {
            rows.FieldByName(Field::Category).setAsString(p.category);
            for (int k = 0; k < kNutrientCount; ++k)
                rows.FieldByName(fieldName(k)).setAsFloat(p.values[size_t(k)]);
        }
        rows.Post();
    }
    rowWrite.commit();
    dishWrite.commit();
}

}  // namespace

ReceivedWorkbook ReceiveExcelFile(const QString& file) {
    // The received file is read from a private copy of our own.
    if (!EnsureSubfolder(QStringLiteral("Temp_"))) {
        showFailure();
        return {};
    }
    ReceivedWorkbook r;
    r.folder = std::make_shared<QTemporaryDir>(runState().config.path(QStringLiteral("Temp_/xlsx-XXXXXX")));
    const BoundedRead received = ReadFileBounded(file, kMaxSpreadsheetFileBytes);
    const QString copy = r.folder->filePath(QStringLiteral("book"));
    if (!r.folder->isValid() || received.status != BoundedReadStatus::Ok ||
        !WriteFileDurably(copy, received.bytes, {.scratch = true})) {
        showFailure();
        return {};
    }
    r.copy = copy;
    return r;
}

ExcelImportOutcome ImportReadWorkbook(const QString& file, const ReceivedWorkbook& received,
                                      const SpreadsheetRead& book) {
    RunState& rs = runState();
    TDataModule1* dmp = DataModule1();
    if (!dmp) {
        showFailure();
        return ExcelImportOutcome::Failed;
    }
    TDataModule1& d = *dmp;
    if (!received.folder || !book.ok) {
        qWarning("Excel import refused %s: %s", qPrintable(file), qPrintable(book.error));
        showFailure();
        return ExcelImportOutcome::Failed;
    }
    DbTable& foods = d.DBTable_SWCF;
    const ImportedList list = ReadImportedFoodList(book.sheets[size_t(book.activeSheet)], [&](const QString& t) {
        return foods.Active() && LocateFood(foods, nameLists().FoodNameList, t);
    });
    if (!list.ok) {
        qWarning("Excel import refused %s: %s", qPrintable(file), qPrintable(list.error));
        showFailure();
        return ExcelImportOutcome::Failed;
    }
    // A workbook that is no food list changes neither the day nor its settings.
    if (std::none_of(list.items.begin(), list.items.end(), [](const ImportedItem& i) { return !i.heading; })) {
        prompter().message(QStringLiteral("运行提示"), QStringLiteral("工作表中没有食物，没有导入数据。"),
                           MsgIcon::Information, MbOk, MbOk);
        return ExcelImportOutcome::NoFoods;
    }

    // The rows go into the shown day, or into day 0 when the summary is shown.
    workspaceView().ClearResultPanels();
    if (rs.shown.onSummary()) {
        rs.shown.currentTab = 0;
        workspaceView().SelectTab(0);
    }
    const int n = rs.shown.currentTab;
    const QString name = rs.config.workspacePrefix() + QString::number(n);
    const QStringList tableFiles{rs.config.path(kWorking + name + QStringLiteral("_M.dat")),
                                 rs.config.path(kWorking + name + QStringLiteral("_s.dat"))};

    // A day that holds rows keeps the settings its rows were computed under;
    // an empty one gets the defaults, as a new day does. Either way the new
    // rows are computed under the settings the day is shown with.
    CloseWorkTables();
    bool filled = !ReadWeightUnitName(DayIniPath(n)).isEmpty();
    try {
        filled = filled && std::any_of(tableFiles.begin(), tableFiles.end(), [](const QString& f) {
                     return QFileInfo::exists(f) && dbFileHasRows(f);
                 });
    } catch (const DbError&) {
        filled = false;  // the write below meets the damage and fails
    }
    std::vector<SavedFile> settingsBefore;
    DayFilesAside aside;
    bool ok = true;
    for (int k = 0; k <= 6 && ok; ++k) {
        SavedFile f;
        ok = saveFile(DayIniPath(k), f);
        settingsBefore.push_back(std::move(f));
    }
    ok = ok && aside.copy(received.folder->path(), tableFiles);
    bool settingsChanged = false;
    bool tablesTouched = false;
    try {
        if (ok && !filled) {
            settingsChanged = true;
            const DayStatusTexts status = ApplyDefaultSettings();
            ok = status.saved;
            if (ok) workspaceView().ApplyDayStatus(status);
        }
        // Every food looked up and computed before a row is written.
        std::vector<PreparedFood> prepared(list.items.size());
        // The day keeps its amounts in its own unit, whatever the sheet's.
        const int unitFactor = std::max(1, WeightUnitFactor(ReadWeightUnitName(DayIniPath(n))));
        ok = ok && PrepareFoods(list, foods, prepared);
        if (ok) {
            tablesTouched = true;
            ok = OpenOrCreateSaveCopies(kWorking, name);
        }
        if (ok) WriteImportedRows(d, list, prepared, unitFactor);
    } catch (const DbError& e) {
        qWarning("Excel import failed: %s", e.what());
        ok = false;
    }
    d.DBSave_MCY.Close();
    d.DBSave_CY.Close();

    if (!ok) {
        CloseWorkTables();
        // What could not be put back is named, with what the day lost by it.
        DayFilesAside::NotRestored notRestored;
        QStringList lost;
        if (tablesTouched) {
            notRestored = aside.putBack();
            if (!notRestored.file.isEmpty()) lost << QStringLiteral("导入前的数据没有恢复。");
        }
        if (settingsChanged) {
            bool settingsLost = false;
            for (const SavedFile& f : settingsBefore) {
                const QString r = restoreFile(f);
                if (r.isEmpty()) continue;
                settingsLost = true;
                if (notRestored.file.isEmpty()) notRestored = {f.path, r};
            }
            if (settingsLost) lost << QStringLiteral("导入前的设置没有恢复，现为默认设置。");
            workspaceView().ApplyDayStatus(ShowDayStatus());
        }
        OpenCurrentDay(kWorking, 0);
        showFailure();
        if (!notRestored.file.isEmpty()) {
            // The day now differs from what was saved: the close asks about it.
            MarkShownDayChanged();
            prompter().error(QString(), DiskErrorText(notRestored.file, notRestored.why) + u'\r' +
                                            lost.join(u'\r'));
        }
        return ExcelImportOutcome::Failed;
    }
    OpenCurrentDay(kWorking, 0);
    MarkShownDayChanged();
    return ExcelImportOutcome::Imported;
}

ExcelImportOutcome ImportDayFromExcelFile(const QString& file) {
    const ReceivedWorkbook received = ReceiveExcelFile(file);
    if (received.copy.isEmpty()) return ExcelImportOutcome::Failed;
    return ImportReadWorkbook(file, received, ReadSpreadsheet(received.copy));
}
