/*
 * Measures a signature in GBK bytes against kSignatureMaxBytes and keeps it in the WordDot Footer
 * option, scrambled on write and decoded on read; an overlong text is refused before anything is
 * written.
 */
#include "reports/Signature.h"

#include "core/Unit_Pub_scramble.h"
#include "core/Unit_Pub_settings.h"
#include "platform/TextCodec.h"

int SignatureBytes(const QString& text) { return int(toGbk(text).size()); }

bool SignatureFits(const QString& text) { return SignatureBytes(text) <= kSignatureMaxBytes; }

QString StoredSignature() {
    return DecodeSignature(ReadOptionString(QStringLiteral("WordDot"), QStringLiteral("Footer")));
}

bool StoreSignature(const QString& text) {
    if (!SignatureFits(text)) return false;
    return WriteOptionString(QStringLiteral("WordDot"), QStringLiteral("Footer"), EncodeSignature(text));
}
