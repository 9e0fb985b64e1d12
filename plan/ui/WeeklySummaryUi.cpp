#include "plan/ui/WeeklySummaryUi.h"

#include <QProgressBar>

#include "core/Workspaces.h"
#include "core/ui/TSotra30.h"
#include "plan/WeeklySummary.h"

namespace {

class SummaryProgressBars final : public QObject, public SummaryProgress {
public:
    explicit SummaryProgressBars(TSotra30& w) : QObject(&w) {
        days_ = bar(w, QStringLiteral("FlatProgressBar2"));
        rows_ = bar(w, QStringLiteral("GradProgress1"));
    }
    ~SummaryProgressBars() override { setSummaryProgress(nullptr); }

    void Begin(int dayMaximum) override {
        days_->setRange(0, dayMaximum);
        days_->setValue(0);
        days_->show();
        rows_->setValue(0);
        rows_->show();
    }
    void StartDay(int rowMaximum) override {
        days_->setValue(qMin(days_->value() + 1, days_->maximum()));
        rows_->setRange(0, qMax(1, rowMaximum));
        rows_->setValue(0);
    }
    void StepRow() override { rows_->setValue(qMin(rows_->value() + 1, rows_->maximum())); }
    void End() override {
        days_->hide();
        rows_->hide();
    }

private:
    static QProgressBar* bar(TSotra30& w, const QString& name) {
        auto* b = new QProgressBar(w.StatusBarPro1);
        b->setObjectName(name);
        b->setTextVisible(false);
        b->setMaximumWidth(120);
        w.StatusBarPro1->addPermanentWidget(b);
        b->hide();
        return b;
    }
    QProgressBar* days_;
    QProgressBar* rows_;
};

}  // namespace

void InstallWeeklySummary(TSotra30& w) {
    setSummaryProgress(new SummaryProgressBars(w));
    WorkspaceHooks& h = workspaceHooks();
    h.BuildWeeklySummary = [](int days) { return ::BuildWeeklySummary(days); };
    h.CloseSummaryTab = [](int tab, const QString& what) { ::CloseSummaryTab(tab, what); };
}
