#pragma once

#include <QByteArray>
#include <QString>

// Decodes base64 of the standard alphabet (A-Z, a-z, 0-9, "+", "/"), skipping
// every other character: "=" wherever it stands, blanks, line breaks, the
// URL-safe letters, anything outside ASCII. Bits left over at the end are
// dropped. The same result as QByteArray::fromBase64 with the default options
// (for a QString: of its UTF-8 form), several times faster on the long fields
// of a configuration document.
QByteArray decodeBase64Skipping(const QByteArray &base64);
QByteArray decodeBase64Skipping(const QString &base64);
