#pragma once
// A small bar chart: one series of bars, each with its own label and colour,
// on a value axis from 0. Paints on screen and into an image for reports.
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

struct BarChartBar {
    QString label;
    double value = 0;
    QColor color;
};

class BarChart : public QWidget {
    Q_OBJECT
public:
    explicit BarChart(QWidget* parent = nullptr);

    void setBars(const QList<BarChartBar>& bars);
    void clear() { setBars({}); }
    const QList<BarChartBar>& bars() const { return bars_; }
    int barCount() const { return int(bars_.size()); }

    // Title above the plot and a caption beside the value axis.
    void setTitle(const QString& title);
    void setAxisTitle(const QString& title);
    // The axis reaches at least this value (100 for percent charts).
    void setMinimumAxisMax(double v);
    // Shows each bar's value above it.
    void setValuesShown(bool on);

    // Draws the chart into `rect` of any paint device.
    void paintChart(QPainter& p, const QRectF& rect) const;
    // The chart as a picture of the given size (white background).
    QImage renderImage(const QSize& size) const;
    // The rectangle of bar i when the chart fills `rect`.
    QRectF barRect(int i, const QRectF& rect) const;

    QSize sizeHint() const override { return {640, 260}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double axisMax() const;
    QRectF plotRect(const QRectF& rect) const;

    QList<BarChartBar> bars_;
    QString title_, axisTitle_;
    double minAxisMax_ = 0;
    bool valuesShown_ = false;
};
