#include "app/networkwarmup.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>

namespace {

void loadTls()
{
    // Loads and initialises the library, then its ciphers and curves.
    if (QSslSocket::supportsSsl())
        QSslConfiguration::defaultConfiguration();
}

} // namespace

NetworkWarmUp::NetworkWarmUp() : mThread(QThread::create(loadTls))
{
    mThread->setObjectName(QStringLiteral("TLS warm-up"));
    mThread->start();
}

NetworkWarmUp::~NetworkWarmUp()
{
    mThread->wait();
}
