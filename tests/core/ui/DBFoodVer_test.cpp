/*
 * Tests the data version dialog TForm_DBFoodVer. Its labels must name the sources of the base data
 * and show the vitamin E formula. A product site caption and link appear only when the Website
 * option is set, and clicking the link hands the URL to the recording opener. A timer flips
 * between two picture pages, the back button hides the form, and a main window menu item opens the
 * dialog modally.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "core/DataModule.h"
#include "core/ui/TForm_DBFoodVer.h"
#include "core/ui/TSotra30.h"
#include "core/Unit_Pub_settings.h"
#include "support/RecordingOpener.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// Hidden labels are included, so a text counts as present wherever it sits in the form.
QStringList labelTexts(const QWidget& w) {
    QStringList out;
    for (const QLabel* l : w.findChildren<QLabel*>()) out << l->text();
    return out;
}

TEST(DBFoodVer, NamesTheRealSourcesOfTheBaseData) {
    TForm_DBFoodVer form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("数据版本"));
    const QStringList texts = labelTexts(form);
    for (const char* t :
         {"基础数据版本及更新日期", "食物成分表：",
          "美国农业部国家营养数据库 标准参考第24版（USDA National Nutrient Database for Standard "
          "Reference, Release 24，公有领域）",
          "营养素参考摄入量：", "《中国居民膳食营养素参考摄入量》2013版", "膳食宝塔数据：",
          "《中国居民膳食宝塔》2016版", "2018年更新", "2014年更新"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // Vitamin E of the food table counts every tocopherol the source gives, as the factors say.
    auto* vitE = form.findChild<QLabel*>(QStringLiteral("Label_VitE"));
    // ASSERT ends the test here, because the loop below dereferences the label.
    ASSERT_NE(vitE, nullptr);
    for (const char* part : {"mg α-TE", "α-生育酚 + 0.5×β-生育酚 + 0.1×γ-生育酚 + 0.02×δ-生育酚"})
        EXPECT_TRUE(vitE->text().contains(QString::fromUtf8(part))) << part;
    // No product web site set: neither the link nor its caption is shown.
    for (const QLabel* l : form.findChildren<QLabel*>()) {
        // Only visible labels are checked, so a site caption that exists but stays hidden passes.
        if (l->isHidden()) continue;
        EXPECT_FALSE(l->text().contains(QStringLiteral("官网"))) << l->text().toStdString();
        EXPECT_FALSE(l->text().contains(QStringLiteral("http"))) << l->text().toStdString();
    }
    // Unlike the loop above, this loop checks hidden labels too, because texts came from
    // labelTexts.
    for (const QString& t : texts) EXPECT_FALSE(t.contains(QStringLiteral("第6版"))) << t.toStdString();
}

TEST(DBFoodVer, TheProductSiteIsShownAndOpenedWhenSet) {
    TestFolder tf;
    // The option is written before the form is built, so the form can find it when it is
    // constructed.
    ASSERT_TRUE(WriteOptionString("WebAddress", "Website", "https://example.org/sotra"));
    // Every URL the form asks to open lands in rec.opened instead of being opened.
    RecordingOpener rec;
    TForm_DBFoodVer form;
    auto* caption = form.findChild<QLabel*>(QStringLiteral("Label_Site"));
    auto* link = form.findChild<QLabel*>(QStringLiteral("Label7"));
    ASSERT_TRUE(caption && link);
    EXPECT_EQ(caption->text(), QStringLiteral("Sotra官网："));
    EXPECT_FALSE(caption->isHidden());
    EXPECT_FALSE(link->isHidden());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The link's centre must lie inside the shown form, so the click below lands on the laid-out
    // link.
    EXPECT_TRUE(form.rect().contains(link->mapTo(&form, link->rect().center())));
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(rec.opened, QStringList{QStringLiteral("https://example.org/sotra")});
}

TEST(DBFoodVer, PicturesAlternateAndReturnCloses) {
    TForm_DBFoodVer form;
    ASSERT_EQ(form.Notebook1->count(), 2);
    EXPECT_EQ(form.Notebook1->currentIndex(), 0);
    EXPECT_EQ(form.Timer1->interval(), 5000);
    EXPECT_TRUE(form.Timer1->isActive());
    // The slot is called directly instead of waiting 5000 ms; two calls go from page 0 to 1 and
    // back to 0.
    form.Timer1Timer();
    EXPECT_EQ(form.Notebook1->currentIndex(), 1);
    form.Timer1Timer();
    EXPECT_EQ(form.Notebook1->currentIndex(), 0);

    form.show();
    auto* back = form.findChild<QPushButton*>(QStringLiteral("Button_Back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("返回"));
    back->click();
    EXPECT_FALSE(form.isVisible());
}

TEST(DBFoodVer, HelpMenuItemOpensItModally) {
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    TSotra30 w;
    QAction* item = w.menuItem(QStringLiteral("N55"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("数据版本"));
    bool seen = false;
    // A zero timer fires only once trigger() is inside the dialog's modal loop; accepting the
    // dialog lets trigger() return, while leaving it open would block the test.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm_DBFoodVer*>(top); f && f->isVisible()) {
                seen = f->isModal();
                f->accept();
            }
    });
    item->trigger();
    // seen stays false if no visible TForm_DBFoodVer was found while the menu action ran.
    EXPECT_TRUE(seen);
}

}  // namespace
