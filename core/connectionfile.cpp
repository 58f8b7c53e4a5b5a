#include "core/connectionfile.h"

#include "platform/privatefile.h"
#include "platform/processlaunch.h"
#include "core/utf16le.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <ctime>

namespace {

// Each attempt is one exclusive create, so the bound keeps the launch short
// even when the temporary folder cannot be written at all.
constexpr int maxNameAttempts = 32;
constexpr quint32 nameNumberModulus = 12094324;
// The longest file name that the file systems take, in bytes of the name's
// encoded form (NAME_MAX).
constexpr int maxFileNameBytes = 255;

QString rdpFileBase(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("korvel_session_id");
    QString base = name;
    for (const QChar c : QStringLiteral("<>:\"/\\|?*"))
        base.replace(c, QLatin1Char(' '));
    // A 0 would end the path when the file is opened; no control character
    // belongs in a file name.
    for (QChar &c : base)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    return base.simplified();
}

int encodedSize(const QString &text)
{
    return QFile::encodeName(text).size();
}

// The longest start of base, in whole characters, whose encoded form takes
// at most room bytes, without a blank left at its end.
QString fittedBase(const QString &base, int room)
{
    if (encodedSize(base) <= room)
        return base;
    int used = 0;
    int end = 0;
    while (end < base.size()) {
        const bool pair = base.at(end).isHighSurrogate() && end + 1 < base.size() &&
                          base.at(end + 1).isLowSurrogate();
        const int length = pair ? 2 : 1;
        used += encodedSize(base.mid(end, length));
        if (used > room)
            break;
        end += length;
    }
    QString fitted = base.left(end);
    while (fitted.endsWith(QLatin1Char(' ')))
        fitted.chop(1);
    return fitted;
}

// "base (number)", the base shortened so that the name fits the file
// system's limit with its number.
QString rdpFileName(const QString &base, quint32 number)
{
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    return fittedBase(base, maxFileNameBytes - encodedSize(suffix)) + suffix;
}

// The first key or value that cannot stand in a line of the file; null when
// every one can.
const QString *firstUnfitText(const SettingsMap &settings)
{
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        if (!isConnectionFileText(it.key()) || !isConnectionFileText(it.value()))
            return &it.key();
    }
    return nullptr;
}

} // namespace

bool isConnectionFileText(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == 0x85 || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

QString connectionFileText(const SettingsMap &settings)
{
    QString text;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        text += it.key();
        text += it.value();
        text += QLatin1String("\r\n");
    }
    return text;
}

QByteArray connectionFileBytes(const SettingsMap &settings)
{
    return QByteArray("\xFF\xFE", 2) + utf16LeBytes(connectionFileText(settings));
}

QString makeRdpFileName(const QString &name)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(std::time(nullptr)));
    const quint32 number = quint32(qrand()) % nameNumberModulus;
    QT_WARNING_POP
    return rdpFileName(rdpFileBase(name), number);
}

QString writeConnectionFile(const SettingsMap &settings, const QString &profileName)
{
    if (const QString *key = firstUnfitText(settings)) {
        // The key is named only when it is itself fit to be shown; a value is
        // never shown, since it may be a login or a password.
        if (isConnectionFileText(*key))
            qDebug() << "connection file refused: a line break or control character in" << *key;
        else
            qDebug() << "connection file refused: a line break or control character in a key";
        return QString();
    }
    const QByteArray bytes = connectionFileBytes(settings);
    const QString folder = QDir::tempPath();
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        // Within one second the seeded name repeats, so a taken name is
        // followed by names with fresh random numbers.
        const QString name =
            attempt == 0 ? makeRdpFileName(profileName)
                         : rdpFileName(rdpFileBase(profileName),
                                       QRandomGenerator::global()->bounded(nameNumberModulus));
        const QString path = QStringLiteral("%1/%2").arg(folder, name);
        qDebug() << path;
        std::uint32_t error = 0;
        const int fd = createPrivateFile(path.toStdU16String(), error);
        if (fd < 0)
            continue;
        QFile file;
        bool written = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
                       file.write(bytes) == bytes.size() && file.flush();
        file.close();
        written = written && file.error() == QFileDevice::NoError;
        if (!written) {
            // A partial file would hand the client a damaged template.
            QFile::remove(path);
            return QString();
        }
        return path;
    }
    return QString();
}

bool launchRemoteDesktop(const SettingsMap &settings, const QString &profileName)
{
    const QString path = writeConnectionFile(settings, profileName);
    if (path.isNull())
        return false;
    std::uint32_t error = 0;
    if (startDetachedProcess(u"mstsc.exe", {path.toStdU16String()}, error))
        return true;
    // The file holds the protected password and no client will read it.
    QFile::remove(path);
    return false;
}
