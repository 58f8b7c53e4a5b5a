// Saving and loading 1,000 profiles as the "conns" value (stream, cipher and
// back) against the work any store of them must do: QDataStream writing the
// same list, compressing it at level 9 (the envelope compresses whenever that
// is shorter) and reading it back. The ratio against QDataStream alone is
// printed beside it.
#include "korvel_config.h"
#include "medianclock.h"
#include "core/profilestream.h"
#include "core/xorchaincipher.h"

#include <QDataStream>
#include <QRandomGenerator>
#include <cstdio>

int main()
{
    QRandomGenerator random(1000);
    QList<ConnInfo> profiles;
    QString printable;
    for (ushort c = '!'; c < '!' + 94; ++c)
        printable += QChar(c);
    for (int n = 0; n < 1000; ++n)
        profiles << sampleProfile(n, random, printable);
    const QVector<int> selected{3, 998};

    QList<ConnInfo> readBack;
    QVector<int> readSelected;
    // What a save and a load of the profile list do.
    const auto store = [&] {
        const QByteArray envelope = XorChainCipher(korvel_config::profileCipherKey)
                                        .encrypt(writeConnsPlainText(profiles, selected));
        const QByteArray plain = XorChainCipher(korvel_config::profileCipherKey).decrypt(envelope);
        readConnsPlainText(plain, readBack, readSelected);
    };
    const MedianPair t = medianPair(31, store, [&] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << profiles << selected;
        QDataStream in(bytes);
        in >> readBack >> readSelected;
    });
    if (readBack != profiles || readSelected != selected)
        return 1;
    const QByteArray plain = writeConnsPlainText(profiles, selected);
    QByteArray sink;
    const MedianPair c = medianPair(31, store, [&] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << profiles << selected;
        sink = qUncompress(qCompress(bytes, 9));
        QDataStream in(sink);
        in >> readBack >> readSelected;
    });
    const double target = 1.5;
    const double ratio = c.subject / c.floor;
    std::printf("conns 1000 profiles write+cipher+read vs QDataStream write+read with "
                "qCompress/qUncompress: ratio %.3f (target <= %.1f %s; %d bytes plain)\n",
                ratio, target, ratio <= target ? "PASS" : "FAIL", plain.size());
    std::printf("conns 1000 profiles write+cipher+read vs QDataStream write+read alone: "
                "ratio %.3f\n",
                t.subject / t.floor);
    return 0;
}
