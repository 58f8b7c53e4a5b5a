/*
 * Keeps the profile list in the settings value "conns" as a cipher envelope around the stored-form
 * profile stream, and seeds two demo profiles on a first start. loadStoredProfiles decodes the
 * value through decode, which keeps at most maxProfiles profiles but counts them all. A value that
 * is cut or unreadable is copied beside the settings file by keepConnsCopy before anything can
 * overwrite it. storeProfiles decodes the current value again only to count it, so a longer list
 * written since the load is also copied before encodeConns replaces it.
 */
#include "core/profilestore.h"

#include "core/globals.h"
#include "core/settingsfile.h"
#include "core/xorchaincipher.h"
#include "korvel_config.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtDebug>

namespace {

const char connsKey[] = "conns";
const char demoCreatedKey[] = "demoCreated";
const char demoName[] = "Demo Profile";
// The copy's name carries the first 16 hexadecimal digits of the SHA-256, that is its first 64
// bits, which keeps the file name short.
constexpr int backupDigestDigits = 16;

// Six null strings whose fields are then set, so that the tariff of the
// server profile stays null.
ConnInfo demoProfile(const char *kind, const char *tariff, const char *address, const char *login,
                     const char *password)
{
    // The list is filled with ProfileField::Count null strings so that every index assigned below
    // exists; operator[] on a shorter list would be out of range.
    ConnInfo info;
    for (int i = 0; i < ProfileField::Count; ++i)
        info << QString();
    info[ProfileField::Name] = QString::fromUtf8(demoName);
    info[ProfileField::Kind] = QString::fromUtf8(kind);
    // Only the 1C profile passes a tariff. The server profile passes nullptr and keeps a null
    // string, which the stream writes as null rather than empty.
    if (tariff)
        info[ProfileField::Tariff] = QString::fromUtf8(tariff);
    info[ProfileField::Address] = QString::fromUtf8(address);
    info[ProfileField::Login] = QString::fromUtf8(login);
    info[ProfileField::Password] = QString::fromUtf8(password);
    return info;
}

// A selection must lie within the stored list and within the rowCount rows shown, and its record
// must hold all six fields. For example, row 3 with rowCount 3 fails even when profiles holds 5.
bool isUsableSelection(int row, const QList<ConnInfo> &profiles, int rowCount)
{
    return row >= 0 && row < profiles.size() && row < rowCount &&
           isCompleteProfile(profiles.at(row));
}

QString reportKept(const char *what, const QString &iniPath, const QByteArray &value)
{
    // An empty path means the copy could not be written, so the debug line names the settings file
    // instead.
    const QString copy = keepConnsCopy(iniPath, value);
    if (copy.isEmpty())
        qDebug() << "conns" << what << "could not be kept beside"
                 << QDir::toNativeSeparators(iniPath);
    else
        qDebug() << "conns" << what << "kept in" << QDir::toNativeSeparators(copy);
    return copy;
}

// decodeConns, taking the first keep profiles.
ConnsValue decode(const QByteArray &value, QList<ConnInfo> &profiles, QVector<int> &selected,
                  int keep, int *count)
{
    if (count)
        *count = 0;
    profiles.clear();
    selected.clear();
    if (value.isEmpty())
        return ConnsValue::Absent;
    // A value shorter than an envelope leaves the cipher's error untouched.
    constexpr int envelopeHeader = 3;
    if (value.size() < envelopeHeader)
        return ConnsValue::Unreadable;
    XorChainCipher cipher(korvel_config::profileCipherKey);
    const QByteArray plain = cipher.decrypt(value);
    // The program never stores an envelope of empty data.
    if (cipher.lastError() != XorChainCipher::ErrorNone || plain.isEmpty())
        return ConnsValue::Unreadable;
    if (!readConnsPlainText(plain, profiles, selected, keep, count))
        return ConnsValue::Unreadable;
    return ConnsValue::Readable;
}

// How many profiles a stored value holds; 0 when it is absent or unreadable.
int storedProfileCount(const QByteArray &value)
{
    QList<ConnInfo> profiles;
    QVector<int> selected;
    int count = 0;
    // With keep 0, readProfiles checks every record without keeping any, so only the count comes
    // back. An absent or unreadable value leaves count at 0.
    decode(value, profiles, selected, 0, &count);
    return count;
}

} // namespace

ConnsValue decodeConns(const QByteArray &value, QList<ConnInfo> &profiles, QVector<int> &selected,
                       int *count)
{
    // The cap is applied here, so callers never receive more than maxProfiles profiles, however
    // long the stored list is.
    return decode(value, profiles, selected, maxProfiles, count);
}

QByteArray encodeConns(const QList<ConnInfo> &profiles, const QVector<int> &selected)
{
    return XorChainCipher(korvel_config::profileCipherKey)
        .encrypt(writeConnsPlainText(profiles, selected));
}

bool storeProfiles(QSettings &settings, const QList<ConnInfo> &profiles,
                   const QVector<int> &selected)
{
    // A load kept the copy already; a value someone put there since gets
    // its own before it goes.
    const QByteArray value = settings.value(QLatin1String(connsKey)).toByteArray();
    const int stored = storedProfileCount(value);
    // Only a stored count above maxProfiles can have been cut by a load. A copy that already
    // exists for the same bytes counts as kept, so repeated saves do not write it again.
    if (stored > maxProfiles && keepConnsCopy(settings.fileName(), value).isEmpty()) {
        qDebug("conns not written: the stored list holds %d profiles, more than the %d loaded, "
               "and no copy of it could be kept",
               stored, maxProfiles);
        return false;
    }
    settings.setValue(QLatin1String(connsKey), encodeConns(profiles, selected));
    return true;
}

QList<ConnInfo> demoProfiles()
{
    using namespace korvel_config;
    return {demoProfile("0", "1", demo1cAddress, demo1cLogin, demo1cPassword),
            demoProfile("1", nullptr, demoSrvAddress, demoSrvLogin, demoSrvPassword)};
}

bool isCompleteProfile(const ConnInfo &info)
{
    return info.size() >= ProfileField::Count;
}

int tariffIndex(const ConnInfo &info)
{
    if (info.size() <= ProfileField::Tariff)
        return 0;
    // Base 10 and toInt's 0 on failure mean "1" and "2" give 1, while "0", "00", "abc" and empty
    // text give 0.
    return info.at(ProfileField::Tariff).toInt(nullptr, 10) == 0 ? 0 : 1;
}

QVector<int> checkedSelections(QVector<int> selected, const QList<ConnInfo> &profiles, int rowCount)
{
    // Padding first lets at(0) and at(1) be read safely; for example {5} becomes {5, -1} before
    // the check.
    while (selected.size() < 2)
        selected << -1;
    for (int page = 0; page < 2; ++page) {
        if (!isUsableSelection(selected.at(page), profiles, rowCount))
            selected[page] = -1;
    }
    return selected;
}

QString keepConnsCopy(const QString &iniPath, const QByteArray &value)
{
    // The name comes from the value's bytes, so the same value maps to the same file, and
    // writeNewPrivateFile is tried only when no file is there yet.
    const QByteArray digest = QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex();
    const QString copy = iniPath + QLatin1String(".conns-") +
                         QString::fromLatin1(digest.left(backupDigestDigits)) +
                         QLatin1String(".bak");
    if (QFileInfo(copy).isFile() || writeNewPrivateFile(copy, value))
        return copy;
    return QString();
}

StoredProfiles loadStoredProfiles(QSettings &settings, const QString &iniPath)
{
    StoredProfiles store;
    const QByteArray value = settings.value(QLatin1String(connsKey)).toByteArray();
    // storedCount receives the full length while profiles gets at most maxProfiles; cut() compares
    // the two.
    switch (decodeConns(value, store.profiles, store.selected, &store.storedCount)) {
    case ConnsValue::Readable:
        if (store.cut()) {
            qDebug("conns holds %d profiles: the first %d are loaded", store.storedCount,
                   maxProfiles);
            // Only the cut case records the copy's path in the store; the unreadable case below
            // only logs it.
            store.fullListCopy = reportKept("in full,", iniPath, value);
        }
        break;
    case ConnsValue::Unreadable:
        reportKept("unreadable,", iniPath, value);
        break;
    case ConnsValue::Absent:
        // An absent value with demoCreated set means "conns" was removed after the demo pair had
        // been seeded once, so the store stays empty.
        if (settings.value(QLatin1String(demoCreatedKey), false).toBool())
            break;
        store.profiles = demoProfiles();
        store.selected = {0, 1};
        settings.setValue(QLatin1String(demoCreatedKey), true);
        // Only demoCreated was written into settings here, not "conns", so seeded tells the caller
        // the profiles still have to be saved.
        store.seeded = true;
        break;
    }
    return store;
}
