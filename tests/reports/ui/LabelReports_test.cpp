// The two label layouts and the recipe printout written as PDF files and read
// back with poppler's tools: the sheet's size, its page count, the texts of
// each card and of the recipe, and the fonts.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Unit_Pub_scramble.h"
#include "core/Unit_Pub_settings.h"
#include "reports/LabelReports.h"
#include "support/PdfProbe.h"
#include "support/TestFolder.h"

namespace {

// Builds a card with fixed taste, sides, features and four values, so each card shows the same
// rows. Only the name and the main ingredient vary, which lets a test that reads the PDF back tell
// the cards apart by name.
LabelCard card(const QString& name, const QString& food) {
    LabelCard c;
    c.name = name;
    c.mainIngredient = food;
    c.taste = QStringLiteral("咸鲜");
    c.auxiliary = QStringLiteral("葱、姜");
    c.features = QStringLiteral("色泽红亮");
    // The four values print in this order as 能量 kcal, 蛋白质 g, 脂肪 g and 碳水化合物 g, e.g. "能量：160 kcal"
    // and "蛋白质：8.2 g" in the style-one test.
    c.values = {QStringLiteral("160"), QStringLiteral("8.2"), QStringLiteral("4"), QStringLiteral("20")};
    return c;
}

// Makes n cards named 菜肴1 to 菜肴n, numbered from 1, all with 猪肉 as the main ingredient.
std::vector<LabelCard> cards(int n) {
    std::vector<LabelCard> out;
    for (int i = 0; i < n; ++i) out.push_back(card(QStringLiteral("菜肴%1").arg(i + 1), QStringLiteral("猪肉")));
    return out;
}

// Each test gets its own folder and a default LabelSettings. Tests that need other settings change
// the member before they build the report.
struct LabelReports : ::testing::Test {
    TestFolder tf;
    LabelSettings s;
    // Returns the path even when the write failed. The failure is only recorded with EXPECT and
    // the error text, so the later pdfInfo or pdfText checks in the caller still run.
    QString pdf(const Report& r, const char* name) {
        const QString path = tf.path(QLatin1String(name));
        const ReportWriteResult w = writeReportPdf(r, path);
        EXPECT_TRUE(w.ok) << w.error.toStdString();
        return path;
    }
};

TEST_F(LabelReports, SixCardsToALandscapeA4Sheet) {
    // Pairs of card count and expected page count. A sheet holds six cards, so pages = ceil(n /
    // 6): 6 → 1, 7 → 2, 13 → 3. Every pass writes over the same sheet.pdf.
    for (auto [n, pages] : {std::pair{1, 1}, {5, 1}, {6, 1}, {7, 2}, {9, 2}, {13, 3}}) {
        const QString path = pdf(BuildLabelReport(LabelStyle::One, cards(n), s, {}), "sheet.pdf");
        const PdfInfo info = pdfInfo(path);
        ASSERT_TRUE(info.ok) << info.error.toStdString();
        EXPECT_EQ(info.pages, pages) << n;
        for (const QSizeF& page : info.pageSizesPt) {
            // 842 × 595 points is A4 landscape: 297 × 210 mm at 72 points per inch.
            EXPECT_NEAR(page.width(), 842, 1) << n;
            EXPECT_NEAR(page.height(), 595, 1) << n;
        }
    }
}

TEST_F(LabelReports, StyleOneHasEveryRowAndStyleTwoLeavesTasteAndSidesOut) {
    std::vector<LabelCard> two{card(QStringLiteral("红烧肉"), QStringLiteral("猪肉(肥瘦)")),
                               card(QStringLiteral("拍黄瓜"), QStringLiteral("黄瓜"))};
    // The second card gets values of its own, so the energy and protein rows of the two cards can
    // be found apart from each other.
    two[1].values = {QStringLiteral("30"), QStringLiteral("1.2"), QStringLiteral("0.5"), QStringLiteral("4")};
    const QString one = pdfText(pdf(BuildLabelReport(LabelStyle::One, two, s, {}), "one.pdf"));
    // Each text only has to appear at least once. Rows the cards share, such as 口味：咸鲜, appear on
    // both.
    for (const char* want : {"红烧肉", "拍黄瓜", "主料：猪肉(肥瘦)", "主料：黄瓜", "口味：咸鲜", "配料：葱、姜",
                             "营养成分：", "能量：160 kcal", "蛋白质：8.2 g", "脂肪：4 g", "碳水化合物：20 g",
                             "能量：30 kcal", "蛋白质：1.2 g", "菜肴特色：色泽红亮"})
        EXPECT_GT(countIn(one, QString::fromUtf8(want)), 0) << want << "\n" << one.toStdString();

    const QString style2 = pdfText(pdf(BuildLabelReport(LabelStyle::Two, two, s, {}), "two.pdf"));
    for (const char* want : {"红烧肉", "主料：黄瓜", "能量：160 kcal", "碳水化合物：20 g", "菜肴特色：色泽红亮"})
        EXPECT_GT(countIn(style2, QString::fromUtf8(want)), 0) << want << "\n" << style2.toStdString();
    // Style two leaves out the taste and side rows completely, so even their captions must be
    // absent.
    for (const char* absent : {"口味：", "配料："})
        EXPECT_EQ(countIn(style2, QString::fromUtf8(absent)), 0) << absent;

    // The signature in place of the features.
    s.bottomMode = 2;
    const QString signed2 =
        pdfText(pdf(BuildLabelReport(LabelStyle::Two, two, s, QStringLiteral("北京营养餐厅")), "signed.pdf"));
    EXPECT_EQ(countIn(signed2, QStringLiteral("北京营养餐厅")), 2) << signed2.toStdString();
    EXPECT_EQ(countIn(signed2, QStringLiteral("菜肴特色")), 0);
}

// The settings ask for Chinese face names. The checks are on what ends up embedded: every font is
// embedded, none is a Japanese face, and a simplified-Chinese CJK face and a DejaVu face are both
// present.
TEST_F(LabelReports, FontsAreEmbeddedSimplifiedChineseAndLatinFaces) {
    s.nameFont = QStringLiteral("黑体");
    s.otherFont = QStringLiteral("宋体");
    QString error;
    const std::vector<PdfFont> fonts =
        pdfFonts(pdf(BuildLabelReport(LabelStyle::One, cards(2), s, {}), "fonts.pdf"), &error);
    ASSERT_FALSE(fonts.empty()) << error.toStdString();
    QStringList names;
    for (const PdfFont& f : fonts) {
        EXPECT_TRUE(f.embedded) << f.name.toStdString();
        EXPECT_FALSE(f.name.contains(QStringLiteral("JP"))) << f.name.toStdString();
        names << f.name;
    }
    EXPECT_TRUE(names.join(' ').contains(QStringLiteral("CJKsc"), Qt::CaseInsensitive)) << names.join(' ').toStdString();
    EXPECT_TRUE(names.join(' ').contains(QStringLiteral("DejaVu"))) << names.join(' ').toStdString();
}

// The signature is stored encoded under WordDot/Footer before the report is built, so the recipe
// printout shows it as 营养配餐中心.
TEST_F(LabelReports, TheRecipeWithItsCaptionsValuesAndTheSignature) {
    ASSERT_TRUE(WriteOptionString("WordDot", "Footer", EncodeSignature(QStringLiteral("营养配餐中心"))));
    RecipeData r;
    r.name = QStringLiteral("红烧肉");
    r.rows = {{QStringLiteral("猪肉(肥瘦)"), QStringLiteral("200"), QStringLiteral("26")},
              {QStringLiteral("酱油"), QStringLiteral("10"), QStringLiteral("8.5")},
              {QStringLiteral("白砂糖"), QStringLiteral("15"), QString()}};
    r.margin = QStringLiteral("45(％)");
    r.price = QStringLiteral("12.5(元)");
    r.total = QStringLiteral("225(克)");
    const char* captions[14] = {"能量(kcal)",  "蛋白质(g)",   "脂肪(g)",     "碳水化合物(g)", "膳食纤维(g)",
                                "维生素A(μgRE)", "维生素B1(mg)", "维生素B2(mg)", "维生素C(mg)",   "维生素E(mg)",
                                "钙(mg)",      "铁(mg)",      "锌(mg)",      "叶酸(μg)"};
    // Caption i gets the value 100 + i. The values 100 to 113 are all different, so each one can
    // be found in the extracted text.
    for (int i = 0; i < 14; ++i) r.nutrients[size_t(i)] = {QString::fromUtf8(captions[i]), QString::number(100 + i)};
    const QString path = pdf(BuildRecipeReport(r), "recipe.pdf");
    const PdfInfo info = pdfInfo(path);
    ASSERT_TRUE(info.ok) << info.error.toStdString();
    EXPECT_EQ(info.pages, 1);
    // Unlike the label sheet, the recipe is a single A4 portrait page of 595 × 842 points.
    ASSERT_EQ(info.pageSizesPt.size(), 1u);
    EXPECT_NEAR(info.pageSizesPt[0].width(), 595, 1);
    EXPECT_NEAR(info.pageSizesPt[0].height(), 842, 1);
    const QString text = pdfText(path);
    for (const char* want : {"菜名：红烧肉", "配料名称", "用量", "单价", "猪肉(肥瘦)", "酱油", "8.5", "白砂糖",
                             "毛利率：", "45(％)", "菜肴售价:", "12.5(元)", "菜肴总量：", "225(克)",
                             "主要营养素含量表", "营养配餐中心"})
        EXPECT_GT(countIn(text, QString::fromUtf8(want)), 0) << want << "\n" << text.toStdString();
    for (int i = 0; i < 14; ++i) {
        EXPECT_GT(countIn(text, QString::fromUtf8(captions[i])), 0) << captions[i] << "\n" << text.toStdString();
        EXPECT_GT(countIn(text, QString::number(100 + i)), 0) << i;
    }
}

}  // namespace
