#pragma once
// A small bar chart: one or more series of bars on a value axis from 0. Bar
// i of every series stands side by side in group i, under the group's label
// (lines split at "\r" or "\n"); each bar has its own colour. Paints on
// screen and into an image for reports.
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

struct BarChartSeries {
    QString title;       // legend text
    QColor legendColor;  // legend box; when invalid, a box of each colour of its bars
    QList<BarChartBar> bars;
    bool valuesShown = false;  // each bar's value above it
};

class BarChart : public QWidget {
    Q_OBJECT
public:
    explicit BarChart(QWidget* parent = nullptr);

    // One series.
    void setBars(const QList<BarChartBar>& bars);
    // Several series side by side; a group's label is the first non-empty
    // label of its bars.
    void setSeries(const QList<BarChartSeries>& series);
    void clear() { setSeries({}); }
    // The first series' bars.
    const QList<BarChartBar>& bars() const;
    const QList<BarChartSeries>& series() const { return series_; }
    int barCount() const { return int(bars().size()); }
    int groupCount() const;
    QString groupLabel(int group) const;

    // Title above the plot and a caption beside the value axis.
    void setTitle(const QString& title);
    void setAxisTitle(const QString& title);
    // The axis reaches at least this value (100 for percent charts).
    void setMinimumAxisMax(double v);
    // Shows every bar's value above it.
    void setValuesShown(bool on);
    // A row of the series' titles with their colours below the title.
    void setLegendShown(bool on);
    // The colours a series' legend entry shows, in the order of its bars.
    QList<QColor> legendColours(int series) const;

    // Draws the chart into `rect` of any paint device.
    void paintChart(QPainter& p, const QRectF& rect) const;
    // The chart as a picture of the given size (white background).
    QImage renderImage(const QSize& size) const;
    // The rectangle of bar i of the first series, or of a series, when the
    // chart fills `rect`.
    QRectF barRect(int i, const QRectF& rect) const { return barRect(0, i, rect); }
    QRectF barRect(int series, int i, const QRectF& rect) const;

    QSize sizeHint() const override { return {640, 260}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double axisMax() const;
    int labelLines() const;
    double legendHeight() const;
    double rowHeight() const;   // a title, legend or value label row
    double axisWidth() const;   // the value axis' numbers
    QRectF plotRect(const QRectF& rect) const;

    QList<BarChartSeries> series_;
    QString title_, axisTitle_;
    double minAxisMax_ = 0;
    bool valuesShown_ = false;
    bool legendShown_ = false;
};
