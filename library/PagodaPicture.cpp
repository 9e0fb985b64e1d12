/*
 * Paints the balanced-diet pagoda into a white image: a title band, five trapezoid layers whose
 * width grows linearly from apex to base, each with its name over its amounts, and a footer about
 * water and activity.
 */
#include "library/PagodaPicture.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

// One band of the pagoda: its heading, its amounts line, and its fill colour as 0xRRGGBB.
struct Layer {
    const char* name;
    const char* amounts;
    QRgb colour;
};

// Top to bottom.
const Layer kLayers[] = {
    {"油、盐", "盐 <6克　油 25～30克", 0xF2C14E},
    {"奶类、大豆和坚果", "奶及奶制品 300克　大豆及坚果 25～35克", 0xB7D7F0},
    {"鱼、禽、肉、蛋", "畜禽肉 40～75克　水产品 40～75克　蛋类 40～50克", 0xF0A8A0},
    {"蔬菜、水果", "蔬菜 300～500克　水果 200～350克", 0x9FD68C},
    {"谷薯类", "谷薯类 250～400克（全谷物和杂豆 50～150克，薯类 50～100克）", 0xE8D3A0},
};

}  // namespace

QImage DrawPagodaPicture(const QSize& size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont title(QStringLiteral("Noto Sans CJK SC"));
    // Font sizes follow the image height, with a floor; at the default 520 px height the title is
    // 520/22 = 23 px and the small text 520/40 = 13 px.
    title.setPixelSize(qMax(10, size.height() / 22));
    title.setBold(true);
    QFont small = title;
    small.setBold(false);
    small.setPixelSize(qMax(8, size.height() / 40));

    const double w = size.width(), h = size.height();
    const double top = h * 0.12, bottom = h * 0.90, apexHalf = w * 0.06, baseHalf = w * 0.46, cx = w / 2;
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, w, top), Qt::AlignCenter, QString::fromUtf8("中国居民平衡膳食宝塔"));
    const int n = int(std::size(kLayers));
    const double layerH = (bottom - top) / n;
    // Half-width of the pagoda at height y, linear between apexHalf at the top and baseHalf at the
    // bottom; at the default 560 px width that is 33.6 px at the top and 257.6 px at the base.
    auto halfAt = [&](double y) { return apexHalf + (baseHalf - apexHalf) * (y - top) / (bottom - top); };
    for (int i = 0; i < n; ++i) {
        // Each layer is inset 3 px at top and bottom, so a white gap separates neighbouring bands.
        const double y0 = top + i * layerH + 3, y1 = top + (i + 1) * layerH - 3;
        QPainterPath path;
        path.moveTo(cx - halfAt(y0), y0);
        path.lineTo(cx + halfAt(y0), y0);
        path.lineTo(cx + halfAt(y1), y1);
        path.lineTo(cx - halfAt(y1), y1);
        path.closeSubpath();
        p.fillPath(path, QColor::fromRgb(kLayers[i].colour));
        p.setPen(QColor(90, 90, 90));
        p.drawPath(path);
        p.setPen(Qt::black);
        p.setFont(title);
        // The text box takes the wider lower edge of the layer; the name fills its upper half and
        // the amounts, wrapped and inset 4 px, its lower half.
        const QRectF band(cx - halfAt(y1), y0, 2 * halfAt(y1), y1 - y0);
        p.drawText(band.adjusted(0, 0, 0, -band.height() / 2), Qt::AlignCenter, QString::fromUtf8(kLayers[i].name));
        p.setFont(small);
        p.drawText(band.adjusted(4, band.height() / 2, -4, 0), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromUtf8(kLayers[i].amounts));
    }
    p.setFont(small);
    p.drawText(QRectF(0, bottom, w, h - bottom), Qt::AlignCenter,
               QString::fromUtf8("每天饮水 1500～1700毫升　　每天活动 6000步"));
    return img;
}
