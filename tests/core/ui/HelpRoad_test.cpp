// The help menu, the file menu's help items, the about box and the
// calculator item, driven through the window as the program wires it.
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QStackedWidget>
#include <QSet>
#include <QTextBrowser>
#include <QTimer>

#include "core/TableLayouts.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_scramble.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/TForm_DBFoodVer.h"
#include "core/ui/TForm_Readme.h"
#include "core/ui/TForm_OnlineService.h"
#include "core/ui/TForm_SHwf.h"
#include "library/ui/TForm_SWBase.h"
#include "library/ui/TForm_YYCX.h"
#include "evaluation/ui/TForm_Option.h"
#include "support/EntryRoadFixture.h"
#include "support/ModalDriver.h"
#include "plan/ui/RxCalculator.h"
#include "platform/DbTable.h"
#include "platform/Opener.h"
#include "support/RecordingOpener.h"

namespace {

THelpWindow* helpWindow() {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<THelpWindow*>(t); h && h->isVisible()) return h;
    return nullptr;
}

}  // namespace

class HelpRoad : public EntryRoadFixture {
protected:
    RecordingOpener rec;

    void TearDown() override {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (qobject_cast<THelpWindow*>(t)) t->close();
        EntryRoadFixture::TearDown();
    }
    QAction* action(const char* name) { return w->menuItem(QString::fromLatin1(name)); }
    QString topicText() { return helpWindow() ? helpWindow()->TextBrowser_Topic->toPlainText() : QString(); }
};

TEST_F(HelpRoad, AboutShowsTheVersion) {
    QString dotted, eight;
    GetFileVersionText(dotted, eight);
    ASSERT_FALSE(dotted.isEmpty());
    bool seen = false;
    ModalDriver<TForm_Readme> modal1(w.get(), [&](TForm_Readme& fWindow) {
        TForm_Readme* f = &fWindow;
        seen = true;
        EXPECT_EQ(f->Label_ver->text(), "v" + dotted);
        EXPECT_TRUE(f->Label_ver->text().startsWith(QStringLiteral("v" SOTRA_VERSION).left(4)));
    });
    action("N41")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(HelpRoad, FileMenuHelpOpensTopicsAndUnknownKeywordsTheIndex) {
    QAction* n = action("N39_1");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->text(), "新建");
    n->trigger();
    settle();
    THelpWindow* h = helpWindow();
    ASSERT_NE(h, nullptr) << shown();
    EXPECT_FALSE(h->indexShown());
    EXPECT_TRUE(topicText().startsWith("新建")) << topicText().toStdString();
    EXPECT_TRUE(topicText().contains("清空当前打开的食谱"));
    ASSERT_NE(h->ListBox_Index->currentItem(), nullptr);
    EXPECT_EQ(h->ListBox_Index->currentItem()->text(), "新建");  // the index follows the topic

    // The next item reuses the window; its caption ends in a blank.
    action("N39_5")->trigger();
    settle();
    EXPECT_EQ(helpWindow(), h);
    EXPECT_TRUE(topicText().startsWith("数据导出 Excel")) << topicText().toStdString();

    // The settings dialog's lookup goes through the same window.
    ASSERT_TRUE(OptionHelpLookup);
    OptionHelpLookup(QStringLiteral("人员状况"));
    EXPECT_TRUE(topicText().startsWith("人员状况"));

    ShowHelpKeyword(QStringLiteral("没有这个主题"));
    EXPECT_TRUE(h->indexShown());
    EXPECT_EQ(h->Edit_Keyword->text(), "没有这个主题");
    EXPECT_GE(h->ListBox_Index->count(), 11);
    EXPECT_TRUE(topicText().startsWith("帮助目录"));
    // Choosing an index entry shows its topic.
    QListWidgetItem* it = h->ListBox_Index->findItems(QStringLiteral("保存数据"), Qt::MatchExactly).value(0);
    ASSERT_NE(it, nullptr);
    emit h->ListBox_Index->itemActivated(it);
    EXPECT_TRUE(topicText().startsWith("保存数据"));
    // A link inside a topic stays in the help file.
    emit h->TextBrowser_Topic->anchorClicked(QUrl(QStringLiteral("index.html")));
    EXPECT_TRUE(topicText().startsWith("帮助目录"));
    EXPECT_TRUE(rec.opened.isEmpty());
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(HelpRoad, MissingHelpFileGivesAMessage) {
    ASSERT_TRUE(QFile::remove(tf.path("help.chm")));
    action("N39_2")->trigger();
    settle();
    EXPECT_EQ(helpWindow(), nullptr);
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_TRUE(sp.showedText("help.chm")) << shown();
}

// The shipped Options.ini points the guide, the quick start and the product
// site at the help's own pages in the program folder: each item and the
// data-version window's site row is shown and opens its page.
TEST_F(HelpRoad, ShippedAddressesOpenTheHelpPagesInTheProgramFolder) {
    const struct {
        const char* item;
        const char* page;
        const char* title;
    } cases[] = {
        {"N12", "Help/t44.html", "<h2>操作指南</h2>"},
        {"N25", "Help/t45.html", "<h2>快速入门</h2>"},
        {"N36", "Help/t46.html", "<h2>关于 Sotra</h2>"},
    };
    emit w->PopupMenu_Hehp->aboutToShow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(action(c.item)->isVisible());
        rec.opened.clear();
        action(c.item)->trigger();
        const QUrl url(rec.opened.value(0));
        ASSERT_TRUE(url.isLocalFile()) << rec.opened.value(0).toStdString();
        EXPECT_EQ(QFileInfo(url.toLocalFile()).canonicalFilePath(), QFileInfo(tf.path(c.page)).canonicalFilePath());
        QFile page(url.toLocalFile());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(QString::fromUtf8(c.title)));
    }
    rec.opened.clear();
    ModalDriver<TForm_DBFoodVer> version(w.get(), [](TForm_DBFoodVer& f) {
        auto* caption = f.findChild<QLabel*>(QStringLiteral("Label_Site"));
        auto* link = f.findChild<QLabel*>(QStringLiteral("Label7"));
        ASSERT_TRUE(caption && link);
        EXPECT_FALSE(caption->isHidden());
        EXPECT_FALSE(link->isHidden());
        QTest::mouseClick(link, Qt::LeftButton);
    });
    action("N55")->trigger();
    EXPECT_TRUE(rec.opened.value(0).endsWith(QStringLiteral("/Help/t46.html"))) << rec.opened.value(0).toStdString();

    // A page that is missing hides its item rather than opening nothing.
    ASSERT_TRUE(QFile::remove(tf.path("Help/t45.html")));
    emit w->PopupMenu_Hehp->aboutToShow();
    EXPECT_FALSE(action("N25")->isVisible());
    EXPECT_TRUE(action("N12")->isVisible());
}

TEST_F(HelpRoad, WebItemsShowOnlyWithAnAddress) {
    const char* web[] = {"N12", "N25", "N36"};
    const char* alwaysHidden[] = {"N5", "N42", "N21", "N20"};
    // An empty address hides its item.
    for (const char* key : {"OperationGuide", "QuickStart", "Website"}) ASSERT_TRUE(WriteOptionString("WebAddress", key, ""));
    emit w->PopupMenu_Hehp->aboutToShow();
    for (const char* n : web) EXPECT_FALSE(action(n)->isVisible()) << n;
    ASSERT_TRUE(WriteOptionString("WebAddress", "QuickStart", "https://example.org/start"));
    ASSERT_TRUE(WriteOptionString("WebAddress", "MemberLogin", "https://example.org/member"));
    emit w->PopupMenu_Hehp->aboutToShow();
    EXPECT_TRUE(action("N25")->isVisible());
    EXPECT_FALSE(action("N12")->isVisible());
    for (const char* n : alwaysHidden) EXPECT_FALSE(action(n)->isVisible()) << n;
    action("N25")->trigger();
    EXPECT_EQ(rec.opened, QStringList{"https://example.org/start"});
    // The menu keeps its order: web pages, after-sales, about, data version, calculator.
    QStringList order;
    for (QAction* a : w->PopupMenu_Hehp->actions())
        if (!a->isSeparator()) order << a->objectName();
    EXPECT_EQ(order,
              (QStringList{"N_Help", "N12", "N25", "N5", "N36", "N42", "N21", "N16", "N20", "N41", "N55", "N30"}));

    // After-sales: a link without an address is hidden; one with an address opens it.
    ASSERT_TRUE(WriteOptionString("WebAddress", "Feedback", "https://example.org/fb"));
    ModalDriver<TForm_SHwf> modal2(w.get(), [](TForm_SHwf& fWindow) {
        TForm_SHwf* f = &fWindow;
        EXPECT_TRUE(f->Label7->isHidden());
        EXPECT_FALSE(f->Label3->isHidden());
        QTest::mouseClick(f->Label3, Qt::LeftButton);
    });
    action("N16")->trigger();
    EXPECT_EQ(rec.opened.value(1), "https://example.org/fb");

    // The hidden online-service item opens its window; its link follows the setting.
    for (const char* address : {"", "https://example.org/online"}) {
        ASSERT_TRUE(WriteOptionString("WebAddress", "OnlineService", address));
        bool seen = false;
        ModalDriver<TForm_OnlineService> modal3(w.get(), [&](TForm_OnlineService& fWindow) {
            TForm_OnlineService* f = &fWindow;
            seen = true;
            EXPECT_EQ(f->windowTitle(), "在线服务");
            EXPECT_EQ(f->Label2->isHidden(), !*address);
            if (*address) QTest::mouseClick(f->Label2, Qt::LeftButton);
        });
        action("N21")->trigger();
        EXPECT_TRUE(seen) << address;
    }
    EXPECT_FALSE(action("N21")->isVisible());
    EXPECT_EQ(rec.opened.value(2), "https://example.org/online");
    EXPECT_EQ(rec.opened.size(), 3);
}

TEST_F(HelpRoad, CalculatorValueGoesToTheFoodRowOnly) {
    // The calculator dialog itself: the start it shows is noted, 88.26 typed
    // on its keys and confirmed.
    QList<double> starts;
    auto calculate = [&starts](RxCalculator& c) {
        starts << c.value();
        for (const char* key : {"Key_C", "Key_8", "Key_8", "Key_.", "Key_2", "Key_6"}) {
            auto* b = c.findChild<QAbstractButton*>(QString::fromLatin1(key));
            ASSERT_NE(b, nullptr) << key;
            b->click();
        }
        for (QAbstractButton* b : c.findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("确定")) return b->click();
        ADD_FAILURE() << "no 确定";
    };
    setMode(ListMode);
    chooseMeal(QStringLiteral("早餐"));
    // No food yet: refused with the grid's own message.
    {
        ModalDriver<RxCalculator> calculator(w.get(), calculate);
        action("N30")->trigger();
        settle();
        EXPECT_FALSE(calculator.seen());
    }
    EXPECT_TRUE(sp.showedText("要先录入食物名称")) << shown();
    sp.shown.clear();

    ASSERT_NO_FATAL_FAILURE(enter(
        {QStringLiteral("早餐"), QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 50}));
    const int row = lastGridRowOf(QStringLiteral("牛奶"));
    // The amount moved the cursor on to the next row; back to the food.
    ASSERT_TRUE(dm->DBTable_CY0.Locate(QStringLiteral("Name"), QStringLiteral("牛奶")));
    {
        ModalDriver<RxCalculator> calculator(w.get(), calculate);
        action("N30")->trigger();
        settle();
        EXPECT_TRUE(calculator.seen());
    }
    EXPECT_EQ(starts, QList<double>{50});
    EXPECT_EQ(gridText(row, 1), "88.3");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    // Not on the summary workspace.
    shownDay().currentTab = 7;
    {
        ModalDriver<RxCalculator> calculator(w.get(), calculate);
        action("N30")->trigger();
        settle();
        EXPECT_FALSE(calculator.seen());
    }
    shownDay().currentTab = 0;
    EXPECT_TRUE(sp.showedText("在“汇总”工作区中不能录入数据")) << shown();
    EXPECT_EQ(starts.size(), 1);
    EXPECT_EQ(gridText(row, 1), "88.3");
}

// The customer logo switched on and off by double-clicks in the logo area.
TEST_F(HelpRoad, AboutBoxSignatureAndCustomerLogo) {
    {
        TForm_Readme f;
        f.show();
        settle();
        EXPECT_TRUE(f.Panel5->isHidden());
        EXPECT_TRUE(f.Label10->isHidden());
        f.Panel4DblClick();  // no logo row: nothing changes
        EXPECT_EQ(f.Panel4->currentIndex(), 0);
        EXPECT_EQ(ReadOptionString("WordDot", "Footer"), "");
    }
    DbTable t;
    applyLayout(t, SwlbLastTable());
    t.setFolder("SdbFile/");
    t.setTableName("SWLBLast.Dat");
    t.Open();
    t.Append();
    t.FieldByName("类别1").setValue(QStringLiteral("Logo定制1"));
    t.FieldByName("类别2").setValue(QStringLiteral("阳光幼儿园"));
    t.Post();
    t.Close();

    TForm_Readme f;
    f.show();
    settle();
    QTest::mouseDClick(f.Panel4->currentWidget(), Qt::LeftButton);
    EXPECT_EQ(f.Panel4->currentIndex(), 1);
    EXPECT_TRUE(f.Panel5->isVisibleTo(&f));
    EXPECT_EQ(DecodeSignature(ReadOptionString("WordDot", "Footer")), "阳光幼儿园");
    EXPECT_TRUE(f.isVisible());  // the double-click stays in the logo area

    // Shown again: the signature equals the logo, so the customer page.
    TForm_Readme again;
    again.show();
    settle();
    EXPECT_EQ(again.Panel4->currentIndex(), 1);

    f.Panel4DblClick();
    EXPECT_EQ(f.Panel4->currentIndex(), 0);
    EXPECT_TRUE(f.Panel5->isHidden());
    EXPECT_EQ(ReadOptionString("WordDot", "Footer"), "");

    // Any other signature is shown as text beside the standard logo.
    ASSERT_TRUE(WriteOptionString("WordDot", "Footer", EncodeSignature(QStringLiteral("营养科"))));
    TForm_Readme third;
    third.show();
    settle();
    EXPECT_EQ(third.Panel4->currentIndex(), 0);
    EXPECT_EQ(third.Panel5->text(), "营养科");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// Help asked for over a modal dialog belongs to that dialog (else the dialog
// would block it) and goes with it; afterwards it belongs to the main window.
TEST_F(HelpRoad, HelpOverAModalDialogBelongsToIt) {
    QPointer<THelpWindow> over;
    ModalDriver<TForm_Readme> modal4(w.get(), [&](TForm_Readme& fWindow) {
        TForm_Readme* f = &fWindow;
        over = ShowHelpKeyword(QStringLiteral("计算设置"));
        ASSERT_NE(over, nullptr);
        EXPECT_EQ(over->parentWidget(), f);
        EXPECT_TRUE(over->isVisible());
    });
    action("N41")->trigger();
    settle();
    EXPECT_TRUE(over.isNull());
    THelpWindow* h = ShowHelpKeyword(QStringLiteral("新建"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->parentWidget(), w.get());
    EXPECT_EQ(ShowHelpKeyword(QStringLiteral("保存数据")), h);
}

// "帮助" of the help menu opens the help on its contents with the first
// steps; the after-sales window points there and opens it too.
TEST_F(HelpRoad, HelpItemAndAfterSalesOpenTheContents) {
    emit w->PopupMenu_Hehp->aboutToShow();
    QAction* help = action("N_Help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), "帮助");
    EXPECT_TRUE(help->isVisible());  // no web address needed
    help->trigger();
    settle();
    THelpWindow* h = helpWindow();
    ASSERT_NE(h, nullptr) << shown();
    EXPECT_TRUE(h->indexShown());
    EXPECT_TRUE(topicText().startsWith("帮助目录")) << topicText().toStdString();
    EXPECT_TRUE(topicText().contains("使用入门"));
    EXPECT_GE(h->ListBox_Index->count(), 33);
    h->close();
    settle();

    bool opened = false;
    ModalDriver<TForm_SHwf> modal5(w.get(), [&](TForm_SHwf& fWindow) {
        TForm_SHwf* f = &fWindow;
        auto* label = f->findChild<QLabel*>("Label1");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().contains("查看帮助"));
        auto* b = f->findChild<QPushButton*>("Button_Help");
        ASSERT_NE(b, nullptr);
        b->click();
        settle();
        THelpWindow* over = helpWindow();
        ASSERT_NE(over, nullptr);
        opened = over->indexShown() && topicText().startsWith("帮助目录");
    });
    action("N16")->trigger();
    settle();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// Every help item of every window opens the topic of its own caption: not
// the contents an unknown keyword gets, and each a topic that gives the
// window's steps.
TEST_F(HelpRoad, EveryWindowsHelpItemsOpenTheirOwnTopics) {
    QMap<QString, QString> topicOf;  // caption -> topic
    auto check = [&](QMenu* menu, const char* where) {
        ASSERT_NE(menu, nullptr) << where;
        int items = 0;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->menu()) continue;
            ++items;
            const std::string what = std::string(where) + " " + a->text().toStdString();
            a->trigger();
            settle();
            THelpWindow* h = helpWindow();
            ASSERT_NE(h, nullptr) << what << shown();
            EXPECT_FALSE(h->indexShown()) << what;
            EXPECT_TRUE(topicText().startsWith(a->text().trimmed())) << what << ": " << topicText().left(20).toStdString();
            EXPECT_TRUE(topicText().contains("操作步骤")) << what;
            topicOf.insert(a->text(), h->currentTopic());
        }
        EXPECT_GE(items, 5) << where;
    };
    check(w->findChild<QMenu*>("N39Menu"), "file menu");

    bool settings = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TForm_Option*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr) << "no settings dialog";
        settings = true;
        check(d->PopupMenu_Help, "settings");
        QMetaObject::invokeMethod(d, "reject");
    });
    action("N_RYSZ1")->trigger();
    settle();
    EXPECT_TRUE(settings);

    action("N_SWBase")->trigger();
    settle();
    TForm_SWBase* editor = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TForm_SWBase*>(t); e && e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr) << shown();
    check(editor->PopupMenu_Help, "food library");
    editor->close();
    settle();

    action("CX1")->trigger();
    settle();
    TForm_YYCX* query = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* q = qobject_cast<TForm_YYCX*>(t); q && q->isVisible()) query = q;
    ASSERT_NE(query, nullptr) << shown();
    check(query->findChild<QMenu*>("PopupMenu_Help"), "query");
    query->close();
    settle();

    EXPECT_EQ(topicOf.size(), 22);
    EXPECT_EQ(QSet<QString>(topicOf.cbegin(), topicOf.cend()).size(), topicOf.size());  // one topic each
    // The same check passes nothing the file does not know.
    ShowHelpKeyword(QStringLiteral("没有这个主题"));
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(helpWindow()->indexShown());
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}
