/*
 * Checks an address against a short list of allowed forms before passing it to the system's
 * handler, or to a function a test has installed. Both openExternalUrl overloads go through
 * isOpenableUrl; the text form is parsed tolerantly first. setUrlOpenerForTests fills the shared
 * slot that openExternalUrl uses instead of the system when it is set.
 */
#include "widgets/urlopener.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace {

std::function<bool(const QUrl &)> &testOpener()
{
    // A function-local static, so it is built on first use. An empty function means the system
    // handler is used.
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

// A mail address may name recipients, a subject and a text; a mail program
// may also take "attach=" and the like, which name a local file to send.
bool isPlainMailQuery(const QUrl &url)
{
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems();
    // all_of holds on an empty list, so a mailto with no query passes. Keys are lowercased, so
    // "Subject" passes too.
    return std::all_of(items.begin(), items.end(), [](const QPair<QString, QString> &item) {
        const QString key = item.first.toLower();
        return key == QLatin1String("to") || key == QLatin1String("cc") ||
               key == QLatin1String("bcc") || key == QLatin1String("subject") ||
               key == QLatin1String("body");
    });
}

} // namespace

bool isOpenableUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty() && isPlainMailQuery(url);
    // A web address needs a host, so http:foo is refused.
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
