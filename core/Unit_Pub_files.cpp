#include "core/Unit_Pub_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QXmlStreamWriter>

#include <unistd.h>

#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "platform/BackgroundJob.h"
#include "platform/DurableFile.h"
#include "platform/Opener.h"
#include "platform/OwnFiles.h"
#include "platform/PathResolver.h"
#include "platform/PrivateFolder.h"
#include "platform/Prompter.h"
#include "platform/TextCodec.h"
#include "platform/WriteFailure.h"

#ifndef SOTRA_VERSION
#define SOTRA_VERSION ""
#endif

namespace {
QString tr8(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The folders the program empties at start or exit.
bool isScratchFolder(const QString& sub) {
    const QStringList parts = SplitStoredPath(sub);
    if (parts.isEmpty()) return false;
    for (const char* name : {"Working", "Temp_", "UpDate"})
        if (parts.first().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}
}  // namespace

// --- Folders and files ---------------------------------------------------------

void ClearAndRemoveFolder(const QString& sub) {
    const qsizetype depth = SplitStoredPath(sub).size();
    if (depth == 0) return;  // never the program folder itself
    const QString base = programConfig().programFolder;
    const QString path = FindPathNoCase(base, sub);
    if (path.isEmpty()) return;
    // The on-disk spelling of the parts; a link among them is not entered.
    const QStringList all = path.split(u'/', Qt::SkipEmptyParts);
    ClearOwnFolder(base, all.mid(all.size() - depth));
}

void RemoveLeftoverTempFolders(const QString& prefix) {
    const QRegularExpression ours(QStringLiteral("^") +
                                  (prefix.isEmpty() ? QStringLiteral("[A-Za-z]+") : QRegularExpression::escape(prefix)) +
                                  QStringLiteral("-[A-Za-z0-9]{6}$"));
    const QString temp = programConfig().path(QStringLiteral("Temp_"));
    if (!QFileInfo(temp).isDir() || QFileInfo(temp).isSymLink()) return;
    const QDir dir(temp);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QFileInfo fi(dir.filePath(name));
        if (!ours.match(name).hasMatch() || fi.isSymLink() || fi.ownerId() != ::geteuid()) continue;
        QDir(fi.filePath()).removeRecursively();
    }
}

void RemoveLeftoverWrites(const QString& folder, const QString& suffix) {
    RemoveOwnTemporaries(folder, [&](const QString& target) { return target.endsWith(suffix, Qt::CaseInsensitive); });
}

bool EnsureSubfolder(const QString& sub) {
    QString path = ResolvePath(programConfig().programFolder, sub);
    while (path.endsWith(u'/')) path.chop(1);  // else a link reads as its folder
    if (!path.isEmpty()) {
        // Day data lives below these folders: closed to other local users,
        // also when an older run made the folder open.
        const QFileInfo fi(path);
        // A scratch folder that is a link is the user's, not ours: it is not
        // written into, so nothing of the folder it names is replaced or cleared.
        if (fi.isDir() && !(fi.isSymLink() && isScratchFolder(sub))) {
            MakePrivateFolder(path);
            return true;
        }
        if (!fi.exists() && !SplitStoredPath(sub).isEmpty() && MakePrivateFolder(path)) return true;
    }
    prompter().warn(tr8("提示"), tr8("程序运行异常，重新运行软件或可恢复正常。Error: C0024"));
    return false;
}

bool CopyFileTo(const QString& source, const QString& target, QString* error, QString* writeReason) {
    if (writeReason) writeReason->clear();
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return fail(source + QStringLiteral(": ") + in.errorString());
    DurableFile out(target);
    const auto failed = [&] {
        if (writeReason) *writeReason = out.reason();
        return fail(target + QStringLiteral(": ") + out.reason());
    };
    if (!out.open()) return failed();
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) return fail(source + QStringLiteral(": ") + in.errorString());
        if (n == 0) break;
        if (out.write(buffer, n) != n) return failed();
    }
    if (!out.commit()) return failed();
    if (error) error->clear();
    return true;
}

QString DiskErrorText(const QString& file, const QString& why) {
    const QString reason = why.isEmpty() ? WriteFailureReason(0) : why;
    return QStringLiteral("%1\r文件“%2”没有写成：%3")
        .arg(WriteFailureHeading(reason), QDir::toNativeSeparators(file), reason);
}

void HideFile(const QString&) {}

bool ShellOpen(const QString& file, const QString& parameters) {
    if (!parameters.isEmpty() || file.isEmpty()) return false;
    return opener().open(file);
}

// --- File association ------------------------------------------------------------

QString XdgDataHome() {
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    while (home.size() > 1 && home.endsWith(u'/')) home.chop(1);
    return home;
}

namespace {
// Lower-case letters and digits, other runs of characters as one '-'.
QString slug(const QString& s) {
    QString out;
    for (QChar c : s.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out += c;
        else if (!out.isEmpty() && !out.endsWith(u'-'))
            out += u'-';
    }
    while (out.endsWith(u'-')) out.chop(1);
    return out;
}

// Value escapes of the Desktop Entry string type.
QString desktopString(const QString& s) {
    QString out;
    for (QChar c : s) {
        switch (c.unicode()) {
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The desktop's files of the association: writable by the owner alone,
// whatever the umask (the entry's Exec line starts a program).
bool writeAtomically(const QString& path, const QByteArray& bytes) {
    if (!MakeOwnerWritableFolders(QFileInfo(path).absolutePath())) return false;
    return WriteFileDurably(path, bytes, {.ownerWritesOnly = true}).ok;
}

// Writes only when the file does not already hold these bytes; `changed`
// tells whether it was written. Start-up registers the file types every time.
bool writeIfChanged(const QString& path, const QByteArray& bytes, bool& changed) {
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.size() == bytes.size() && old.readAll() == bytes) {
        DropOthersWrite(path);  // left open by a run under another umask
        return true;
    }
    changed = true;
    return writeAtomically(path, bytes);
}

// Each tool found on the PATH is started on its folder, from a thread of its
// own: starting a detached program forks this process twice, each copying
// its memory map, milliseconds the first start's window would wait for.
void runIfPresent(const QList<std::pair<QString, QString>>& toolFolders) {
    QList<std::pair<QString, QString>> found;
    for (const auto& [tool, folder] : toolFolders)
        if (const QString exe = QStandardPaths::findExecutable(tool); !exe.isEmpty()) found.append({exe, folder});
    if (found.isEmpty()) return;
    static BackgroundJob starts;  // joined at the latest when the process ends
    starts.start([found] {
        for (const auto& [exe, folder] : found) QProcess::startDetached(exe, {folder});
    });
}
}  // namespace

QString AssociationId(const QString& typeKey, const QString& extension) {
    QString key = slug(SplitStoredPath(typeKey).value(SplitStoredPath(typeKey).size() - 1));
    if (key.isEmpty()) key = QStringLiteral("sotra");
    return key + u'-' + slug(extension);
}

QString MimeTypeOf(const QString& typeKey, const QString& extension) {
    return QStringLiteral("application/x-") + AssociationId(typeKey, extension);
}

QString DesktopExecArgument(const QString& argument) {
    // Quoting rule first, then the string escapes (a literal backslash ends
    // up as four), and "%" doubled so it is no field code.
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return desktopString(quoted);
}

bool RegisterFileAssociation(const QString& extension, const QString& typeKey, const QString& description,
                             int /*iconIndex*/, const QString& programPath, QStringList* notWritten) {
    static const QRegularExpression plainExt(QStringLiteral("^\\.?[A-Za-z0-9_-]+$"));
    if (!plainExt.match(extension).hasMatch() || programPath.isEmpty()) return false;
    QString ext = extension.startsWith(u'.') ? extension.mid(1) : extension;

    const QString id = AssociationId(typeKey, extension);
    const QString mime = MimeTypeOf(typeKey, extension);
    const QString dataHome = XdgDataHome();

    QByteArray xml;
    {
        QXmlStreamWriter w(&xml);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("mime-info"));
        w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
        w.writeStartElement(QStringLiteral("mime-type"));
        w.writeAttribute(QStringLiteral("type"), mime);
        w.writeTextElement(QStringLiteral("comment"), description);
        w.writeEmptyElement(QStringLiteral("glob"));
        // Globs match without case unless told otherwise, as on Windows.
        w.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + ext.toLower());
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
    }

    QString desktop;
    desktop += QStringLiteral("[Desktop Entry]\n");
    desktop += QStringLiteral("Type=Application\n");
    desktop += QStringLiteral("Name=") + desktopString(description) + u'\n';
    desktop += QStringLiteral("Exec=") + DesktopExecArgument(programPath) + QStringLiteral(" %f\n");
    desktop += QStringLiteral("MimeType=") + mime + QStringLiteral(";\n");
    // Only the association: the menu entry is the installer's.
    desktop += QStringLiteral("NoDisplay=true\n");
    desktop += QStringLiteral("Terminal=false\n");

    const QString mimeDir = dataHome + QStringLiteral("/mime");
    const QString appsDir = dataHome + QStringLiteral("/applications");
    const QString package = mimeDir + QStringLiteral("/packages/") + id + QStringLiteral(".xml");
    const QString entry = appsDir + u'/' + id + QStringLiteral(".desktop");
    // Half an association is of no use, so a link before either file leaves both out.
    if (!LinkOnTheWay(package, dataHome).isEmpty() || !LinkOnTheWay(entry, dataHome).isEmpty()) {
        if (notWritten) *notWritten << package << entry;
        return true;
    }
    bool changed = false;
    const bool ok = writeIfChanged(package, xml, changed) && writeIfChanged(entry, desktop.toUtf8(), changed);
    // The desktop's caches are rebuilt only when an association changed.
    if (ok && changed && DesktopToolsRun()) {
        runIfPresent({{QStringLiteral("update-mime-database"), mimeDir},
                      {QStringLiteral("update-desktop-database"), appsDir}});
    }
    return ok;
}

// --- Waiting ---------------------------------------------------------------------

namespace {
double g_waitScale = 1;
bool g_desktopTools = true;
}  // namespace

bool DesktopToolsRun() {
    return g_desktopTools;
}

void SetDesktopToolsRun(bool run) {
    g_desktopTools = run;
}

double WaitScale() {
    return g_waitScale;
}

void SetWaitScale(double scale) {
    g_waitScale = scale < 0 ? 0 : scale;
}

void WaitMs(int n) {
    const qint64 ms = qMax<qint64>(0, qRound64(n * WaitScale()));
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 left = ms - timer.elapsed();
        if (left <= 0) break;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 10)));
    }
}

// --- Version and screen --------------------------------------------------------------

bool VersionTexts(const QString& version, QString& dotted, QString& eightDigit) {
    dotted.clear();
    eightDigit.clear();
    const QStringList parts = version.split(u'.');
    if (parts.size() != 4) return false;
    QStringList numbers;
    QString eight;
    for (const QString& p : parts) {
        bool ok = false;
        const uint v = p.toUInt(&ok);
        if (!ok || p.isEmpty() || p.startsWith(u'+')) return false;
        numbers << QString::number(v);
        eight += (v < 10 ? QStringLiteral("0") : QString()) + QString::number(v);
    }
    dotted = numbers.join(u'.');
    eightDigit = eight;
    return true;
}

void GetFileVersionText(QString& dotted, QString& eightDigit) {
    VersionTexts(QStringLiteral(SOTRA_VERSION), dotted, eightDigit);
}

ScreenLayout CheckScreenSize(const QSize& screen) {
    ScreenLayout l;
    l.width = screen.width() - 20;
    l.height = screen.height() - 100;
    if (screen.width() < 800 || screen.height() < 600) {
        l.warn = true;
        l.title = tr8("提示");
        // The display mode is not switched, so the box does not promise it.
        l.text = tr8("本软件不宜在640×480的分辨率下使用，最低分辨率为800×600。");
    }
    return l;
}

void ShowScreenSizeWarning(const ScreenLayout& layout) {
    if (layout.warn) prompter().warn(layout.title, layout.text);
}

// --- Result-page layout ----------------------------------------------------------------

ResultPageTitles SetResultPageTitles(int page, const QString& tabCaption, int fpai0Width, int fpai7Width) {
    const bool summary = tabCaption == tr8("汇总");
    ResultPageTitles r;
    auto set = [&](QStringList panels, const char* day, const char* sum) {
        r.panels = std::move(panels);
        r.title = summary ? tr8(sum) : tabCaption + tr8(day);
    };
    switch (page) {
        case 0:
            set({"Panel_T0"}, "每人每日营养素摄入量", "平均每人每日营养素摄入量");
            break;
        case 1:
            set({"Panel_DRITitle1", "Panel_T1", "Panel_DRITitle2"}, "营养素摄入量占参考值的百分比",
                "平均每人每日营养素摄入量占参考值百分比");
            break;
        case 2:
            set({"Panel_T2"}, "三餐能量占全日能量百分比", "平均每人每日三餐能量占全日能量百分比");
            break;
        case 3:
            set({"Panel_T3"}, "三大营养素供能百分比", "平均每人每日三大营养素供能百分比");
            break;
        case 4:
            set({"Panel_T4"}, "营养素食物来源", "平均每人每日营养素食物来源");
            r.lefts = {{"Panel19", fpai0Width - 121},
                       {"Panel20", fpai0Width - 121},
                       {"Label7", fpai0Width - 104},
                       {"Label12", fpai0Width - 104}};
            break;
        case 5:
            set({"Panel_T5", "Panel_T55"}, "各类食物摄入量与膳食宝塔的比较",
                "各类食物平均每人每日摄入量与膳食宝塔的比较");
            r.lefts = {
                {"Panel13", fpai7Width - 121}, {"Label19", fpai7Width - 104}, {"Label20", fpai7Width - 104}};
            break;
        default:
            break;
    }
    return r;
}

ModeButtonLayout LayoutModeButtons(int sheetHeight, int panel1Height, int circleHeight,
                                   int summaryButtonHeight) {
    const double h = sheetHeight;
    ModeButtonLayout l;
    l.modeButtonHeight = panel1Height - 93;
    l.circleTop = qMax<int>(0, static_cast<int>(RoundHalfEvenInt(h * 1.1 / 7)) - 40);
    l.summaryTop =
        qMax<int>(static_cast<int>(RoundHalfEvenInt(h * 4.1 / 7)) + 20, l.circleTop + circleHeight + 10);
    l.moveTop = qMax<int>(static_cast<int>(RoundHalfEvenInt(h * 5.1 / 7)) + 8,
                          l.circleTop + circleHeight + summaryButtonHeight + 20);
    return l;
}

CenteredPanel CenterPanelInScrollBox(int panelWidth, int referenceWidth) {
    if (panelWidth < referenceWidth)
        return {
            static_cast<int>(RoundHalfEvenInt(referenceWidth / 2.0) - RoundHalfEvenInt(panelWidth / 2.0)) - 8,
            false};
    return {10, true};
}

// --- Texts ---------------------------------------------------------------------------

QString TextBeforeChar(const QString& text, const QString& c) {
    const qsizetype i = c.isEmpty() ? -1 : text.indexOf(c);
    return i < 0 ? text : text.left(i);
}

QString TextAfterChar(const QString& text, const QString& c) {
    const qsizetype i = c.isEmpty() ? -1 : text.indexOf(c);
    return i < 0 ? QString() : text.mid(i + c.size());
}

QString TextBetweenMarks(const QString& mark, const QString& text) {
    if (mark.isEmpty()) return {};
    const qsizetype i = text.indexOf(mark);
    if (i < 0) return {};
    const qsizetype from = i + mark.size();
    const qsizetype j = text.indexOf(mark, from);
    return j < 0 ? QString() : text.mid(from, j - from);
}

QString TextBeforeMark(const QString& mark, const QString& text) {
    const qsizetype i = mark.isEmpty() ? -1 : text.indexOf(mark);
    return i < 0 ? QString() : text.left(i);
}

QString EnergyUnitAbbrev(const QString& name) {
    const QByteArray b = toGbk(name);
    QByteArray r;
    if (name.contains(u"Kcal")) r = cutGbk(b, 4);
    if (name.contains(u"kJ")) r = cutGbk(b, 2);
    if (name.contains(u"Mj")) r = cutGbk(b, 2);
    return fromGbk(r);
}

QString WeightUnitAbbrev(const QString& name) {
    const QByteArray b = toGbk(name);
    QByteArray r;
    if (name.contains(u"g")) r = cutGbk(b, 1);
    if (name.contains(u"kg")) r = cutGbk(b, 2);
    if (name.contains(tr8("斤")) || name.contains(tr8("两"))) r = cutGbk(b, 2);
    return fromGbk(r);
}

QString WeekdayChar(bool useTab, int n) {
    static const char* const days[] = {"日", "一", "二", "三", "四", "五", "六"};
    const int i = useTab ? shownDay().currentTab : n;
    return i >= 0 && i < 7 ? tr8(days[i]) : QString();
}

// --- Why a file could not be written --------------------------------------------

QString WhyNoFileIn(const QString& folder, const QString& name) {
    return WhyNoFileCanBeWritten(folder, name);
}
