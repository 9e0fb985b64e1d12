#include "core/Sotra30Lifecycle.h"

#include <QDir>
#include <QFileInfo>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Sotra30Frame.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
#include "core/WorkspaceMove.h"
#include "core/Workspaces.h"
#include "platform/OwnFiles.h"
#include "platform/PathResolver.h"
#include "platform/PrivateFolder.h"
#include "platform/Prompter.h"

namespace {
const QString kOption = QStringLiteral("Option");
const QString kReset = QStringLiteral("Reset");
const QString kCloseTitle = QStringLiteral("退出提示");
}  // namespace

// --- Start-up ---------------------------------------------------------------------

void RemoveLeftoverFolders() {
    // A week moved into Working/ by a run that was killed: finished, or
    // undone when it had not got that far.
    FinishWorkspaceMove();
    // Received files are unpacked into folders named by QTemporaryDir; a run
    // that was killed leaves them behind, and an export killed while writing
    // its workbook into UserFile/ its temporary file.
    // The program's folders live for one run and are emptied at its end; one
    // that is a link would have the program write into and empty the folder
    // it names. The link alone goes (that folder stays as it is), and the
    // program makes its own folder when it needs one.
    for (const char* scratch : {"Working", "Temp_", "UpDate"})
        RemoveOwnLink(FindPathNoCase(programConfig().programFolder, QLatin1String(scratch)));
    RemoveLeftoverTempFolders();
    RemoveLeftoverWrites(programConfig().path(QStringLiteral("UserFile")), QStringLiteral(".xlsx"));
    ClearAndRemoveFolder(QStringLiteral("Temp_/"));
    ClearAndRemoveFolder(QStringLiteral("UpDate/Skins/"));
    ClearAndRemoveFolder(QStringLiteral("UpDate/UpTemp/"));
    // Workspaces carry over to this run; an older run may have left them
    // open to other users.
    const QString working = programConfig().path(QStringLiteral("Working"));
    if (QFileInfo(working).isDir() && MakePrivateFolder(working)) ClosePrivateFolderFiles(working);
}

void ReadStartupOptions() {
    ResetOptionsMemory();
    RunState& rs = runState();
    rs.shown.currentDishRecNo = 0;
    rs.shown.currentDishCategory = 16;

    rs.config.saveMode = ReadOptionInteger(kOption, QStringLiteral("SaveDefault"), 0);
    rs.config.resetMarker = ReadOptionString(kOption, kReset);
    GetFileVersionText(rs.config.versionText, rs.config.versionNumber);
    rs.config.referenceMode = ReadOptionInteger(QStringLiteral("参考摄入量方式"), QStringLiteral("Int"), 2);
    rs.config.titleText = MakeTitleText(rs.config.versionText);
}

bool OpenPersonTable() {
    if (!QFileInfo::exists(programConfig().path(QStringLiteral("SdbFile/RyRNI.dat")))) return false;
    TDataModule1* dm = DataModule1();
    if (!dm) return false;
    if (!OpenTableAt(dm->DBTable_Ry, QStringLiteral("SdbFile/"), QStringLiteral("RyRNI.dat"), false))
        return false;
    const QString row = programConfig().labelMode() ? QStringLiteral("Yybq") : QStringLiteral("Names");
    if (dm->DBTable_Ry.FindField(Field::Name) && !dm->FindPersonByName(row))
        dm->DBTable_Ry.First();
    return true;
}

bool RyTableHasField(const QString& name) {
    TDataModule1* dm = DataModule1();
    return dm && dm->DBTable_Ry.Active() && dm->DBTable_Ry.FindField(name) != nullptr;
}

QString BaseDataUpgradeMessage() {
    RunState& rs = runState();
    if (rs.config.resetMarker != QLatin1String("88")) {
        rs.config.resetMarker = QStringLiteral("88");
        return QStringLiteral("基础数据升级，点击[OK]更新数据。");
    }
    return QStringLiteral("点击[OK]按钮，继续完成本次升级的剩余部分。");
}

QString StartupDataFile(const QStringList& arguments) {
    if (arguments.isEmpty() || arguments.first() == kRestartMarker) return {};
    return arguments.first();
}

void ClearStoredResetMarker() {
    if (programConfig().resetMarker == QLatin1String("88")) WriteOptionString(kOption, kReset, QString());
}

bool ApplyUpdateCheckSetting(QString& panel3) {
    if (ReadOptionInteger(kOption, QStringLiteral("UpData"), -1) == 1) {
        panel3 = QStringLiteral(" 自动升级: 打开");
        return true;
    }
    // A boolean setting: the boolean writer's "0".
    WriteOptionInteger(kOption, QStringLiteral("UpData"), 0);
    panel3 = QStringLiteral(" 自动升级: 关闭");
    return false;
}

// --- Close -------------------------------------------------------------------------

bool AskSaveChangedDays(ShutdownView& view) {
    static const QString kDays = QStringLiteral("日一二三四五六");
    const QStringList buttons{QStringLiteral("保存"), QStringLiteral("全部保存"), QStringLiteral("不保存"),
                              QStringLiteral("取消")};
    bool goOn = true;
    for (int n = 0; n <= 6; ++n) {
        if (ReadSaveAlter(n) != 1) continue;
        const QString text = QStringLiteral("\n  周") + kDays[n] + QStringLiteral("数据已更改，要保存吗？");
        const int answer = prompter().choose(kCloseTitle, text, MsgIcon::Question, buttons, 0);
        if (answer == 0) {
            // A day whose save failed or was cancelled keeps the window open,
            // whatever is answered for the later days.
            if (!view.SaveDayByTab(n)) goOn = false;
        } else if (answer == 1) {
            for (int d = 0; d <= 6; ++d) {
                if (ReadSaveAlter(d) != 1) continue;
                // A day that could not be saved keeps the window open rather
                // than losing its changes.
                if (!view.SaveDayByTab(d)) goOn = false;
            }
            return goOn;
        } else if (answer == 2) {
            // 不保存: this day's changes are given up; an earlier failed save still holds.
        } else {  // 取消, or the box closed
            return false;
        }
    }
    return goOn;
}

bool AskSaveWeek(ShutdownView& view) {
    if (ReadSaveAlter(10) != 1) return true;
    const int answer =
        prompter().choose(kCloseTitle, QStringLiteral("\n  数据已更改，要保存吗？"), MsgIcon::Question,
                          {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}, 0);
    if (answer == 0) return view.SaveWeek();
    return answer == 1;
}

void ResetChangeFlags() {
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 10}) {
        WriteDialogFlag(QStringLiteral("1"), n);
        WriteSaveAlter(QStringLiteral("0"), n);
    }
}

void CloseAllAndCleanUp(ShutdownView& view) {
    view.CloseEntryWindowsForExit();
    if (TDataModule1* dm = DataModule1()) {
        for (DbTable* t :
             {&dm->DBTable_CX, &dm->DBTable_PrintBJ, &dm->DBTable_SWCF, &dm->DBTable_RNI, &dm->DBTable_Ry,
              &dm->DBTable_CyBaseM, &dm->DBTable_CyBaseS, &dm->DBTable_CyBaseT, &dm->DBTable_CYName,
              &dm->DBTable_OldCY0, &dm->DBTable_OldYy, &dm->DBTable_NRV, &dm->DBTable_XsYYcDRIs})
            t->Close();
        CloseWorkTables();
    }
    ClearAndRemoveFolder(QStringLiteral("Working/"));
    RemoveLeftoverTempFolders();
    ClearAndRemoveFolder(QStringLiteral("Temp_/"));
    ClearAndRemoveFolder(QStringLiteral("UpDate/"));
    nameLists().FoodNameList.clear();
    nameLists().DishNameList.clear();
}

bool FormClose(ShutdownView& view) {
    RunState& rs = runState();
    rs.config.resetMarker = ReadOptionString(kOption, kReset);
    if (rs.config.resetMarker == QLatin1String("88")) {
        try {
            CloseAllAndCleanUp(view);
        } catch (...) {
            // The restart goes ahead whatever the clean-up met.
        }
        view.RestartProgram();
        return true;
    }
    if (isBusy(BusyMark::UpdateCheck)) {
        const int answer = prompter().choose(
            kCloseTitle, QStringLiteral("\n  正在升级验证中，建议稍后再退出。"), MsgIcon::Warning,
            {QStringLiteral("稍后退出"), QStringLiteral("继续退出"), QStringLiteral("取消")}, 0);
        return answer == 1;  // 继续退出: no prompts, no clean-up
    }
    view.PostWorkspaceEdits();
    const int s = ReadOptionInteger(kOption, QStringLiteral("SaveDefault"), 0);
    bool goOn = true;
    if (s == 0 && rs.config.saveMode == 0)
        goOn = AskSaveChangedDays(view);
    else if ((s == 0 && rs.config.saveMode == 1) || s == 1)
        goOn = AskSaveWeek(view);
    if (!goOn) return false;
    ResetChangeFlags();
    view.SaveWindowPosition();
    CloseAllAndCleanUp(view);
    return true;
}
