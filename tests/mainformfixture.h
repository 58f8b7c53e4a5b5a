#pragma once

// What the main window's control, connection and profile tests share: the
// settings file with its enciphered profile list, the form's widgets by
// object name, and a window made after the settings were written.
#include "configroadfixture.h"
#include "korvel_config.h"
#include "mainwindow/mainform.h"
#include "core/profilestream.h"
#include "core/xorchaincipher.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QWidget>

namespace mainformtest {

inline QString iniPath()
{
    return QDir::homePath() + QStringLiteral("/korvelrdp.ini");
}

inline ConnInfo profile(const QString &name, const QString &kind, const QString &tariff,
                        const QString &address, const QString &login,
                        const QString &password = QStringLiteral("secret"))
{
    return ConnInfo{name, kind, tariff, address, login, password};
}

// A settings file holding exactly these profiles and selections; the demo
// profiles are not made on top of them.
inline void writeStore(const QList<ConnInfo> &profiles, const QVector<int> &selected)
{
    QFile::remove(iniPath());
    QSettings settings(iniPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("demoCreated"), true);
    if (profiles.isEmpty() && selected.isEmpty())
        return;
    settings.setValue(QStringLiteral("conns"),
                      XorChainCipher(korvel_config::profileCipherKey)
                          .encrypt(writeConnsPlainText(profiles, selected)));
}

// What the settings file holds now under "conns".
struct Store
{
    bool ok = false;
    QList<ConnInfo> profiles;
    QVector<int> selected;
};

inline Store readStore()
{
    Store store;
    QSettings settings(iniPath(), QSettings::IniFormat);
    const QByteArray envelope = settings.value(QStringLiteral("conns")).toByteArray();
    const QByteArray plain = XorChainCipher(korvel_config::profileCipherKey).decrypt(envelope);
    store.ok = !envelope.isEmpty() && readConnsPlainText(plain, store.profiles, store.selected);
    return store;
}

inline QVariant storedValue(const QString &key)
{
    QSettings settings(iniPath(), QSettings::IniFormat);
    return settings.value(key);
}

// A configuration document: the built-in one, with the two templates replaced
// when given and the links of changedKind changed when it is 0 to 2.
inline QByteArray configDocument(const QByteArray &defApp = QByteArray(),
                                 const QByteArray &defRdp = QByteArray(), int changedKind = -1)
{
    QJsonObject object = configroad::builtInObject();
    if (!defApp.isNull())
        object.insert(QStringLiteral("defApp"), QString::fromLatin1(defApp.toBase64()));
    if (!defRdp.isNull())
        object.insert(QStringLiteral("defRdp"), QString::fromLatin1(defRdp.toBase64()));
    if (changedKind >= 0)
        object = configroad::withChangedLinks(object, changedKind);
    return configroad::documentOf(object);
}

// A window started with "--config" on a file holding document: the
// configuration's end step has run when the constructor returns, so the
// connect buttons, the profile list and the side-panel button are enabled.
inline MainForm *windowWithConfig(const QString &folder, const QByteArray &document)
{
    const QString path = folder + QStringLiteral("/config.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
        return nullptr;
    file.close();
    static QByteArray arguments[3];
    static char *argv[4];
    arguments[0] = "korvelia";
    arguments[1] = "--config";
    arguments[2] = QFile::encodeName(path);
    for (int i = 0; i < 3; ++i)
        argv[i] = arguments[i].data();
    argv[3] = nullptr;
    return new MainForm(3, argv);
}

template <typename T> T *child(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

} // namespace mainformtest
