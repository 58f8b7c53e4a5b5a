#pragma once

#include <QByteArray>

// Expands data in the form qCompress writes (a 4-byte big-endian length of the
// uncompressed data, then a zlib stream) as qUncompress does, but never past
// maxSize bytes: a length announced above maxSize is refused before anything
// is expanded, and a stream that runs past maxSize (whatever its length field
// claimed) is stopped there. The length field is only a hint for the first
// allocation, which is also bounded by what the stream's size can expand to.
//
// Returns true with the expanded bytes in out (bytes after the end of the zlib
// stream are ignored, and four zero bytes are the empty array). Returns false
// with an empty out for anything else: shorter than five bytes and not four
// zero bytes, a damaged or cut stream, one that needs a dictionary, one that
// expands to more than maxSize. Logs nothing.
bool boundedUncompress(const QByteArray &data, int maxSize, QByteArray &out);
