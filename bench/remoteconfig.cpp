// Reading the built-in configuration document (templates, texts, link groups; no side panel)
// against QJsonDocument::fromJson of the same bytes alone. About half of the reading is
// QByteArray::fromBase64 of the fields, the 13 KB update page most of it.
#include "core/remoteconfig.h"

#include "resources/initresources.h"
#include "medianclock.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

int main()
{
    initResources();
    QFile file(QStringLiteral(":/config2.json"));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray data = file.readAll();
    // The reading writes its debug lines; the floor writes none.
    qInstallMessageHandler(quiet);

    bool read = true;
    bool parsed = true;
    const MedianPair t = medianPair(
        2001, [&] { read = read && readRemoteConfig(data).isRead(); },
        [&] { parsed = parsed && !QJsonDocument::fromJson(data).object().isEmpty(); });
    if (!read || !parsed)
        return 1;
    std::printf("built-in configuration read vs QJsonDocument::fromJson: ratio %.3f "
                "(target <= 7; %.1f us)\n",
                t.subject / t.floor, t.subject / 1000.0);
    return 0;
}
