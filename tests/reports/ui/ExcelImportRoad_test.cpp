// "从 Excel 中返回数据" through the program window: a list written by openpyxl
// (and the same list as LibreOffice's .xls) comes back as the foods entered by
// hand would be; a bad amount, a hostile workbook or a failing write leave the
// day and its settings as they were and say "打开 Excel 文件失败".
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <sqlite3.h>

#include "core/TableLayouts.h"
#include "support/EntryRoadFixture.h"
#include "support/ModalDriver.h"
#include "support/SettingsSteps.h"
#include "support/SpreadsheetReaders.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/DurableFile.h"
#include "platform/KillPoints.h"
#include "platform/WriteFailure.h"
#include "reports/SpreadsheetReader.h"
#include "reports/ui/TForm_ExcelShow.h"
#include "support/RecordingOpener.h"

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
static void PrintTo(const QStringList& l, std::ostream* os) {
    *os << l.join(u'\n').toStdString();
}

namespace {

const QString kTool = TestFolder::sourcePath(QStringLiteral("tests/reports/xlsx_tool.py"));
const QString kBreakfast = QStringLiteral("早餐");
const QString kLunch = QStringLiteral("午餐");

void runTool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{kTool} + args);
    ASSERT_TRUE(p.waitForStarted()) << "/usr/bin/python3 is missing";
    p.waitForFinished(120000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

// The list-mode export's layout: titles, an empty row, meals and foods, the total row.
QJsonArray exportedList(const QJsonValue& breadAmount = 100) {
    return QJsonArray{QJsonArray{"食物名称", "用量(g)", "能量(Kcal)"},
                      QJsonArray{},
                      QJsonArray{"  早餐"},
                      QJsonArray{"黄瓜", 70, "11.2"},
                      QJsonArray{"  午餐"},
                      QJsonArray{"馒头", breadAmount},
                      QJsonArray{"  总摄入量：", QJsonValue(), "300"},
                      QJsonArray{},
                      QJsonArray{"黄瓜", 999}};
}

// A reader of our own holding a table file: a commit there is refused
// ("database is locked") while it lasts; the other files take theirs.
class TableReader {
public:
    explicit TableReader(const QString& path) {
        holding_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) ==
                       SQLITE_OK &&
                   sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
                       SQLITE_OK;
    }
    ~TableReader() { sqlite3_close_v2(db_); }
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;
    bool holding() const { return holding_; }

private:
    sqlite3* db_ = nullptr;
    bool holding_ = false;
};

class ExcelImportRoad : public EntryRoadFixture {
protected:
    QString book(const QString& name, const QJsonArray& rows) {
        const QString json = tf.write(QStringLiteral("UserFile/") + name + QStringLiteral(".json"),
                                      QJsonDocument(rows).toJson());
        const QString out = tf.path(QStringLiteral("UserFile/") + name);
        [&] { ASSERT_NO_FATAL_FAILURE(runTool({QStringLiteral("rows"), out, json})); }();
        return out;
    }

    // The command returns while the workbook is read; the read's progress
    // box is there until the import is done.
    void startImport(const QString& path) {
        sp.fileAnswers.push_back(path);
        ASSERT_NO_FATAL_FAILURE(fileMenu("Excel2"));
        EXPECT_TRUE(sp.fileAnswers.empty()) << "no file dialog";
    }
    QProgressDialog* progressBox() { return w->findChild<QProgressDialog*>(QStringLiteral("ExcelImportProgress")); }
    void importFile(const QString& path) {
        ASSERT_NO_FATAL_FAILURE(startImport(path));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !progressBox(); }, 60000)) << "the import did not end";
    }

    void showTab(int tab) {
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(tab).center());
        settle();
        ASSERT_EQ(shownDay().currentTab, tab);
    }

    // A day's rows as stored: dishes, then foods with every field but BH.
    QStringList dayRows(int n, bool withLink = true) {
        QStringList out;
        for (const char* suffix : {"_M.dat", "_s.dat"}) {
            DbTable t;
            t.setFolder(tf.path(QStringLiteral("Working/")));
            t.setTableName(QStringLiteral("Sotra%1").arg(n) + QLatin1String(suffix));
            if (!t.Exists()) continue;
            t.Open();
            for (t.First(); !t.Eof(); t.Next()) {
                QStringList cells;
                for (const DbFieldDef& f : t.fileLayout()) {
                    if (f.name == u"BH" || (!withLink && f.name == u"关联")) continue;
                    cells << t.FieldByName(f.name).asString();
                }
                out << QLatin1String(suffix) + u' ' + cells.join(u'|');
            }
        }
        return out;
    }

    QStringList pageValues() {
        QStringList out;
        for (int n = 1; n <= 38; ++n) {
            auto* cell = w->findChild<QLabel*>(QStringLiteral("FPanel_Y%1").arg(n));
            out << (cell ? cell->text() : QStringLiteral("<none>"));
        }
        return out;
    }

    // The boxes shown (the file dialogs left out).
    QList<PromptRecord> messages() const {
        QList<PromptRecord> out;
        for (const PromptRecord& r : sp.shown)
            if (r.kind == u"message") out << r;
        return out;
    }

    QByteArray settingsOf(int n) { return tf.read(QStringLiteral("Working/Sotra%1.ini").arg(n)); }

    void expectRefused(const char* what) {
        ASSERT_FALSE(messages().isEmpty()) << what;
        const PromptRecord& r = messages().last();
        EXPECT_EQ(r.text, u"打开 Excel 文件失败") << what;
        EXPECT_EQ(r.title, u"运行提示") << what;
        EXPECT_EQ(r.icon, MsgIcon::Warning) << what;
    }
};

TEST_F(ExcelImportRoad, TheListComesBackAsTheFoodsEnteredByHand) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    // Day 1 by hand.
    ASSERT_NO_FATAL_FAILURE(showTab(1));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(kBreakfast));
    ASSERT_NO_FATAL_FAILURE(enter({kBreakfast, QStringLiteral("黄瓜"), EntryWay::Button, QStringLiteral("黄瓜"), 70}));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(kLunch));
    ASSERT_NO_FATAL_FAILURE(enter({kLunch, QStringLiteral("馒头"), EntryWay::Button, QStringLiteral("馒头"), 100}));
    w->CloseEntryWindows();
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
    settle();
    const QStringList byHand = dayRows(1, false);
    const QStringList pagesByHand = pageValues();
    ASSERT_EQ(byHand.filter(QStringLiteral("_s.dat")).size(), 2) << byHand.join(u'\n').toStdString();

    // Day 0 from the workbook; the amount of 馒头 is a text, as the export writes it.
    ASSERT_NO_FATAL_FAILURE(showTab(0));
    ASSERT_TRUE(dayRows(0).isEmpty());
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(importFile(book(QStringLiteral("day.xlsx"), exportedList(QStringLiteral("100")))));
    EXPECT_TRUE(messages().isEmpty()) << shown();
    const QStringList imported = dayRows(0);
    EXPECT_EQ(imported.filter(QStringLiteral("_M.dat")),
              (QStringList{"_M.dat 早餐食谱|早餐||早餐食谱|", "_M.dat 午餐食谱|午餐||午餐食谱|"}));
    const QStringList foods = imported.filter(QStringLiteral("_s.dat"));
    ASSERT_EQ(foods.size(), 2);
    EXPECT_TRUE(foods[0].endsWith(QStringLiteral("|早餐食谱"))) << foods[0].toStdString();
    EXPECT_TRUE(foods[1].endsWith(QStringLiteral("|午餐食谱"))) << foods[1].toStdString();
    EXPECT_EQ(dayRows(0, false).filter(QStringLiteral("_s.dat")), byHand.filter(QStringLiteral("_s.dat")));
    // Shown as a day entered by hand shows: the whole day, the same page.
    EXPECT_EQ(shownDay().currentTab, 0);
    EXPECT_EQ(w->Panel_CB->text(), u"全日");
    EXPECT_EQ(pageValues(), pagesByHand);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(ReadOptionInteger(QStringLiteral("SotraOption"), QStringLiteral("SaveAlter0"), 0), 1);

    // The rows are appended to what the day holds; unknown foods keep their amount only.
    QJsonArray more{QJsonArray{"t"}, QJsonArray{}, QJsonArray{"  午餐"}, QJsonArray{"无此食物", 5},
                    QJsonArray{"也无此物"}};
    ASSERT_NO_FATAL_FAILURE(importFile(book(QStringLiteral("more.xlsx"), more)));
    EXPECT_TRUE(messages().isEmpty()) << shown();
    const QStringList after = dayRows(0);
    ASSERT_EQ(after.size(), imported.size() + 3) << after.join(u'\n').toStdString();
    EXPECT_EQ(after.mid(0, 2), imported.mid(0, 2));
    EXPECT_EQ(after[2], u"_M.dat 午餐食谱|午餐||午餐食谱|");
    const QString empties = QStringLiteral("|").repeated(38);
    EXPECT_EQ(after[5], QStringLiteral("_s.dat 无此食物|5") + empties + QStringLiteral("||午餐|午餐食谱"));
    EXPECT_EQ(after[6], QStringLiteral("_s.dat 也无此物|") + empties + QStringLiteral("||午餐|午餐食谱"));
}

TEST_F(ExcelImportRoad, OurListExportComesBackAsTheSameDay) {
    RecordingOpener opener;
    tf.mkdir(QStringLiteral("UserFile"));
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(showTab(1));
    const QString su = QStringLiteral("晚餐");
    for (const Entry& e : {Entry{kBreakfast, QStringLiteral("黄瓜"), EntryWay::Button, QStringLiteral("黄瓜"), 70},
                           Entry{kLunch, QStringLiteral("馒头"), EntryWay::Button, QStringLiteral("馒头"), 150},
                           Entry{su, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250},
                           Entry{su, QStringLiteral("黄瓜"), EntryWay::Button, QStringLiteral("黄瓜"), 35}}) {
        ASSERT_NO_FATAL_FAILURE(chooseMeal(e.meal));
        ASSERT_NO_FATAL_FAILURE(enter(e));
    }
    w->CloseEntryWindows();
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
    settle();
    const QStringList byHand = dayRows(1, false).filter(QStringLiteral("_s.dat"));
    const QStringList pages = pageValues();
    ASSERT_EQ(byHand.size(), 4);

    // The list-mode export of the day, imported into the empty day 0.
    const QString path = tf.path(QStringLiteral("UserFile/list.xlsx"));
    sp.fileAnswers.push_back(path);
    {
        ModalDriver<TForm_ExcelShow> notice(w.get(), [](TForm_ExcelShow& f) { f.accept(); });
        ASSERT_NO_FATAL_FAILURE(fileMenu("Excel1"));
    }
    ASSERT_EQ(opener.opened, QStringList{path}) << shown();
    ASSERT_NO_FATAL_FAILURE(showTab(0));
    ASSERT_TRUE(dayRows(0).isEmpty());
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(importFile(path));
    EXPECT_TRUE(messages().isEmpty()) << shown();
    EXPECT_EQ(dayRows(0, false).filter(QStringLiteral("_s.dat")), byHand);
    EXPECT_EQ(dayRows(0).filter(QStringLiteral("_M.dat")).size(), 3);
    EXPECT_EQ(pageValues(), pages);

    // The imported day saved, and opened in a new run.
    const QString file = tf.path(QStringLiteral("UserFile/导入.Dtx"));
    sp.fileAnswers = {file};
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
    ASSERT_TRUE(QFileInfo::exists(file)) << shown();
    sp.fileAnswers = {tf.path(QStringLiteral("UserFile/周一.Dtx"))};  // day 1, typed by hand, saved at the close
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    ASSERT_NO_FATAL_FAILURE(showTab(0));
    ASSERT_NO_FATAL_FAILURE(openDayFile(file));
    EXPECT_EQ(dayRows(0, false).filter(QStringLiteral("_s.dat")), byHand);
    EXPECT_EQ(pageValues(), pages);
}

TEST_F(ExcelImportRoad, TheSameListAsAnXlsMadeByLibreOffice) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    const QString xlsx = book(QStringLiteral("day.xlsx"), exportedList());
    ASSERT_FALSE(spreadsheet_readers::XlsByLibreOffice(xlsx, tf.path(QStringLiteral("UserFile"))).isEmpty());
    ASSERT_NO_FATAL_FAILURE(importFile(xlsx));
    ASSERT_NO_FATAL_FAILURE(showTab(1));
    ASSERT_NO_FATAL_FAILURE(importFile(tf.path(QStringLiteral("UserFile/day.xls"))));
    EXPECT_TRUE(messages().isEmpty()) << shown();
    EXPECT_EQ(dayRows(1).size(), 4);
    EXPECT_EQ(dayRows(1), dayRows(0));
}

// An .xls reader's child that tells 40 % and then hangs, as a reader stuck
// on a damaged or huge file does; it leaves its process id in gChildPidFile.
QByteArray gChildPidFile;
SpreadsheetRead hangingReader(const QString&, const std::function<void(int)>& progress) {
    const int fd = ::open(gChildPidFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const QByteArray pid = QByteArray::number(::getpid());
    if (fd < 0 || ::write(fd, pid.constData(), size_t(pid.size())) != pid.size()) ::_exit(4);
    ::close(fd);
    progress(40);
    for (;;) ::pause();
}

// While the reader's child works the window goes on, shows how far the read
// is and offers 取消; a cancel ends the child and changes nothing.
TEST_F(ExcelImportRoad, AnXlsBeingReadCanBeCancelledWhileTheWindowGoesOn) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(kLunch));
    ASSERT_NO_FATAL_FAILURE(enter({kLunch, QStringLiteral("黄瓜"), EntryWay::Button, QStringLiteral("黄瓜"), 70}));
    w->CloseEntryWindows();
    settle();
    const QStringList rows = dayRows(0);
    const QByteArray settings = settingsOf(0);
    const QString file =
        tf.write(QStringLiteral("UserFile/slow.xls"), QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0'));
    gChildPidFile = QFile::encodeName(tf.path(QStringLiteral("child.pid")));
    struct Reader {
        XlsChildProgram before = SetXlsChildProgram(hangingReader);
        ~Reader() { SetXlsChildProgram(before); }
    } reader;
    sp.shown.clear();

    ASSERT_NO_FATAL_FAILURE(startImport(file));
    QProgressDialog* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (box = progressBox()) && box->isVisible() && box->value() == 40; }, 30000))
        << "no progress shown";
    EXPECT_EQ(box->labelText(), u"正在读取 Excel 文件……");
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    const pid_t child = tf.read(QStringLiteral("child.pid")).toInt();
    ASSERT_GT(child, 0);
    EXPECT_EQ(::kill(child, 0), 0) << "the child should still be reading";
    // The window paints while the child reads.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } count;
    w->installEventFilter(&count);
    w->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints > 0; }, 10000));
    w->removeEventFilter(&count);

    auto* cancel = box->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), u"取消");
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !progressBox(); }, 10000));
    errno = 0;
    EXPECT_EQ(::kill(child, 0), -1) << "the child is still there";
    EXPECT_EQ(errno, ESRCH) << "the child was not waited for";
    if (::kill(child, 0) == 0) ::kill(child, SIGKILL);  // the test failed: no child outlives it
    EXPECT_EQ(dayRows(0), rows);
    EXPECT_EQ(settingsOf(0), settings);
    EXPECT_TRUE(messages().isEmpty()) << shown();
    EXPECT_TRUE(QDir(tf.path(QStringLiteral("Temp_"))).entryList({QStringLiteral("xlsx-*")}, QDir::Dirs).isEmpty());
}

TEST_F(ExcelImportRoad, RefusedWorkbooksWriteNothing) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(kLunch));
    ASSERT_NO_FATAL_FAILURE(enter({kLunch, QStringLiteral("黄瓜"), EntryWay::Button, QStringLiteral("黄瓜"), 70}));
    w->CloseEntryWindows();
    settle();
    const QStringList before = dayRows(0);
    const QByteArray settings = settingsOf(0);
    ASSERT_EQ(before.size(), 2);

    QJsonArray badAmount = exportedList();
    badAmount.insert(4, QJsonArray{"苹果", "七十"});  // after 黄瓜: the rows before it are good
    QJsonArray knownWithout = exportedList();
    knownWithout[5] = QJsonArray{"馒头"};
    tf.mkdir(QStringLiteral("UserFile"));
    const QString hostile = tf.path(QStringLiteral("UserFile/hostile.xlsx"));
    ASSERT_NO_FATAL_FAILURE(runTool({QStringLiteral("hostile"), QStringLiteral("dotdot"), hostile}));
    const struct {
        const char* what;
        QString file;
    } cases[] = {
        {"an amount that is not a number", book(QStringLiteral("bad.xlsx"), badAmount)},
        {"a food of the table without an amount", book(QStringLiteral("without.xlsx"), knownWithout)},
        {"a hostile workbook", hostile},
        {"no workbook at all", tf.write(QStringLiteral("UserFile/text.xlsx"), "黄瓜,70\n")},
    };
    for (const auto& c : cases) {
        sp.shown.clear();
        ASSERT_NO_FATAL_FAILURE(importFile(c.file));
        ASSERT_NO_FATAL_FAILURE(expectRefused(c.what));
        EXPECT_EQ(messages().size(), 1) << c.what << ": " << shown();
        EXPECT_EQ(dayRows(0), before) << c.what;
        EXPECT_EQ(settingsOf(0), settings) << c.what;
    }
    // Cancelling the dialog does nothing at all.
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(fileMenu("Excel2"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(dayRows(0), before);
}

TEST_F(ExcelImportRoad, AWorkbookWithoutFoodsSaysSoAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    // An empty day whose settings differ from the defaults an import applies.
    {
        IniFile day(DayIniPath(0));
        ASSERT_TRUE(day.writeInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 4));
    }
    const QByteArray settings = settingsOf(0);
    const QStringList before = dayRows(0);
    const struct {
        const char* what;
        QJsonArray rows;
    } cases[] = {
        {"an empty sheet", QJsonArray{}},
        {"headings only", QJsonArray{QJsonArray{"食物名称"}, QJsonArray{}, QJsonArray{"  早餐"}, QJsonArray{"  午餐"},
                                     QJsonArray{"  总摄入量："}}},
        {"the list ends before its first food",
         QJsonArray{QJsonArray{"食物名称"}, QJsonArray{}, QJsonArray{"  早餐"}, QJsonArray{}, QJsonArray{"黄瓜", 70}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString file = book(QStringLiteral("none%1.xlsx").arg(++n), c.rows);
        sp.shown.clear();
        ASSERT_NO_FATAL_FAILURE(importFile(file));
        ASSERT_EQ(messages().size(), 1) << c.what << ": " << shown();
        EXPECT_EQ(messages()[0].text, u"工作表中没有食物，没有导入数据。") << c.what;
        EXPECT_EQ(messages()[0].title, u"运行提示") << c.what;
        EXPECT_EQ(messages()[0].icon, MsgIcon::Information) << c.what;
        EXPECT_EQ(dayRows(0), before) << c.what;
        EXPECT_EQ(settingsOf(0), settings) << c.what;
        EXPECT_NE(ReadOptionInteger(QStringLiteral("SotraOption"), QStringLiteral("SaveAlter0"), 0), 1) << c.what;
    }
}

TEST_F(ExcelImportRoad, AFailedWriteKeepsTheDayAndItsSettings) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    // An empty day whose settings differ from the defaults: the import would
    // replace them with the defaults the new rows are computed under.
    {
        IniFile day(DayIniPath(0));
        ASSERT_TRUE(day.writeInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 4));
    }
    const QByteArray settings = settingsOf(0);
    const QStringList before = dayRows(0);
    const QString file = book(QStringLiteral("day.xlsx"), exportedList());
    sp.shown.clear();
    dbSetWriteFailure(true);
    ASSERT_NO_FATAL_FAILURE(importFile(file));
    dbSetWriteFailure(false);
    ASSERT_NO_FATAL_FAILURE(expectRefused("a failing write"));
    EXPECT_EQ(dayRows(0), before);
    EXPECT_EQ(settingsOf(0), settings);

    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(importFile(file));
    EXPECT_TRUE(messages().isEmpty()) << shown();
    const QStringList rows = dayRows(0);
    ASSERT_EQ(rows.size(), 4);
    // Computed for the one diner of the defaults it is shown with, not the day's former four.
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("_s.dat 黄瓜|70|66.7|11|"))) << rows[2].toStdString();
    EXPECT_EQ(IniFile(DayIniPath(0)).readInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 0),
              ReadDefaultDiners().diners);
}

// In week save mode the defaults go into every day: a day whose file cannot
// take them refuses the import, and every day keeps its settings.
TEST_F(ExcelImportRoad, ADayThatCannotTakeTheDefaultsRefusesTheImport) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_TRUE(WriteOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 1));
    {
        IniFile day(DayIniPath(0));
        ASSERT_TRUE(day.writeInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 4));
    }
    QList<QByteArray> settings;
    for (int n = 0; n <= 6; ++n) settings << settingsOf(n);
    const QStringList before = dayRows(0);
    const QString file = book(QStringLiteral("day.xlsx"), exportedList());
    sp.shown.clear();
    setWriteFailureAt(DayIniPath(3));
    ASSERT_NO_FATAL_FAILURE(importFile(file));
    setWriteFailureAt({});
    ASSERT_NO_FATAL_FAILURE(expectRefused("day 3 unwritable"));
    EXPECT_EQ(dayRows(0), before);
    for (int n = 0; n <= 6; ++n) EXPECT_EQ(settingsOf(n), settings[n]) << n;
}

// Settings that cannot be put back after a failed import are named, and the
// day stays marked changed: the close asks about it.
TEST_F(ExcelImportRoad, SettingsThatCannotBePutBackAreNamed) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    {
        IniFile day(DayIniPath(0));
        ASSERT_TRUE(day.writeInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 4));
    }
    const QString file = book(QStringLiteral("day.xlsx"), exportedList());
    sp.shown.clear();
    // The dishes' commit is refused; from then on the settings file fails
    // too, once the defaults are in (seen by the write that puts the foods' file back).
    static QString dayIni;
    dayIni = DayIniPath(0);
    struct Armed {
        TableReader reader{DayIniPath(0).chopped(4) + QStringLiteral("_M.dat")};
        Armed() {
            SetKillPointsInWrites(true);
            SetKillPointHook([](const char*) {
                if (IniFile(dayIni).readInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 0) != 4)
                    setWriteFailureAt(dayIni);
            });
        }
        ~Armed() {
            SetKillPointHook(nullptr);
            SetKillPointsInWrites(false);
            setWriteFailureAt({});
        }
    };
    {
        const Armed armed;
        ASSERT_TRUE(armed.reader.holding());
        ASSERT_NO_FATAL_FAILURE(importFile(file));
    }
    ASSERT_EQ(messages().size(), 2) << shown();
    EXPECT_EQ(messages()[0].text, u"打开 Excel 文件失败");
    EXPECT_EQ(messages()[1].icon, MsgIcon::Critical);
    EXPECT_TRUE(messages()[1].text.contains(QDir::toNativeSeparators(DayIniPath(0)))) << shown();
    EXPECT_TRUE(messages()[1].text.endsWith(u"导入前的设置没有恢复，现为默认设置。")) << shown();
    EXPECT_EQ(ReadOptionInteger(QStringLiteral("SotraOption"), QStringLiteral("SaveAlter0"), 0), 1);
    // The window shows what the file holds.
    const int diners = IniFile(DayIniPath(0)).readInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 0);
    EXPECT_EQ(diners, ReadDefaultDiners().diners);
    EXPECT_EQ(w->statusPanelText(1), QStringLiteral(" 就餐人数: %1").arg(diners));
}

// A failed import puts back the day's table files it changed. The foods'
// file is committed, then the dishes' commit is refused (a reader of our own
// holds the file): the foods' file is put back; when that copy cannot be
// written either, the file is named, the day is marked changed (it holds the
// imported foods now) and the import is not reported as done. A file the
// failed write left as it was is not copied, so a full disk raises no alarm.
TEST_F(ExcelImportRoad, TableFilesThatCannotBePutBackAreNamed) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    const QString file = book(QStringLiteral("day.xlsx"), exportedList());
    ASSERT_NO_FATAL_FAILURE(importFile(file));  // a day with rows keeps its settings
    const QString dishes = tf.path(QStringLiteral("Working/Sotra0_M.dat"));
    const QString foods = tf.path(QStringLiteral("Working/Sotra0_s.dat"));
    const struct {
        const char* what;
        bool foodsCommitted;  // else no table write goes through
        bool putBackFails;
    } cases[] = {
        {"foods committed, put back", true, false},
        {"foods committed, not put back", true, true},
        {"nothing committed, the foods' file unwritable", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = dayRows(0);
        ASSERT_TRUE(WriteOptionInteger(QStringLiteral("SotraOption"), QStringLiteral("SaveAlter0"), 0));
        sp.shown.clear();
        {
            const TableReader reader(dishes);
            ASSERT_TRUE(reader.holding());
            if (!c.foodsCommitted) dbSetWriteFailure(true);
            if (c.putBackFails) setWriteFailureAt(foods);
            importFile(file);
            setWriteFailureAt({});
            dbSetWriteFailure(false);
        }
        ASSERT_FALSE(messages().isEmpty()) << shown();
        EXPECT_EQ(messages()[0].text, u"打开 Excel 文件失败");
        if (!c.foodsCommitted || !c.putBackFails) {
            EXPECT_EQ(messages().size(), 1) << shown();
            EXPECT_EQ(dayRows(0), before);
            EXPECT_EQ(ReadOptionInteger(QStringLiteral("SotraOption"), QStringLiteral("SaveAlter0"), 0), 0);
            continue;
        }
        ASSERT_EQ(messages().size(), 2) << shown();
        EXPECT_EQ(messages()[1].icon, MsgIcon::Critical);
        EXPECT_TRUE(messages()[1].text.contains(QDir::toNativeSeparators(foods))) << shown();
        EXPECT_TRUE(messages()[1].text.endsWith(u"导入前的数据没有恢复。")) << shown();
        EXPECT_NE(dayRows(0), before) << "the foods were not committed";
        EXPECT_EQ(ReadOptionInteger(QStringLiteral("SotraOption"), QStringLiteral("SaveAlter0"), 0), 1);
    }
}

TEST_F(ExcelImportRoad, OnTheSummaryTheRowsGoIntoDayZero) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    for (int day : {1, 0}) {
        ASSERT_NO_FATAL_FAILURE(showTab(day));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(kLunch));
        ASSERT_NO_FATAL_FAILURE(enter({kLunch, QStringLiteral("黄瓜"), EntryWay::Button, QStringLiteral("黄瓜"), 70}));
        w->CloseEntryWindows();
        settle();
    }
    QTest::mouseClick(w->SpeedButton_HZ, Qt::LeftButton);
    settle();
    ASSERT_TRUE(shownDay().onSummary()) << shown();
    const QStringList before = dayRows(0);
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(importFile(book(QStringLiteral("day.xlsx"), exportedList())));
    EXPECT_TRUE(messages().isEmpty()) << shown();
    EXPECT_EQ(shownDay().currentTab, 0);
    EXPECT_EQ(dayRows(0).size(), before.size() + 4);
}

}  // namespace

// The sheet's amounts are grams: a day kept in another weight unit gets them
// in its own unit, so the next 确定 of the settings (which recomputes the day
// from its amounts) changes nothing. Our own export of a day in 斤 titles its
// amounts "用量(斤)" and comes back as the same masses, into a day in grams too.
TEST_F(ExcelImportRoad, SheetGramsComeInEachDaysOwnUnit) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    const QString rice = QStringLiteral("大米(粳,标一)");
    const QJsonArray grams{QJsonArray{"食物名称", "用量(g)"}, QJsonArray{}, QJsonArray{"  早餐"},
                           QJsonArray{rice, "100"}, QJsonArray{"香蕉", 150}};
    struct Case {
        int weight, energy;
        QStringList amounts;  // as the grid shows them
    } const cases[] = {{3, 2, {"0.2", "0.3"}}, {2, 1, {"2", "3"}}, {1, 0, {"0.1", "0.15"}}, {0, 0, {"100", "150"}}};
    QStringList pages;
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(showTab(i + 1));
        ASSERT_NO_FATAL_FAILURE(RunSettingsDialog(*w, "N_RYSZ1", UnitButtons(c.weight, c.energy)));
        ASSERT_NO_FATAL_FAILURE(importFile(book(QStringLiteral("grams%1.xlsx").arg(i), grams)));
        EXPECT_TRUE(messages().isEmpty()) << shown();
        EXPECT_EQ((QStringList{gridText(0, 1), gridText(1, 1)}), c.amounts);
        const QStringList imported = pageValues();
        ASSERT_NE(imported.value(1), QString());
        ASSERT_NO_FATAL_FAILURE(RunSettingsDialog(*w, "N_RYSZ1", {}));
        EXPECT_EQ(pageValues(), imported);
        EXPECT_EQ(gridText(0, 1), c.amounts[0]);
        pages << imported.value(2);  // protein: the same mass in every unit
    }
    EXPECT_EQ(pages, QStringList(4, pages[0]));

    // Day 1 (斤, MJ) exported and read back into an empty day in 斤, then in grams.
    RecordingOpener opener;
    ASSERT_NO_FATAL_FAILURE(showTab(1));
    const QStringList dayOne = pageValues();
    const QString path = tf.path(QStringLiteral("UserFile/jin.xlsx"));
    sp.fileAnswers.push_back(path);
    {
        ModalDriver<TForm_ExcelShow> notice(w.get(), [](TForm_ExcelShow& f) { f.accept(); });
        ASSERT_NO_FATAL_FAILURE(fileMenu("Excel1"));
    }
    ASSERT_EQ(opener.opened, QStringList{path}) << shown();
    ASSERT_NO_FATAL_FAILURE(showTab(5));
    ASSERT_NO_FATAL_FAILURE(RunSettingsDialog(*w, "N_RYSZ1", UnitButtons(3, 2)));
    ASSERT_NO_FATAL_FAILURE(importFile(path));
    EXPECT_EQ((QStringList{gridText(0, 1), gridText(1, 1)}), cases[0].amounts);
    EXPECT_EQ(pageValues(), dayOne);
    ASSERT_NO_FATAL_FAILURE(showTab(6));
    ASSERT_NO_FATAL_FAILURE(RunSettingsDialog(*w, "N_RYSZ1", UnitButtons(0, 2)));
    ASSERT_NO_FATAL_FAILURE(importFile(path));
    EXPECT_EQ((QStringList{gridText(0, 1), gridText(1, 1)}), cases[3].amounts);
    EXPECT_EQ(pageValues(), dayOne);
    EXPECT_TRUE(messages().isEmpty()) << shown();
}
