#include "configrequest.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QTimer>
#include <QUrl>

namespace {
int sTimeoutForTests = 0;
int sDeadlineForTests = 0;
const char deadlineProperty[] = "korvelDeadlinePassed";
} // namespace

QNetworkRequest configRequest(const QString &host)
{
    QNetworkRequest request(QUrl(host + QLatin1String("config2.json"), QUrl::TolerantMode));
    request.setTransferTimeout(sTimeoutForTests > 0 ? sTimeoutForTests
                                                    : ConfigRequest::transferTimeoutMs);
    // With this header set the network stack no longer inflates gzip or
    // deflate bodies on its own: a few compressed kilobytes could otherwise
    // expand to gigabytes before any size bound sees them.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    return request;
}

void setConfigTransferTimeoutForTests(int msec)
{
    sTimeoutForTests = msec;
}

int configDeadlineMs()
{
    return sDeadlineForTests > 0 ? sDeadlineForTests : ConfigRequest::deadlineMs;
}

void setConfigDeadlineForTests(int msec)
{
    sDeadlineForTests = msec;
}

void startConfigDeadline(QNetworkReply *reply)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    // A coarse timer may fire a little early.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, reply, [reply]() {
        if (reply->isFinished())
            return;
        reply->setProperty(deadlineProperty, true);
        // Emits error and finished at once; the reply is released by their receiver.
        reply->abort();
    });
    timer->start(configDeadlineMs());
}

bool configDeadlinePassed(const QNetworkReply *reply)
{
    return reply->property(deadlineProperty).toBool();
}
