/*
 * Reads and appends records in a byte block the caller supplies. Each walk steps from one record
 * to the next by the record's length byte, until it reaches a 0 end marker or the end of the
 * block.
 */
#include "app/mailbox.h"

QStringList readMailbox(const char *block, int size)
{
    QStringList texts;
    int pos = 0;
    while (pos < size && block[pos] != 0) {
        const int length = static_cast<unsigned char>(block[pos]);
        // In a 5000-byte block, a length byte of 200 at offset 4990 would reach offset 5191, so
        // the walk stops there.
        if (pos + 1 + length > size)
            break;
        const char *text = block + pos + 1;
        texts << QString::fromUtf8(text, int(qstrnlen(text, uint(length))));
        pos += 1 + length;
    }
    return texts;
}

bool appendToMailbox(char *block, int size, const QByteArray &text)
{
    if (text.isEmpty() || text.size() > maxMailboxRecordLength)
        return false;
    int pos = 0;
    while (pos < size && block[pos] != 0)
        pos += 1 + static_cast<unsigned char>(block[pos]);
    // Length byte, text and the new end marker must all fit in the block.
    if (pos + 1 + text.size() + 1 > size)
        return false;
    // The length fits in one byte because the check above limits it to 1..127.
    block[pos] = char(text.size());
    memcpy(block + pos + 1, text.constData(), size_t(text.size()));
    block[pos + 1 + text.size()] = 0;
    return true;
}
