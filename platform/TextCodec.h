#pragma once
// The one place where text changes between Unicode and the GBK bytes that
// files and tables store. GB18030 is used: GBK text gives the same bytes and
// characters outside GBK still survive a round trip.
#include <QByteArray>
#include <QString>

QByteArray toGbk(QStringView text);
QString fromGbk(QByteArrayView bytes);

// Longest prefix of `bytes` of at most maxBytes bytes that does not split a
// GBK/GB18030 character.
QByteArray cutGbk(const QByteArray& bytes, int maxBytes);

// toGbk, then cutGbk.
QByteArray toGbkCut(QStringView text, int maxBytes);

// Text of at most maxBytes GBK bytes, cut at a character boundary.
QString fitGbk(QStringView text, int maxBytes);
