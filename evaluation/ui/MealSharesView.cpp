/*
 * Builds result pages 2 and 3 the first time they are needed: page 2 holds the meal-energy cells
 * in a panel inside ScrollBox[1], and page 3 holds the energy-share cells of three nutrients
 * inside ScrollBox[7]. InstallMealSharesPages wraps the plan-results and window callbacks.
 * Refreshes and clears for tabs 2 and 3 go to ShowMealShares and clearPage, and every other tab is
 * passed to the callback that was installed before. Clearing only marks cells in pending_;
 * whatever is still marked is emptied by a zero-delay timer or at the end of showPages, so a
 * refresh that shows the same numbers changes no label. relayout places both pages from the row
 * sizes of the normal or expanded area and the widths of the shown snacks, and shrinks page 2 to
 * fit a narrower box.
 */
#include "evaluation/ui/MealSharesView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <cmath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "evaluation/ui/IntakePagesView.h"
#include "evaluation/ui/PlanResults.h"
#include "plan/ui/PlanUi.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

namespace {

// Height of each page's title strip; kTotalHeight is the height of the total-energy row under the
// cells.
constexpr int kTitleHeight = 20;
constexpr int kTotalHeight = 22;
// Page 3: one column per nutrient, captions left, values right.
constexpr int kMacroColumnWidth = 250;
constexpr int kMacroCaptionWidth = 125;
// Caption and value widths add up to 251, and relayout places the value cell 124 pixels into the
// 250-pixel column, so the two cells overlap by one pixel.
constexpr int kMacroValueWidth = 126;
constexpr int kMacroGap = 8;

QLabel* label(QWidget* parent, const QString& name, const QString& text = {}) {
    return named(new QLabel(text, parent), name);
}

// Word wrap matters: relayout asks heightForWidth of the captions to grow rows when page 2's
// columns are narrowed.
QLabel* cell(QWidget* parent, const QString& name, const QString& text = {}) {
    QLabel* l = label(parent, name, text);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// The Base background fill sets value cells apart from their captions.
QLabel* valueCell(QWidget* parent, const QString& name, const QString& text = {}) {
    QLabel* l = cell(parent, name, text);
    l->setBackgroundRole(QPalette::Base);
    l->setAutoFillBackground(true);
    return l;
}

// Skips setFont when the size is already right, so repeated relayouts do not send font changes to
// unchanged cells.
void setPointSize(QWidget* w, int size) {
    if (w->font().pointSize() == size) return;
    QFont f = w->font();
    f.setPointSize(size);
    w->setFont(f);
}

// The cell panel centred at the top of its scroll box's content.
void placeInScrollBox(QScrollArea* box, QWidget* panel) {
    // Reuses the content's vertical layout if it has one. The stretches on both sides centre the
    // panel, and the stretch below keeps it at the top.
    QWidget* content = box->widget();
    auto* v = qobject_cast<QVBoxLayout*>(content->layout());
    if (!v) v = new QVBoxLayout(content);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(panel);
    row->addStretch(1);
    v->addLayout(row);
    v->addStretch(1);
}

// The meal names of page 2's columns, as its captions say them.
const char* const kColumnCaptions[kMealColumns] = {"早餐", "早加餐", "午餐", "午加餐", "晚餐", "晚加餐"};

// The pages 2 and 3 step of the refresh; false after the no-main-meals warning.
bool ShowMealShares(MealSharesView& view, const IntakeResults& r) {
    // Builds first, so the first refresh of either page has cells to fill.
    view.build();
    const MealSharesPages p = ComputeWorkspaceMealShares(r);
    switch (p.outcome) {
        // Releasing the pending clears empties the cells marked by clearPage before the warning is
        // shown; returning false reports the warning to the refresh.
        case MealSharesOutcome::NoMainMeals:
            view.releaseClears();
            prompter().message(QStringLiteral("运行提示"), NoMainMealsWarning(), MsgIcon::Warning, MbOk,
                               MbOk);
            return false;
        // No total: the pages are left empty and the refresh goes on.
        case MealSharesOutcome::NoTotal:
            view.releaseClears();
            return true;
        case MealSharesOutcome::Filled:
            break;
    }
    view.showPages(p);
    // The warning comes after the pages are filled. In this case showPages left page 3's values
    // marked, so they are now empty.
    if (p.unitMissing)
        prompter().message(QString(), EnergyUnitMissingWarning(), MsgIcon::Warning, MbYes, MbYes);
    return true;
}

}  // namespace

// Parented to the window, so it is deleted with it.
MealSharesView::MealSharesView(TSotra30& w) : QObject(&w), w_(w) {}

void MealSharesView::build() {
    // Idempotent: every caller may call build, and only the first call creates the widgets.
    if (built()) return;
    buildMealEnergyPage();
    buildMacroSharePage();
    // Tag 1 on the toolbar button means the result area is expanded, which selects the larger row
    // sizes.
    expanded_ = w_.ToolbarButton->property("Tag").toInt() == 1;
    showMealTargets(MealTargetCaptions(CurrentDayIniPath()));
    // Without a plan UI, shown_ and widths_ keep their defaults.
    if (PlanUi* ui = planUi()) {
        shown_ = ui->extraMeals();
        widths_ = SizeMealEnergyPage(shown_);
    }
    // Resizes of page 2's viewport reach eventFilter, which relayouts when the width changes.
    w_.ScrollBox[1]->viewport()->installEventFilter(this);
    relayout();
    // The titles carry the shown day's name.
    if (w_.hooks.UpdateResultPageTitles) w_.hooks.UpdateResultPageTitles();
}

// Six columns in three frames: column c goes to frame c / 2, so each main meal shares a frame with
// its snack.
void MealSharesView::buildMealEnergyPage() {
    QScrollArea* box = w_.ScrollBox[1];
    panel8_ = named(new QWidget(box->widget()), "Panel8");
    Panel_T2 = label(panel8_, QStringLiteral("Panel_T2"), QStringLiteral("三餐能量占全日能量百分比"));
    Panel_T2->setAlignment(Qt::AlignCenter);
    const char* shows[] = {"Panel_ShowBF", "Panel_ShowLC", "Panel_ShowSP"};
    for (int i = 0; i < 3; ++i) {
        show_[size_t(i)] = named(new QFrame(panel8_), shows[i]);
    }
    for (int c = 0; c < kMealColumns; ++c) {
        QWidget* parent = show_[size_t(c / 2)];
        const QString meal = QString::fromUtf8(kColumnCaptions[c]);
        // The title first: the cells overlap its lower edge and stay on top.
        nt_[size_t(c)] = cell(parent, QStringLiteral("FPanel_NT%1").arg(c + 1), meal);
        const QString captions[3] = {meal + QStringLiteral("能量(千卡)"), meal + QStringLiteral("供能％"),
                                     QStringLiteral("推荐比例")};
        for (int r = 0; r < 3; ++r) {
            // Cells are numbered by column: lunch is c = 2, whose rows are FPanel_NB7..9 and
            // FPanel_YNB7..9.
            const int n = r + 1 + 3 * c;
            nb_[size_t(n - 1)] = cell(parent, QStringLiteral("FPanel_NB%1").arg(n), captions[r]);
            ynb_[size_t(n - 1)] = valueCell(parent, QStringLiteral("FPanel_YNB%1").arg(n));
        }
    }
    FLabel3 = label(panel8_, QStringLiteral("FLabel3"), QStringLiteral("全日总能量："));
    FLabel_QRZNL1 = label(panel8_, QStringLiteral("FLabel_QRZNL1"));
    placeInScrollBox(box, panel8_);
}

// Three nutrient columns are numbered as on page 2. The third value row of each column holds the
// fixed target text, which clearPage never marks.
void MealSharesView::buildMacroSharePage() {
    QScrollArea* box = w_.ScrollBox[7];
    panel2_ = named(new QWidget(box->widget()), "Panel2");
    Panel_T3 = label(panel2_, QStringLiteral("Panel_T3"), QStringLiteral("三大营养素供能百分比"));
    Panel_T3->setAlignment(Qt::AlignCenter);
    const char* nutrients[] = {"蛋白质", "脂肪", "碳水化合物"};
    const char* targets[] = {"10～15 ％", "20～30 ％", "50～65 ％"};
    for (int c = 0; c < 3; ++c) {
        const QString nutrient = QString::fromUtf8(nutrients[c]);
        yt_[size_t(c)] =
            cell(panel2_, QStringLiteral("FPanel_YT%1").arg(c + 1), nutrient + QStringLiteral("供能百分比"));
        const QString captions[3] = {
            nutrient + QStringLiteral("总量(g)"), nutrient + QStringLiteral("供能比"),
            c == 2 ? QStringLiteral("1岁以上人群推荐比例") : QStringLiteral("推荐比例")};
        for (int r = 0; r < 3; ++r) {
            const int n = r + 1 + 3 * c;
            sb_[size_t(n - 1)] = cell(panel2_, QStringLiteral("FPanel_SB%1").arg(n), captions[r]);
            ysb_[size_t(n - 1)] = valueCell(panel2_, QStringLiteral("FPanel_YSB%1").arg(n),
                                            r == 2 ? QString::fromUtf8(targets[c]) : QString());
        }
    }
    // The red star is a child of the third column's title. It stays hidden until showPages reports
    // a remainder, and a click on it shows the note through eventFilter.
    FPanel_YT3 = yt_[2];
    FPanel_YT3->setToolTip(CarbohydrateHint());
    Label15 = label(FPanel_YT3, QStringLiteral("Label15"), QStringLiteral("*"));
    QPalette red = Label15->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label15->setPalette(red);
    Label15->setCursor(Qt::PointingHandCursor);
    Label15->hide();
    Label15->installEventFilter(this);
    FLabel4 = label(panel2_, QStringLiteral("FLabel4"), QStringLiteral("全日总能量："));
    FPanel_QRZNL2 = label(panel2_, QStringLiteral("FPanel_QRZNL2"));
    placeInScrollBox(box, panel2_);
}

bool MealSharesView::eventFilter(QObject* watched, QEvent* event) {
    // A left-button release on the star is consumed once the note has been shown.
    if (watched == Label15 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        prompter().message(QString(), CarbohydrateNote(), MsgIcon::Information, MbOk, MbOk);
        return true;
    }
    // Page 2 follows the width of its box.
    if (event->type() == QEvent::Resize && built() && watched == w_.ScrollBox[1]->viewport() &&
        static_cast<QResizeEvent*>(event)->size().width() != static_cast<QResizeEvent*>(event)->oldSize().width())
        relayout();
    return QObject::eventFilter(watched, event);
}

// --- Clearing and filling ------------------------------------------------------------

void MealSharesView::mark(QLabel* c) {
    // No duplicates, so each marked cell is emptied once.
    if (!pending_.contains(c)) pending_.append(c);
}

// Setting a cell removes its mark, so the next release leaves it alone. SetLabelText skips text
// that has not changed.
void MealSharesView::set(QLabel* c, const QString& text) {
    pending_.removeOne(c);
    SetLabelText(c, text);
}

// Tabs other than 2 and 3 are ignored and start no timer.
void MealSharesView::clearPage(int tab) {
    if (!built()) return;
    if (tab == 2) {
        // Only the filled cells are marked. The target row set by showMealTargets and all captions
        // keep their text.
        for (int c = 0; c < kMealColumns; ++c) {
            mark(mealValue(c));
            mark(mealShare(c));
        }
        mark(FLabel_QRZNL1);
    } else if (tab == 3) {
        for (int n : {1, 2, 4, 5, 7, 8}) mark(ysb(n));
        mark(FPanel_QRZNL2);
        // The star is hidden at release unless showPages shows page 3 first and drops this flag.
        starPending_ = true;
    } else {
        return;
    }
    // A refresh that never reaches the pages (an empty day) leaves them empty.
    if (!releaseQueued_) {
        // One timer per event-loop turn, however many tabs are cleared. The flag is dropped before
        // the release so that a later clear queues again. The `this` context cancels the timer if
        // the view is deleted.
        releaseQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            releaseQueued_ = false;
            releaseClears();
        });
    }
}

void MealSharesView::releaseClears() {
    // Empties only cells no setter reached. After showPages has released, a queued timer finds
    // nothing left to do.
    for (QLabel* c : std::as_const(pending_)) SetLabelText(c, {});
    pending_.clear();
    if (starPending_ && Label15) Label15->hide();
    starPending_ = false;
}

void MealSharesView::showPages(const MealSharesPages& p) {
    build();
    // FLabel3 is never marked, so it is set directly rather than through set.
    SetLabelText(FLabel3, p.totalCaption);
    set(FLabel_QRZNL1, p.totalValue);
    // The total value moves only when its offset changes; the offset is taken from the title's
    // left edge.
    if (totalValueLeft_ != p.totalValueLeft) {
        totalValueLeft_ = p.totalValueLeft;
        FLabel_QRZNL1->move(Panel_T2->x() + totalValueLeft_, FLabel_QRZNL1->y());
    }
    for (int c = 0; c < kMealColumns; ++c) {
        // The energy row names the day's unit.
        SetLabelText(nb_[size_t(3 * c)], QString::fromUtf8(kColumnCaptions[c]) + QStringLiteral("能量(") +
                                             p.energyWord + u')');
        // An empty value leaves the cell marked, so the release at the end empties it.
        if (!p.value[size_t(c)].isEmpty()) set(mealValue(c), p.value[size_t(c)]);
        if (!p.share[size_t(c)].isEmpty()) set(mealShare(c), p.share[size_t(c)]);
    }
    // With the unit missing, page 3's cells are not set and stay marked; the release then empties
    // them and hides the star if it is pending.
    if (!p.unitMissing) {
        SetLabelText(FLabel4, p.totalCaption3);
        set(FPanel_QRZNL2, p.totalValue3);
        set(ysb(1), p.proteinGrams);
        set(ysb(2), p.proteinShare);
        set(ysb(4), p.fatGrams);
        set(ysb(5), p.fatShare);
        set(ysb(7), p.carbohydrateGrams);
        set(ysb(8), p.carbohydrateShare);
        starPending_ = false;
        // isVisibleTo compares against the title alone, so a hidden page 3 does not cause a
        // needless setVisible.
        if (Label15->isVisibleTo(FPanel_YT3) != p.carbohydrateRemainder)
            Label15->setVisible(p.carbohydrateRemainder);
    }
    releaseClears();
}

void MealSharesView::showMealTargets(const std::array<QString, 3>& captions) {
    if (!built()) return;
    // Index 6i+2 is row 3 of main meal i: for i = 1 that is index 8, FPanel_YNB9, the lunch target
    // cell.
    for (size_t i = 0; i < 3; ++i) SetLabelText(ynb_[3 * 2 * i + 2], captions[i]);
}

// --- Geometry ---------------------------------------------------------------------------

void MealSharesView::layoutRows(bool expanded) {
    // The stored flag is used at the next build or relayout. The page is laid out now only if it
    // exists.
    expanded_ = expanded;
    if (built()) relayout();
}

void MealSharesView::sizeMealEnergyPage(const ExtraMealFlags& shown) {
    shown_ = shown;
    widths_ = SizeMealEnergyPage(shown);
    if (built()) relayout();
}

// Returns a scale no larger than 1.
double MealSharesView::mealPageScale() const {
    // A box narrower than the page (a 1024-pixel screen, two or more snacks)
    // narrows the columns so that all meals fit; captions wrap instead.
    const int room = w_.ScrollBox[1]->viewport()->width() - 8;
    // A viewport that is not sized yet (room 0 or less), or one wide enough, keeps scale 1. For
    // example, panel8Width 1200 and a viewport 908 wide give room 900 and scale 0.75.
    if (room <= 0 || room >= widths_.panel8Width) return 1;
    return double(room) / widths_.panel8Width;
}

void MealSharesView::relayout() {
    // Page 2.
    SharePageRows rows = MealEnergyPageRows(expanded_);
    // keepResultFonts keeps the normal font size even in the expanded area.
    if (w_.keepResultFonts) rows.fontSize = MealEnergyPageRows(false).fontSize;
    const std::array<MealGroupPlaces, 3> places = MealGroupPlacesOf(widths_);
    const double scale = mealPageScale();
    const auto x = [scale](int v) { return int(std::lround(v * scale)); };
    // Rows grow to the lines of a caption that wraps in a narrowed column.
    for (size_t i = 0; i < 3; ++i)
        for (int snack = 0; snack < 2; ++snack) {
            // Hidden snack columns do not count towards the row height.
            if (snack && !shown_[i]) continue;
            const int c = int(2 * i) + snack;
            const int width = x(snack ? places[i].snackCaptionWidth : places[i].captionWidth);
            for (int r = 1; r <= 3; ++r)
                rows.rowHeight = std::max(rows.rowHeight, nb_[size_t(r + 3 * c - 1)]->heightForWidth(width));
        }
    // The total row sits 6 pixels below the last cell row; the panel's height adds that row and 4
    // pixels.
    const int bottom = MealEnergyRowTop(rows, 3) + rows.rowHeight;
    const int totalTop = bottom + 6;
    panel8_->setFixedSize(x(widths_.panel8Width), totalTop + kTotalHeight + 4);
    // The box scrolls over the whole panel, also where the Part's range is narrower.
    w_.ScrollBox[1]->widget()->setMinimumWidth(std::max(x(widths_.scrollRange), x(widths_.panel8Width) + 8));
    Panel_T2->setGeometry(0, 0, x(widths_.panel8Width), kTitleHeight);
    for (size_t i = 0; i < 3; ++i) {
        const MealGroupPlaces& g = places[i];
        // Fixed, as the extra-meal buttons set it: the last one set wins.
        show_[i]->setFixedSize(x(g.panelWidth), bottom + 1);
        show_[i]->move(x(g.panelLeft), 0);
        for (int snack = 0; snack < 2; ++snack) {
            const int c = int(2 * i) + snack;
            const int left = x(snack ? g.snackTitleLeft : g.titleLeft);
            const int titleWidth = x(snack ? g.snackTitleWidth : g.titleWidth);
            const int captionWidth = x(snack ? g.snackCaptionWidth : g.captionWidth);
            const int valueLeft = x(snack ? g.snackValueLeft : g.valueLeft);
            const int valueWidth = x(snack ? g.snackValueWidth : g.valueWidth);
            // Hidden snack cells still get their geometry, so showing them later needs no other
            // step.
            const bool visible = !snack || shown_[i];
            nt_[size_t(c)]->setGeometry(left, MealTitleTop(rows), titleWidth, MealTitleHeight(rows));
            setPointSize(nt_[size_t(c)], rows.fontSize);
            nt_[size_t(c)]->setVisible(visible);
            for (int r = 1; r <= 3; ++r) {
                const size_t n = size_t(r + 3 * c);
                const int top = MealEnergyRowTop(rows, r);
                nb_[n - 1]->setGeometry(left, top, captionWidth, rows.rowHeight);
                ynb_[n - 1]->setGeometry(valueLeft, top, valueWidth, rows.rowHeight);
                setPointSize(ynb_[n - 1], rows.fontSize);
                nb_[n - 1]->setVisible(visible);
                ynb_[n - 1]->setVisible(visible);
            }
        }
    }
    FLabel3->setGeometry(Panel_T2->x(), totalTop, 100, kTotalHeight);
    FLabel_QRZNL1->setGeometry(Panel_T2->x() + totalValueLeft_, totalTop, 200, kTotalHeight);

    // Page 3.
    SharePageRows m = MacroSharePageRows(expanded_);
    if (w_.keepResultFonts) m.fontSize = MacroSharePageRows(false).fontSize;
    const int width3 = 3 * kMacroColumnWidth + 4 * kMacroGap;
    const int bottom3 = MacroShareRowTop(m, 3) + m.rowHeight;
    const int totalTop3 = bottom3 + 6;
    panel2_->setFixedSize(width3, totalTop3 + kTotalHeight + 4);
    Panel_T3->setGeometry(0, 0, width3, kTitleHeight);
    for (int c = 0; c < 3; ++c) {
        const int left = kMacroGap + c * (kMacroColumnWidth + kMacroGap);
        yt_[size_t(c)]->setGeometry(left, kTitleHeight, kMacroColumnWidth, MacroTitleHeight(m));
        setPointSize(yt_[size_t(c)], m.fontSize);
        for (int r = 1; r <= 3; ++r) {
            const size_t n = size_t(r + 3 * c);
            const int top = MacroShareRowTop(m, r);
            // The middle row has a fixed height whatever the area size.
            const int h = r == 2 ? kMacroShareCellHeight : m.rowHeight;
            sb_[n - 1]->setGeometry(left, top, kMacroCaptionWidth, h);
            ysb_[n - 1]->setGeometry(left + kMacroColumnWidth - kMacroValueWidth, top, kMacroValueWidth, h);
            setPointSize(ysb_[n - 1], m.fontSize);
        }
    }
    // Placed 20 pixels in from the title's right edge, after the title has its width.
    Label15->setGeometry(FPanel_YT3->width() - 20, 2, 14, 18);
    FLabel4->setGeometry(kMacroGap, totalTop3, 100, kTotalHeight);
    FPanel_QRZNL2->setGeometry(kMacroGap + 101, totalTop3, 200, kTotalHeight);
}

// --- Installing ----------------------------------------------------------------------------

MealSharesView& InstallMealSharesPages(TSotra30& w) {
    // Parented to the window; the callbacks below capture its pointer.
    auto* view = named(new MealSharesView(w), "MealSharesView");
    PlanResults* ui = planResults();
    // Without plan results, only the area-size hook and the notebook connection are installed.
    if (ui) {
        auto prevShow = ui->showOtherPage;
        ui->showOtherPage = [view, prevShow](const IntakeResults& r) {
            // Other pages go to the earlier callback, and are treated as shown when there is none.
            if (r.page != 2 && r.page != 3) return prevShow ? prevShow(r) : true;
            return ShowMealShares(*view, r);
        };
        auto prevClear = ui->clearOtherPanels;
        ui->clearOtherPanels = [view, prevClear](int tab) {
            if (tab == 2 || tab == 3)
                view->clearPage(tab);
            else if (prevClear)
                prevClear(tab);
        };
        auto prevSize = ui->sizeMealEnergyPage;
        ui->sizeMealEnergyPage = [view, prevSize](const ExtraMealFlags& shown) {
            // The earlier callback runs first, then the view takes the same flags.
            if (prevSize) prevSize(shown);
            view->sizeMealEnergyPage(shown);
        };
    }
    auto prevArea = w.hooks.SetResultAreaSize;
    w.hooks.SetResultAreaSize = [view, prevArea](const QString& inOut) {
        if (prevArea) prevArea(inOut);
        // Only "in" and "out" change rows; "in" means expanded.
        if (inOut == QLatin1String("in") || inOut == QLatin1String("out"))
            view->layoutRows(inOut == QLatin1String("in"));
    };
    // Built when first shown; page 2 takes the widths of the shown snacks.
    connectCommand(w.Notebook_SHow, &QStackedWidget::currentChanged, view, [view](int page) {
        // Every switch to page 2 refits it to the current extra meals, since these may have
        // changed while it was hidden.
        if (page != 2 && page != 3) return;
        view->build();
        if (page == 2)
            if (PlanUi* p = planUi()) view->sizeMealEnergyPage(p->extraMeals());
    });
    return *view;
}
