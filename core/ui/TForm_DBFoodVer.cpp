/*
 * Builds the modal data-version dialog. On the left is a two-page picture area that Timer1 flips
 * every 5000 ms. On the right is a grid of caption, value and note labels filled from a fixed row
 * table, then an optional row listing the nutrients passed in as notHeld, a web-site row, and a
 * back button that accepts the dialog. Picture paints both pictures into pixmaps, so nothing is
 * loaded from disk. showEvent works out the final size once the font is known, from the layout's
 * height at the chosen width.
 */
#include "core/ui/TForm_DBFoodVer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/HelpWindow.h"

namespace {
// Creates a label owned by parent with the given object name; word wrap stays off unless asked
// for.
QLabel* label(QWidget* parent, const QString& name, const QString& text, bool wrap = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(wrap);
    return l;
}

// Size of both pictures and of the picture area, which setFixedSize pins to it so the stack never
// scales the pixmaps.
const QSize kPictureSize(120, 160);

// Page 0: the food composition table as a book with foods on its cover.
void drawFoodTable(QPainter& p, const QRect& r) {
    p.fillRect(r, QColor(0xF4, 0xF1, 0xE8));
    // Insets the book 14 px left and right and 10 px top and bottom, so in the 120×160 picture it
    // spans 92×140.
    const QRect book = r.adjusted(14, 10, -14, -10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x6B, 0x3A));
    p.drawRoundedRect(book, 4, 4);
    p.setBrush(QColor(0x1F, 0x4D, 0x29));
    p.drawRect(QRect(book.left(), book.top(), 8, book.height()));  // the spine
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xFF, 0xF6, 0xD8));
    // The cover starts right of the 8 px spine and 8 px below the book's top, so the title and
    // drawings centre on the cover rather than on the whole book.
    const QRect cover = book.adjusted(8, 8, 0, 0);
    p.drawText(QRect(cover.left(), cover.top(), cover.width(), 22), Qt::AlignCenter, QStringLiteral("食物成分表"));
    // An apple, a leaf and a grain of rice.
    const QPoint c(cover.center().x(), cover.top() + 74);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD9, 0x3A, 0x2B));
    p.drawEllipse(c + QPoint(-12, 0), 17, 16);
    p.setBrush(QColor(0x8C, 0xC8, 0x4B));
    p.drawEllipse(QRect(c.x() - 10, c.y() - 28, 14, 9));
    p.setBrush(QColor(0xF2, 0xE3, 0xB3));
    p.drawEllipse(QRect(c.x() + 8, c.y() - 4, 14, 22));
    p.setBrush(QColor(0xE8, 0xA1, 0x3A));
    p.drawEllipse(QRect(c.x() + 2, c.y() + 16, 18, 12));
    f.setPixelSize(10);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0xFF, 0xF6, 0xD8));
    // The caption sits in a 16 px strip that ends 6 px above the book's bottom edge.
    p.drawText(QRect(cover.left(), book.bottom() - 22, cover.width(), 16), Qt::AlignCenter,
               QStringLiteral("每100克可食部"));
}

// Page 1: the balanced-diet pagoda, five layers from cereals at the base
// to oil and salt at the top.
void drawPagoda(QPainter& p, const QRect& r) {
    p.fillRect(r, QColor(0xEE, 0xF5, 0xFB));
    const struct {
        QColor colour;
        const char* text;
    } layers[] = {
        {QColor(0xF2, 0xC1, 0x4E), "油盐"},   {QColor(0x6F, 0xA8, 0xDC), "奶豆"},
        {QColor(0xE0, 0x6C, 0x5B), "鱼肉蛋"}, {QColor(0x7C, 0xB3, 0x42), "蔬果"},
        {QColor(0xC9, 0x9A, 0x5B), "谷薯"},
    };
    // Layers run from top to bottom in array order, so oil and salt are drawn first at the top and
    // cereals last at the base.
    const int n = int(std::size(layers));
    // Each layer gets an equal share of the height left after 14 px on top and 10 below: (160 −
    // 24) / 5 = 27 px in this picture, of which the last 3 px stay as a gap.
    const int top = r.top() + 14, height = (r.height() - 24) / n;
    const int cx = r.center().x();
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    for (int i = 0; i < n; ++i) {
        const int y = top + i * height;
        // Half widths grow by 18 px per layer, and each layer's lower edge matches the next one's
        // upper edge: layer 0 runs from 32 px wide at its top to 68 px at its bottom, and layer 1
        // from 68 to 104.
        const int upper = 16 + i * 18, lower = 16 + (i + 1) * 18;  // half widths
        const QPolygon layer({QPoint(cx - upper, y), QPoint(cx + upper, y), QPoint(cx + lower, y + height - 3),
                              QPoint(cx - lower, y + height - 3)});
        p.setPen(Qt::NoPen);
        p.setBrush(layers[i].colour);
        p.drawPolygon(layer);
        p.setPen(QColor(0x20, 0x20, 0x20));
        // The text box spans the layer's wider lower edge and its drawn height, which centres the
        // name in the trapezoid.
        p.drawText(QRect(cx - lower, y, 2 * lower, height - 3), Qt::AlignCenter, QString::fromUtf8(layers[i].text));
    }
    // The roof.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9A, 0x3B, 0x2E));
    // The roof is a triangle 44 px wide resting 1 px above the top layer, with its apex 3 px below
    // the picture's top.
    p.drawPolygon(QPolygon({QPoint(cx - 22, top - 1), QPoint(cx + 22, top - 1), QPoint(cx, r.top() + 3)}));
}
}  // namespace

// Drawn here, not shipped as files: the pictures are the program's own.
QPixmap TForm_DBFoodVer::Picture(int page) {
    // Each call paints a fresh pixmap: page 0 gives the food table, and every other value gives
    // the pagoda.
    QPixmap pm(kPictureSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (page == 0)
        drawFoodTable(p, pm.rect());
    else
        drawPagoda(p, pm.rect());
    return pm;
}

TForm_DBFoodVer::TForm_DBFoodVer(QWidget* parent, const QStringList& notHeld) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_DBFoodVer"));
    setWindowTitle(QStringLiteral("数据版本"));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    v->addLayout(top);

    // The picture area: the food table and the pagoda the texts name.
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setFixedSize(kPictureSize);
    // The two pages, Image1 and Image2, hold Picture(0) and Picture(1); Timer1Timer only ever
    // toggles between indices 0 and 1.
    for (int i = 0; i < 2; ++i) {
        auto* page = new QLabel(Notebook1);
        page->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        page->setPixmap(Picture(i));
        Notebook1->addWidget(page);
    }
    Notebook1->setCurrentIndex(0);
    top->addWidget(Notebook1, 0, Qt::AlignTop);

    auto* texts = new QGridLayout;
    top->addLayout(texts, 1);
    QLabel* heading = label(this, QStringLiteral("Label1"), QStringLiteral("基础数据版本及更新日期"), true);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    // The heading spans all three columns of row 0, so the table rows start at row 1.
    texts->addWidget(heading, 0, 0, 1, 3);
    // The food table is converted from the USDA reference database (see data/).
    // A row without a label name numbers its labels Label_Row<r>_Caption, Label_Row<r>.
    const struct {
        const char* name;
        const char* caption;
        const char* value;
        const char* note;
    } rows[] = {
        {nullptr, "食物成分表：",
         "美国农业部国家营养数据库 标准参考第24版（USDA National Nutrient Database for Standard Reference, "
         "Release 24，公有领域）",
         ""},
        {"Label_VitE", "维生素E：",
         "以α-生育酚当量（mg α-TE）计：α-生育酚 + 0.5×β-生育酚 + 0.1×γ-生育酚 + 0.02×δ-生育酚。"
         "来源未给出的生育酚按0计；来源无生育三烯酚数据，未计入。",
         ""},
        {nullptr, "营养素参考摄入量：", "《中国居民膳食营养素参考摄入量》2013版", "2014年更新"},
        {nullptr, "膳食宝塔数据：", "《中国居民膳食宝塔》2016版", "2018年更新"},
    };
    // r is the grid row. numbered counts only the rows without a name, so the three unnamed rows
    // become Label_Row1, Label_Row2 and Label_Row3, while the vitamin E row keeps Label_VitE and
    // Label_VitE_Caption.
    int r = 1, numbered = 1;
    for (const auto& row : rows) {
        const QString name = row.name ? QString::fromUtf8(row.name) : QString();
        const QString valueName = row.name ? name : QStringLiteral("Label_Row%1").arg(numbered);
        const QString captionName = valueName + QStringLiteral("_Caption");
        texts->addWidget(label(this, captionName, QString::fromUtf8(row.caption)), r, 0, Qt::AlignTop);
        texts->addWidget(label(this, valueName, QString::fromUtf8(row.value), true), r, 1);
        // Only rows with a non-empty note get a third-column label, numbered like the unnamed
        // rows: the last two rows' notes become Label_Note2 and Label_Note3.
        if (*row.note)
            texts->addWidget(
                label(this, QStringLiteral("Label_Note%1").arg(numbered), QString::fromUtf8(row.note)), r, 2,
                Qt::AlignTop);
        if (!row.name) ++numbered;
        ++r;
    }
    // The nutrients no food of the table has a measured value for: the
    // result pages show them as not measured.
    if (!notHeld.isEmpty()) {
        // After the four table rows this lands on row 5; the names are joined with the enumeration
        // comma, and the text spans columns 1 and 2.
        texts->addWidget(
            label(this, QStringLiteral("Label_NotHeld_Caption"), QStringLiteral("未收录的营养素：")), r, 0,
            Qt::AlignTop);
        texts->addWidget(label(this, QStringLiteral("Label_NotHeld"),
                               notHeld.join(QStringLiteral("、")) +
                                   QStringLiteral("。食物成分表中没有这些营养素的检测值，"
                                                  "结果页上显示为“－”（未检测），不按摄入不足评价。"),
                               true),
                         r, 1, 1, 2);
        ++r;
    }
    // The product web site, when one is set.
    auto* site = new WebLinkLabel(QStringLiteral("Label7"), QStringLiteral("Website"), this);
    QLabel* siteCaption = label(this, QStringLiteral("Label_Site"), QStringLiteral("Sotra官网："));
    // The caption copies the link's hidden state as it stands right after construction, so it
    // shows only when the link does.
    siteCaption->setVisible(!site->isHidden());
    texts->addWidget(siteCaption, r, 0, Qt::AlignTop);
    texts->addWidget(site, r, 1, 1, 2);
    ++r;
    // Column 1 takes the spare width, and the empty row after the last one takes the spare height,
    // which keeps the text rows packed at the top.
    texts->setColumnStretch(1, 1);
    texts->setRowStretch(r, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("Button_Back"));
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(back);
    v->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TForm_DBFoodVer::Timer1Timer);
    // Started in the constructor, so the pictures switch from construction on, whether or not the
    // dialog has been shown.
    Timer1->start();
}

// The wrapped texts take the height they need at the width the font asks
// for: sized when shown, once the font is known.
void TForm_DBFoodVer::showEvent(QShowEvent* event) {
    const int em = fontMetrics().height();
    // The width is the largest of 620 px, 34 line heights and the layout's minimum width; with a
    // 20 px line height that gives 680. It is then capped at the screen's available width less 40.
    int width = qMax(qMax(620, 34 * em), layout()->minimumSize().width());
    if (const QScreen* s = screen()) width = qMin(width, s->availableGeometry().width() - 40);
    // This is the height the layout needs at that width, so every wrapped label gets all its
    // lines; it also becomes the minimum size.
    const int height = layout()->totalHeightForWidth(width);
    setMinimumSize(width, height);
    resize(width, height);
    QDialog::showEvent(event);
}

void TForm_DBFoodVer::Timer1Timer() {
    // Flips between the two pages; any index other than 0 goes to 0.
    Notebook1->setCurrentIndex(Notebook1->currentIndex() == 0 ? 1 : 0);
}
