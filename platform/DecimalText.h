#pragma once
// The decimal text of a double at 15 significant digits, written with
// QLocale::c(): the digits the rounding works on and the short text every
// window and file shows (core/Unit_Pub_numbers.h builds on it).
#include <QString>

// |x| as 15 significant decimal digits d0..d14 with value d0.d1..d14 × 10^exp.
struct DecimalDigits {
    QString digits;  // exactly 15 characters '0'..'9'
    int exp = 0;
};
// `absX` (finite, above 0) correctly rounded to 15 significant digits.
DecimalDigits DecimalDigits15(double absX);

// The shortest text of x at 15 significant digits: "0" for zero, fixed
// notation for 1E-4 <= |x| < 1E15 ("52.3", "0.0001", "123456789012345"),
// otherwise scientific with a bare exponent ("1E-10", "1.5E-5", "1E15").
// NaN and infinities give "NAN", "INF", "-INF".
QString FloatToText(double x);
