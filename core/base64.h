#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a base64 field of the configuration document: the UTF-8 form
// of its text, decoded by QByteArray::fromBase64 with the default options.
// That decoding takes the standard alphabet (A-Z, a-z, 0-9, "+", "/") and
// skips every other character: "=" wherever it stands, blanks, line breaks,
// the URL-safe letters, anything outside ASCII. Bits left over at the end are
// dropped.
QByteArray decodeBase64Skipping(const QString &base64);
