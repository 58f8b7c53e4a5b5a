#include "widgets/urlopener.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

namespace {

std::function<bool(const QUrl &)> &testOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

bool isOpenableUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool openExternalUrl(const QUrl &url)
{
    if (!isOpenableUrl(url)) {
        qDebug() << "refused to open address" << url.toString();
        return false;
    }
    if (testOpener())
        return testOpener()(url);
    return QDesktopServices::openUrl(url);
}

bool openExternalUrl(const QString &address)
{
    return openExternalUrl(QUrl(address, QUrl::TolerantMode));
}

void setUrlOpenerForTests(std::function<bool(const QUrl &)> opener)
{
    testOpener() = std::move(opener);
}
