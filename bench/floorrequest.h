#pragma once

// The client's configuration request as the floors send it: one https GET
// to KORVEL_BENCH_CONFIG_URL (bench/run gives every program the same closed
// loopback port), its reply deleted when it ends.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

inline void sendRequest(QNetworkAccessManager *network)
{
    const QByteArray url = qgetenv("KORVEL_BENCH_CONFIG_URL");
    QNetworkReply *reply = network->get(QNetworkRequest(
        QUrl(url.isEmpty() ? QStringLiteral("https://127.0.0.1:9/dovave/config2.json")
                           : QString::fromUtf8(url))));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}
