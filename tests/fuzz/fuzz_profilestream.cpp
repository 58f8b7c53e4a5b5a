// Profile streams (export files) and the plain text of the stored profile
// list: any bytes read to a clear result, and what is read writes back to
// the very bytes it was read from, as Qt's own stream reader reads them too;
// a read that keeps only the head of the list agrees with the full read.
#include "fuzzcheck.h"
#include "core/profilestream.h"
#include "sameprofiles.h"

#include <QDataStream>

FUZZ_SILENCE_QT

namespace {

void checkExportReader(const QByteArray &bytes)
{
    QList<ConnInfo> profiles{ConnInfo{QStringLiteral("left over")}};
    if (!readProfileStream(bytes, profiles)) {
        FUZZ_CHECK(profiles.isEmpty());
        return;
    }
    const QByteArray written = writeProfileStream(profiles);
    if (bytes.isEmpty()) {
        FUZZ_CHECK(profiles.isEmpty());
        return;
    }
    FUZZ_CHECK(bytes.startsWith(written));
    // Every count was within the data, so Qt's reader sizes nothing by a lie.
    QDataStream in(bytes);
    QList<ConnInfo> qtProfiles;
    in >> qtProfiles;
    FUZZ_CHECK(in.status() == QDataStream::Ok);
    FUZZ_CHECK(sameProfiles(qtProfiles, profiles));
}

void checkConnsReader(const QByteArray &bytes)
{
    QList<ConnInfo> profiles{ConnInfo{QStringLiteral("left over")}};
    QVector<int> selected{7};
    if (!readConnsPlainText(bytes, profiles, selected)) {
        FUZZ_CHECK(profiles.isEmpty() && selected.isEmpty());
        // Records that are only skipped are checked as strictly.
        int count = -1;
        FUZZ_CHECK(!readConnsPlainText(bytes, profiles, selected, 1, &count));
        FUZZ_CHECK(profiles.isEmpty() && selected.isEmpty() && count == 0);
        return;
    }
    if (bytes.isEmpty()) {
        FUZZ_CHECK(profiles.isEmpty() && selected.isEmpty());
        return;
    }
    const QByteArray list = writeProfileStream(profiles);
    FUZZ_CHECK(bytes.startsWith(list));
    // A selection part that is missing, cut short or damaged gives none;
    // one that reads writes back to its bytes.
    if (!selected.isEmpty())
        FUZZ_CHECK(bytes.startsWith(writeConnsPlainText(profiles, selected)));

    // Keeping only the head reads the same text: the same verdict, the head
    // of the same profiles, the whole count and the same selections.
    const int keep = int(uchar(bytes.at(0)) % 4);
    QList<ConnInfo> head;
    QVector<int> headSelected;
    int count = -1;
    FUZZ_CHECK(readConnsPlainText(bytes, head, headSelected, keep, &count));
    FUZZ_CHECK(count == profiles.size());
    FUZZ_CHECK(sameProfiles(head, profiles.mid(0, keep)));
    FUZZ_CHECK(headSelected == selected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    checkExportReader(bytes);
    checkConnsReader(bytes);
    return 0;
}
