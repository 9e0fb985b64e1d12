#include "platform/DecimalText.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

DecimalDigits DecimalDigits15(double absX) {
    // Quick way: when the shortest text that reads back as x has at most 15
    // significant digits, it is x rounded to 15 digits as well. It lies within
    // half an ulp of x, less than half a step of the 15-digit grid, so it is
    // the nearest grid point and no halfway case can arise.
    if (absX >= std::numeric_limits<double>::min() && absX <= std::numeric_limits<double>::max()) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf - 1, absX, std::chars_format::scientific);
        if (r.ec == std::errc()) {
            *r.ptr = '\0';
            DecimalDigits d;
            const char* p = buf;
            for (; p < r.ptr && *p != 'e'; ++p)
                if (*p != '.') d.digits += QLatin1Char(*p);
            if (p < r.ptr && d.digits.size() <= 15) {
                d.digits = d.digits.leftJustified(15, u'0');
                d.exp = std::atoi(p + 1);  // "+05" and "-10"
                return d;
            }
        }
    }
    // "d.dddddddddddddde±XX": correctly rounded to 15 significant digits.
    const QString s = QLocale::c().toString(absX, 'e', 14);
    DecimalDigits d;
    const qsizetype e = s.indexOf(u'e');
    d.digits = s.left(e);
    d.digits.remove(u'.');
    d.exp = s.mid(e + 1).toInt();  // "+05" and "-10" both read
    return d;
}

QString FloatToText(double x) {
    if (std::isnan(x)) return QStringLiteral("NAN");
    if (std::isinf(x)) return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (x == 0) return QStringLiteral("0");
    const DecimalDigits d = DecimalDigits15(std::fabs(x));
    QString digits = d.digits;
    while (digits.size() > 1 && digits.endsWith(u'0')) digits.chop(1);
    QString out = x < 0 ? QStringLiteral("-") : QString();
    if (d.exp >= 15 || d.exp <= -5) {
        out += digits.left(1);
        if (digits.size() > 1) out += u'.' + digits.mid(1);
        out += u'E' + QString::number(d.exp);
    } else if (d.exp < 0) {
        out += QStringLiteral("0.") + QString(-d.exp - 1, u'0') + digits;
    } else if (digits.size() <= d.exp + 1) {
        out += digits + QString(d.exp + 1 - digits.size(), u'0');
    } else {
        out += digits.left(d.exp + 1) + u'.' + digits.mid(d.exp + 1);
    }
    return out;
}
