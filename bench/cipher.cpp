// The profile cipher on a 1 MB profile stream against the compression it
// uses, alone: qCompress at level 9 and qUncompress of the same bytes.
#include "korvel_config.h"
#include "medianclock.h"
#include "core/profilestream.h"
#include "core/xorchaincipher.h"

#include <QRandomGenerator>
#include <cstdio>

int main()
{
    QRandomGenerator random(42);
    const QString alphabet =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789_-");
    QList<ConnInfo> profiles;
    QByteArray stream;
    while (stream.size() < 1024 * 1024) {
        for (int i = 0; i < 100; ++i)
            profiles << sampleProfile(profiles.size(), random, alphabet);
        stream = writeProfileStream(profiles);
    }

    QByteArray sink;
    const MedianPair t = medianPair(
        15,
        [&] {
            const QByteArray envelope =
                XorChainCipher(korvel_config::profileCipherKey).encrypt(stream);
            sink = XorChainCipher(korvel_config::profileCipherKey).decrypt(envelope);
        },
        [&] { sink = qUncompress(qCompress(stream, 9)); });
    if (sink != stream)
        return 1;
    std::printf(
        "cipher 1 MB encrypt+decrypt vs qCompress/qUncompress: ratio %.3f (target <= 1.1)\n",
        t.subject / t.floor);
    return 0;
}
