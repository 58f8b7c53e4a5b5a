// The single-instance mailbox over arbitrary block bytes: both walks stay
// inside the block, and an appended record is read back after the others.
//
// Input: one byte giving the length of a text to post, the text, then the
// block's bytes (at most the mailbox's 5000).
#include "fuzzcheck.h"
#include "app/mailbox.h"
#include "app/singleapplication.h"

#include <cstring>

FUZZ_SILENCE_QT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t textSize = qMin<size_t>(data[0], size - 1);
    const QByteArray text = fuzzBytes(data + 1, textSize);
    const size_t blockSize =
        qMin<size_t>(size - 1 - textSize, size_t(SingleApplication::mailboxSize));
    // A block of exactly its size, so that the sanitizer sees any step past it.
    char *block = new char[blockSize ? blockSize : 1];
    std::memcpy(block, data + 1 + textSize, blockSize);
    const QByteArray before(block, int(blockSize));

    const QStringList texts = readMailbox(block, int(blockSize));
    FUZZ_CHECK(2 * texts.size() <= int(blockSize)); // a record takes two bytes or more

    const bool appended = appendToMailbox(block, int(blockSize), text);
    if (!appended) {
        FUZZ_CHECK(QByteArray(block, int(blockSize)) == before);
    } else {
        FUZZ_CHECK(!text.isEmpty() && text.size() <= maxMailboxRecordLength);
        const int end = int(qstrnlen(text.constData(), uint(text.size())));
        FUZZ_CHECK(readMailbox(block, int(blockSize)) ==
                   texts + QStringList{QString::fromUtf8(text.constData(), end)});
    }
    delete[] block;
    return 0;
}
