#pragma once

#include <QByteArray>
#include <QStringList>

// The single-instance mailbox as bytes, apart from the shared memory that
// holds it: records of one length byte (1..127) followed by that many bytes
// of UTF-8 text, without gaps from offset 0, ended by a 0 byte. Bytes after
// the end marker are left over and mean nothing.
//
// Both walks read only inside the size bytes at block, whatever the bytes.

constexpr int maxMailboxRecordLength = 127;

// The texts of the records in block, in the order they were posted. A text
// ends early at a 0 byte among its bytes; a record that would reach past the
// block is not one of ours and ends the walk.
QStringList readMailbox(const char *block, int size);

// Appends text as one record after the last record of block, followed by a
// new end marker. Returns false and leaves block as it was when text is
// empty or longer than maxMailboxRecordLength bytes, or when the record and its end marker do
// not fit into the block.
bool appendToMailbox(char *block, int size, const QByteArray &text);
