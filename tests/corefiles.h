#pragma once

// Small file and message utilities of the core tests.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <sys/stat.h>

// The permission bits of path itself (a symbolic link is not followed); -1
// when there is nothing at path.
inline int fileMode(const QString &path)
{
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Collects every debug and warning line while it lives, and passes them on.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        messages().clear();
        previous() = qInstallMessageHandler(record);
    }
    ~MessageRecorder() { qInstallMessageHandler(previous()); }

    static QStringList &messages()
    {
        static QStringList lines;
        return lines;
    }

private:
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }

    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        messages() << message;
        previous()(type, context, message);
    }
};
