// Each window's help, reached as the user reaches it, shows a topic that
// holds the window's own words: its captions read from its controls.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <vector>

#include "core/ui/HelpWindow.h"
#include "support/EntryRoadFixture.h"
#include "plan/ui/PlanUi.h"

// Walks a table of rows, opening each window the way a user would and checking that its help topic
// holds the window's own captions. When a row names a window, a zero-interval timer finds it once
// visible, so even a modal window is checked inside its own event loop. Help is reached either
// through an item of the window's help menu or through ShowHelpKeyword with one control's caption.
// Each check closes help windows before and after, and closeOthers leaves only the main window
// open for the next row. Rows run in table order; fillDay enters a food once and sets dayFilled_,
// and the rows that need foods reuse that day.
class HelpTopics : public EntryRoadFixture {
protected:
    // Rows are aggregates, so the table gives fields in declaration order, and rows without a
    // `contents` value get false.
    struct Row {
        // Label for SCOPED_TRACE and for every failure message of the row.
        const char* what;
        std::function<void(HelpTopics&)> open;  // opens the window as the user does
        const char* window;    // objectName of the window; nullptr: the main window
        const char* helpMenu;  // the window's help menu; nullptr: the window has no help entry
        // The help menu's item; without a help menu, the control whose
        // caption (or "windowTitle") is looked up in the keyword index.
        const char* entry;
        // Controls whose captions the topic holds, found by objectName in the
        // window, then in the main window ("parent/child" narrows the search;
        // "windowTitle"; "fileDialog": the title of the last file dialog).
        std::vector<const char*> captions;
        bool contents = false;  // the entry opens the help contents, not a topic
    };
    // Built once as a function-local static and returned by reference, so every run reads the same
    // table.
    static const std::vector<Row>& rows();

    // Lasts for the whole test, so later rows that call fillDay reuse the breakfast entered by the
    // first of them.
    bool dayFilled_ = false;

    // Closes help windows before the fixture's own teardown, also when a row stopped mid-check.
    void TearDown() override {
        closeHelp();
        EntryRoadFixture::TearDown();
    }
    // Looks first for a visible help window that is itself top-level, then among the children of
    // each top-level widget, and returns the first visible one found; nullptr when none is
    // visible.
    static THelpWindow* helpWindow() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<THelpWindow*>(t); h && h->isVisible()) return h;
        for (QWidget* t : QApplication::topLevelWidgets())
            for (auto* h : t->findChildren<THelpWindow*>())
                if (h->isVisible()) return h;
        return nullptr;
    }
    // Loops until helpWindow finds no visible help window; deferred deletions are flushed after
    // each close, so a window deleted on close is gone before the next search.
    static void closeHelp() {
        while (THelpWindow* h = helpWindow()) {
            h->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The window's captions for `name`; empty when no such control.
    QStringList captionsOf(QWidget* root, const QString& name) {
        // "windowTitle" gives exactly one caption, the title of `root` itself.
        if (name == QLatin1String("windowTitle")) return {root->windowTitle()};
        // Walks the prompter's shown list from newest to oldest and takes the title of the latest
        // "open" or "save" entry; empty when no file dialog was shown.
        if (name == QLatin1String("fileDialog")) {
            for (auto it = sp.shown.crbegin(); it != sp.shown.crend(); ++it)
                if (it->kind == QLatin1String("open") || it->kind == QLatin1String("save")) return {it->title};
            return {};
        }
        // Searches `root` first, then the main window; the first scope with a match wins. For
        // "xpTabSheet1/fcImageBtn1" the scope becomes the object named xpTabSheet1 and the leaf
        // fcImageBtn1; when that parent is missing, the next scope is tried. Because `slash > 0`
        // is required, a leading slash is part of the name.
        for (QObject* in : {static_cast<QObject*>(root), static_cast<QObject*>(w.get())}) {
            QObject* scope = in;
            QString leaf = name;
            if (const int slash = name.indexOf(u'/'); slash > 0) {
                scope = in->findChild<QObject*>(name.left(slash));
                leaf = name.mid(slash + 1);
                if (!scope) continue;
            }
            // The types are tried in order: action, button, label, group box, tab widget. A name
            // matching both an action and a button therefore yields the action's text.
            if (auto* a = scope->findChild<QAction*>(leaf)) return {a->text()};
            if (auto* b = scope->findChild<QAbstractButton*>(leaf)) return {b->text()};
            if (auto* l = scope->findChild<QLabel*>(leaf)) return {l->text()};
            if (auto* g = scope->findChild<QGroupBox*>(leaf)) return {g->title()};
            // A tab widget yields one caption per tab, so a widget with three tabs needs all three
            // tab texts in the topic.
            if (auto* t = scope->findChild<QTabWidget*>(leaf)) {
                QStringList tabs;
                for (int i = 0; i < t->count(); ++i) tabs << t->tabText(i);
                return tabs;
            }
        }
        return {};
    }

    // Opens the row's help in `root` and checks the topic it shows.
    void checkHelp(const Row& row, QWidget* root) {
        // Kept as std::string so it can be streamed into assertion messages.
        const std::string what = row.what;
        // Closes earlier help so the window found after the trigger is the one this row opened.
        closeHelp();
        // The item is matched on trimmed text, so the table's "数据导出 Excel " with its trailing
        // space still matches. When several items match, the last one wins.
        if (row.helpMenu) {
            auto* menu = root->findChild<QMenu*>(QString::fromLatin1(row.helpMenu));
            ASSERT_NE(menu, nullptr) << what;
            QAction* item = nullptr;
            for (QAction* a : menu->actions())
                if (a->text().trimmed() == QString::fromUtf8(row.entry).trimmed()) item = a;
            ASSERT_NE(item, nullptr) << what << ": no help item " << row.entry;
            item->trigger();
        } else {
            // The keyword must be exactly one non-blank caption. A tab-widget name with two or
            // more tabs fails here, and so does a name that finds no control.
            const QStringList keyword = captionsOf(root, QString::fromUtf8(row.entry));
            ASSERT_EQ(keyword.size(), 1) << what << ": no caption " << row.entry;
            ASSERT_FALSE(keyword[0].trimmed().isEmpty()) << what;
            ShowHelpKeyword(keyword[0]);
        }
        // A fatal assertion here only returns from checkHelp; in the modal path, the caller still
        // rejects or closes the window afterwards.
        THelpWindow* h = helpWindow();
        ASSERT_NE(h, nullptr) << what << shown();
        // An unknown keyword shows the contents, which name every topic: a
        // window's words found there would prove nothing.
        EXPECT_EQ(h->indexShown(), row.contents) << what;
        // Each caption, trimmed, must appear as a substring of the topic's plain text; only the
        // topic's first line is quoted on failure.
        const QString topic = h->TextBrowser_Topic->toPlainText();
        for (const char* name : row.captions) {
            const QStringList captions = captionsOf(root, QString::fromLatin1(name));
            // An unknown control fails the row but does not stop the checks of the other names.
            EXPECT_FALSE(captions.isEmpty()) << what << ": no control " << name;
            for (const QString& c : captions) {
                const QString caption = c.trimmed();
                EXPECT_FALSE(caption.isEmpty()) << what << ": " << name << " has no caption";
                EXPECT_TRUE(topic.contains(caption))
                    << what << ": the topic \"" << topic.section(u'\n', 0, 0).toStdString() << "\" lacks \""
                    << caption.toStdString() << "\" (" << name << ")";
            }
        }
        // No help window outlives the check, so the next row starts without one.
        closeHelp();
    }

    // Hidden top-level widgets are skipped together with their children. Otherwise, a top-level
    // widget named `name` wins over a visible child of that name.
    static QWidget* visibleNamed(const char* name) {
        const QString n = QString::fromLatin1(name);
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (!t->isVisible()) continue;
            if (t->objectName() == n) return t;
            for (QWidget* c : t->findChildren<QWidget*>(n))
                if (c->isVisible()) return c;
        }
        return nullptr;
    }

    // Closes whatever the row left open besides the main window.
    void closeOthers() {
        // Three rounds, each one settling and flushing deferred deletions, so a window that
        // becomes visible while others close is caught in a later round. Menus and the main window
        // are never closed.
        for (int round = 0; round < 3; ++round) {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible() && t != w.get() && !qobject_cast<QMenu*>(t)) t->close();
            settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void run(const Row& row) {
        SCOPED_TRACE(row.what);
        // Main-window rows may have an empty `open` (plain menu rows); the help is then checked on
        // `w` as it stands.
        if (!row.window) {
            if (row.open) row.open(*this);
            settle();
            checkHelp(row, w.get());
            return;
        }
        // A zero-interval timer fires in any running event loop, including a modal dialog's own
        // exec, so the check runs while `row.open` is still blocked.
        bool seen = false;
        QTimer probe;
        probe.setInterval(0);
        // The window may be modal: it is checked inside its own event loop.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QWidget* found = visibleNamed(row.window);
            // The timer ticks until the named window is visible, then stops so the check runs
            // once.
            if (!found) return;
            probe.stop();
            seen = true;
            checkHelp(row, found);
            // A dialog is rejected so its exec returns and `row.open` can come back; any other
            // window is closed.
            if (auto* d = qobject_cast<QDialog*>(found))
                d->reject();
            else
                found->close();
        });
        probe.start();
        row.open(*this);
        // The probe stops only after `open` has returned and two settles have passed; `seen` still
        // false means the window never became visible in that time.
        settle();
        settle();
        probe.stop();
        EXPECT_TRUE(seen) << row.what << ": " << row.window << " did not open; " << shown();
        // Closes whatever the row left open, so the next row starts from the main window alone.
        closeOthers();
    }

    // One food in a dish of the breakfast, for the windows that need a day with foods.
    void fillDay() {
        // Runs at most once per test. A fatal failure below returns before the flag is set, so the
        // next caller tries again.
        if (dayFilled_) return;
        // The windows opened before leave the main window to take the keys again.
        w->activateWindow();
        settle();
        ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
        // Enters 250 of 牛奶 into 早餐 through the button way of entry, giving row 0 of DBGrid1 a
        // food.
        ASSERT_NO_FATAL_FAILURE(enter(
            {QStringLiteral("早餐"), QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250}));
        dayFilled_ = true;
    }
    // Looks the item up by objectName among the main window's menus; a missing item is a fatal
    // failure.
    void trigger(const char* item) {
        QAction* a = w->menuItem(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    // The dish library window, and then one of its commands.
    void inDishLibrary(std::function<void(QWidget&)> command) {
        trigger("N_CYBase");
        settle();
        QWidget* library = visibleNamed("Form_CYBase");
        ASSERT_NE(library, nullptr) << shown();
        command(*library);
    }
};

const std::vector<HelpTopics::Row>& HelpTopics::rows() {
    // Makes an opener that triggers the main window's item of that objectName.
    auto menu = [](const char* item) { return [item](HelpTopics& t) { t.trigger(item); }; };
    // Makes an opener that opens the dish library, then clicks a button of that name there, or
    // else triggers an action of that name. Finding neither is a non-fatal failure, so the row's
    // window check then reports that the window did not open.
    auto dish = [](const char* control) {
        return [control](HelpTopics& t) {
            t.inDishLibrary([control](QWidget& library) {
                const QString n = QString::fromLatin1(control);
                if (auto* b = library.findChild<QAbstractButton*>(n))
                    b->click();
                else if (auto* a = library.findChild<QAction*>(n))
                    a->trigger();
                else
                    ADD_FAILURE() << "no " << control;
            });
        };
    };
    // Openers for windows reached through one main-window item; each is shared by several rows of
    // the same window.
    auto settings = [](HelpTopics& t) { t.trigger("N_RYSZ1"); };
    auto foodLibrary = [](HelpTopics& t) { t.trigger("N_SWBase"); };
    auto query = [](HelpTopics& t) { t.trigger("CX1"); };
    auto dishLibrary = [](HelpTopics& t) { t.trigger("N_CYBase"); };
    // Rows with a help menu check one topic each. Rows with nullptr there look up the keyword
    // given in `entry`.
    static const std::vector<Row> table = {
        // The main window: its help item opens the contents with the first steps.
        {"main window, dish mode", [](HelpTopics& t) { t.setMode(DishMode); }, nullptr, "PopupMenu_Hehp", "帮助",
         {"Btn_LRcy", "Btn_LRsw", "Btn_SLsw", "SpeedButton_HZ"}, true},
        {"main window, list mode", [](HelpTopics& t) { t.setMode(ListMode); }, nullptr, "PopupMenu_Hehp", "帮助",
         {"Btn_LRsw", "Btn_SLsw"}, true},
        {"file menu 新建", {}, nullptr, "N39Menu", "新建", {"N_New"}},
        {"file menu 打开数据", {}, nullptr, "N39Menu", "打开数据", {"N_Open2", "N_Open3", "N_ReOpen"}},
        {"file menu 保存数据", {}, nullptr, "N39Menu", "保存数据",
         {"N_Save1", "N_LSave", "N_LSave1", "N_LSave2", "N0_LSave"}},
        {"file menu 还原初始路径", {}, nullptr, "N39Menu", "还原初始路径", {"N_Reset"}},
        {"file menu 数据导出 Excel", {}, nullptr, "N39Menu", "数据导出 Excel ", {"Excel1", "Excel2"}},
        {"Excel import", menu("Excel2"), nullptr, nullptr, "Excel2", {"Excel2", "fileDialog"}},
        {"summary", {}, nullptr, nullptr, "SpeedButton_HZ", {"SpeedButton_HZ", "xpTabSheet1/fcImageBtn1"}},
        {"signature editor", menu("N_QM"), "Form_RJQM", nullptr, "windowTitle",
         {"windowTitle", "N_QM", "Label2", "Label3", "Label_QM0", "Label_QM1", "Label_QM2", "fcImageBtn1",
          "fcImageBtn_Del"}},
        {"weight basis pop-up", [](HelpTopics& t) { t.w->StatusBarPro1Click(0); }, "Form_Option_Zlsx", nullptr,
         "windowTitle", {"windowTitle", "RadioGroup2_3", "RadioGroup2_3_0", "RadioGroup2_3_1"}},
        {"quick entry window of the name cell",
         [](HelpTopics& t) {
             // Gives the main window the keys again after the windows opened by earlier rows.
             t.w->activateWindow();
             t.setMode(ListMode);
             t.chooseMeal(QStringLiteral("早餐"));
             // A double click opens a new row; its name cell's button opens the window.
             QTest::mouseDClick(t.w->DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
             t.settle();
             // The editor of the new row's cell must have focus; its "EditButton" action stands
             // for the cell's button.
             QLineEdit* editor = t.focusedGridEditor();
             ASSERT_NE(editor, nullptr);
             auto* button = editor->findChild<QAction*>(QStringLiteral("EditButton"));
             ASSERT_NE(button, nullptr);
             button->trigger();
         },
         "Form_QSwlr", nullptr, "windowTitle",
         {"windowTitle", "CheckBox1", "SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4"}},
        {"quick entry, docked",
         [](HelpTopics& t) {
             t.setMode(ListMode);
             // Clicking Btn_SLsw in list mode opens the docked quick entry window, whose
             // objectName the probe waits for.
             t.w->Btn_SLsw->click();
         },
         "Form_YYQSwlr", nullptr, "windowTitle",
         {"windowTitle", "Btn_SLsw", "fcImageBtn1", "fcImageBtn_Del", "fcImageBtn2", "N_AddSW", "N6"}},

        {"settings 计算设置", settings, "Form_Option", "PopupMenu_Help", "计算设置",
         {"GroupBox_Mode", "RadioButton1", "RadioButton2", "RadioGroup2_3", "RadioGroup2_3_0", "RadioGroup2_3_1",
          "RadioGroup2_1", "RadioGroup2_2", "SpeedButton1", "fcImageBtn1", "fcImageBtn_Del"}},
        {"settings 人员状况", settings, "Form_Option", "PopupMenu_Help", "人员状况",
         {"Button_JSBZTZ", "CheckBox_YFRM"}},
        {"settings 设置参考摄入量", settings, "Form_Option", "PopupMenu_Help", "设置参考摄入量",
         {"CheckBox_AutoJS", "SpeButton1", "SpeButton2"}},
        {"settings 修正碳水化合物数值", settings, "Form_Option", "PopupMenu_Help", "修正碳水化合物数值",
         {"RButton_XZ1", "RButton_XZ2"}},
        {"settings 设定数据保存模式", settings, "Form_Option", "PopupMenu_Help", "设定数据保存模式",
         {"GroupBox_Save", "RadioButton_Mode1", "RadioButton_Mode2"}},
        {"settings 其它系统设置", settings, "Form_Option", "PopupMenu_Help", "其它系统设置",
         {"RadioButton_SzCK1", "RadioButton_SzCK2", "CheckBox_Auto", "CheckBox_Window", "CheckBox_UPData",
          "GroupBox_CYLR"}},

        {"food library 打开食物库文件", foodLibrary, "Form_SWBase", "PopupMenu_Help", "打开食物库文件",
         {"windowTitle", "N1_Open", "N1_AddOpen", "N1_New"}},
        {"food library 保存食物库数据", foodLibrary, "Form_SWBase", "PopupMenu_Help", "保存食物库数据",
         {"N1_Save", "N1_LSave"}},
        {"food library 添加食物数据", foodLibrary, "Form_SWBase", "PopupMenu_Help", "添加食物数据",
         {"MenuItem1", "N2_Copy", "SButton_Post"}},
        {"food library 修改食物数据", foodLibrary, "Form_SWBase", "PopupMenu_Help", "修改食物数据", {"Button_Edit"}},
        {"food library 删除食物", foodLibrary, "Form_SWBase", "PopupMenu_Help", "删除食物",
         {"ToolButton_Del", "SButton_Del"}},
        {"food library 查询食物库", foodLibrary, "Form_SWBase", "PopupMenu_Help", "查询食物库", {"SpeedButton_CZ"}},

        {"query 食物查询", query, "Form_YYCX", "PopupMenu_Help", "食物查询", {"ToolbarButton1"}},
        {"query 营养查询", query, "Form_YYCX", "PopupMenu_Help", "营养查询", {"ToolbarButton2"}},
        {"query 参考摄入量查询", query, "Form_YYCX", "PopupMenu_Help", "参考摄入量查询", {"ToolbarButton3"}},
        {"query 相似食物查询", query, "Form_YYCX", "PopupMenu_Help", "相似食物查询", {"ToolbarButton4", "Label43"}},
        {"query 查看膳食指南", query, "Form_YYCX", "PopupMenu_Help", "查看膳食指南",
         {"ToolbarButton5", "CX1", "CX2", "CX3"}},

        {"dish library window", dishLibrary, "Form_CYBase", nullptr, "windowTitle",
         {"windowTitle", "TooButton_N1", "TooButton_N2", "TooButton_N3", "TooButton_Print", "TooButton_N4",
          "TooButton_Help", "SpeedButton5", "FlatSpeedButton_All", "N_Refresh", "PageControl1",
          "PageControl_Text"}},
        {"dish library 打开菜肴库文件", dishLibrary, "Form_CYBase", "PopupMenu_Help", "打开菜肴库文件",
         {"windowTitle", "N_New", "N_Open", "N_Open2", "ImageBtn_Del"}},
        {"dish library 保存菜肴库数据", dishLibrary, "Form_CYBase", "PopupMenu_Help", "保存菜肴库数据",
         {"N_Save", "N_LSave", "N_MLSave", "N_LBSave"}},
        {"dish library 导出菜肴", dishLibrary, "Form_CYBase", "PopupMenu_Help", "导出菜肴", {"N_Excel1", "N_MLSave"}},
        {"dish library 添加菜肴", dishLibrary, "Form_CYBase", "PopupMenu_Help", "添加菜肴",
         {"FlatButton1_Add", "FlatButton2_Add1", "FlatButton2_Add2", "N2_CloseSWLR"}},
        {"dish library 编辑菜肴", dishLibrary, "Form_CYBase", "PopupMenu_Help", "编辑菜肴",
         {"FlatButton1_XG", "FlatButton2_XG", "FlatButton2_Del", "N1_XG", "N2_XG", "N2_Delete"}},
        {"dish library 删除菜肴", dishLibrary, "Form_CYBase", "PopupMenu_Help", "删除菜肴",
         {"FlatButton1_Del", "N_Delete", "Menu_DelAll"}},
        {"dish library 编辑菜肴类别", dishLibrary, "Form_CYBase", "PopupMenu_Help", "编辑菜肴类别",
         {"ImageBtn_LBEdit", "N_LBEdit"}},
        {"dish library 移动菜肴", dishLibrary, "Form_CYBase", "PopupMenu_Help", "移动菜肴", {"N2_YDD"}},
        {"dish library 查询菜肴", dishLibrary, "Form_CYBase", "PopupMenu_Help", "查询菜肴", {"TooButton_N3", "N1_CX"}},
        {"dish library 制作膳食营养标牌", dishLibrary, "Form_CYBase", "PopupMenu_Help", "制作膳食营养标牌",
         {"TooButton_N4"}},
        {"dish library 打印菜肴", dishLibrary, "Form_CYBase", "PopupMenu_Help", "打印菜肴",
         {"TooButton_Print", "N21", "N5", "N26"}},
        {"dish library, standard weight", dishLibrary, "Form_CYBase", nullptr, "SpeedButton1",
         {"SpeedButton1", "N2_CYZL"}},
        {"dish library, texts", dishLibrary, "Form_CYBase", nullptr, "N3_Out", {"N3_Out", "N34", "PageControl_Text"}},
        {"category editor", dish("ImageBtn_LBEdit"), "Form_EditCyLB", nullptr, "windowTitle",
         {"windowTitle", "SpeedButton1", "fcImageBtn1", "fcImageBtn_Del"}},
        {"dish move dialog", dish("N2_YDD"), "Form_RenCYLB", nullptr, "windowTitle",
         {"windowTitle", "Label1", "fcImageBtn1", "fcImageBtn_Del"}},
        {"standard weight dialog", dish("N2_CYZL"), "Form_OptionCYZL", nullptr, "windowTitle",
         {"windowTitle", "Label1", "fcImageBtn1", "fcImageBtn_Del"}},
        {"dish search", dish("TooButton_N3"), "Form_SWCX", nullptr, "windowTitle",
         {"windowTitle", "Label1", "fcImageBtn1", "fcImageBtn_Del"}},
        {"label maker", dish("TooButton_N4"), "Form_CYBQ", nullptr, "windowTitle",
         {"windowTitle", "FlatButton1", "FlatButton2", "SpeedButton_CZ", "RadioButton1", "RadioButton2", "CheckBox1",
          "CheckBox2", "BitBtn1", "BitBtn2", "ImageBtn_Preview", "ImageBtn_Print", "ImageBtn_Canel",
          "PageControl1"}},

        // These need a day with foods.
        {"move window",
         [](HelpTopics& t) {
             t.fillDay();
             // Clicks the centre of row 0, column 0 to select the food fillDay entered before
             // N2_ToSc is triggered.
             const QRect cell = t.w->DBGrid1->visualRect(t.w->DBGrid1->model()->index(0, 0));
             QTest::mouseClick(t.w->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
             t.settle();
             t.trigger("N2_ToSc");
         },
         "Form_SwMove", nullptr, "windowTitle",
         {"windowTitle", "N2_ToSc", "Label_LB", "fcImageBtn1", "fcImageBtn_Del"}},
        {"Excel export",
         [](HelpTopics& t) {
             t.fillDay();
             // With no window named, the help is checked on the main window; "fileDialog" needs
             // the title of the dialog that Excel1 made the prompter record.
             t.trigger("Excel1");
         },
         nullptr, "N39Menu", "数据导出 Excel ", {"Excel1", "fileDialog"}},
        {"print options",
         [](HelpTopics& t) {
             t.fillDay();
             // Both print rows wait for the same Form_Print and use GroupBox1's title as their
             // keyword.
             t.trigger("N_Pring1");
         },
         "Form_Print", nullptr, "GroupBox1",
         {"GroupBox1", "N_Pring1", "N_Pring2", "N_PrintSet", "Label1", "RadioButton1", "RadioButton2", "RadioButton3",
          "RadioButton4", "RxSpeedButton2", "RxSpeedButton3"}},
        {"preview options",
         [](HelpTopics& t) {
             t.fillDay();
             t.trigger("N_Pring2");
         },
         "Form_Print", nullptr, "GroupBox1", {"GroupBox1", "Label2", "RxSpeedButton1"}},
    };
    return table;
}

// Rows run in table order, and fillDay's day and any state left behind carry over to later rows.
// The loop stops at the first fatal failure, while non-fatal failures let the remaining rows run.
TEST_F(HelpTopics, EveryWindowsHelpShowsItsOwnWords) {
    for (const Row& row : rows()) {
        run(row);
        if (HasFatalFailure()) return;
    }
}
