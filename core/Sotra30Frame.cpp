/*
 * Turns settings and the frame's state into the texts, flags and positions the main window shows,
 * without touching any widget. Entry-mode texts and hints depend only on the mode, while the
 * toggle and the stored mode go through the [MDbBox] value and runState(). The save-menu functions
 * map a SaveMenuInput to captions, and leave a caption empty where the window keeps its own.
 * Window positions are read from and written to the option store, and are fitted to the screen's
 * free area before use. Shell registration writes a file association and registry values, and
 * reports whether every write succeeded.
 */
#include "core/Sotra30Frame.h"

#include <QFileInfo>

#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_scramble.h"
#include "core/Unit_Pub_settings.h"
#include "platform/RegistryStore.h"

namespace {
// Gives the full path under SdbFile/Image only when that file exists. A missing glyph therefore
// yields an empty string rather than a path that cannot be loaded.
QString existingImage(const QString& name) {
    const QString p = programConfig().path(QStringLiteral("SdbFile/Image/") + name);
    return QFileInfo::exists(p) ? p : QString();
}
}  // namespace

EntryModeTexts EntryModeTextsFor(int mode) {
    EntryModeTexts t;
    // Any mode other than ListMode gets the dish-mode texts, so an unknown mode number shows the
    // dish layout.
    if (mode == ListMode) {
        t.modeButtonCaption = QStringLiteral(">\n>\n>");
        t.lrswCaption = QStringLiteral("录入食物");
        t.slswCaption = QStringLiteral("速录食物");
        t.moveHint = QStringLiteral("食材列表模式");
        t.moveGlyph = existingImage(QStringLiteral("Move2.BMP"));
        t.grid1Col0Title = QStringLiteral("食物名称");
        t.dishPanelVisible = false;
        t.excel2Enabled = true;
    } else {
        t.modeButtonCaption = QStringLiteral("<\n<\n<");
        t.lrswCaption = QStringLiteral("录入配料");
        t.slswCaption = QStringLiteral("速录配料");
        t.moveHint = QStringLiteral("带量食谱模式");
        t.moveGlyph = existingImage(QStringLiteral("Move1.BMP"));
        t.grid1Col0Title = QStringLiteral("菜肴配料");
        t.dishPanelVisible = true;
        t.excel2Enabled = false;
    }
    return t;
}

// Any mode other than ListMode gets the second hint.
QString ModeButtonHint(int mode) {
    return mode == ListMode ? QStringLiteral("打开菜肴名称窗口，切换到 [带量食谱] 模式")
                            : QStringLiteral("关闭菜肴名称窗口，切换到 [食材列表] 模式");
}

QString EntryButtonHint(int mode) {
    return mode == ListMode ? QStringLiteral("从食物成分库录入食物")
                            : QStringLiteral("从食物成分库录入菜肴配料");
}

// A DishMode state becomes ListMode; any other value, ListMode or unknown, becomes DishMode. The
// stored value is written first, and runState() is updated whatever that write returns.
int ToggleEntryModeState() {
    RunState& rs = runState();
    const int next = rs.shown.entryMode == DishMode ? ListMode : DishMode;
    WriteMDbBox(next == DishMode ? 1 : 0);
    rs.shown.entryMode = next;
    rs.shown.rememberedEntryMode = next;
    return next;
}

// Only a stored 1 means DishMode; 0 or any other number reads as ListMode.
int StoredEntryMode() {
    return ReadMDbBox() == 1 ? DishMode : ListMode;
}

// Panel 3 and any panel past 4 get an empty text. ApplyUpdateCheckSetting fills panel 3's text.
QString EmptyStatusText(int panel) {
    switch (panel) {
        case 0:
            return QStringLiteral(" 重量属性:");
        case 1:
            return QStringLiteral(" 就餐人数:");
        case 2:
            return QStringLiteral(" 保存模式:");
        case 4:
            return QStringLiteral(" 文件路径:");
        default:
            return {};
    }
}

// The summary tab always enables the menus but sets meal captions only when it has food rows. A
// day tab does both only when its shown table has rows.
SaveMenuState ComputeSaveMenuState(const SaveMenuInput& in) {
    SaveMenuState s;
    if (in.onSummary) {
        s.enable = true;
        s.setMealCaptions = in.summaryHasFoods;
    } else {
        s.enable = !in.shownTableEmpty;
        s.setMealCaptions = !in.shownTableEmpty;
    }
    // A non-zero SaveDefault takes precedence over the current save mode for the main captions.
    // n1Save and n2Save stay empty here and are filled below for a day tab only, so on the summary
    // tab they are left as they are.
    if (in.saveDefault != 0) {
        s.nSave1 = QStringLiteral("保存一周数据");
        s.n0LSave = QStringLiteral("一周数据另存为...");
        s.nLSave1 = in.onSummary ? QStringLiteral("保存(汇总)") : QStringLiteral("保存(当日)");
    } else if (in.onSummary) {
        s.nSave1 = QStringLiteral("保存(汇总)");
    } else if (in.currentSaveMode == 1) {
        s.nSave1 = s.n1Save = s.n2Save = QStringLiteral("保存(一周)");
        s.nLSave1 = QStringLiteral("保存(当日)");
        s.n0LSave = QStringLiteral("一周数据另存为...");
    } else {
        s.nSave1 = s.n1Save = s.n2Save = QStringLiteral("保存(当日)");
        s.nLSave1 = QStringLiteral("保存一周数据");
        s.n0LSave = QStringLiteral("当日数据另存为...");
    }
    // The grid pop-ups name the two kinds of save on a day tab by the week
    // mode (the setting or the mode of the last opened file).
    if (!in.onSummary) {
        // Only SaveDefault 1 counts here, not any non-zero value. With SaveDefault 2 and saveMode
        // 0, nSave1 takes the week wording above while n1Save and n2Save get 保存(当日).
        const bool week = in.saveDefault == 1 || in.currentSaveMode == 1;
        s.n1Save = s.n2Save = week ? QStringLiteral("保存(一周)") : QStringLiteral("保存(当日)");
        s.gridLSave1 = week ? QStringLiteral("保存当日数据") : QStringLiteral("保存一周数据");
    }
    s.otherItemsVisible = !in.labelMode;
    return s;
}

MealSaveCaptions ComputeMealSaveCaptions(bool labelMode, const QString& pressedMeal) {
    MealSaveCaptions c;
    c.visible = !labelMode;
    // The whole-day button, or no pressed meal, disables the item under the three-meal caption.
    // Any other meal name goes into the caption: 早餐 gives 保存早餐数据.
    if (pressedMeal == QStringLiteral("全日") || pressedMeal.isEmpty()) {
        c.caption = QStringLiteral("保存三餐记录");
        c.enabled = false;
        return c;
    }
    c.enabled = true;
    c.caption = QStringLiteral("保存") + pressedMeal + QStringLiteral("数据");
    return c;
}

// The caption offers the kind of save the mode does not do: a non-zero mode names the day save, 0
// names the week save.
QString OtherSaveCaption(int saveMode) {
    return saveMode != 0 ? QStringLiteral("保存当日数据") : QStringLiteral("保存一周数据");
}

// Only the value 1 counts as saved.
bool WindowPositionSaved() {
    return ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("Window"), 0) == 1;
}

WindowPosition ReadWindowPosition() {
    const QString w = QStringLiteral("Windows");
    WindowPosition p;
    p.top = ReadOptionInteger(w, QStringLiteral("Top"), 1);
    p.left = ReadOptionInteger(w, QStringLiteral("Left"), 1);
    p.width = ReadOptionInteger(w, QStringLiteral("Width"), 973);
    p.height = ReadOptionInteger(w, QStringLiteral("Height"), 730);
    p.splitter = ReadOptionInteger(w, QStringLiteral("Splitter"), 236);
    return p;
}

// fit clamps in 64 bits so that sums such as left plus width cannot overflow int. qMax(low, high)
// keeps the range non-empty when the window is larger than the area, which pins the value to the
// low edge.
WindowPosition FitWindowPosition(const WindowPosition& stored, const QRect& available, const QSize& minimum) {
    WindowPosition p = stored;
    // In 64 bits: the stored numbers may be anything an int holds.
    auto fit = [](qint64 v, qint64 low, qint64 high) { return int(qBound(low, v, qMax(low, high))); };
    p.width = fit(stored.width, qMin(minimum.width(), available.width()), available.width());
    p.height = fit(stored.height, qMin(minimum.height(), available.height()), available.height());
    // The size is raised back to the minimum after fitting, so a minimum larger than the area
    // wins. With an area width of 700 and a minimum of 800, the low bound is 700 and the width
    // ends at 800. Left is then pinned to the area's left edge.
    p.width = qMax(p.width, minimum.width());
    p.height = qMax(p.height, minimum.height());
    p.left = fit(stored.left, available.left(), qint64(available.left()) + available.width() - p.width);
    p.top = fit(stored.top, available.top(), qint64(available.top()) + available.height() - p.height);
    // The splitter stays between 0 and the fitted height, not the stored one.
    p.splitter = fit(stored.splitter, 0, p.height);
    return p;
}

// Centres within the area less the frame, then fits against that reduced area. With an area centre
// x of 959 and a width of 973, left is 959 minus 486, which is 473.
WindowPosition FirstWindowPosition(const QSize& size, const QRect& available, const QMargins& frame,
                                   const QSize& minimum) {
    const QRect area = available.marginsRemoved(frame);
    WindowPosition p;
    p.width = size.width();
    p.height = size.height();
    p.left = area.center().x() - p.width / 2;
    p.top = area.center().y() - p.height / 2;
    return FitWindowPosition(p, area, minimum);
}

// Each result is ANDed after its call, so every write is attempted even after one fails. The
// result is false when any write fails. Only ListMode writes 0.
bool WriteWindowPosition(const WindowPosition& pos, int entryMode) {
    const QString w = QStringLiteral("Windows");
    bool ok = WriteOptionInteger(w, QStringLiteral("Top"), pos.top);
    ok = WriteOptionInteger(w, QStringLiteral("Left"), pos.left) && ok;
    ok = WriteOptionInteger(w, QStringLiteral("Width"), pos.width) && ok;
    ok = WriteOptionInteger(w, QStringLiteral("Height"), pos.height) && ok;
    ok = WriteOptionInteger(w, QStringLiteral("Splitter"), pos.splitter) && ok;
    ok = WriteMDbBox(entryMode == ListMode ? 0 : 1) && ok;
    return ok;
}

QString ReadSignature() {
    return DecodeSignature(ReadOptionString(QStringLiteral("WordDot"), QStringLiteral("Footer")));
}

// When the panel shows anything other than the base text, it returns to the base text. Otherwise
// the signature is read anew, so a changed footer shows on the next tick.
QString NextLogoText(const QString& shown, const QString& baseText) {
    if (shown != baseText) return baseText;
    return ReadSignature();
}

// An empty version text gives the bare name, with no trailing space.
QString MakeTitleText(const QString& versionText) {
    return versionText.isEmpty() ? QStringLiteral("Sotra") : QStringLiteral("Sotra ") + versionText;
}

// Label mode picks the file type. Every registry write is attempted, and the result is false if
// the association or any value failed.
bool RegisterShell() {
    const RunState& rs = runState();
    const QString ext = rs.config.labelMode() ? QStringLiteral(".Ybq") : QStringLiteral(".Dtx");
    bool ok = RegisterFileAssociation(ext, QStringLiteral("Software\\MELVO"), QStringLiteral("Sotra"), 0,
                                      rs.config.path(QStringLiteral("Sotra")));
    RegistryStore reg;
    const QString edition = QStringLiteral("Software\\MELVO\\Shell\\Edition");
    ok = reg.writeString(edition, QStringLiteral("Version Serial"), rs.config.versionText) && ok;
    ok = reg.writeString(edition, QStringLiteral("Version ID"), rs.config.versionNumber) && ok;
    ok = reg.writeString(QStringLiteral("Software\\MELVO\\Shell\\PathName"), QStringLiteral("Path"),
                         rs.config.programFolder) &&
         ok;
    return ok;
}
