#pragma once
// Shared folder, file, text and layout routines. Sub-folder names are relative
// to the program folder (programConfig().programFolder); "\" separators and any
// letter case of stored Windows names are accepted.
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// --- Folders and files -------------------------------------------------------

// Deletes the plain files of <program folder><sub> and then the folder itself;
// errors are ignored, so a folder that still holds sub-folders stays. A
// missing folder, an empty `sub` and a `sub` leading outside do nothing; so
// does a folder reached through a link, and another user's files stay
// (ClearOwnFolder).
void ClearAndRemoveFolder(const QString& sub);

// Removes the folders in Temp_/ that QTemporaryDir made for a run or a save
// killed before it removed them ("<prefix>-XXXXXX"; any letters as prefix
// when empty): this user's folders only, a link never followed.
void RemoveLeftoverTempFolders(const QString& prefix = {});

// Removes the temporary files that a killed write of "<name><suffix>"
// (".xlsx") left in `folder`: marked names only (OwnTemporaryTemplate), this
// user's plain files.
void RemoveLeftoverWrites(const QString& folder, const QString& suffix);

// Makes <program folder><sub> (one level, mode 0700: it holds day data) when
// it is missing. A Working/, Temp_/ or UpDate/ that is a link counts as a
// failure: the program does not work in a folder it cannot clear. On failure shows
// "程序运行异常，重新运行软件或可恢复正常。Error: C0024" and returns false.
bool EnsureSubfolder(const QString& sub);

// Copies source over target through a temporary file that replaces target
// only when the whole copy was written; in a private folder the copy is
// private (0600). False (with the reason in *error)
// when the source cannot be read or the target cannot be written; then
// *writeReason holds the write's reason alone, for DiskErrorText (empty when
// the source could not be read).
bool CopyFileTo(const QString& source, const QString& target, QString* error = nullptr,
                QString* writeReason = nullptr);

// The file that could not be written and why (a full disk as a rule; `why`
// ends with its "。"), headed by the cause (WriteFailureHeading: "磁盘错误！"
// for a full disk, "文件名太长！", "没有写入权限！", ...).
QString DiskErrorText(const QString& file, const QString& why = {});

// Windows marks some unpacked files hidden. Linux has no such attribute and a
// leading dot would change the names that later steps open, so this does
// nothing; it stays so that the callers read as they do on Windows.
void HideFile(const QString& path);

// Opens a file, folder or web link with the desktop's default program. Extra
// parameters would mean starting a program with arguments; that is never done
// through the shell here, so a call with parameters opens nothing and returns
// false.
bool ShellOpen(const QString& file, const QString& parameters = {});

// Associates files with `extension` (".Dtx") with the program: a
// shared-mime-info package $XDG_DATA_HOME/mime/packages/<id>.xml and a desktop
// entry $XDG_DATA_HOME/applications/<id>.desktop whose Exec quotes
// programPath, <id> made from typeKey and extension ("melvo-dtx"). Then the
// desktop's caches are refreshed when their tools exist and DesktopToolsRun()
// allows it. Linux programs carry no icon resource, so iconIndex is not
// used. False when a file could not be written.
//
// Nothing is written through a link: when either file is a link or lies
// behind one (LinkOnTheWay, from $XDG_DATA_HOME down outside the home
// folder), neither is written, both go to `notWritten`, and the answer is
// still true.
bool RegisterFileAssociation(const QString& extension, const QString& typeKey, const QString& description,
                             int iconIndex, const QString& programPath, QStringList* notWritten = nullptr);

// Pieces of the association, for the caller and for tests.
QString XdgDataHome();  // no trailing '/'
QString AssociationId(const QString& typeKey, const QString& extension);
QString MimeTypeOf(const QString& typeKey, const QString& extension);
// One Exec argument quoted by the Desktop Entry rules, string escapes applied.
QString DesktopExecArgument(const QString& argument);

// --- Why a file could not be written --------------------------------------------

// Why no new file can be made in folder under name, in the user's words
// (WriteFailureReason): tries one (and removes it) and reads the system's
// answer; a name the save's own temporary file would make too long counts as
// too long. Empty when a file can be made.
QString WhyNoFileIn(const QString& folder, const QString& name);

// --- Waiting -----------------------------------------------------------------

// Lets pending events run until n milliseconds (times WaitScale) have passed;
// at least one round. Used between steps of a long job so the window stays
// responsive.
void WaitMs(int n);
// Factor applied to every WaitMs pause and to the notices' display times:
// 1 unless set here (the tests set 0).
double WaitScale();
void SetWaitScale(double scale);

// Whether the desktop's cache tools (update-mime-database,
// update-desktop-database) are run after the association or the installer
// changed their folders: true unless set here (the tests set false, so a test
// run leaves the real desktop alone).
bool DesktopToolsRun();
void SetDesktopToolsRun(bool run);

// --- Version and screen ------------------------------------------------------

// The program's version "2.7.7.16" and its 8-digit form "02070716".
void GetFileVersionText(QString& dotted, QString& eightDigit);
// The same from a version text of four numbers; false and both empty when it
// is not one.
bool VersionTexts(const QString& version, QString& dotted, QString& eightDigit);

struct ScreenLayout {
    int top = 10;
    int width = 1150;
    int height = 850;
    int topPanelHeight = 290;  // Panel_Top
    bool warn = false;         // the screen is smaller than 800×600
    QString title;             // of the warning, when warn
    QString text;
};
// Main-window geometry for a screen of the given size, and the warning to show
// on a screen below 800×600. The display mode is never switched.
ScreenLayout CheckScreenSize(const QSize& screen);
// Shows the warning of a layout when it has one.
void ShowScreenSizeWarning(const ScreenLayout& layout);

// --- Result-page layout ------------------------------------------------------

struct PanelLeft {
    QString name;  // objectName of the control
    int left;
};
struct ResultPageTitles {
    QStringList panels;  // every panel in this list shows `title`
    QString title;
    QList<PanelLeft> lefts;  // legend controls to move
};
// Titles of result page `page` (0..6) for the workspace tab captioned
// `tabCaption` ("汇总" is the summary); widths of Panel_FPai0 and Panel_FPai7
// place the legends of pages 4 and 5. Page 6 and others get no title.
ResultPageTitles SetResultPageTitles(int page, const QString& tabCaption, int fpai0Width, int fpai7Width);

struct ModeButtonLayout {
    int modeButtonHeight;  // ToolbarButton_Mode
    int circleTop;         // CirclePanel1
    int summaryTop;        // SpeedButton_HZ
    int moveTop;           // SpeedButton_Move
};
// Places the mode buttons of the side sheet xpTabSheet1 of height sheetHeight.
ModeButtonLayout LayoutModeButtons(int sheetHeight, int panel1Height, int circleHeight,
                                   int summaryButtonHeight);

struct CenteredPanel {
    int left;
    bool resetScroll;  // scroll the box's horizontal bar to 0 and repaint it
};
// Left of a panel of width panelWidth centred against a reference panel; the
// caller then waits WaitMs(10).
CenteredPanel CenterPanelInScrollBox(int panelWidth, int referenceWidth);

// --- Texts -------------------------------------------------------------------
// Searches work on characters, which on GBK text is the byte search without
// false matches inside two-byte characters.

// Text before the first c; the whole text when c does not occur.
QString TextBeforeChar(const QString& text, const QString& c);
// Text after the first c; empty when c does not occur or ends the text.
QString TextAfterChar(const QString& text, const QString& c);
// Text between the first mark and the next; empty when either is missing.
QString TextBetweenMarks(const QString& mark, const QString& text);
// Text before the first mark ("18～" -> "18"); empty when it does not occur.
QString TextBeforeMark(const QString& mark, const QString& text);
// Short unit names for column titles, cut on GBK bytes: "Kcal" 4 bytes,
// "kJ"/"Mj" 2; "g" 1 byte, "kg" 2, "斤"/"两" 2 (the character); later tests
// win; no match gives empty.
QString EnergyUnitAbbrev(const QString& name);
QString WeightUnitAbbrev(const QString& name);
// "日" .. "六" for 0..6 from shownDay().currentTab (useTab) or n; empty otherwise.
QString WeekdayChar(bool useTab, int n);
