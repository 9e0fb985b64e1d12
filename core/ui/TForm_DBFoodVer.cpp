#include "core/ui/TForm_DBFoodVer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/HelpWindow.h"

namespace {
QLabel* label(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}
}  // namespace

TForm_DBFoodVer::TForm_DBFoodVer(QWidget* parent, const QStringList& notHeld) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_DBFoodVer"));
    setWindowTitle(QStringLiteral("数据版本"));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    v->addLayout(top);

    // The picture area; the program ships no pictures for it, so its pages stay plain.
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setFixedSize(120, 160);
    for (int i = 0; i < 2; ++i) {
        auto* page = new QLabel(Notebook1);
        page->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        page->setFrameShape(QFrame::StyledPanel);
        Notebook1->addWidget(page);
    }
    Notebook1->setCurrentIndex(0);
    top->addWidget(Notebook1, 0, Qt::AlignTop);

    auto* texts = new QGridLayout;
    top->addLayout(texts, 1);
    QLabel* heading = label(this, QStringLiteral("Label1"), QStringLiteral("基础数据版本及更新日期"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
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
    int r = 1, numbered = 1;
    for (const auto& row : rows) {
        const QString name = row.name ? QString::fromUtf8(row.name) : QString();
        const QString valueName = row.name ? name : QStringLiteral("Label_Row%1").arg(numbered);
        const QString captionName = valueName + QStringLiteral("_Caption");
        texts->addWidget(label(this, captionName, QString::fromUtf8(row.caption)), r, 0, Qt::AlignTop);
        texts->addWidget(label(this, valueName, QString::fromUtf8(row.value)), r, 1);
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
        texts->addWidget(
            label(this, QStringLiteral("Label_NotHeld_Caption"), QStringLiteral("未收录的营养素：")), r, 0,
            Qt::AlignTop);
        texts->addWidget(label(this, QStringLiteral("Label_NotHeld"),
                               notHeld.join(QStringLiteral("、")) +
                                   QStringLiteral("。食物成分表中没有这些营养素的检测值，"
                                                  "结果页上显示为“－”（未检测），不按摄入不足评价。")),
                         r, 1, 1, 2);
        ++r;
    }
    // The product web site, when one is set.
    auto* site = new WebLinkLabel(QStringLiteral("Label7"), QStringLiteral("Website"), this);
    QLabel* siteCaption = label(this, QStringLiteral("Label_Site"), QStringLiteral("Sotra官网："));
    siteCaption->setVisible(!site->isHidden());
    texts->addWidget(siteCaption, r, 0, Qt::AlignTop);
    texts->addWidget(site, r, 1, 1, 2);
    ++r;
    texts->setColumnStretch(1, 1);
    texts->setRowStretch(r, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("Button_Back"));
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(back);
    v->addLayout(buttons);
    resize(620, 300);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TForm_DBFoodVer::Timer1Timer);
    Timer1->start();
}

void TForm_DBFoodVer::Timer1Timer() {
    Notebook1->setCurrentIndex(Notebook1->currentIndex() == 0 ? 1 : 0);
}
