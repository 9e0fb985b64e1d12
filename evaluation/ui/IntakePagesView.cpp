#include "evaluation/ui/IntakePagesView.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>


namespace {

const QString kNoValue = QStringLiteral("－");

QLabel* namedLabel(const QString& name, QWidget* parent, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLabel* valueCell(const QString& name, QWidget* parent, int minWidth = 44) {
    QLabel* l = namedLabel(name, parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(minWidth);
    return l;
}

// Page 0 cells: three to a column of eight.
constexpr int kPage0CellWidth = 34;

// The place of one value cell of page 0 in its group's layout. The cell is
// no layout item itself: a new number asks no layout for room, so an entry
// does not lay out the whole page again. The place's size follows the
// cell's font, never its text.
class CellSlot : public QWidget {
public:
    // The cell is made inside its place, so it is never moved between parents.
    CellSlot(const QString& name, QWidget* parent) : QWidget(parent), cell_(new QLabel(this)) {
        cell_->setObjectName(name);
        // Numbers smaller than the captions, on a white ground instead of a
        // frame: six digits fit a cell.
        cell_->setAlignment(Qt::AlignCenter);
        cell_->setMinimumWidth(kPage0CellWidth);
        QFont f = cell_->font();
        f.setPointSizeF(qMax(6.0, f.pointSizeF() - 1.5));
        cell_->setFont(f);
        cell_->setBackgroundRole(QPalette::Base);
        cell_->setAutoFillBackground(true);
    }
    QLabel* cell() const { return cell_; }
    QSize sizeHint() const override {
        // Room for the widest number a cell shows (six characters).
        const QFontMetrics fm = cell_->fontMetrics();
        const QMargins m = cell_->contentsMargins();
        return {qMax(kPage0CellWidth, fm.horizontalAdvance(QStringLiteral("8888.8")) + m.left() + m.right()),
                fm.height() + m.top() + m.bottom()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override { cell_->setGeometry(rect()); }

private:
    QLabel* cell_;
};

QFrame* groupPanel(const QString& name, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

QString referenceName(int k) {
    return QString::fromUtf16(ReferenceFieldNames()[k - 1]);
}

// A hint's "\r" line breaks as a tool tip shows them.
QString hintText(const QString& hint) {
    return QString(hint).replace(u'\r', u'\n');
}

void setPointSize(QWidget* w, double size) {
    QFont f = w->font();
    if (f.pointSizeF() == size) return;
    f.setPointSizeF(size);
    w->setFont(f);
}

// A row panel is at least the row height and never lower than its lines
// need: a low result area scrolls instead of squeezing the lines together.
void setRowHeight(QWidget* group, int rowHeight) {
    int least = 0;
    if (QLayout* l = group->layout()) {
        l->invalidate();
        least = l->minimumSize().height();
    }
    group->setMinimumHeight(qMax(rowHeight, least));
}

// Value cells are smaller than captions: six digits fit a cell and the
// eight columns a 1024-pixel screen.
double valueFontSize(int fontSize) {
    return qMax(6.0, fontSize - 2.5);
}

}  // namespace

void SetLabelText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

void SetMarkCell(QLabel* cell, const QString& text, const QColor& color) {
    SetLabelText(cell, text);
    const QColor c = color.isValid() ? color : QColor(Qt::black);
    if (cell->palette().color(QPalette::WindowText) == c) return;
    QPalette pal = cell->palette();
    pal.setColor(QPalette::WindowText, c);
    cell->setPalette(pal);
}

IntakePagesClearHold::IntakePagesClearHold(IntakePage0View* p0, IntakePage1View* p1) : p0_(p0), p1_(p1) {
    if (p0_) p0_->holdClears();
    if (p1_) p1_->holdClears();
}

IntakePagesClearHold::~IntakePagesClearHold() {
    if (p0_) p0_->releaseClears();
    if (p1_) p1_->releaseClears();
}

// --- Page 0 --------------------------------------------------------------------------

IntakePage0View::IntakePage0View(QWidget* parent) : QWidget(parent) {
    // Compact, so that the eight columns fit the width of a 1024-pixel screen.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 2, 1, 2);
    outer->setSpacing(2);
    Panel_T0 = namedLabel(QStringLiteral("Panel_T0"), this, QStringLiteral("全日营养素摄入量"));
    Panel_T0->setAlignment(Qt::AlignCenter);
    outer->addWidget(Panel_T0);
    auto* grid = new QGridLayout;
    grid_ = grid;
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(2);
    outer->addLayout(grid);
    outer->addStretch();

    for (int i = 1; i <= 40; ++i) {
        QFrame* group = groupPanel(QStringLiteral("Panel_YY%1").arg(i), this);
        groups_[i - 1] = group;
        // Column by column: panel p in row (p - 1) mod 5, column (p - 1) div 5.
        grid->addWidget(group, (i - 1) % 5, (i - 1) / 5);
        if (i > kIntakeNutrients) continue;
        const int n = i;
        auto* box = new QVBoxLayout(group);
        box->setContentsMargins(0, 0, 0, 1);
        box->setSpacing(0);
        // The energy caption carries the workspace's energy unit and is the one
        // caption the status routines address by name.
        const QString captionName = n == 2 ? QStringLiteral("Label_Y1") : QStringLiteral("Label_YN%1").arg(n);
        caption_[n - 1] = namedLabel(captionName, group, QString::fromUtf16(IntakeRowRuleOf(n).caption));
        const CaptionNote note = Page0CaptionNote(n);
        if (note.marked) {
            auto* head = new QHBoxLayout;
            head->setSpacing(1);
            head->addWidget(caption_[n - 1]);
            star_[n - 1] = namedLabel(QStringLiteral("Label_Star%1").arg(n), group, QStringLiteral("*"));
            // A palette, not a style sheet: a sheet gives each star a style of its own to polish.
            QPalette red = star_[n - 1]->palette();
            red.setColor(QPalette::WindowText, Qt::red);
            star_[n - 1]->setPalette(red);
            head->addWidget(star_[n - 1]);
            head->addStretch(1);
            box->addLayout(head);
        } else {
            box->addWidget(caption_[n - 1]);
        }
        for (QLabel* l : {caption_[n - 1], star_[n - 1]}) {
            if (!l) continue;
            if (!note.hint.isEmpty()) l->setToolTip(hintText(note.hint));
            if (!note.note.isEmpty()) {
                l->setCursor(Qt::PointingHandCursor);
                l->installEventFilter(this);
            }
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        box->addLayout(row);
        auto cell = [group, row](const QString& name) {
            auto* slot = new CellSlot(name, group);
            row->addWidget(slot);
            return slot->cell();
        };
        intake_[n - 1] = cell(QStringLiteral("FPanel_Y%1").arg(n));
        reference_[n - 1] = cell(QStringLiteral("FPanel_YC%1").arg(n));
        if (n == 1 || n >= 7) {
            upper_[n - 1] = cell(QStringLiteral("FPanel_YU%1").arg(n));
            upper_[n - 1]->setText(kNoValue);
        }
    }
}

bool IntakePage0View::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        for (int n = 1; n <= kIntakeNutrients; ++n)
            if (watched == caption_[n - 1] || (star_[n - 1] && watched == star_[n - 1])) emit captionClicked(n);
    return QWidget::eventFilter(watched, event);
}

void IntakePage0View::applyGeometry(const ResultPageGeometry& g) {
    // The title ends where the first row starts (outer margin and spacing 2 each).
    Panel_T0->setFixedHeight(qMax(12, g.firstTop - 4));
    grid_->setVerticalSpacing(0);
    for (int n = 1; n <= kIntakeNutrients; ++n) {
        setPointSize(caption_[n - 1], g.fontSize);
        if (star_[n - 1]) setPointSize(star_[n - 1], g.fontSize);
        for (QLabel* cell : {intake_[n - 1], reference_[n - 1], upper_[n - 1]})
            if (cell) {
                setPointSize(cell, valueFontSize(g.fontSize));
                cell->parentWidget()->updateGeometry();  // its place's height follows the font
            }
    }
    for (QWidget* group : groups_) setRowHeight(group, g.rowHeight);
}

void IntakePage0View::showPage(const IntakePage0& page) {
    if (!page.energyCaption.isEmpty()) SetLabelText(caption_[1], page.energyCaption);
    for (int n = 1; n <= kIntakeNutrients; ++n) {
        if (page.intake[n - 1].isEmpty()) continue;
        intakePending_.reset(n - 1);
        SetLabelText(intake_[n - 1], page.intake[n - 1]);
    }
}

void IntakePage0View::clearCells() {
    if (holding_) {
        intakePending_.set();
        referencePending_.set();
        return;
    }
    for (int n = 1; n <= kIntakeNutrients; ++n) {
        SetLabelText(intake_[n - 1], {});
        SetLabelText(reference_[n - 1], {});
    }
}

void IntakePage0View::setReferenceText(int n, const QString& text) {
    referencePending_.reset(n - 1);
    SetLabelText(reference_[n - 1], text);
}

QString IntakePage0View::referenceText(int n) const {
    return referencePending_.test(n - 1) ? QString() : reference_[n - 1]->text();
}

void IntakePage0View::releaseClears() {
    holding_ = false;
    for (int n = 1; n <= kIntakeNutrients; ++n) {
        if (intakePending_.test(n - 1)) SetLabelText(intake_[n - 1], {});
        if (referencePending_.test(n - 1)) SetLabelText(reference_[n - 1], {});
    }
    intakePending_.reset();
    referencePending_.reset();
}

// --- Page 1 --------------------------------------------------------------------------

IntakePage1View::IntakePage1View(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    // The title and the sub-page switch in a strip of their own, which the
    // window may place outside the scrolling cells.
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("Panel_Page1Head"));
    auto* top = new QHBoxLayout(header_);
    top->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(header_);
    Panel_T1 = namedLabel(QStringLiteral("Panel_T1"), header_, QStringLiteral("营养素摄入量占推荐值%"));
    Panel_T1->setAlignment(Qt::AlignCenter);
    top->addWidget(Panel_T1, 1);
    const char* subPages[] = {"数值", "图示", "详细"};
    for (int tag = 0; tag < 3; ++tag) {
        auto* b = new QToolButton(header_);
        b->setObjectName(QStringLiteral("FlatSpeedButton%1").arg(3 + tag));
        b->setText(QString::fromUtf8(subPages[tag]));
        b->setProperty("Tag", tag);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, tag] { emit subPageClicked(tag); });
        top->addWidget(b);
    }
    Notebook_Show2 = new QStackedWidget(this);
    Notebook_Show2->setObjectName(QStringLiteral("Notebook_Show2"));
    outer->addWidget(Notebook_Show2, 1);

    // "数值"
    auto* numbers = new QWidget;
    numbers->setObjectName(QStringLiteral("数值"));
    auto* nBox = new QVBoxLayout(numbers);
    Panel_DRITitle1 = namedLabel(QStringLiteral("Panel_DRITitle1"), numbers);
    Panel_DRITitle1->setAlignment(Qt::AlignCenter);
    nBox->addWidget(Panel_DRITitle1);
    auto* nGrid = new QGridLayout;
    numberGrid_ = nGrid;
    nBox->addLayout(nGrid);
    nBox->addStretch();
    for (int i = 1; i <= 40; ++i) {
        QFrame* group = groupPanel(QStringLiteral("Pane_1YB%1").arg(i), numbers);
        numberGroups_[i - 1] = group;
        nGrid->addWidget(group, (i - 1) / 10, (i - 1) % 10);
        if (i > kReferenceValues) continue;
        const int k = i;
        auto* box = new QVBoxLayout(group);
        box->setContentsMargins(2, 2, 2, 2);
        box->addWidget(new QLabel(referenceName(k), group));
        auto* row = new QHBoxLayout;
        box->addLayout(row);
        percent_[k - 1] = valueCell(QStringLiteral("Label_YB%1").arg(k), group);
        mark_[k - 1] = valueCell(QStringLiteral("FPanel_J%1").arg(k), group);
        row->addWidget(percent_[k - 1]);
        row->addWidget(mark_[k - 1]);
    }
    Notebook_Show2->addWidget(numbers);

    // "图示"
    auto* chartPage = new QWidget;
    chartPage->setObjectName(QStringLiteral("图示"));
    auto* cBox = new QVBoxLayout(chartPage);
    Chart1 = new BarChart(chartPage);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setMinimumAxisMax(100);
    Chart1->setAxisTitle(QStringLiteral("%"));
    cBox->addWidget(Chart1);
    Notebook_Show2->addWidget(chartPage);

    // "详细"
    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("详细"));
    auto* dBox = new QVBoxLayout(details);
    Panel_DRITitle2 = namedLabel(QStringLiteral("Panel_DRITitle2"), details);
    Panel_DRITitle2->setAlignment(Qt::AlignCenter);
    dBox->addWidget(Panel_DRITitle2);
    auto* dGrid = new QGridLayout;
    detailGrid_ = dGrid;
    dBox->addLayout(dGrid);
    dBox->addStretch();
    for (int i = 1; i <= 40; ++i) {
        QFrame* group = groupPanel(QStringLiteral("Pane_2YB%1").arg(i), details);
        detailGroups_[i - 1] = group;
        dGrid->addWidget(group, (i - 1) / 10, (i - 1) % 10);
        auto* box = new QGridLayout(group);
        box->setContentsMargins(2, 2, 2, 2);
        if (i > kReferenceValues) continue;
        const int k = i;
        // Column heads, as every group repeats them.
        const QStringList heads = {QStringLiteral("营养素"), QStringLiteral("摄入量"),
                                   QStringLiteral("参考值"), QStringLiteral("百分比%")};
        dCaption_[k - 1] = namedLabel(QStringLiteral("Panel_2YB%1").arg(k), group, referenceName(k));
        dIntake_[k - 1] = valueCell(QStringLiteral("Label_2YB%1").arg(k), group);
        dRef_[k - 1] = valueCell(QStringLiteral("Label_RNI%1").arg(k), group);
        dPercent_[k - 1] = valueCell(QStringLiteral("FLabel_BFB%1").arg(k), group);
        dMark_[k - 1] = valueCell(QStringLiteral("FPane2_J%1").arg(k), group);
        QLabel* values[4] = {dCaption_[k - 1], dIntake_[k - 1], dRef_[k - 1], dPercent_[k - 1]};
        for (int r = 0; r < 4; ++r) {
            box->addWidget(new QLabel(heads[r], group), r, 0);
            box->addWidget(values[r], r, 1);
        }
        box->addWidget(dMark_[k - 1], 3, 2);
    }
    Notebook_Show2->addWidget(details);
}

void IntakePage1View::applyGeometry(const ResultPageGeometry& g) {
    const SubPage p = subPage();
    if (p == Chart) return;
    QLabel* title = p == Numbers ? Panel_DRITitle1 : Panel_DRITitle2;
    title->setFixedHeight(qMax(12, g.firstTop - (p == Numbers ? 7 : 8)));
    (p == Numbers ? numberGrid_ : detailGrid_)->setVerticalSpacing(0);
    for (QWidget* group : p == Numbers ? numberGroups_ : detailGroups_) {
        for (QLabel* l : group->findChildren<QLabel*>()) setPointSize(l, g.fontSize);
        setRowHeight(group, g.rowHeight);
    }
}

void IntakePage1View::showPage(const IntakePage1& page) {
    // Every cell is set: nothing is left to clear.
    pending_.clear();
    SetLabelText(dCaption_[0], page.energyTitle);
    for (int k = 1; k <= kReferenceValues; ++k) {
        const IntakePercentCell& c = page.cells[k - 1];
        SetLabelText(percent_[k - 1], c.percentText);
        SetMarkCell(mark_[k - 1], c.markText, c.markColor);
        SetLabelText(dIntake_[k - 1], c.intakeText);
        SetLabelText(dRef_[k - 1], c.referenceText);
        SetLabelText(dPercent_[k - 1], c.percentText);
        SetMarkCell(dMark_[k - 1], c.markText, c.markColor);
    }
    QList<BarChartBar> bars;
    for (const IntakeChartBar& b : page.chart) bars.append({b.label, b.value, b.color});
    const QList<BarChartBar>& shown = Chart1->bars();
    const bool same = std::equal(bars.begin(), bars.end(), shown.begin(), shown.end(),
                                 [](const BarChartBar& a, const BarChartBar& b) {
                                     return a.label == b.label && a.value == b.value && a.color == b.color;
                                 });
    if (!same) Chart1->setBars(bars);
}

void IntakePage1View::clearCells() {
    const SubPage p = subPage();
    QList<QLabel*> cells;
    for (int k = 1; k <= kReferenceValues; ++k) {
        if (p == Numbers)
            cells << percent_[k - 1] << mark_[k - 1];
        else if (p == Details)
            cells << dIntake_[k - 1] << dRef_[k - 1] << dPercent_[k - 1] << dMark_[k - 1];
    }
    if (holding_) {
        pending_ << cells;
        return;
    }
    for (QLabel* c : cells) SetLabelText(c, {});
}

void IntakePage1View::releaseClears() {
    holding_ = false;
    for (QLabel* c : std::as_const(pending_)) SetLabelText(c, {});
    pending_.clear();
}
