// The signature editor opened from the main window's settings menu, and the
// signature it stores printed in a report's footer.
#include <QStackedWidget>

#include "support/EntryRoadFixture.h"
#include "support/ModalDriver.h"
#include "reports/Report.h"
#include "reports/Signature.h"
#include "reports/ui/TForm_RJQM.h"
#include "support/PdfProbe.h"

namespace {

// k22 holds 20 characters, as its trailing note says; the two added here make the 22 that the
// first test asserts before relying on it.
const QString k22 = QStringLiteral("阳光幼儿园营养室膳食管理中心第一分部食堂");   // 20
const QString kTwentyTwo = k22 + QStringLiteral("甲乙");

class SignatureRoad : public EntryRoadFixture {
protected:
    // Opens the editor from the menu and runs `drive` on it.
    bool openEditor(std::function<void(TForm_RJQM&)> drive) {
        // The driver is built before the action fires, so it is in place when the editor opens;
        // its seen() becomes openEditor's result.
        ModalDriver<TForm_RJQM> driver(w.get(), std::move(drive));
        QAction* a = w->menuItem("N_QM");
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_NE(a, nullptr);
        if (!a) return false;
        a->trigger();
        return driver.seen();
    }
    int countShown(const QString& text) const {
        int n = 0;
        // The comparison adds 1 for each prompt whose text matches exactly, so repeats are
        // counted.
        for (const PromptRecord& r : sp.shown) n += r.text == text;
        return n;
    }
};

// With no signature stored, the editor opens on page QM1. There the 22-character text fits the
// limit and saving closes the dialog as accepted.
TEST_F(SignatureRoad, TwentyTwoChineseCharactersAreAcceptedOnTheFirstPage) {
    ASSERT_EQ(kTwentyTwo.size(), 22);
    bool accepted = false;
    ASSERT_TRUE(openEditor([&](TForm_RJQM& f) {
        EXPECT_EQ(f.windowTitle(), " 修改软件签名");
        EXPECT_EQ(f.Notebook_QM->currentWidget(), f.QM1);
        f.Edit_QM0->setText(kTwentyTwo);
        f.fcImageBtn1->click();
        accepted = f.result() == QDialog::Accepted;
    }));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(sp.texts(), QStringList{kSignatureSaved});
    EXPECT_EQ(StoredSignature(), kTwentyTwo);

    // The next time, in a new run, the stored one shows on page QM2.
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    ASSERT_TRUE(openEditor([&](TForm_RJQM& f) {
        EXPECT_EQ(f.Notebook_QM->currentWidget(), f.QM2);
        EXPECT_EQ(f.Edit_QM1->text(), kTwentyTwo);
        EXPECT_TRUE(f.Edit_QM1->isReadOnly());
        // Leaving through fcImageBtn_Del does not clear the stored text, as the check below shows.
        f.fcImageBtn_Del->click();
    }));
    EXPECT_EQ(StoredSignature(), kTwentyTwo);
}

// A stored signature makes the editor open on QM2. The warning appears once, when the 23rd
// character is typed, and again on saving. The dialog stays open and nothing is stored.
TEST_F(SignatureRoad, TwentyThreeAreRefusedWhileTypingAndOnSaving) {
    ASSERT_TRUE(StoreSignature("营养科"));
    bool stillOpen = false;
    ASSERT_TRUE(openEditor([&](TForm_RJQM& f) {
        ASSERT_EQ(f.Notebook_QM->currentWidget(), f.QM2);
        f.Edit_QM2->setFocus();
        typeText(f.Edit_QM2, kTwentyTwo);
        EXPECT_EQ(countShown(kSignatureTooLong), 0);
        typeText(f.Edit_QM2, "丙");
        EXPECT_EQ(countShown(kSignatureTooLong), 1);
        f.fcImageBtn1->click();
        EXPECT_EQ(countShown(kSignatureTooLong), 2);
        stillOpen = f.isVisible();
    }));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(countShown(kSignatureSaved), 0);
    EXPECT_EQ(StoredSignature(), "营养科");
}

// The limit is 44 bytes, with each Chinese character counted as two. For example, 10 Chinese plus
// 24 Latin is 20 + 24 = 44 and fits, while 25 Latin makes 45 and is refused. 22 Chinese is also
// 44.
TEST_F(SignatureRoad, MixedTextCountsBytes) {
    struct Case {
        const char* what;
        QString text;
        bool fits;
    } cases[] = {
        {"10 Chinese + 24 Latin", QStringLiteral("营养配餐研究中心一部") + QString("A").repeated(24), true},
        {"10 Chinese + 25 Latin", QStringLiteral("营养配餐研究中心一部") + QString("A").repeated(25), false},
        {"44 Latin", QString("x").repeated(44), true},
        {"45 Latin", QString("x").repeated(45), false},
    };
    for (const Case& c : cases) {
        sp.shown.clear();
        ASSERT_TRUE(openEditor([&](TForm_RJQM& f) {
            // The previous case's save decides which page opens, so the field is chosen from the
            // current page.
            QLineEdit* box = f.Notebook_QM->currentWidget() == f.QM2 ? f.Edit_QM2 : f.Edit_QM0;
            box->setText(c.text);
            f.fcImageBtn1->click();
        })) << c.what;
        EXPECT_EQ(countShown(kSignatureSaved), c.fits ? 1 : 0) << c.what;
        EXPECT_EQ(StoredSignature() == c.text, c.fits) << c.what;
    }
}

TEST_F(SignatureRoad, AnEmptySignatureIsAskedForFirst) {
    ASSERT_TRUE(StoreSignature("营养科"));
    // buttonAnswers gives the index of the caption pressed: 1 is 放弃, which keeps the old
    // signature.
    sp.buttonAnswers = {1};   // 放弃
    ASSERT_TRUE(openEditor([&](TForm_RJQM& f) {
        f.fcImageBtn1->click();
        EXPECT_TRUE(f.isVisible());
    }));
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].kind, "choose");
    EXPECT_EQ(sp.shown[0].title, "签名修改确认");
    EXPECT_EQ(sp.shown[0].text, "\n未输入新签名，这将使签名为空白，要继续吗？");
    EXPECT_EQ(sp.shown[0].captions, (QStringList{"继续", "放弃"}));
    EXPECT_EQ(StoredSignature(), "营养科");

    sp.shown.clear();
    // Index 0, 继续, saves the empty text and writes the Footer option.
    sp.buttonAnswers = {0};   // 继续
    ASSERT_TRUE(openEditor([&](TForm_RJQM& f) { f.fcImageBtn1->click(); }));
    EXPECT_EQ(sp.texts().last(), kSignatureSaved);
    EXPECT_TRUE(StoredSignature().isEmpty());
    EXPECT_FALSE(ReadOptionString("WordDot", "Footer", "unset") == "unset");
    // With an empty signature stored, the editor opens on QM1 again, as it does with none.
    ASSERT_TRUE(openEditor([&](TForm_RJQM& f) {
        EXPECT_EQ(f.Notebook_QM->currentWidget(), f.QM1);
        f.fcImageBtn_Del->click();
    }));
    // The footer is empty now.
    EXPECT_TRUE(signatureFooterBand(190).items[0].text.isEmpty());
}

TEST_F(SignatureRoad, TheStoredSignatureIsPrintedInTheFooter) {
    ASSERT_TRUE(openEditor([&](TForm_RJQM& f) {
        f.Edit_QM0->setText(QStringLiteral("阳光幼儿园 Sunny-2026"));
        f.fcImageBtn1->click();
    }));
    Report r;
    // Sixty 10 mm detail bands spread over the three pages asserted below, so the footer is
    // checked on each page.
    for (int i = 0; i < 60; ++i) {
        ReportBand b;
        b.heightMm = 10;
        b.items.push_back(ReportItem::textAt({0, 0, 50, 10}, QString::number(i), reportFont("", 9)));
        r.details.push_back(b);
    }
    r.pageFooter.push_back(signatureFooterBand(r.page.usableWidthMm()));
    const QString pdf = tf.path("footer.pdf");
    ASSERT_TRUE(writeReportPdf(r, pdf).ok);
    QString err;
    const QStringList pages = pdfPageTexts(pdf, true, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    ASSERT_EQ(pages.size(), 3);
    for (const QString& p : pages) {
        // The footer is the last line of each page's text.
        const QString line = p.trimmed().section('\n', -1).trimmed();
        EXPECT_EQ(line, "阳光幼儿园 Sunny-2026");
    }
}

}  // namespace
