#include "platform/ui/BarChart.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QPainter>
#include <cmath>

#include "platform/DecimalText.h"

namespace {
constexpr double kMargin = 6;
// At the least; a larger font (a chart drawn for paper) takes more.
constexpr double kAxisWidth = 44;
constexpr double kLabelHeight = 20;

// A round step of about a fifth of the range: 1, 2 or 5 times a power of ten.
double niceStep(double range) {
    const double raw = range / 5;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / mag;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * mag;
}

// The lines of a group label ("\r", "\n" or both end a line).
QStringList labelLinesOf(const QString& label) {
    QString t = label;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}
}  // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 120);
}

void BarChart::setBars(const QList<BarChartBar>& bars) {
    setSeries({BarChartSeries{{}, {}, bars, false}});
}

void BarChart::setSeries(const QList<BarChartSeries>& series) {
    series_ = series;
    update();
}

const QList<BarChartBar>& BarChart::bars() const {
    static const QList<BarChartBar> none;
    return series_.isEmpty() ? none : series_.front().bars;
}

int BarChart::groupCount() const {
    qsizetype n = 0;
    for (const BarChartSeries& s : series_) n = std::max(n, s.bars.size());
    return int(n);
}

QString BarChart::groupLabel(int group) const {
    for (const BarChartSeries& s : series_)
        if (group >= 0 && group < s.bars.size() && !s.bars[group].label.isEmpty()) return s.bars[group].label;
    return {};
}

void BarChart::setTitle(const QString& title) {
    title_ = title;
    update();
}

void BarChart::setAxisTitle(const QString& title) {
    axisTitle_ = title;
    update();
}

void BarChart::setMinimumAxisMax(double v) {
    minAxisMax_ = v;
    update();
}

void BarChart::setValuesShown(bool on) {
    valuesShown_ = on;
    update();
}

void BarChart::setLegendShown(bool on) {
    legendShown_ = on;
    update();
}

double BarChart::axisMax() const {
    double m = minAxisMax_;
    for (const BarChartSeries& s : series_)
        for (const BarChartBar& b : s.bars)
            if (std::isfinite(b.value)) m = std::max(m, b.value);
    if (m <= 0) m = 1;
    const double step = niceStep(m);
    return std::ceil(m / step) * step;
}

int BarChart::labelLines() const {
    int lines = 1;
    for (int g = 0; g < groupCount(); ++g) lines = std::max(lines, int(labelLinesOf(groupLabel(g)).size()));
    return lines;
}

double BarChart::rowHeight() const {
    return std::max(kLabelHeight, QFontMetricsF(font()).height() + 2);
}

double BarChart::axisWidth() const {
    return std::max(kAxisWidth, QFontMetricsF(font()).horizontalAdvance(QStringLiteral("0000")) + 8);
}

QList<QColor> BarChart::legendColours(int series) const {
    if (series < 0 || series >= series_.size()) return {};
    const BarChartSeries& s = series_[series];
    if (s.legendColor.isValid()) return {s.legendColor};
    QList<QColor> colours;
    for (const BarChartBar& b : s.bars)
        if (b.color.isValid() && !colours.contains(b.color)) colours << b.color;
    return colours;
}

double BarChart::legendHeight() const {
    if (!legendShown_) return 0;
    for (const BarChartSeries& s : series_)
        if (!s.title.isEmpty()) return rowHeight();
    return 0;
}

QRectF BarChart::plotRect(const QRectF& rect) const {
    const double lineHeight = QFontMetricsF(font()).height();
    const double labels = std::max(rowHeight(), labelLines() * lineHeight + 4);
    // Room above the top grid line for what reaches over it: its axis label
    // (half a row), or the value label of a bar as high as the axis (a row);
    // otherwise they run into the legend or the title.
    bool values = valuesShown_;
    for (const BarChartSeries& s : series_) values = values || s.valuesShown;
    const double headroom = values ? rowHeight() : rowHeight() / 2;
    const double top = rect.top() + kMargin + (title_.isEmpty() ? 0 : rowHeight()) + legendHeight() + headroom;
    const double left = rect.left() + kMargin + axisWidth() + (axisTitle_.isEmpty() ? 0 : rowHeight());
    const double bottom = rect.bottom() - kMargin - labels;
    const double right = rect.right() - kMargin;
    return QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom)));
}

QRectF BarChart::barRect(int series, int i, const QRectF& rect) const {
    if (series < 0 || series >= series_.size() || i < 0 || i >= series_[series].bars.size()) return {};
    const QRectF plot = plotRect(rect);
    const double slot = plot.width() / groupCount();
    const double width = slot * 0.7 / series_.size();
    const double value = series_[series].bars[i].value;
    const double v = std::isfinite(value) ? std::max(0.0, value) : 0.0;
    const double h = plot.height() * std::min(v, axisMax()) / axisMax();
    return QRectF(plot.left() + slot * i + slot * 0.15 + width * series, plot.bottom() - h, width, h);
}

void BarChart::paintChart(QPainter& p, const QRectF& rect) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect, Qt::white);
    const QRectF plot = plotRect(rect);
    const QFontMetricsF fm(p.font());
    const double row = rowHeight();
    const double axis = axisWidth();

    double rowTop = rect.top() + kMargin;
    if (!title_.isEmpty()) {
        p.drawText(QRectF(rect.left(), rowTop, rect.width(), row), Qt::AlignCenter, title_);
        rowTop += row;
    }
    if (legendHeight() > 0) {
        // Boxes and titles, centred in one row.
        const QSizeF box(std::max(12.0, fm.height() * 0.8), std::max(10.0, fm.height() * 0.65));
        double width = 0;
        for (int i = 0; i < series_.size(); ++i)
            if (!series_[i].title.isEmpty())
                width += box.width() * std::max<qsizetype>(1, legendColours(i).size()) + 4 +
                         fm.horizontalAdvance(series_[i].title) + 16;
        double x = rect.left() + std::max(0.0, (rect.width() - width) / 2);
        for (int i = 0; i < series_.size(); ++i) {
            const BarChartSeries& s = series_[i];
            if (s.title.isEmpty()) continue;
            QList<QColor> colours = legendColours(i);
            if (colours.isEmpty()) colours << QColor(Qt::gray);
            for (const QColor& c : colours) {
                const QRectF boxAt(QPointF(x, rowTop + (row - box.height()) / 2), box);
                p.fillRect(boxAt, c);
                p.setPen(Qt::black);
                p.drawRect(boxAt);
                x += box.width();
            }
            x += 4;
            const double w = fm.horizontalAdvance(s.title);
            p.drawText(QRectF(x, rowTop, w + 2, row), Qt::AlignLeft | Qt::AlignVCenter, s.title);
            x += w + 16;
        }
    }
    if (!axisTitle_.isEmpty()) {
        p.save();
        p.translate(rect.left() + kMargin + row / 2, plot.center().y());
        p.rotate(-90);
        // A low chart gets a smaller caption rather than a cut one.
        const double need = fm.horizontalAdvance(axisTitle_);
        if (need > plot.height() && p.font().pointSizeF() > 0) {
            QFont f = p.font();
            f.setPointSizeF(std::max(6.0, f.pointSizeF() * plot.height() / need));
            p.setFont(f);
        }
        const QFontMetricsF small(p.font());
        p.drawText(QRectF(-plot.height() / 2, -row / 2, plot.height(), row),
                   Qt::AlignCenter, small.elidedText(axisTitle_, Qt::ElideRight, plot.height()));
        p.restore();
    }

    // Value axis with grid lines.
    const double max = axisMax();
    const double step = niceStep(max);
    for (double v = 0; v <= max + step / 2; v += step) {
        const double y = plot.bottom() - plot.height() * v / max;
        p.setPen(QColor(220, 220, 220));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() - axis, y - row / 2, axis - 4, row),
                   Qt::AlignRight | Qt::AlignVCenter, FloatToText(v));
    }
    p.setPen(Qt::black);
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.drawLine(plot.bottomLeft(), plot.bottomRight());

    const int groups = groupCount();
    const double slot = groups == 0 ? 0 : plot.width() / groups;
    for (int s = 0; s < series_.size(); ++s) {
        const BarChartSeries& series = series_[s];
        for (int i = 0; i < series.bars.size(); ++i) {
            const BarChartBar& b = series.bars[i];
            const QRectF r = barRect(s, i, rect);
            if (r.height() > 0) {
                p.fillRect(r, b.color.isValid() ? b.color : QColor(Qt::gray));
                p.setPen(Qt::black);
                p.drawRect(r);
            }
            if ((valuesShown_ || series.valuesShown) && std::isfinite(b.value)) {
                const double w = std::max(r.width(), fm.horizontalAdvance(FloatToText(b.value)) + 2);
                p.drawText(QRectF(r.center().x() - w / 2, r.top() - row, w, row),
                           Qt::AlignHCenter | Qt::AlignBottom, FloatToText(b.value));
            }
        }
    }
    for (int g = 0; g < groups; ++g) {
        const QStringList lines = labelLinesOf(groupLabel(g));
        for (int l = 0; l < lines.size(); ++l)
            p.drawText(QRectF(plot.left() + slot * g, plot.bottom() + 2 + l * fm.height(), slot, fm.height()),
                       Qt::AlignHCenter | Qt::AlignTop, fm.elidedText(lines[l], Qt::ElideRight, slot));
    }
    p.restore();
}

QImage BarChart::renderImage(const QSize& size) const {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font());
    paintChart(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

void BarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintChart(p, QRectF(rect()));
}
