// The download's network manager: made without Qt's bearer plug-ins, with
// the application's library paths as they were, and still sending its
// request. A process of its own, since the first network manager of a
// process decides which bearer plug-ins it loads.
#include "httpfixture.h"
#include "mainwindow/configrequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtTest>

namespace {

// The bearer plug-ins a manager could load from the library paths.
QStringList installedBearerPlugins()
{
    QStringList found;
    for (const QString &path : QCoreApplication::libraryPaths()) {
        const QDir dir(path + QLatin1String("/bearer"));
        for (const QString &name : dir.entryList(QDir::Files))
            found << dir.filePath(name);
    }
    return found;
}

// The lines of this process's memory map that name a bearer plug-in.
QStringList mappedBearerPlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps not read")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("/bearer/"))
            found << QString::fromUtf8(line);
    }
    return found;
}

} // namespace

class TestConfigRequest : public QObject
{
    Q_OBJECT
private slots:
    void managerLoadsNoBearerPlugin()
    {
        if (installedBearerPlugins().isEmpty())
            QSKIP("no bearer plug-in installed under the library paths");
        QVERIFY(mappedBearerPlugins().isEmpty());
        const QStringList paths = QCoreApplication::libraryPaths();

        ConfigDownload download;
        QCOMPARE(mappedBearerPlugins(), QStringList());
        QCOMPARE(QCoreApplication::libraryPaths(), paths);

        HttpFixture server;
        QVERIFY(server.start());
        server.answer(200, QByteArrayLiteral("{}"));
        download.get(server.baseUrl());
        QTRY_VERIFY_WITH_TIMEOUT(download.end() != ConfigDownload::End::Running, 30000);
        QCOMPARE(download.end(), ConfigDownload::End::Answered);
        QCOMPARE(download.body(), QByteArrayLiteral("{}"));
        QCOMPARE(server.requests, QStringList{QStringLiteral("GET /dovave/config2.json HTTP/1.1")});
        QCOMPARE(mappedBearerPlugins(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestConfigRequest)
#include "test_configrequest.moc"
