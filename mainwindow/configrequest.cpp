#include "configrequest.h"

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

namespace {
int sTimeoutForTests = 0;
} // namespace

QNetworkRequest configRequest(const QString &host)
{
    QNetworkRequest request(QUrl(host + QLatin1String("config2.json"), QUrl::TolerantMode));
    request.setTransferTimeout(sTimeoutForTests > 0 ? sTimeoutForTests
                                                    : ConfigRequest::transferTimeoutMs);
    return request;
}

void setConfigTransferTimeoutForTests(int msec)
{
    sTimeoutForTests = msec;
}
