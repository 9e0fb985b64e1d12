#include "evaluation/ui/IntakePagesView.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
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

// Sizes of items laid out in `space` the way Qt's box layouts share it among
// items that can grow and have no stretch, so a group looks as a layout would
// place it: each gets its hint and what is left is shared equally, in 1/256
// steps with the remainder carried to the next item; with too little room
// the biggest give first.
std::vector<int> shareOut(int space, const std::vector<int>& hints) {
    const int count = int(hints.size());
    std::vector<int> sizes(hints);
    int sum = 0;
    for (int h : hints) sum += h;
    if (count == 0) return sizes;
    if (space < sum) {
        std::vector<int> sorted(hints);
        std::sort(sorted.begin(), sorted.end());
        int used = 0, total = 0, idx = 0, current = 0;
        while (idx < count && used < space) {
            current = sorted[size_t(idx)];
            used = total + current * (count - idx);
            total += current;
            ++idx;
        }
        --idx;
        const int deficit = used - qMax(0, space);
        const int items = count - idx;
        const int most = current - deficit / items;
        int rest = 0;
        for (int i = 0; i < count; ++i) {
            int cap = most;
            rest += deficit % items;
            if (rest >= items) {
                --cap;
                rest -= items;
            }
            sizes[size_t(i)] = qMax(0, qMin(hints[size_t(i)], cap));
        }
        return sizes;
    }
    std::vector<bool> done(size_t(count), false);
    int open = count;
    int left = space;
    int deficit = 0;
    do {
        deficit = 0;
        const qint64 share = qint64(left) * 256 / open;
        qint64 acc = 0;
        for (int i = 0; i < count; ++i) {
            if (done[size_t(i)]) continue;
            acc += share;
            const int w = int(acc % 256 < 128 ? acc / 256 : acc / 256 + 1);
            sizes[size_t(i)] = w;
            acc -= qint64(w) * 256;
            if (w < hints[size_t(i)]) deficit += hints[size_t(i)] - w;
        }
        if (deficit > 0)
            for (int i = 0; i < count; ++i)
                if (!done[size_t(i)] && sizes[size_t(i)] < hints[size_t(i)]) {
                    sizes[size_t(i)] = hints[size_t(i)];
                    done[size_t(i)] = true;
                    left -= hints[size_t(i)];
                    --open;
                }
    } while (deficit > 0 && open > 0);
    return sizes;
}

// A label's one line of plain text as the label measures it.
QSize textSize(const QFont& font, const QString& text) {
    return QFontMetrics(font).boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, text).size();
}

// Room for the widest number a value cell shows (six characters), for the
// cells' font: measured once per font, not per cell.
QSize valueCellSize(const QFont& font) {
    static QFont measured;
    static QSize size;
    if (size.isEmpty() || !(font == measured)) {
        const QFontMetrics fm(font);
        size = {qMax(kPage0CellWidth, fm.horizontalAdvance(QStringLiteral("8888.8"))), fm.height()};
        measured = font;
    }
    return size;
}

// One nutrient's group of page 0: its caption (with a "*" beside it for some)
// above two or three value cells, on a white ground instead of a frame. The
// group places them itself: a value cell is in no layout, so a new number
// asks no layout for room and an entry does not lay out the page again. The
// places follow the fonts and the caption's text, never the numbers.
class IntakeGroup : public QFrame {
public:
    IntakeGroup(const QString& name, QWidget* parent) : QFrame(parent) {
        setObjectName(name);
        setFrameShape(QFrame::StyledPanel);
    }

    void setParts(QLabel* caption, QLabel* star, std::vector<QLabel*> cells) {
        caption_ = caption;
        star_ = star;
        cells_ = std::move(cells);
        // The room right of a starred caption takes the width the columns have over.
        if (star_) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // The page's row height: the group is at least that high and never lower
    // than its lines need. Kept here rather than as a minimum height, so the
    // captions are measured when the page is first laid out, not when the row
    // height is set (the pages are hidden on the first frame).
    void setRowHeight(int height) {
        if (rowHeight_ == height) return;
        rowHeight_ = height;
        updateGeometry();
    }

    QSize sizeHint() const override { return atLeastRow(natural()); }
    QSize minimumSizeHint() const override { return atLeastRow(natural()); }

protected:
    bool event(QEvent* e) override {
        // A caption's new text (the energy unit) may need other room: a cell's
        // number never does.
        if ((e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show) && captionChanged()) {
            updateGeometry();
            place();
        }
        return QFrame::event(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        place();
    }

private:
    // Inside the frame: a pixel kept below the cells, one between a caption and
    // its star, two between cells.
    static constexpr int kBottomMargin = 1, kStarSpacing = 1, kCellSpacing = 2;

    bool captionChanged() const {
        return caption_ && (caption_->text() != measuredText_ || !(caption_->font() == measuredFont_));
    }
    QSize captionSize() const {
        if (captionChanged() || captionSize_.isEmpty()) {
            measuredText_ = caption_->text();
            measuredFont_ = caption_->font();
            captionSize_ = textSize(measuredFont_, measuredText_);
            starSize_ = star_ ? textSize(measuredFont_, star_->text()) : QSize();
        }
        return captionSize_;
    }
    QSize headSize() const {
        const QSize c = captionSize();
        if (!star_) return c;
        return {c.width() + kStarSpacing + starSize_.width(), qMax(c.height(), starSize_.height())};
    }
    QSize rowSize() const {
        const QSize cell = valueCellSize(cells_.front()->font());
        const int n = int(cells_.size());
        return {n * cell.width() + (n - 1) * kCellSpacing, cell.height()};
    }
    QSize atLeastRow(QSize s) const { return {s.width(), qMax(s.height(), rowHeight_)}; }
    QSize natural() const {
        if (!caption_) return QFrame::sizeHint();
        const QSize head = headSize(), row = rowSize();
        const int f = frameWidth();
        return {qMax(head.width(), row.width()) + 2 * f,
                head.height() + row.height() + kBottomMargin + 2 * f};
    }

    void place() {
        if (!caption_) return;
        const QRect r = contentsRect().adjusted(0, 0, 0, -kBottomMargin);
        const QSize head = headSize(), row = rowSize();
        const std::vector<int> heights = shareOut(r.height(), {head.height(), row.height()});
        const int headHeight = heights[0], rowTop = r.top() + headHeight;
        if (star_) {
            const int star = starSize_.width();
            const int caption = qMin(captionSize_.width(), qMax(0, r.width() - kStarSpacing - star));
            caption_->setGeometry(r.left(), r.top(), caption, headHeight);
            star_->setGeometry(r.left() + caption + kStarSpacing, r.top(), star, headHeight);
        } else {
            caption_->setGeometry(r.left(), r.top(), r.width(), headHeight);
        }
        const int n = int(cells_.size());
        const int cell = valueCellSize(cells_.front()->font()).width();
        const std::vector<int> widths =
            shareOut(r.width() - (n - 1) * kCellSpacing, std::vector<int>(size_t(n), cell));
        int x = r.left();
        for (int i = 0; i < n; ++i) {
            cells_[size_t(i)]->setGeometry(x, rowTop, widths[size_t(i)], heights[1]);
            x += widths[size_t(i)] + kCellSpacing;
        }
    }

    QLabel* caption_ = nullptr;
    QLabel* star_ = nullptr;
    std::vector<QLabel*> cells_;
    int rowHeight_ = 0;
    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable QSize captionSize_, starSize_;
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
    if (auto* g = dynamic_cast<IntakeGroup*>(group)) {
        g->setRowHeight(rowHeight);
        return;
    }
    int least = 0;
    if (QLayout* l = group->layout()) {
        l->invalidate();
        least = l->minimumSize().height();
    } else {
        least = group->minimumSizeHint().height();
    }
    group->setMinimumHeight(qMax(rowHeight, least));
}

// Value cells are smaller than captions: six digits fit a cell and the
// eight columns a 1024-pixel screen.
double valueFontSize(double fontSize) {
    return qMax(6.0, fontSize - 2.5);
}

}  // namespace

void ReleaseOnReturn(QObject* owner, bool& queued, const std::function<void()>& release) {
    if (queued) return;
    queued = true;
    QTimer::singleShot(0, owner, [&queued, release] {
        queued = false;
        release();
    });
}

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

    // A palette, not a style sheet: a sheet gives each star a style of its own to polish.
    QPalette red = palette();
    red.setColor(QPalette::WindowText, Qt::red);
    for (int i = 1; i <= 40; ++i) {
        const QString groupName = QStringLiteral("Panel_YY%1").arg(i);
        if (i > kIntakeNutrients) {
            groups_[i - 1] = groupPanel(groupName, this);
            grid->addWidget(groups_[i - 1], (i - 1) % 5, (i - 1) / 5);
            continue;
        }
        const int n = i;
        auto* group = new IntakeGroup(groupName, this);
        groups_[i - 1] = group;
        // Column by column: panel p in row (p - 1) mod 5, column (p - 1) div 5.
        grid->addWidget(group, (i - 1) % 5, (i - 1) / 5);
        // The energy caption carries the workspace's energy unit and is the one
        // caption the status routines address by name.
        const QString captionName = n == 2 ? QStringLiteral("Label_Y1") : QStringLiteral("Label_YN%1").arg(n);
        caption_[n - 1] = namedLabel(captionName, group, QString::fromUtf16(IntakeRowRuleOf(n).caption));
        const CaptionNote note = Page0CaptionNote(n);
        if (note.marked) {
            star_[n - 1] = namedLabel(QStringLiteral("Label_Star%1").arg(n), group, QStringLiteral("*"));
            star_[n - 1]->setPalette(red);
        }
        for (QLabel* l : {caption_[n - 1], star_[n - 1]}) {
            if (!l) continue;
            if (!note.hint.isEmpty()) l->setToolTip(hintText(note.hint));
            if (!note.note.isEmpty()) {
                l->setCursor(Qt::PointingHandCursor);
                l->installEventFilter(this);
            }
        }
        // Numbers smaller than the captions, on a white ground instead of a
        // frame: six digits fit a cell.
        auto cell = [group](const QString& name) {
            QLabel* l = namedLabel(name, group);
            l->setAlignment(Qt::AlignCenter);
            l->setBackgroundRole(QPalette::Base);
            l->setAutoFillBackground(true);
            return l;
        };
        intake_[n - 1] = cell(QStringLiteral("FPanel_Y%1").arg(n));
        reference_[n - 1] = cell(QStringLiteral("FPanel_YC%1").arg(n));
        std::vector<QLabel*> cells{intake_[n - 1], reference_[n - 1]};
        if (n == 1 || n >= 7) {
            upper_[n - 1] = cell(QStringLiteral("FPanel_YU%1").arg(n));
            upper_[n - 1]->setText(kNoValue);
            cells.push_back(upper_[n - 1]);
        }
        group->setParts(caption_[n - 1], star_[n - 1], std::move(cells));
    }
    applyFonts(font().pointSizeF(), qMax(6.0, font().pointSizeF() - 1.5));
}

void IntakePage0View::applyFonts(double captionSize, double valueSize) {
    // One font of each size for all the cells that show it.
    QFont caption = font(), value = font();
    caption.setPointSizeF(captionSize);
    value.setPointSizeF(valueSize);
    for (int n = 1; n <= kIntakeNutrients; ++n) {
        for (QLabel* l : {caption_[n - 1], star_[n - 1]})
            if (l && !(l->font() == caption)) l->setFont(caption);
        for (QLabel* l : {intake_[n - 1], reference_[n - 1], upper_[n - 1]})
            if (l && !(l->font() == value)) l->setFont(value);
        groups_[n - 1]->updateGeometry();  // its size follows the fonts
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
    applyFonts(g.fontSize, valueFontSize(g.fontSize));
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
    intakePending_.set();
    referencePending_.set();
    if (!holding_) queueRelease();
}

void IntakePage0View::queueRelease() {
    ReleaseOnReturn(this, releaseQueued_, [this] {
        if (!holding_) releaseClears();
    });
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
    // Compact, so that the ten columns and four rows of 数值 fit the area of
    // a 1024 × 768 screen.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 0, 2, 0);
    outer->setSpacing(0);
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
    nBox->setContentsMargins(0, 0, 0, 0);
    nBox->setSpacing(0);
    Panel_DRITitle1 = new QWidget(numbers);
    Panel_DRITitle1->setObjectName(QStringLiteral("Panel_DRITitle1"));
    nBox->addWidget(Panel_DRITitle1);
    auto* nGrid = new QGridLayout;
    nGrid->setHorizontalSpacing(1);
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
        box->setContentsMargins(2, 1, 2, 1);
        box->setSpacing(1);
        box->addWidget(new QLabel(referenceName(k), group));
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        box->addLayout(row);
        // Wide enough for "100.0", and for an arrow; a longer number widens its column.
        percent_[k - 1] = valueCell(QStringLiteral("Label_YB%1").arg(k), group, 36);
        mark_[k - 1] = valueCell(QStringLiteral("FPanel_J%1").arg(k), group, 18);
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
    dBox->setContentsMargins(0, 0, 0, 0);
    dBox->setSpacing(0);
    Panel_DRITitle2 = new QWidget(details);
    Panel_DRITitle2->setObjectName(QStringLiteral("Panel_DRITitle2"));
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
    QWidget* title = p == Numbers ? Panel_DRITitle1 : Panel_DRITitle2;
    // The first row starts below the title; a title strip the window placed
    // outside the cells has taken that room already.
    const int outside = header_->parentWidget() == this ? 0 : header_->sizeHint().height();
    title->setFixedHeight(qMax(2, g.firstTop - (p == Numbers ? 7 : 8) - outside));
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
    pending_ << cells;
    if (holding_) return;
    ReleaseOnReturn(this, releaseQueued_, [this] {
        if (!holding_) releaseClears();
    });
}

void IntakePage1View::releaseClears() {
    holding_ = false;
    for (QLabel* c : std::as_const(pending_)) SetLabelText(c, {});
    pending_.clear();
}
