// The TLS warm-up of the start: it loads the library, and a program that
// ends at once (its window closed right away) waits for it instead of
// exiting under it.
#include "app/networkwarmup.h"

#include <QFile>
#include <QtTest>

namespace {

// The TLS library is mapped into this process.
bool tlsLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libssl.so");
}

} // namespace

class TestNetworkWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void endsOnlyWhenLoaded()
    {
        QVERIFY(!tlsLibraryMapped());
        // Ended while its thread is still loading: no abort, and the work is
        // done by the time the destructor returns.
        {
            const NetworkWarmUp warmUp;
        }
        QVERIFY(tlsLibraryMapped());
    }
};

QTEST_GUILESS_MAIN(TestNetworkWarmUp)
#include "test_networkwarmup.moc"
