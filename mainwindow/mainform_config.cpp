// The configuration road of the main window: a "--config" file or one
// download, the fallback to the stored or built-in copy, and the end step.
#include "widgets/anonform.h"
#include "mainwindow/configrequest.h"
#include "korvel_config.h"
#include "mainwindow/mainform.h"
#include "mainwindow/manualsform.h"
#include "platform/regularfile.h"
#include "core/remoteconfig.h"
#include "core/settingsfile.h"
#include "mainwindow/tabswidget.h"
#include "ui_mainform.h"

#include <QDebug>
#include <QFile>
#include <QNetworkReply>
#include <QSettings>

namespace {
const char storedConfigKey[] = "config2.json";
const char builtInConfigName[] = "config2.json";

QByteArray builtInConfig()
{
    QFile file(QStringLiteral(":/%1").arg(QLatin1String(builtInConfigName)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The whole file, or nothing when it is larger than a document may be (a
// file that grows while it is read is read up to the bound and no further).
QByteArray readDocumentFile(QFile &file)
{
    const QByteArray content = file.read(qint64(maxRemoteConfigBytes) + 1);
    if (content.size() > maxRemoteConfigBytes) {
        qDebug() << "CONFIG FILE TOO LARGE, limit" << maxRemoteConfigBytes;
        return QByteArray();
    }
    return content;
}

QByteArray storedConfig(const QSettings &settings)
{
    return QByteArray::fromBase64(settings.value(QLatin1String(storedConfigKey)).toByteArray());
}

// The controls that need a configuration: both connect buttons, the profile
// list and the side-panel button.
void setConfigControlsEnabled(Ui_MainForm &ui, bool enabled)
{
    const QList<QWidget *> controls = {ui.btConnect, ui.btConnect_2, ui.scrollArea,
                                       ui.labRightButton};
    for (QWidget *widget : controls)
        widget->setEnabled(enabled);
}
} // namespace

void MainForm::disableConfigControls()
{
    // Without a configuration there is no template to connect with.
    setConfigControlsEnabled(*ui, false);
}

void MainForm::clearGroupsChanged()
{
    mGroupsChanged = QVector<bool>(3, false);
}

void MainForm::readConfigHost(const QSettings &settings)
{
    QString host =
        settings.value(QStringLiteral("host"), QString::fromUtf8(korvel_config::configBaseUrl))
            .toString();
    if (!host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    mHost = host;
    qDebug() << "host" << mHost;
}

void MainForm::readConfigOptions(int argc, char **argv)
{
    // The last argument has no path after it. Paths are decoded as the file
    // system encodes them, so a non-ASCII path opens as typed.
    for (int i = 1; i <= argc - 2; ++i) {
        if (qstrcmp(argv[i], "--config") == 0)
            setLocalCfgFile(QFile::decodeName(argv[i + 1]));
    }
}

void MainForm::startConfigRoad()
{
    if (mConfigLoaded) {
        mDownloadState = 2;
        downloadEnded();
        return;
    }
    connect(mDownload.manager(), SIGNAL(finished(QNetworkReply *)), this,
            SLOT(downloadFinished(QNetworkReply *)));
    downloadNext();
}

void MainForm::setLocalCfgFile(QString path)
{
    qDebug() << "MainForm::setLocalCfgFile";
    // Only a plain file is read: a FIFO would hold the start for ever (and
    // every later start would find this one and end), so it and any other
    // kind of file count as unreadable, and the download is tried.
    std::uint32_t error = 0;
    const int fd = openRegularFile(path.toStdU16String(), error);
    QFile file;
    // The file takes the descriptor over and closes it.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        qDebug() << "CONFIG FILE NOT READ, error" << error;
        return;
    }
    mConfigData = readDocumentFile(file);
    mConfigLoaded = parseUrls(mConfigData);
    file.close();
}

void MainForm::downloadEnded()
{
    SettingsFile settings(mIniPath);
    if (mConfigLoaded)
        takeFreshConfig(settings);
    else
        fallBackToStoredConfig(settings);

    const int kind = mTabs->mCurrentIndex;
    mManualsForm->connTypeChanged(kind);
    enableConfigControls();
    showAnnouncement();
    testVersion();
    if (mGroupsChanged[kind]) {
        mGroupsChanged[kind] = false;
        ui->labRightButton->playHoveredAnim(linksChangedBlinkTicks);
    }
}

void MainForm::downloadNext()
{
    if (mDownloadState == 2)
        return;
    ++mDownloadState;
    if (mDownloadState == 1) {
        mConfigLoaded = false;
        mConfigData = QByteArray();
        QNetworkReply *reply = mDownload.get(mHost);
        connect(reply, SIGNAL(error(QNetworkReply::NetworkError)), this,
                SLOT(downloadError(QNetworkReply::NetworkError)));
    } else if (mDownloadState == 2) {
        downloadEnded();
    }
}

void MainForm::downloadFinished(QNetworkReply *reply)
{
    qDebug() << "MainForm::downloadFinished";
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qDebug() << "HTTP STATUS =" << status;
    if (status == 200) {
        // A body cut short (time-out, deadline, size bound, lost connection)
        // is no document, nor is one that came compressed: it is empty here.
        const QByteArray body = mDownload.body();
        if (mDownloadState != 1) {
            qDebug() << "INVALID STATE";
            return;
        }
        mConfigData = body;
        mConfigLoaded = parseUrls(body);
    }
    reply->deleteLater();
    downloadNext();
}

void MainForm::downloadError(QNetworkReply::NetworkError code)
{
    qDebug() << "MainForm::downloadError";
    Q_UNUSED(code)
    // The size bound and the refusal have said so already.
    if (mDownload.end() == ConfigDownload::End::DeadlinePassed)
        qDebug() << "DOWNLOAD DEADLINE PASSED after" << configDeadlineMs() << "ms";
    else if (mDownload.end() == ConfigDownload::End::TimedOut)
        qDebug() << "DOWNLOAD TIMED OUT after" << mDownload.timeoutMs() << "ms";
    mDownloadState = 1;
}

bool MainForm::parseUrls(QByteArray document)
{
    const RemoteConfig config = readRemoteConfig(document);
    config.applyTemplates(mDefApp, mDefRdp);
    if (config.stage != RemoteConfig::Complete)
        return false;
    mVer = config.ver;
    mAnon = config.anon;
    mVerMsg = config.verMsg;
    mManualsForm->setSiteUrl(config.urlSite);
    mUrlPersona = config.urlPersona;
    mManualsForm->clearGroups();
    for (const LinkGroup &group : config.groups)
        mManualsForm->addGroup(group.kind, group.name, group.titles, group.urls);
    mManualsForm->reCreate();
    return config.isRead();
}

QVector<QByteArray> MainForm::genConfigHash(QByteArray document)
{
    return remoteConfigDigests(document);
}

void MainForm::takeFreshConfig(QSettings &settings)
{
    const QByteArray previous = settings.contains(QLatin1String(storedConfigKey))
                                    ? storedConfig(settings)
                                    : builtInConfig();
    const QVector<QByteArray> oldDigests = genConfigHash(previous);
    const QVector<QByteArray> newDigests = genConfigHash(mConfigData);
    for (int kind = 0; kind < 3; ++kind)
        mGroupsChanged[kind] = oldDigests[kind] != newDigests[kind];
    settings.setValue(QLatin1String(storedConfigKey), mConfigData.toBase64());
}

void MainForm::fallBackToStoredConfig(QSettings &settings)
{
    if (!settings.contains(QLatin1String(storedConfigKey)))
        settings.setValue(QLatin1String(storedConfigKey), builtInConfig().toBase64());
    parseUrls(storedConfig(settings));
}

void MainForm::enableConfigControls()
{
    setConfigControlsEnabled(*ui, true);
}

void MainForm::showAnnouncement()
{
    if (mAnon.isEmpty())
        return;
    AnonForm::showHtml(this, mAnon);
    mAnon = QString();
}

void MainForm::testVersion()
{
    // Any other text asks for the update, an older or differently written one too.
    if (mVer.compare(QLatin1String(korvel_config::appVersion), Qt::CaseSensitive) == 0)
        return;
    AnonForm::showHtml(this,
                       mVerMsg.isEmpty()
                           ? tr("<h1>Требуется обновление</h1><hr /><p>Обновите программу.</p>")
                           : mVerMsg);
}
