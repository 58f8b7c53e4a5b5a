#pragma once

// Shared pieces of the configuration-road tests: documents made from the
// built-in copy, the settings file of the test's HOME, the message dialogs.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTextBrowser>
#include <QTimer>
#include <QVariantMap>

namespace configroad {

inline QString iniPath()
{
    return QDir::homePath() + QStringLiteral("/korvelrdp.ini");
}

inline QByteArray builtInBytes()
{
    QFile file(QStringLiteral(":/config2.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The built-in copy as a JSON object: without its byte-order mark and its raw
// line breaks (between lines, and inside base64 text where they do not count).
inline QJsonObject builtInObject()
{
    QByteArray bytes = builtInBytes();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    bytes.replace("\r\n", "");
    return QJsonDocument::fromJson(bytes).object();
}

inline QByteArray documentOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QString base64Html(const QString &html)
{
    return QString::fromLatin1(html.toUtf8().toBase64());
}

// The built-in copy with kind's links changed (kind 2 has none built in: it gets one).
inline QJsonObject withChangedLinks(QJsonObject object, int kind)
{
    QJsonArray groups = object.value(QStringLiteral("groups")).toArray();
    QJsonObject group = groups.at(kind).toObject();
    QJsonArray items = group.value(QStringLiteral("items")).toArray();
    QJsonArray urls = group.value(QStringLiteral("urls")).toArray();
    if (items.isEmpty()) {
        items.append(QStringLiteral("Новая ссылка"));
        urls.append(QStringLiteral("https://new.korvelia.example/"));
    } else {
        urls.replace(0, QStringLiteral("https://changed.korvelia.example/"));
    }
    group.insert(QStringLiteral("items"), items);
    group.insert(QStringLiteral("urls"), urls);
    groups.replace(kind, group);
    object.insert(QStringLiteral("groups"), groups);
    return object;
}

inline QJsonObject withVersion(QJsonObject object, const QString &ver, const QString &verMsgHtml)
{
    object.insert(QStringLiteral("ver"), ver);
    object.insert(QStringLiteral("verMsg"), base64Html(verMsgHtml));
    return object;
}

inline void writeSettings(const QVariantMap &values)
{
    QSettings settings(iniPath(), QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

inline QVariant readSetting(const QString &key)
{
    QSettings settings(iniPath(), QSettings::IniFormat);
    return settings.value(key);
}

// What the settings hold as the stored copy, decoded; null when there is none.
inline QByteArray storedCopy()
{
    const QVariant value = readSetting(QStringLiteral("config2.json"));
    if (!value.isValid())
        return QByteArray();
    return QByteArray::fromBase64(value.toByteArray());
}

// A port on 127.0.0.1 where nothing listens.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Closes every message dialog that opens, with its own button, and keeps the
// texts it showed, in order.
class MessageRecorder : public QObject
{
    Q_OBJECT
public:
    MessageRecorder()
    {
        connect(&mTimer, SIGNAL(timeout()), this, SLOT(look()));
        mTimer.start(20);
    }

    QStringList texts;
    QStringList htmls;

private slots:
    void look()
    {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->inherits("AnonForm") || !dialog->isVisible())
            return;
        auto *browser = dialog->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("btCancel"));
        if (!browser || !button)
            return;
        texts << browser->toPlainText();
        htmls << browser->toHtml();
        button->click();
    }

private:
    QTimer mTimer;
};

// argv for MainForm: the program name, then args as the system would give them.
class Arguments
{
public:
    explicit Arguments(const QStringList &args)
    {
        mStorage << QByteArrayLiteral("korvelia");
        for (const QString &arg : args)
            mStorage << QFile::encodeName(arg);
        for (QByteArray &bytes : mStorage)
            mPointers << bytes.data();
        mPointers << nullptr;
    }
    int argc() const { return mStorage.size(); }
    char **argv() { return mPointers.data(); }

private:
    QVector<QByteArray> mStorage;
    QVector<char *> mPointers;
};

} // namespace configroad
