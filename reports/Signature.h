#pragma once
// The user's signature printed in every report footer: its length rule and
// how it is stored ([WordDot] Footer of Options.ini, scrambled with the
// signature key). The editor window only gathers the text.
#include <QString>

// At most 44 bytes of GBK text: 22 Chinese characters or 44 single-byte ones.
inline constexpr int kSignatureMaxBytes = 44;

inline const QString kSignatureTooLong = QStringLiteral("字数超出最大限度，最多22个汉字或44个字符。");
inline const QString kSignatureSaved = QStringLiteral("签名修改成功！");

// Length of the text as the settings file stores it (GBK bytes).
int SignatureBytes(const QString& text);
bool SignatureFits(const QString& text);

// The stored signature, decoded; empty when none or unreadable.
QString StoredSignature();
// Encodes and stores the text; false when it is too long or the settings
// file cannot be written (nothing is stored then).
bool StoreSignature(const QString& text);
