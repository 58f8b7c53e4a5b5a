#pragma once

// What the main window's control, connection and profile tests share: the
// settings file with its enciphered profile list, the form's widgets by
// object name, and a window made after the settings were written.
#include "korvel_config.h"
#include "mainform.h"
#include "profilestream.h"
#include "xorchaincipher.h"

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

template <typename T> T *child(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

} // namespace mainformtest
