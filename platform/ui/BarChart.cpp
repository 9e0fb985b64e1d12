#include "platform/ui/BarChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "core/Unit_Pub_numbers.h"

namespace {
constexpr double kMargin = 6;
constexpr double kAxisWidth = 44;
constexpr double kLabelHeight = 20;

// A round step of about a fifth of the range: 1, 2 or 5 times a power of ten.
double niceStep(double range) {
    const double raw = range / 5;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / mag;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * mag;
}
}  // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 120);
}

void BarChart::setBars(const QList<BarChartBar>& bars) {
    bars_ = bars;
    update();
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

double BarChart::axisMax() const {
    double m = minAxisMax_;
    for (const BarChartBar& b : bars_)
        if (std::isfinite(b.value)) m = std::max(m, b.value);
    if (m <= 0) m = 1;
    const double step = niceStep(m);
    return std::ceil(m / step) * step;
}

QRectF BarChart::plotRect(const QRectF& rect) const {
    const double top = rect.top() + kMargin + (title_.isEmpty() ? 0 : kLabelHeight);
    const double left = rect.left() + kMargin + kAxisWidth + (axisTitle_.isEmpty() ? 0 : kLabelHeight);
    const double bottom = rect.bottom() - kMargin - kLabelHeight;
    const double right = rect.right() - kMargin;
    return QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom)));
}

QRectF BarChart::barRect(int i, const QRectF& rect) const {
    if (i < 0 || i >= bars_.size()) return {};
    const QRectF plot = plotRect(rect);
    const double slot = plot.width() / bars_.size();
    const double v = std::isfinite(bars_[i].value) ? std::max(0.0, bars_[i].value) : 0.0;
    const double h = plot.height() * std::min(v, axisMax()) / axisMax();
    return QRectF(plot.left() + slot * i + slot * 0.15, plot.bottom() - h, slot * 0.7, h);
}

void BarChart::paintChart(QPainter& p, const QRectF& rect) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect, Qt::white);
    const QRectF plot = plotRect(rect);
    const QFontMetricsF fm(p.font());

    if (!title_.isEmpty())
        p.drawText(QRectF(rect.left(), rect.top() + kMargin, rect.width(), kLabelHeight), Qt::AlignCenter,
                   title_);
    if (!axisTitle_.isEmpty()) {
        p.save();
        p.translate(rect.left() + kMargin + kLabelHeight / 2, plot.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-plot.height() / 2, -kLabelHeight / 2, plot.height(), kLabelHeight),
                   Qt::AlignCenter, axisTitle_);
        p.restore();
    }

    // Value axis with grid lines.
    const double max = axisMax();
    const double step = niceStep(max);
    p.setPen(QColor(220, 220, 220));
    for (double v = 0; v <= max + step / 2; v += step) {
        const double y = plot.bottom() - plot.height() * v / max;
        p.setPen(QColor(220, 220, 220));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() - kAxisWidth, y - kLabelHeight / 2, kAxisWidth - 4, kLabelHeight),
                   Qt::AlignRight | Qt::AlignVCenter, FloatToText(v));
    }
    p.setPen(Qt::black);
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.drawLine(plot.bottomLeft(), plot.bottomRight());

    const double slot = bars_.isEmpty() ? 0 : plot.width() / bars_.size();
    for (int i = 0; i < bars_.size(); ++i) {
        const BarChartBar& b = bars_[i];
        const QRectF r = barRect(i, rect);
        if (r.height() > 0) {
            p.fillRect(r, b.color.isValid() ? b.color : QColor(Qt::gray));
            p.setPen(Qt::black);
            p.drawRect(r);
        }
        const QRectF labelRect(plot.left() + slot * i, plot.bottom() + 2, slot, kLabelHeight);
        p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, fm.elidedText(b.label, Qt::ElideRight, slot));
        if (valuesShown_ && std::isfinite(b.value))
            p.drawText(QRectF(plot.left() + slot * i, r.top() - kLabelHeight, slot, kLabelHeight),
                       Qt::AlignHCenter | Qt::AlignBottom, FloatToText(b.value));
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
