#include "core/BusyMarks.h"
#include "core/ui/TSotra30.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Sotra30Frame.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_scramble.h"
#include "core/Unit_Pub_settings.h"
#include "platform/CommandGuard.h"
#include "platform/DbSession.h"
#include "platform/IniFile.h"
#include "platform/RegistryStore.h"
#include "evaluation/ui/TForm_Option.h"
#include "core/ui/UpdateUi.h"
#include "support/ModalDriver.h"
#include "platform/WriteFailure.h"
#include "platform/ui/GuardedApplication.h"
#include "support/ProgramRun.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// Records the restart instead of starting a program.
class TestWindow : public TSotra30 {
public:
    int restarts = 0;
    void RestartProgram() override { ++restarts; }
};

// Choice indexes of the day prompt.
enum { Save = 0, SaveAll = 1, DontSave = 2, Cancel = 3 };

// Whether a part of the window was visible when the window's first paint
// event came (installed on the window before it is shown).
struct FirstPaint : QObject {
    QWidget* watched = nullptr;
    int paints = 0;
    bool watchedVisible = true;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && paints++ == 0) watchedVisible = watched->isVisible();
        return false;
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    std::unique_ptr<TestWindow> w;

    void SetUp() override {
        tf.write("Options.ini", "[Option]\r\nSaveDefault=0\r\n");
        makePersonTable(true);
    }

    // SdbFile/RyRNI.dat with the current data layout (a field "钼") or an older one.
    void makePersonTable(bool current, const QStringList& rows = {"Names"}) {
        tf.mkdir("SdbFile");
        QFile::remove(tf.path("SdbFile/RyRNI.dat"));
        DbTable t(QStringLiteral("Ry"), nullptr, &dm.DBISAMSession1);
        t.setFolder(QStringLiteral("SdbFile/"));
        t.setTableName(QStringLiteral("RyRNI.dat"));
        DbFieldList defs{dbString("Name", 20), dbFloat("年龄")};
        if (current) defs << dbFloat("钼");
        t.setFieldDefs(defs);
        t.CreateTable();
        t.Open();
        for (const QString& row : rows) {
            t.Append();
            t.FieldByName("Name").setAsString(row);
            t.Post();
        }
        t.Close();
    }

    IniFile options() const { return IniFile(tf.path("Options.ini")); }

    TestWindow& start() {
        // The frame alone: the parts' hooks stay unset (their commands do nothing).
        w = std::make_unique<TestWindow>();
        w->FormCreate();
        return *w;
    }

    template <class T = QWidget>
    T* child(const char* name) const {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
};

TEST_F(MainWindowTest, StartsWithEveryNamedControl) {
    start();
    for (const char* name : {"Panel_Top",
                             "FlatSplitter1",
                             "RoundRectShape1",
                             "Notebook_SHow",
                             "Notebook_Show2",
                             "Notebook_SCBT",
                             "tTabSet_Show",
                             "ToolbarButton",
                             "Panel15",
                             "Panel_XSSQ",
                             "ScrollBox0",
                             "ScrollBox7",
                             "PageControl1",
                             "xpTabSheet1",
                             "xpTabSheet2",
                             "TabControl1",
                             "Panel_GL",
                             "DBGrid_M",
                             "DBGrid1",
                             "Panel_SWLR",
                             "Panel_CB",
                             "ToolbarButton977",
                             "ToolbarButton_Mode",
                             "SpeedButton_Move",
                             "SpeedButton_HZ",
                             "fcImageBtn1",
                             "CirclePanel1",
                             "Panel_Box",
                             "Btn_LRsw",
                             "Btn_SLsw",
                             "Btn_LRcy",
                             "StatusBarPro1",
                             "ToolButton_UpData",
                             "ToolbarButton_Quit",
                             "FlatButton_0",
                             "FlatButton_BF",
                             "FlatButton_JC3",
                             "FlatButton0",
                             "FlatButton16",
                             "Label_SWZL",
                             "Label_FLZL"})
        EXPECT_NE(child(name), nullptr) << name;
    for (const char* name : {"Timer_Logo", "Timer_FTP", "PopupMenu_File", "PopupMenu_sz", "grid_M", "grid_S"})
        EXPECT_NE(child<QObject>(name), nullptr) << name;
    // Each item the parts drive is one the user reaches: with a caption, in a
    // menu that a tool button or a grid's right click opens, or in a submenu
    // of one.
    QSet<QMenu*> opened{child<QMenu>("grid_M"), child<QMenu>("grid_S")};
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->menu()) opened << b->menu();
    std::function<bool(QAction*)> reached = [&](QAction* a) {
        for (QObject* o : a->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o); m && (opened.contains(m) || reached(m->menuAction())))
                return true;
        return false;
    };
    for (const char* name :
         {"N_Save1",   "N1_Save",  "N2_Save",   "N0_LSave",     "N_LSave",  "N_LSave1", "N1_LSave1",
          "N2_LSave1", "N_LSave2", "N1_LSave2", "N2_LSave2",    "Excel1",   "Excel2",   "N28",
          "N_Mode1",   "N_Mode2",  "N_Mov1_1",  "N_Mov1_2",     "N_Mov2_1", "N_Mov2_2", "N2_AddSW",
          "N2_AddQSW", "N2_CYAdd", "N_MenuDb",  "N2_AllDelete", "N1_DelAll"}) {
        QAction* a = w->menuItem(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->text().trimmed().isEmpty()) << name;
        EXPECT_TRUE(reached(a)) << name;
    }
    EXPECT_FALSE(w->menuItem("N_MenuDb")->isVisible());
    EXPECT_EQ(child<QTimer>("Timer_Logo")->interval(), 6000);
    EXPECT_GE(w->minimumWidth(), 680);
    EXPECT_GE(w->minimumHeight(), 600);

    auto* tabs = child<QTabBar>("TabControl1");
    ASSERT_EQ(tabs->count(), 7);
    const QStringList days{" 周日", " 周一", " 周二", " 周三", " 周四", " 周五", " 周六"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(tabs->tabText(i), days[i]);
        EXPECT_EQ(tabs->tabToolTip(i), days[i].trimmed() + "工作区");
    }
    w->AddSummaryTab();
    EXPECT_EQ(tabs->tabText(7), "汇总");
    EXPECT_EQ(tabs->tabToolTip(7), "汇总工作区");
    auto* left = child<QTabWidget>("PageControl1");
    EXPECT_EQ(left->tabText(0), "选项");
    EXPECT_EQ(left->tabText(1), "分类");
    EXPECT_EQ(child<QTabBar>("tTabSet_Show")->count(), 6);
    EXPECT_EQ(child<QStackedWidget>("Notebook_SCBT")->currentIndex(), 1);

    // Start-up results: no prompt, workspace 0 open and bound, texts set.
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
    EXPECT_EQ(w->windowTitle(), programConfig().titleText);
    EXPECT_TRUE(w->windowTitle().startsWith("Sotra"));
    EXPECT_EQ(w->statusPanelText(0), " 重量属性:");
    EXPECT_EQ(w->statusPanelText(4), " 文件路径:");
    EXPECT_TRUE(QFileInfo::exists(tf.path("Working/Sotra0_M.dat")));
    EXPECT_TRUE(QFileInfo::exists(tf.path("Temp_")));
    EXPECT_EQ(child<QTableView>("DBGrid_M")->model(), &dm.DataSource_MCY0);
    EXPECT_EQ(child<QTableView>("DBGrid1")->model(), &dm.DataSource_CY0);
    EXPECT_EQ(w->menuItem("N_LSave1")->text(), "保存一周数据");
    EXPECT_EQ(w->menuItem("N2_LSave1")->text(), "保存一周数据");
    EXPECT_FALSE(w->menuItem("N_Save1")->isEnabled());  // save items off until something is entered
    EXPECT_TRUE(child<QToolButton>("FlatButton_BF")->isChecked());
    EXPECT_EQ(options().readString("Option", "Reset"), "");

    // The shell registration with the version texts and the program folder,
    // once the first frame is painted.
    w->show();
    for (int i = 0; i < 20 && !w->startFinished(); ++i) QApplication::processEvents();
    ASSERT_TRUE(w->startFinished());
    RegistryStore reg;
    EXPECT_EQ(reg.readString("Software\\MELVO\\Shell\\Edition", "Version Serial"), programConfig().versionText);
    EXPECT_EQ(reg.readString("Software\\MELVO\\Shell\\Edition", "Version ID"), programConfig().versionNumber);
    EXPECT_EQ(reg.readString("Software\\MELVO\\Shell\\PathName", "Path"), tf.root());
    EXPECT_TRUE(QFileInfo::exists(XdgDataHome() + "/applications/" +
                                  AssociationId("Software\\MELVO", ".Dtx") + ".desktop"));
}

TEST_F(MainWindowTest, LeftoversOfAnEarlierRunAreCleared) {
    tf.write("Temp_/old.dat", "x");
    tf.write("UpDate/UpTemp/part.bin", "x");
    tf.write("Working/Sotra3.ini", "[x]\r\n");
    // An Excel export killed while it wrote into UserFile/; the user's own
    // hidden file of a like name stays.
    tf.write("UserFile/.周日.xlsx.~sotra-Ab3dE9", "part");
    tf.write("UserFile/.预算.xlsx.backup", "kept");
    QFile::setPermissions(tf.path("UserFile/.预算.xlsx.backup"), QFile::ReadOwner | QFile::WriteOwner);
    start();
    EXPECT_FALSE(QFileInfo::exists(tf.path("Temp_/old.dat")));
    EXPECT_FALSE(QFileInfo::exists(tf.path("UpDate/UpTemp")));
    EXPECT_FALSE(QFileInfo::exists(tf.path("UserFile/.周日.xlsx.~sotra-Ab3dE9")));
    EXPECT_TRUE(QFileInfo::exists(tf.path("UserFile/.预算.xlsx.backup")));
    // Working/ is kept: its workspaces carry over to this run.
    EXPECT_TRUE(QFileInfo::exists(tf.path("Working/Sotra3.ini")));
}

TEST_F(MainWindowTest, OlderBaseDataAsksForTheUpgrade) {
    makePersonTable(false);
    start();
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].text, "基础数据升级，点击[OK]更新数据。");
    EXPECT_EQ(programConfig().resetMarker, "88");

    // A second start in the middle of the upgrade.
    w.reset();
    sp.shown.clear();
    tf.write("Options.ini", "[Option]\r\nReset=88\r\n");
    start();
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].text, "点击[OK]按钮，继续完成本次升级的剩余部分。");
    // Written back empty once the window is placed.
    EXPECT_EQ(options().readString("Option", "Reset", "absent"), "");
}

TEST_F(MainWindowTest, UpdateCheckSetting) {
    start();
    EXPECT_EQ(options().readString("Option", "UpData", "absent"), "0");
    EXPECT_FALSE(child<QTimer>("Timer_FTP")->isActive());
    EXPECT_EQ(w->statusPanelText(3), " 自动升级: 关闭");

    w.reset();
    tf.write("Options.ini", "[Option]\r\nUpData=1\r\n");
    start();
    EXPECT_TRUE(child<QTimer>("Timer_FTP")->isActive());
    EXPECT_EQ(w->statusPanelText(3), " 自动升级: 打开");
    EXPECT_EQ(options().readString("Option", "UpData"), "1");
}

TEST_F(MainWindowTest, EntryModeSwitchWritesMDBaseAtOnce) {
    tf.write("Options.ini", "[MDbBox]\r\nMDBase=1\r\n");
    start();
    ASSERT_EQ(shownDay().entryMode, DishMode);
    EXPECT_TRUE(child("Panel_GL")->isVisibleTo(w.get()));
    EXPECT_EQ(child<QToolButton>("ToolbarButton977")->property("imageIndex").toInt(), 8);

    // Choosing the mode already shown changes nothing.
    w->menuItem("N_Mode1")->trigger();
    EXPECT_EQ(shownDay().entryMode, DishMode);
    EXPECT_TRUE(w->menuItem("N_Mode1")->isChecked());

    child<QToolButton>("SpeedButton_Move")->click();
    EXPECT_EQ(shownDay().entryMode, ListMode);
    EXPECT_EQ(shownDay().rememberedEntryMode, ListMode);
    EXPECT_EQ(options().readString("MDbBox", "MDBase"), "0");
    EXPECT_FALSE(child("Panel_GL")->isVisibleTo(w.get()));
    EXPECT_EQ(child<QPushButton>("Btn_LRsw")->text(), "录入食物");
    EXPECT_EQ(child<QPushButton>("Btn_SLsw")->text(), "速录食物");
    EXPECT_EQ(child<QPushButton>("Btn_LRsw")->toolTip(), "从食物成分库录入食物");
    EXPECT_EQ(child<QToolButton>("ToolbarButton_Mode")->text(), ">\n>\n>");
    EXPECT_EQ(child<QToolButton>("SpeedButton_Move")->toolTip(), "食材列表模式");
    EXPECT_EQ(w->FoodGridColumnTitle(0), "食物名称");
    EXPECT_EQ(child<QToolButton>("ToolbarButton977")->property("imageIndex").toInt(), 9);
    EXPECT_TRUE(w->menuItem("Excel2")->isEnabled());

    w->menuItem("N_Mode1")->trigger();
    EXPECT_EQ(shownDay().entryMode, DishMode);
    EXPECT_EQ(options().readString("MDbBox", "MDBase"), "1");
    EXPECT_EQ(child<QPushButton>("Btn_LRsw")->text(), "录入配料");
    EXPECT_EQ(child<QToolButton>("ToolbarButton_Mode")->text(), "<\n<\n<");
    EXPECT_EQ(w->FoodGridColumnTitle(0), "菜肴配料");
    EXPECT_FALSE(w->menuItem("Excel2")->isEnabled());

    // The stored mode is applied at the next start.
    w->menuItem("N_Mode2")->trigger();
    w->CloseMainWindow();
    w.reset();
    start();
    EXPECT_EQ(shownDay().entryMode, ListMode);
    EXPECT_EQ(w->findChild<QLabel*>("Panel_CB")->text(), "早餐");
}

TEST_F(MainWindowTest, WindowPositionIsKept) {
    tf.write("Options.ini", "[Option]\r\nWindow=1\r\n");
    start();
    // 973 × 730 at 1,1 where the screen has room; a narrower screen (the
    // offscreen one is 800 wide) gets a window as wide as itself.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(avail.height(), 731);
    if (avail.width() > 973)
        EXPECT_EQ(w->geometry(), QRect(1, 1, 973, 730));
    else
        EXPECT_EQ(w->geometry(), QRect(avail.left(), 1, avail.width(), 730));
    EXPECT_EQ(w->topPanelHeight(), 290);  // the result area starts restored

    w->setGeometry(40, 50, 900, 700);
    w->setTopPanelHeight(350);
    EXPECT_TRUE(w->close());
    const IniFile ini = options();
    EXPECT_EQ(ini.readInteger("Windows", "Left", 0), 40);
    EXPECT_EQ(ini.readInteger("Windows", "Top", 0), 50);
    EXPECT_EQ(ini.readInteger("Windows", "Width", 0), 900);
    EXPECT_EQ(ini.readInteger("Windows", "Height", 0), 700);
    EXPECT_EQ(ini.readInteger("Windows", "Splitter", 0), 350);

    const WindowPosition p = ReadWindowPosition();
    EXPECT_EQ(p.left, 40);
    w.reset();
    tf.write("Options.ini", "[Option]\r\nWindow=1\r\n");
    EXPECT_EQ(ReadWindowPosition().splitter, 236);
}

// Options.ini is text anyone can edit: whatever it holds, the window opens
// on the screen and no larger than it.
TEST_F(MainWindowTest, StoredGeometryIsFittedToTheScreen) {
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const char* cases[] = {
        "Top=0\r\nLeft=0\r\nWidth=2147483647\r\nHeight=2147483647\r\nSplitter=2147483647",
        "Top=-2147483648\r\nLeft=-2147483648\r\nWidth=-5\r\nHeight=0\r\nSplitter=-9",
        "Top=5000\r\nLeft=9000\r\nWidth=700\r\nHeight=600\r\nSplitter=300",
        "Top=2147483647\r\nLeft=2147483647\r\nWidth=2147483647\r\nHeight=1\r\nSplitter=0",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        tf.write("Options.ini", QByteArray("[Option]\r\nWindow=1\r\n[Windows]\r\n") + c + "\r\n");
        start();
        const QRect g = w->geometry();
        EXPECT_TRUE(avail.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        EXPECT_GE(g.width(), 680);
        EXPECT_GE(g.height(), 600);
        EXPECT_LE(w->topPanelHeight(), g.height());
        w.reset();
    }
}

// Under umask 000 the start still writes the file association (whose Exec
// line starts a program) and the registry file writable by the owner
// alone, folders included; an association left open by such a run is closed.
TEST_F(MainWindowTest, FilesWrittenAtStartAreOwnerWritableWhateverTheUmask) {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_TRUE(data.startsWith(tf.path(""))) << data.toStdString();
    auto written = [&] {
        QStringList paths{config + "/Sotra", config + "/Sotra/Registry.ini"};
        for (const char* folder : {"/mime", "/mime/packages", "/applications"}) {
            paths << data + folder;
            for (const QString& f : QDir(data + folder).entryList(QDir::Files)) paths << data + folder + "/" + f;
        }
        return paths;
    };
    auto othersMayWrite = [](const QString& p) {
        struct stat st {};
        return ::lstat(QFile::encodeName(p).constData(), &st) != 0 || (st.st_mode & 022) != 0;
    };
    const mode_t before = ::umask(0);
    start();
    w->FinishStart();
    ::umask(before);
    const QStringList paths = written();
    ASSERT_EQ(paths.size(), 7) << paths.join(' ').toStdString();  // a package and a desktop entry
    for (const QString& p : paths) EXPECT_FALSE(othersMayWrite(p)) << p.toStdString();

    const QString desktop = paths.last();
    ASSERT_TRUE(desktop.endsWith(".desktop"));
    ASSERT_EQ(::chmod(QFile::encodeName(desktop).constData(), 0666), 0);
    w.reset();
    start();
    w->FinishStart();
    EXPECT_FALSE(othersMayWrite(desktop));
}

TEST(FitWindowPosition, KeepsWhatFitsAndMovesTheRestOntoTheArea) {
    const QRect area(0, 30, 1920, 1050);  // below a 30-pixel panel
    const QSize least(680, 600);
    struct Case {
        WindowPosition stored, fitted;
    } cases[] = {
        {{1, 1, 973, 730, 236}, {30, 1, 973, 730, 236}},        // top below the panel
        {{50, 10, 1900, 1100, 290}, {30, 10, 1900, 1050, 290}},  // the shipped values
        {{0, 0, INT_MAX, INT_MAX, INT_MAX}, {30, 0, 1920, 1050, 1050}},
        {{INT_MIN, INT_MIN, -5, 0, -9}, {30, 0, 680, 600, 0}},
        {{5000, 9000, 700, 600, 300}, {480, 1220, 700, 600, 300}},
        {{INT_MAX, INT_MAX, 800, 700, 236}, {380, 1120, 800, 700, 236}},
    };
    for (const Case& c : cases) {
        const WindowPosition p = FitWindowPosition(c.stored, area, least);
        EXPECT_EQ(QRect(p.left, p.top, p.width, p.height), QRect(c.fitted.left, c.fitted.top, c.fitted.width,
                                                                c.fitted.height))
            << c.stored.left << "," << c.stored.top << " " << c.stored.width << "x" << c.stored.height;
        EXPECT_EQ(p.splitter, c.fitted.splitter);
    }
    // A screen smaller than the window's least size: the least size, at the area's corner.
    const WindowPosition small = FitWindowPosition({1, 1, 973, 730, 236}, QRect(0, 0, 640, 480), least);
    EXPECT_EQ(QRect(small.left, small.top, small.width, small.height), QRect(0, 0, 680, 600));
}

// The size the screen gives (CheckScreenSize) on the free area: centred,
// and cut to the area less the window's frame where panels take room.
TEST(FirstWindowPosition, CentredOnTheFreeAreaAndInsideIt) {
    const QSize least(680, 600);
    struct Case {
        const char* what;
        QSize screen;
        QRect available;
        QMargins frame;
        QRect placed;  // the window without its frame
    } cases[] = {
        {"1024×768, no panels, no frame", {1024, 768}, {0, 0, 1024, 768}, {}, {9, 49, 1004, 668}},
        {"1024×768, a 48-pixel panel, a title bar", {1024, 768}, {0, 0, 1024, 720}, {1, 29, 1, 1},
         {9, 39, 1004, 668}},
        {"1024×768, a dock of 128 pixels, a title bar", {1024, 768}, {0, 0, 1024, 640}, {0, 30, 0, 0},
         {9, 30, 1004, 610}},
        {"1280×1024 with a panel at the top", {1280, 1024}, {0, 32, 1280, 992}, {}, {9, 65, 1260, 924}},
        // Below the least size the least size wins, at the area's top.
        {"800×600, frame and panel", {800, 600}, {0, 0, 800, 560}, {2, 30, 2, 2}, {9, 30, 780, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenLayout l = CheckScreenSize(c.screen);
        const WindowPosition p = FirstWindowPosition({l.width, l.height}, c.available, c.frame, least);
        EXPECT_EQ(QRect(p.left, p.top, p.width, p.height), c.placed);
    }
}

TEST_F(MainWindowTest, SaveMenuCaptionsFollowTheSaveMode) {
    start();
    w->Checked_SaveMunu();  // empty day: items off
    EXPECT_FALSE(w->menuItem("N_Save1")->isEnabled());
    EXPECT_EQ(w->menuItem("N_Save1")->text(), "保存(当日)");
    EXPECT_EQ(w->menuItem("N_LSave1")->text(), "保存一周数据");
    EXPECT_EQ(w->menuItem("N0_LSave")->text(), "当日数据另存为...");
    EXPECT_EQ(w->menuItem("N1_LSave1")->text(), "保存一周数据");

    // A breakfast dish in the shown (breakfast-filtered) dish table.
    ASSERT_EQ(shownDay().entryMode, DishMode);
    const EntrySession entry;
    dm.DBTable_MCY0.Append();
    dm.DBTable_MCY0.FieldByName("饭菜名称").setAsString("米粥");
    dm.DBTable_MCY0.FieldByName("餐别").setAsString("早餐");
    dm.DBTable_MCY0.Post();
    ASSERT_EQ(dm.DBTable_MCY0.RecordCount(), 1);
    programConfig().saveMode = 1;
    w->Checked_SaveMunu();
    EXPECT_TRUE(w->menuItem("N_Save1")->isEnabled());
    EXPECT_EQ(w->menuItem("N2_Save")->text(), "保存(一周)");
    // The grid pop-ups name the other kind of save in full.
    EXPECT_EQ(w->menuItem("N_LSave1")->text(), "保存(当日)");
    EXPECT_EQ(w->menuItem("N2_LSave1")->text(), "保存当日数据");
    EXPECT_EQ(w->menuItem("N1_LSave1")->text(), "保存当日数据");
    EXPECT_EQ(w->menuItem("N0_LSave")->text(), "一周数据另存为...");
    EXPECT_EQ(w->menuItem("N_LSave2")->text(), "保存早餐数据");

    // The week as the setting, the current save mode back at one day.
    WriteOptionInteger("Option", "SaveDefault", 1);
    programConfig().saveMode = 0;
    w->Checked_SaveMunu();
    EXPECT_EQ(w->menuItem("N_Save1")->text(), "保存一周数据");
    EXPECT_EQ(w->menuItem("N_LSave1")->text(), "保存(当日)");
    for (const char* n : {"N1_Save", "N2_Save"}) EXPECT_EQ(w->menuItem(n)->text(), "保存(一周)") << n;
    for (const char* n : {"N1_LSave1", "N2_LSave1"}) EXPECT_EQ(w->menuItem(n)->text(), "保存当日数据") << n;

    // Day mode on both counts.
    WriteOptionInteger("Option", "SaveDefault", 0);
    w->Checked_SaveMunu();
    for (const char* n : {"N1_Save", "N2_Save"}) EXPECT_EQ(w->menuItem(n)->text(), "保存(当日)") << n;
    for (const char* n : {"N1_LSave1", "N2_LSave1"}) EXPECT_EQ(w->menuItem(n)->text(), "保存一周数据") << n;
    w->CloseMainWindow();
}

TEST(SaveMenuState, Cases) {
    struct Case {
        SaveMenuInput in;
        bool enable, meals;
        QString nSave1, nLSave1;
    };
    const Case cases[] = {
        {{0, 0, true, false, true, false}, true, false, "保存(汇总)", ""},
        {{0, 0, true, false, true, true}, true, true, "保存(汇总)", ""},
        {{1, 0, true, false, false, true}, true, true, "保存一周数据", "保存(汇总)"},
        {{0, 0, false, false, true, false}, false, false, "保存(当日)", "保存一周数据"},
        {{0, 1, false, false, false, false}, true, true, "保存(一周)", "保存(当日)"},
    };
    for (const Case& c : cases) {
        const SaveMenuState s = ComputeSaveMenuState(c.in);
        EXPECT_EQ(s.enable, c.enable);
        EXPECT_EQ(s.setMealCaptions, c.meals);
        EXPECT_EQ(s.nSave1, c.nSave1);
        EXPECT_EQ(s.nLSave1, c.nLSave1);
    }
    EXPECT_FALSE(ComputeSaveMenuState({0, 0, false, true, false, false}).otherItemsVisible);
    const MealSaveCaptions allDay = ComputeMealSaveCaptions(false, "全日");
    EXPECT_EQ(allDay.caption, "保存三餐记录");
    EXPECT_FALSE(allDay.enabled);
    EXPECT_EQ(ComputeMealSaveCaptions(false, "晚加餐").caption, "保存晚加餐数据");
    EXPECT_FALSE(ComputeMealSaveCaptions(true, "早餐").visible);
}

TEST_F(MainWindowTest, SignaturePanelAlternatesWithItsBaseText) {
    WriteOptionString("WordDot", "Footer", EncodeSignature("营养科"));
    start();
    auto* panel = w->findChild<QLabel*>("Panel_XSSQ");
    panel->setText("Sotra");
    w->FormShow();
    EXPECT_EQ(panel->text(), "营养科");
    EXPECT_TRUE(w->Timer_Logo->isActive());
    w->Timer_LogoTimer();
    EXPECT_EQ(panel->text(), "Sotra");
    w->Timer_LogoTimer();
    EXPECT_EQ(panel->text(), "营养科");
    w->CloseMainWindow();
}

TEST_F(MainWindowTest, EmptySignatureAndBaseTextHideThePanel) {
    start();
    w->FormShow();
    EXPECT_FALSE(w->findChild<QLabel*>("Panel_XSSQ")->isVisibleTo(w.get()));
    EXPECT_FALSE(w->Timer_Logo->isActive());
    w->CloseMainWindow();
}

TEST_F(MainWindowTest, KeysAndRequests) {
    start();
    w->show();
    QApplication::processEvents();  // FormShow focuses the entry grid
    QApplication::setActiveWindow(w.get());
    w->DBGrid1->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->DBGrid1);
    // The folded entry panel gives the result area, status bar and name buttons back.
    w->Panel_SWLR->show();
    w->StatusBarPro1->hide();
    for (QTableView* g : {w->DBGrid1, w->DBGrid_M}) g->setProperty("ellipsisColumn0", false);
    w->FoldEntryPanel();
    EXPECT_FALSE(w->Panel_SWLR->isVisible());
    EXPECT_TRUE(w->StatusBarPro1->isVisible());
    for (QTableView* g : {w->DBGrid1, w->DBGrid_M})
        EXPECT_TRUE(g->property("ellipsisColumn0").toBool()) << g->objectName().toStdString();

    // The update prompt request.
    w->ShowUpdateButtonImage(14);
    sp.buttonAnswers = {1};  // 下次再说
    w->requestUpdatePrompt();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(w->updatePromptPending());
    EXPECT_TRUE(sp.showedText("发现新版本"));
    EXPECT_EQ(w->UpdateButtonImage(), 13);
    w->CloseMainWindow();
}

// The program's start paints the window's frame first (tool bar, status
// bar, no central area) and fills it right after: then it is the window
// FormCreate makes, and what needs it filled before (the settings check at
// activation, the user's first input, the close) fills it first.
TEST_F(MainWindowTest, TheStartPaintsTheFrameFirstAndFillsTheWindowRightAfter) {
    ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
    ASSERT_TRUE(WriteOptionInteger("Option", "WindowsOnOff", 0));
    auto start = [&] {
        w = std::make_unique<TestWindow>();
        InstallProgramParts(*w);
        ShowProgramWindow(*w);
    };
    auto settle = [&] {
        for (int i = 0; i < 50 && !(w->windowFilled() && w->startFinished()); ++i) QApplication::processEvents();
        QApplication::processEvents();
    };

    // The window FormCreate fills at once, for comparison.
    QSize filledSize;
    QString filledStatus;
    {
        std::unique_ptr<TSotra30> reference = makeProgramWindow();
        ASSERT_NE(reference, nullptr);
        filledSize = reference->size();
        filledStatus = reference->statusPanelText(4);
        reference->CloseMainWindow();
    }

    w = std::make_unique<TestWindow>();
    InstallProgramParts(*w);
    FirstPaint firstPaint;
    firstPaint.watched = w->centralWidget();
    w->installEventFilter(&firstPaint);
    ShowProgramWindow(*w);
    EXPECT_FALSE(w->windowFilled());
    EXPECT_EQ(w->size(), filledSize) << "placed before it is shown";
    ASSERT_NE(w->backingStore(), nullptr);
    EXPECT_EQ(w->backingStore()->size(), w->size()) << "its pixel buffer made before the first paint";
    settle();
    w->removeEventFilter(&firstPaint);
    ASSERT_GE(firstPaint.paints, 1);
    EXPECT_FALSE(firstPaint.watchedVisible) << "the first frame is the window's frame";
    ASSERT_TRUE(w->windowFilled());
    EXPECT_TRUE(w->startFinished());
    EXPECT_TRUE(w->centralWidget()->isVisible());
    EXPECT_TRUE(w->Notebook_SHow->isVisible());
    EXPECT_EQ(w->DBGrid_M->model(), &dm.DataSource_MCY0);
    EXPECT_EQ(w->DBGrid1->model(), &dm.DataSource_CY0);
    EXPECT_TRUE(w->findChild<QToolButton*>("FlatButton_BF")->isChecked());
    EXPECT_EQ(w->statusPanelText(4), filledStatus);
    EXPECT_EQ(QApplication::focusWidget(), w->DBGrid_M) << "FormShow ran after the fill";
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.shown.value(0).text.toStdString();
    w->CloseMainWindow();

    // Activated before its first frame: the settings check waits for the fill.
    QFile::remove(tf.path("Working/Sotra0.ini"));
    start();
    QApplication::setActiveWindow(w.get());
    EXPECT_FALSE(w->windowFilled());
    EXPECT_TRUE(ReadWeightUnitName(tf.path("Working/Sotra0.ini")).isEmpty());
    settle();
    EXPECT_TRUE(w->windowFilled());
    EXPECT_FALSE(ReadWeightUnitName(tf.path("Working/Sotra0.ini")).isEmpty()) << "the default settings applied";
    EXPECT_FALSE(w->statusPanelText(0).mid(6).trimmed().isEmpty());
    w->CloseMainWindow();

    // The first key fills the window before it is handled.
    start();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(w.get(), &key);
    EXPECT_TRUE(w->windowFilled());
    EXPECT_TRUE(w->centralWidget()->isVisible());
    w->CloseMainWindow();

    // Started and run until its frame is painted, with the fill still queued.
    auto startUntilTheFrame = [&] {
        start();
        FirstPaint framePaint;
        framePaint.watched = w->centralWidget();
        w->installEventFilter(&framePaint);
        for (int i = 0; i < 50 && framePaint.paints == 0; ++i)
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        w->removeEventFilter(&framePaint);
        ASSERT_EQ(framePaint.paints, 1);
        ASSERT_FALSE(w->windowFilled()) << "the fill is queued behind the frame";
    };
    // Page 0's title, as the start-up bench watches it.
    auto pageTitle = [&] { return w->findChild<QWidget*>(QStringLiteral("Panel_T0")); };

    // Filled after the frame, the result pages are painted as the fill ends,
    // not on a later pass of the event loop, and not painted again by the
    // rest of the start: nothing on them changed.
    ASSERT_NO_FATAL_FAILURE(startUntilTheFrame());
    {
        QWidget* title = pageTitle();
        ASSERT_NE(title, nullptr);
        FirstPaint pagePaint;
        pagePaint.watched = title;
        title->installEventFilter(&pagePaint);
        w->FillWindow();
        EXPECT_EQ(pagePaint.paints, 1);
        EXPECT_TRUE(pagePaint.watchedVisible);
        settle();
        title->removeEventFilter(&pagePaint);
        EXPECT_EQ(pagePaint.paints, 1) << "painted again before the start ended";
    }
    EXPECT_TRUE(w->startFinished());
    w->CloseMainWindow();

    // A step of that fill fails: its message is said over the shown window,
    // whose pages paint on the next pass, not while the error is on its way.
    ASSERT_NO_FATAL_FAILURE(startUntilTheFrame());
    {
        w->hooks.SelectRniRecord = [] { throw DbError(QStringLiteral("RyRNI.dat: disk I/O error")); };
        QWidget* title = pageTitle();
        ASSERT_NE(title, nullptr);
        FirstPaint pagePaint;
        pagePaint.watched = title;
        title->installEventFilter(&pagePaint);
        EXPECT_FALSE(runCommand([&] { w->FillWindow(); }));
        EXPECT_EQ(pagePaint.paints, 0);
        EXPECT_TRUE(sp.showedText("磁盘错误！"));
        EXPECT_TRUE(w->centralWidget()->isVisible());
        EXPECT_TRUE(w->Notebook_SHow->isVisible());
        QApplication::processEvents();
        title->removeEventFilter(&pagePaint);
        EXPECT_GE(pagePaint.paints, 1);
    }
    sp.shown.clear();
    w->CloseMainWindow();

    // Closed before its first frame: filled, then closed by the close sequence.
    start();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(w->windowFilled());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.shown.value(0).text.toStdString();

    // Started again on a day left with a dish: the fill shows it and sums it.
    start();
    settle();
    {
        const BusyScope renameOff(BusyMark::DishRenameOff);
        dm.DBTable_MCY0.Append();
        dm.DBTable_MCY0.FieldByName("饭菜名称").setValue(QStringLiteral("米饭"));
        dm.DBTable_MCY0.FieldByName("餐别").setValue(QStringLiteral("早餐"));
        dm.DBTable_MCY0.Post();
    }
    w->CloseMainWindow();
    w.reset();
    start();
    settle();
    ASSERT_TRUE(w->windowFilled());
    EXPECT_TRUE(w->startFinished());
    ASSERT_GE(w->DBGrid_M->model()->rowCount(), 1);
    EXPECT_EQ(w->DBGrid_M->model()->index(0, 0).data().toString(), QStringLiteral("米饭"));
    w->CloseMainWindow();
    w.reset();
    QFile::remove(tf.path("Working/Sotra0.dat"));
    QFile::remove(tf.path("Working/Sotra0_M.dat"));

    // A table that cannot be written while filling: said, and the window is
    // shown filled as far as it got, not left blank.
    const int caught = GuardedApplication::errorsCaught();
    QFile::remove(tf.path("Working/Sotra0.dat"));
    QFile::remove(tf.path("Working/Sotra0_M.dat"));
    dbSetWriteFailure(true);
    start();
    settle();
    dbSetWriteFailure(false);
    EXPECT_TRUE(w->windowFilled());
    EXPECT_TRUE(w->centralWidget()->isVisible());
    EXPECT_EQ(GuardedApplication::errorsCaught(), caught);
    EXPECT_FALSE(sp.shown.isEmpty()) << "the failed write is said";
    w->CloseMainWindow();
}

// The food table, the name lists and the shell registration wait for the
// first frame, but never past what needs them. The program's own setup on
// the build's base data: the lists are what the later commands search.
TEST_F(MainWindowTest, StepsLeftForAfterTheFirstFrameRunBeforeWhatNeedsThem) {
    ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
    // The defaults instead of the settings dialog when the day shows none.
    ASSERT_TRUE(WriteOptionInteger("Option", "WindowsOnOff", 0));
    auto loaded = [this] {
        const RunState& rs = runState();
        return !rs.names.FoodNameList.isEmpty() && rs.names.DishNameList.contains(QStringLiteral("红烧肉")) &&
               dm.DBTable_SWCF.Active();
    };
    auto make = [&](const QStringList& args = {}) {
        nameLists().FoodNameList.clear();
        nameLists().DishNameList.clear();
        w = std::make_unique<TestWindow>();
        w->arguments = args;
        InstallProgramParts(*w);
        w->FormCreate();
    };


    make();
    EXPECT_FALSE(loaded());
    EXPECT_FALSE(w->startFinished());
    EXPECT_FALSE(w->resultPagesShown());
    w->SetStatusPanel(0, " 重量属性: 净重");  // no settings at activation
    FirstPaint firstPaint;
    firstPaint.watched = w->Notebook_SHow;
    w->installEventFilter(&firstPaint);
    w->show();
    for (int i = 0; i < 20 && !loaded(); ++i) QApplication::processEvents();
    EXPECT_TRUE(loaded()) << "after the first frame";
    EXPECT_TRUE(w->startFinished());
    ASSERT_GE(firstPaint.paints, 1);
    EXPECT_FALSE(firstPaint.watchedVisible) << "the first frame waits for no result page";
    EXPECT_TRUE(w->Notebook_SHow->isVisible()) << "the pages follow the first frame";
    w->removeEventFilter(&firstPaint);
    w->CloseMainWindow();

    make();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(w.get(), &key);
    EXPECT_TRUE(loaded()) << "before the first key";
    EXPECT_TRUE(w->resultPagesShown()) << "before the first key";
    w->CloseMainWindow();

    make();
    w->FormActivate();  // the day shows no settings: the defaults are applied
    EXPECT_TRUE(loaded()) << "before the settings";
    EXPECT_FALSE(w->statusPanelText(0).isEmpty());
    w->CloseMainWindow();

    make({QStringLiteral("day.Dtx")});
    w->FormShow();
    EXPECT_TRUE(loaded()) << "before the file is opened";
    w->CloseMainWindow();
    sp.shown.clear();  // the missing file was said

    // A day left with rows is summed on the first frame: nothing waits.
    {
        const BusyScope renameOff(BusyMark::DishRenameOff);
        dm.DBTable_MCY0.Append();
        dm.DBTable_MCY0.FieldByName("饭菜名称").setValue(QStringLiteral("米饭"));
        dm.DBTable_MCY0.FieldByName("餐别").setValue(QStringLiteral("早餐"));
        dm.DBTable_MCY0.Post();
    }
    w.reset();
    make();
    EXPECT_TRUE(loaded());
    EXPECT_TRUE(w->resultPagesShown()) << "the day's sums are on the first frame";
    w->CloseMainWindow();
}

TEST_F(MainWindowTest, StartUpStateOfTheFrame) {
    struct Case {
        const char* what;
        const char* buttonMov;  // [ButtonMov] Default1, empty: absent
        bool plain;
    };
    const Case cases[] = {
        {"default", "", true}, {"plain entry", "1", true}, {"with library search", "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray ini = "[Option]\r\nSaveDefault=0\r\n";
        if (*c.buttonMov) ini += QByteArray("[ButtonMov]\r\nDefault1=") + c.buttonMov + "\r\n";
        tf.write("Options.ini", ini);
        start();
        for (const char* n : {"N_Mov1_1", "N_Mov2_1"}) EXPECT_EQ(w->menuItem(n)->isChecked(), c.plain) << n;
        for (const char* n : {"N_Mov1_2", "N_Mov2_2"}) EXPECT_EQ(w->menuItem(n)->isChecked(), !c.plain) << n;
        w->CloseMainWindow();
        w.reset();
    }

    start();
    EXPECT_EQ(w->menuItem("N1_DelAll")->text(), "清除当日全部记录");
    // Sized from the whole screen, not from the part a panel leaves free.
    EXPECT_EQ(w->width(), QGuiApplication::primaryScreen()->size().width() - 20);
    EXPECT_EQ(w->topPanelHeight(), 290);
    EXPECT_EQ(w->ToolbarButton->property("Tag").toInt(), 0);

    // The mode buttons stand where LayoutModeButtons puts them, inside their panel.
    w->resize(1000, 720);
    w->show();
    QApplication::processEvents();
    const ModeButtonLayout l =
        LayoutModeButtons(w->xpTabSheet1->height(), w->Panel1->height(), w->CirclePanel1->sizeHint().height(),
                          w->SpeedButton_HZ->sizeHint().height());
    EXPECT_EQ(w->CirclePanel1->y(), l.circleTop);
    EXPECT_EQ(w->SpeedButton_HZ->y(), l.summaryTop);
    EXPECT_EQ(w->SpeedButton_Move->y(), l.moveTop);
    EXPECT_LE(w->SpeedButton_Move->geometry().bottom(), w->Panel1->height());
    w->CloseMainWindow();
}

TEST_F(MainWindowTest, PersonRowIsFoundWhateverItsCase) {
    makePersonTable(true, {"Other", "names"});
    start();
    ASSERT_TRUE(dm.DBTable_Ry.Active());
    EXPECT_EQ(dm.DBTable_Ry.FieldByName("Name").asString(), "names");
    EXPECT_TRUE(dm.FindPersonByName("NAMES"));
    EXPECT_FALSE(dm.FindPersonByName("Nam"));
    w->CloseMainWindow();
}

// The day's captions go to the result pages they belong on, once those pages
// hold them; a label of the same name elsewhere in the window keeps its text.
TEST_F(MainWindowTest, DayStatusCaptionsGoToTheirResultPages) {
    start();
    struct Place {
        int page;
        const char* name;
    };
    const Place places[] = {{2, "FPanel_YNB3"}, {2, "FPanel_YNB9"}, {2, "FPanel_YNB15"}, {0, "Label_Y1"},
                            {1, "Panel_2YB1"}};
    DayStatusTexts texts;
    texts.ynb3 = "a";
    texts.ynb9 = "b";
    texts.ynb15 = "c";
    texts.labelY1 = "d";
    texts.panel2YB1 = "e";
    // Pages not built yet: nothing to set, and nothing else is touched.
    auto* outside = new QLabel(QStringLiteral("kept"), w->Panel_Top);
    outside->setObjectName(QStringLiteral("Label_Y1"));
    w->ApplyDayStatus(texts);
    EXPECT_EQ(outside->text(), "kept");

    std::vector<QLabel*> labels;
    for (const Place& p : places) {
        auto* l = new QLabel(w->Notebook_SHow->widget(p.page));
        l->setObjectName(QString::fromLatin1(p.name));
        labels.push_back(l);
    }
    w->ApplyDayStatus(texts);
    const QStringList expected{"a", "b", "c", "d", "e"};
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i]->text(), expected[int(i)]) << places[i].name;
    EXPECT_EQ(outside->text(), "kept");
    w->CloseMainWindow();
}

TEST_F(MainWindowTest, ResultAreaSizesAndTheSplitter) {
    start();
    w->resize(1000, 720);
    w->show();
    QApplication::processEvents();
    auto height = [this] { return w->FlatSplitter1->sizes().value(0); };
    EXPECT_EQ(height(), 290);

    w->ToolbarButton->click();
    EXPECT_EQ(height(), 350);
    EXPECT_EQ(w->ToolbarButton->property("Tag").toInt(), 1);
    EXPECT_EQ(w->ToolbarButton->property("imageIndex").toInt(), 0);
    w->ToolbarButton->click();
    EXPECT_EQ(height(), 290);
    EXPECT_EQ(w->ToolbarButton->property("Tag").toInt(), 0);

    // A drag by a few pixels snaps to the other size; the pages never hold it.
    struct Drag {
        int to, snapped;
    };
    for (const Drag d : {Drag{300, 350}, Drag{340, 290}, Drag{200, 290}, Drag{295, 350}}) {
        SCOPED_TRACE(d.to);
        w->FlatSplitter1->setSizes({d.to, w->FlatSplitter1->height() - d.to});
        ASSERT_EQ(height(), d.to);
        emit w->FlatSplitter1->splitterMoved(d.to, 1);
        EXPECT_EQ(height(), d.snapped);
        EXPECT_EQ(w->splitterTag, d.snapped);
    }
    EXPECT_LE(w->Panel_Top->minimumSizeHint().height(), 290);
    w->CloseMainWindow();
}

// The window wired as the program wires it, on the build's base data.
class ProgramWindowTest : public ProgramRunFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRunFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(startProgram());
        w->resize(1004, 668);  // a 1024×768 screen
        settle();
    }
    void TearDown() override {
        if (w) w->CloseMainWindow();
        ProgramRunFixture::TearDown();
    }
    QAbstractButton* button(const char* name) {
        return w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // The list mode and a meal.
    void listMode(const char* mealButton) {
        if (shownDay().entryMode != ListMode) w->ToolbarButton977->click();
        button(mealButton)->click();
        settle();
    }
    // Rows written straight into the tables, with the dish-rename and
    // amount handlers off.
    struct Quiet {
        RunState saved = runState();
        BusyScope amountOff{BusyMark::AmountRecalcOff};
        BusyScope renameOff{BusyMark::DishRenameOff};
    };
    static void addDish(DbTable& t, const QString& meal, const QString& name) {
        Quiet q;
        t.Append();
        t.FieldByName("饭菜名称").setValue(name);
        t.FieldByName("餐别").setValue(meal);
        t.FieldByName("关联").setValue(meal + name);
        t.Post();
    }
    static void addFood(DbTable& t, const QString& name, const QString& meal, const QString& link) {
        Quiet q;
        t.Append();
        t.FieldByName("BH").setValue("1001");
        t.FieldByName("Name").setValue(name);
        t.FieldByName("餐别").setValue(meal);
        t.FieldByName("关联").setValue(link);
        t.Post();
    }
    static QStringList names(DbTable& t, const char* field) {
        t.clearFilter();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) out << t.FieldByName(field).asString();
        return out;
    }
    // A day written out of meal order.
    void mixedDay() {
        for (const char* m : {"晚餐", "早餐", "午餐"}) {
            const QString meal = QString::fromUtf8(m);
            addDish(dm->DBTable_MCY0, meal, "菜");
            addFood(dm->DBTable_CY0, meal + "料", meal, meal + "菜");
        }
    }
};

// In a window of a 1024×768 screen the summary's tab joins the day tabs
// and, chosen, leaves 周日 in view.
TEST_F(ProgramWindowTest, EveryDayTabStaysInViewBesideTheSummaryAt1024) {
    w->AddSummaryTab();
    // The bar's own choice of tab; the summary command is another test's.
    {
        const QSignalBlocker quiet(w->TabControl1);
        w->TabControl1->setCurrentIndex(7);
    }
    settle();
    ASSERT_EQ(w->TabControl1->count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(w->TabControl1->rect().contains(w->TabControl1->tabRect(i))) << i;
}

TEST_F(ProgramWindowTest, SortCommandGroupsTheDayByMeal) {
    QAction* sort = w->menuItem("N47");
    ASSERT_NE(sort, nullptr);
    EXPECT_FALSE(sort->isSeparator());
    EXPECT_EQ(sort->text(), "排序整理数据");
    mixedDay();
    auto* menu = w->findChild<QMenu*>("PopupMenu_js");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(sort->isVisible());
    ASSERT_TRUE(sort->isEnabled());
    sort->trigger();
    EXPECT_EQ(names(dm->DBTable_MCY0, "餐别"), QStringList({"早餐", "午餐", "晚餐"}));
    EXPECT_EQ(names(dm->DBTable_CY0, "Name"), QStringList({"早餐料", "午餐料", "晚餐料"}));
    EXPECT_EQ(ReadSaveAlter(0), 1);
    // The day's change shows the save mode in the status bar.
    EXPECT_EQ(w->statusPanelText(2), "保存模式: 当日数据");
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();

    // Table writes that fail: a message, and the day as it was, open and shown.
    dbSetWriteFailure(true);
    sort->trigger();
    dbSetWriteFailure(false);
    EXPECT_FALSE(sp.shown.isEmpty());
    ASSERT_TRUE(dm->DBTable_MCY0.Active() && dm->DBTable_CY0.Active());
    EXPECT_EQ(names(dm->DBTable_MCY0, "餐别"), QStringList({"早餐", "午餐", "晚餐"}));
    EXPECT_EQ(names(dm->DBTable_CY0, "Name"), QStringList({"早餐料", "午餐料", "晚餐料"}));
    EXPECT_EQ(w->DBGrid1->model(), &dm->DataSource_CY0);

    // And the next sort works again.
    sp.shown.clear();
    addDish(dm->DBTable_MCY0, "早加餐", "点心");
    sort->trigger();
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
    EXPECT_EQ(names(dm->DBTable_MCY0, "餐别"), QStringList({"早餐", "午餐", "晚餐", "早加餐"}));
}

TEST_F(ProgramWindowTest, AnAmountShowsTheSaveModeInTheStatusBar) {
    WriteOptionInteger("Option", "SaveDefault", 1);
    listMode("FlatButton_BF");
    addDish(dm->DBTable_MCY0, "早餐", "早餐食谱");
    addFood(dm->DBTable_CY0, "大米(籼,标一)", "早餐", "早餐早餐食谱");
    ASSERT_EQ(w->statusPanelText(2), "保存模式: 当日数据") << "as the start found it";
    QAbstractItemModel* m = w->DBGrid1->model();
    ASSERT_TRUE(m->setData(m->index(0, 1), 50));
    settle();
    dm->DBTable_CY0.First();
    EXPECT_EQ(dm->DBTable_CY0.FieldByName("用量").asFloat(), 50);
    EXPECT_EQ(w->statusPanelText(2), "保存模式: 一周数据");
}

TEST_F(ProgramWindowTest, TheSaveModeIsShownFromTheFirstFrame) {
    for (const auto& [mode, text] : {std::pair{1, "保存模式: 一周数据"}, std::pair{0, "保存模式: 当日数据"}}) {
        WriteOptionInteger("Option", "SaveDefault", mode);
        w->ResetStatusTexts();  // as the window's making and its filling do
        EXPECT_EQ(w->statusPanelText(2), text);
    }
}

// Showing the start's texts again changes no panel: a panel emptied on the
// way to its text would lay the status bar out again.
TEST_F(ProgramWindowTest, TheStartsStatusTextsGoStraightToThePanels) {
    WriteOptionInteger("Option", "WindowsOnOff", 0);  // the settings are shown without asking
    w->ShowStartStatusTexts();
    settle();
    const QString weight = w->statusPanelText(0), diners = w->statusPanelText(1);
    ASSERT_NE(weight, EmptyStatusText(0));
    ASSERT_NE(diners, EmptyStatusText(1));
    struct Count : QObject {
        int layouts = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::LayoutRequest) ++layouts;
            return false;
        }
    } count;
    w->StatusBarPro1->installEventFilter(&count);
    w->ShowStartStatusTexts();
    settle();
    EXPECT_EQ(count.layouts, 0);
    EXPECT_EQ(w->statusPanelText(0), weight);
    EXPECT_EQ(w->statusPanelText(1), diners);
}

TEST_F(ProgramWindowTest, ADayThatCannotBeCreatedKeepsTheDayShown) {
    mixedDay();
    dbSetWriteFailure(true);
    w->TabControl1->setCurrentIndex(3);  // 周三 has no tables yet
    dbSetWriteFailure(false);
    EXPECT_TRUE(sp.showedText("打开文件错误")) << sp.texts().join('|').toStdString();
    EXPECT_EQ(w->TabControl1->currentIndex(), 0);
    EXPECT_EQ(shownDay().currentTab, 0);
    EXPECT_FALSE(QFileInfo::exists(tf.path("Working/Sotra3_M.dat")));
    ASSERT_TRUE(dm->DBTable_MCY0.Active());
    EXPECT_EQ(names(dm->DBTable_MCY0, "餐别"), QStringList({"晚餐", "早餐", "午餐"}));

    // Once the disk takes writes again the day opens.
    sp.shown.clear();
    w->TabControl1->setCurrentIndex(3);
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
    EXPECT_EQ(shownDay().currentTab, 3);
    EXPECT_TRUE(dm->DBTable_MCY0.Active() && dm->DBTable_MCY0.IsEmpty());
}

TEST_F(ProgramWindowTest, GridPopUpsNameTheWeekSaves) {
    WriteOptionInteger("Option", "SaveDefault", 1);
    mixedDay();
    emit w->grid_M->aboutToShow();
    emit w->grid_S->aboutToShow();
    for (const char* n : {"N1_Save", "N2_Save"}) EXPECT_EQ(w->menuItem(n)->text(), "保存(一周)") << n;
    for (const char* n : {"N1_LSave1", "N2_LSave1"}) EXPECT_EQ(w->menuItem(n)->text(), "保存当日数据") << n;
}

TEST_F(ProgramWindowTest, DockedFoodEntryLeavesRowsAndItsCloseButtonInTheWindow) {
    listMode("FlatButton_BF");
    for (int round = 0; round < 2; ++round) {  // docked again after it folded
        SCOPED_TRACE(round);
        w->Btn_LRsw->click();
        settle();
        auto* entry = w->findChild<QWidget*>("Form_YYswIn");
        ASSERT_NE(entry, nullptr) << sp.texts().join('|').toStdString();
        EXPECT_EQ(w->topPanelHeight(), 210);
        EXPECT_EQ(w->Notebook_SHow->height(), 171);
        EXPECT_FALSE(w->StatusBarPro1->isVisible());
        const int rows =
            w->DBGrid1->viewport()->height() / w->DBGrid1->verticalHeader()->defaultSectionSize();
        EXPECT_GE(rows, TSotra30::kDockedGridRows);
        auto* close = entry->findChild<QAbstractButton*>("fcImageBtn2");
        ASSERT_NE(close, nullptr);
        const QRect r(close->mapTo(w.get(), QPoint(0, 0)), close->size());
        EXPECT_TRUE(w->rect().contains(r)) << r.top() << "+" << r.height() << " in " << w->height();

        close->click();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w->findChild<QWidget*>("Form_YYswIn"), nullptr);
        EXPECT_EQ(w->topPanelHeight(), 290);
        EXPECT_TRUE(w->StatusBarPro1->isVisible());
        EXPECT_TRUE(w->tTabSet_Show->isVisible());
        EXPECT_GT(w->Notebook_SHow->height(), 171);
        EXPECT_TRUE(w->DBGrid1->property("ellipsisColumn0").toBool());
    }
}


// The grids' headers are measured in their own font rather than Qt's bold
// copy: the header must keep the height Qt's own header gives the captions.
TEST_F(ProgramWindowTest, GridHeadersKeepQtsHeight) {
    for (QTableView* g : {w->DBGrid1, w->DBGrid_M}) {
        SCOPED_TRACE(g->objectName().toStdString());
        ASSERT_NE(g->model(), nullptr);
        QHeaderView plain(Qt::Horizontal);
        plain.setFont(g->horizontalHeader()->font());
        plain.setModel(g->model());
        EXPECT_EQ(g->horizontalHeader()->sizeHint().height(), plain.sizeHint().height());
        EXPECT_EQ(g->horizontalHeader()->height(), plain.sizeHint().height());
        EXPECT_TRUE(g->horizontalHeader()->sectionsClickable());
        EXPECT_TRUE(g->horizontalHeader()->highlightSections());
    }
}

// The window wired as the program wires it, on the build's base data: the
// close sequence saves the days by the program's own routines into the files
// the save dialog names, and the windows the frame opens are the real ones.
class ProgramCloseTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    std::unique_ptr<TestWindow> w;

    void SetUp() override {
        ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
        tf.mkdir("UserFile");
    }
    void TearDown() override {
        setWriteFailureBelow(QString());
        if (w) w->CloseMainWindow();
        w.reset();
    }

    // `settingsDialog`: whether a day without settings opens the settings dialog.
    TestWindow& start(int saveDefault = 0, bool settingsDialog = false) {
        WriteOptionInteger("Option", "SaveDefault", saveDefault);
        WriteOptionInteger("Option", "WindowsOnOff", settingsDialog ? 1 : 0);
        w = std::make_unique<TestWindow>();
        InstallProgramParts(*w);
        w->FormCreate();
        return *w;
    }
    QString dayFile(int day) const { return tf.path(QStringLiteral("UserFile/day%1.dtx").arg(day)); }
    // The save dialogs shown, and the boxes that asked at the close.
    int saveDialogs() const {
        return int(std::count_if(sp.shown.begin(), sp.shown.end(), [](const PromptRecord& r) { return r.kind == "save"; }));
    }
    QList<PromptRecord> closePrompts() const {
        QList<PromptRecord> out;
        for (const PromptRecord& r : sp.shown)
            if (r.title == "退出提示") out << r;
        return out;
    }
};

TEST_F(ProgramCloseTest, CloseAsksForEachChangedDay) {
    enum SaveGoes { Saved, Cancelled, DiskFull };
    struct Case {
        const char* what;
        std::vector<int> answers;
        SaveGoes save;  // how each save asked for goes
        bool closes;
        QList<int> saved;  // days whose save dialog was shown
        int prompts;
    };
    const Case cases[] = {
        {"cancel at day 2", {Cancel}, Saved, false, {}, 1},
        {"save all at day 2", {SaveAll}, Saved, true, {2, 5}, 1},
        {"save 2, skip 5", {Save, DontSave}, Saved, true, {2}, 2},
        {"skip 2, cancel at 5", {DontSave, Cancel}, Saved, false, {}, 2},
        {"box closed", {-1}, Saved, false, {}, 1},
        {"save dialog cancelled at 5", {DontSave, Save}, Cancelled, false, {5}, 2},
        {"a day of save all not saved", {SaveAll}, Cancelled, false, {2, 5}, 1},
        // The disk error's box takes an answer too.
        {"save of day 2 fails, skip 5", {Save, MbOk, DontSave}, DiskFull, false, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        // Days 2 and 5 were shown (their tables made) and changed.
        for (int day : {2, 5, 0}) w->TabControl1->setCurrentIndex(day);
        WriteSaveAlter("1", 2);
        WriteSaveAlter("1", 5);
        sp.shown.clear();
        sp.buttonAnswers.assign(c.answers.begin(), c.answers.end());
        sp.fileAnswers.clear();
        for (int day : c.saved) {
            QFile::remove(dayFile(day));
            if (c.save != Cancelled) sp.fileAnswers.push_back(dayFile(day));
        }
        if (c.save == DiskFull) setWriteFailureBelow(tf.path("UserFile"));

        EXPECT_EQ(w->close(), c.closes);
        setWriteFailureBelow(QString());
        EXPECT_EQ(saveDialogs(), c.saved.size());
        for (int day : c.saved) EXPECT_EQ(QFileInfo::exists(dayFile(day)), c.save == Saved) << day;
        const QList<PromptRecord> prompts = closePrompts();
        ASSERT_EQ(prompts.size(), c.prompts) << sp.texts().join("|").toStdString();
        EXPECT_EQ(prompts[0].text, "\n  周二数据已更改，要保存吗？");
        EXPECT_EQ(prompts[0].captions, (QStringList{"保存", "全部保存", "不保存", "取消"}));
        if (c.prompts > 1) {
            EXPECT_EQ(prompts[1].text, "\n  周五数据已更改，要保存吗？");
        }
        if (c.closes) {
            // Flags reset for the next run, working folders gone.
            EXPECT_EQ(ReadSaveAlter(2), 0);
            EXPECT_EQ(ReadDialogFlag(5), 1);
            EXPECT_FALSE(QFileInfo::exists(tf.path("Working")));
            EXPECT_FALSE(QFileInfo::exists(tf.path("Temp_")));
        } else {
            EXPECT_EQ(ReadSaveAlter(2), 1);
            EXPECT_TRUE(QFileInfo::exists(tf.path("Working/Sotra0_M.dat")));
            w->CloseMainWindow();
        }
        w.reset();
    }
}

TEST_F(ProgramCloseTest, WeekSaveModeAsksOnce) {
    start(1);
    WriteSaveAlter("1", 3);  // a day flag alone is not asked in week mode
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(sp.shown.isEmpty());
    w.reset();

    // The current save mode is the week while SaveDefault went back to 0.
    start(0);
    programConfig().saveMode = 1;
    WriteSaveAlter("1", 3);
    WriteSaveAlter("1", 10);
    sp.buttonAnswers = {2};  // 取消
    EXPECT_FALSE(w->close());
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].text, "\n  数据已更改，要保存吗？");
    EXPECT_EQ(sp.shown[0].captions, (QStringList{"保存", "不保存", "取消"}));
    sp.buttonAnswers = {0};  // 保存
    const QString week = tf.path("UserFile/week.dtx");
    sp.fileAnswers = {week};
    EXPECT_TRUE(w->close());
    EXPECT_EQ(saveDialogs(), 1);
    EXPECT_EQ(sp.shown.last().title, "保存一周计算数据");
    EXPECT_TRUE(QFileInfo::exists(week));
}

TEST_F(ProgramCloseTest, ResetMarkerAtCloseRestartsWithoutPrompts) {
    start();
    WriteSaveAlter("1", 2);
    WriteOptionString("Option", "Reset", "88");
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(sp.shown.isEmpty());
    EXPECT_EQ(w->restarts, 1);
    EXPECT_FALSE(QFileInfo::exists(tf.path("Working")));
}

TEST_F(ProgramCloseTest, ClosingDuringTheUpdateCheck) {
    start();
    WriteSaveAlter("1", 2);
    const BusyScope checking(BusyMark::UpdateCheck);
    sp.buttonAnswers = {0};  // 稍后退出
    EXPECT_FALSE(w->close());
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].captions, (QStringList{"稍后退出", "继续退出", "取消"}));
    EXPECT_EQ(sp.shown[0].text, "\n  正在升级验证中，建议稍后再退出。");

    sp.buttonAnswers = {1};  // 继续退出: at once, no save prompt, working data kept
    EXPECT_TRUE(w->close());
    EXPECT_EQ(sp.shown.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(tf.path("Working/Sotra0_M.dat")));
    EXPECT_EQ(ReadSaveAlter(2), 1);
}

TEST_F(ProgramCloseTest, OlderBaseDataOpensTheUpdateWindow) {
    // SdbFile/RyRNI.dat of an older layout: without the field "钼".
    QFile::remove(tf.path("SdbFile/RyRNI.dat"));
    {
        DbTable t(QStringLiteral("Ry"), nullptr, &dm.DBISAMSession1);
        t.setFolder(QStringLiteral("SdbFile/"));
        t.setTableName(QStringLiteral("RyRNI.dat"));
        t.setFieldDefs({dbString("Name", 20), dbFloat("年龄")});
        t.CreateTable();
    }
    QObject owner;
    ModalDriver<TForm_Upshow> update(&owner, [](TForm_Upshow& f) { f.close(); });
    start();
    EXPECT_TRUE(sp.showedText("基础数据升级，点击[OK]更新数据。"));
    EXPECT_TRUE(update.seen());
}

TEST_F(ProgramCloseTest, EscapeClosesTheEntryWindows) {
    start();
    w->show();
    QApplication::processEvents();
    QApplication::setActiveWindow(w.get());
    QTest::mouseClick(w->Btn_LRsw, Qt::LeftButton);
    QApplication::processEvents();
    QPointer<QWidget> entry = w->findChild<QWidget*>(QStringLiteral("Form_YYswIn"));
    ASSERT_NE(entry, nullptr) << sp.texts().join("|").toStdString();
    ASSERT_TRUE(entry->isVisible());
    w->DBGrid1->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->DBGrid1);
    QTest::keyClick(w->DBGrid1, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(!entry || !entry->isVisible());
    EXPECT_FALSE(w->Panel_SWLR->isVisible());
}

// 退出 pressed at the first start before the settings dialog came up (the
// activation that opens it arrives after the close, as it may without a
// window manager): nothing opens over the closed window, which has already
// removed the day's files, and nothing keeps the program running unseen.
TEST_F(ProgramCloseTest, QuitBeforeTheFirstStartSettingsOpenLeavesNothingBehind) {
    start(0, true);
    int dialogs = 0;
    ModalDriver<TForm_Option> settings(w.get(), [&](TForm_Option& f) {
        ++dialogs;
        f.findChild<QAbstractButton*>(QStringLiteral("fcImageBtn1"))->click();
    });
    // Shown; its activation held back (the window manager's part).
    struct HoldActivation : QObject {
        bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::ActivationChange; }
    } hold;
    w->installEventFilter(&hold);
    ASSERT_TRUE(showAndFinishStart(*w));
    ASSERT_EQ(dialogs, 0);
    QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("ToolbarButton_Quit")), Qt::LeftButton);
    ASSERT_FALSE(w->isVisible());
    // The late activation, and whatever the start had still queued.
    w->removeEventFilter(&hold);
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(w.get(), &activation);
    w->FormActivate();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_FALSE(settings.seen());
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join("|").toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ProgramCloseTest, ActivationWithoutSettingsOpensTheSettingsDialog) {
    start(0, true);
    int dialogs = 0;
    {
        ModalDriver<TForm_Option> settings(w.get(), [&](TForm_Option& f) {
            ++dialogs;
            f.findChild<QAbstractButton*>(QStringLiteral("fcImageBtn1"))->click();
        });
        w->FormActivate();
        EXPECT_TRUE(settings.seen());
    }
    EXPECT_EQ(dialogs, 1);
    w->SetStatusPanel(0, " 重量属性: 净重");
    ModalDriver<TForm_Option> again(w.get(), [&](TForm_Option& f) {
        ++dialogs;
        f.close();
    });
    w->FormActivate();
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
}

}  // namespace
