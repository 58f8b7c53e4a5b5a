#pragma once

// A small HTTP server on 127.0.0.1 for the configuration download: it answers
// every request the way the test set, and records what was asked.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <atomic>

class HttpFixture : public QTcpServer
{
    Q_OBJECT
public:
    enum class Mode {
        Answer,  // the status line, headers and body set by answer()
        Silent,  // reads the request and never writes anything
        Garbage, // writes bytes that are no HTTP answer, then closes
        Endless, // a 200 whose body never ends: writes as fast as it is read
        Chunked, // the same, framed as chunks of a chunked transfer
        Trickle, // a 200 whose announced body comes one byte at a time
        EndlessHead, // a status line, then header lines for ever, as fast as they are read
        Hold,    // writes the bytes set by hold(), then keeps the connection open
    };

    explicit HttpFixture(QObject *parent = nullptr) : QTcpServer(parent)
    {
        connect(this, SIGNAL(newConnection()), this, SLOT(onNewConnection()));
    }

    bool start() { return listen(QHostAddress::LocalHost, 0); }

    // What the settings key "host" holds to reach this server.
    QString baseUrl(const QString &path = QStringLiteral("/dovave/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

    void answer(int status, const QByteArray &body,
                const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        mMode = Mode::Answer;
        mStatus = status;
        mBody = body;
        mHeaders = headers;
    }
    void silent() { mMode = Mode::Silent; }
    void garbage(const QByteArray &bytes)
    {
        mMode = Mode::Garbage;
        mBody = bytes;
    }
    void endless() { mMode = Mode::Endless; }
    void endlessHead() { mMode = Mode::EndlessHead; }
    // Writes bytes and then neither writes nor closes: only the client can end it.
    void hold(const QByteArray &bytes)
    {
        mMode = Mode::Hold;
        mBody = bytes;
    }
    void endlessChunked() { mMode = Mode::Chunked; }
    // Announces body's length, then writes one byte of it every intervalMs.
    void trickle(const QByteArray &body, int intervalMs)
    {
        mMode = Mode::Trickle;
        mBody = body;
        mTrickleMs = intervalMs;
    }

    // The value of header name (case-insensitive) in request number index;
    // null when that request did not carry it.
    QByteArray requestHeader(int index, const QByteArray &name) const
    {
        const QList<QByteArray> lines = requestHeads.value(index).split('\n');
        for (const QByteArray &line : lines) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }

    // Speaks TLS with this certificate (the client is expected to refuse it).
    void useTls(const QSslCertificate &certificate, const QSslKey &key)
    {
        mCertificate = certificate;
        mKey = key;
    }

    // Request lines ("GET /dovave/config2.json HTTP/1.1"), one per request.
    QStringList requests;
    // The whole head of each request: request line and header lines.
    QList<QByteArray> requestHeads;
    // Bytes of an endless body written so far; may be read from another
    // thread while the server runs on a thread of its own.
    std::atomic<qint64> endlessWritten{0};
    // Bytes of endless header lines written so far.
    qint64 headWritten = 0;
    // Bytes of a trickled body written so far.
    qint64 trickleWritten = 0;
    // Connections accepted, and closed by the client.
    int connections = 0;
    int closedByClient = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        if (mCertificate.isNull()) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(mCertificate);
        socket->setPrivateKey(mKey);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }

private slots:
    void onNewConnection()
    {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, SIGNAL(readyRead()), this, SLOT(onReadyRead()));
            connect(socket, SIGNAL(disconnected()), this, SLOT(onDisconnected()));
        }
    }

    void onReadyRead()
    {
        auto *socket = qobject_cast<QTcpSocket *>(sender());
        QByteArray &buffer = mPending[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requests << QString::fromLatin1(buffer.left(buffer.indexOf("\r\n")));
        requestHeads << buffer.left(end);
        buffer.clear();
        respond(socket);
    }

    void onDisconnected()
    {
        auto *socket = qobject_cast<QTcpSocket *>(sender());
        mPending.remove(socket);
        ++closedByClient;
        socket->deleteLater();
    }

    void writeMoreEndless(qint64)
    {
        auto *socket = qobject_cast<QTcpSocket *>(sender());
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0)
            return;
        const QByteArray chunk(64 * 1024, ' ');
        if (mMode == Mode::Chunked)
            socket->write(QByteArray::number(chunk.size(), 16) + "\r\n");
        endlessWritten += socket->write(chunk);
        if (mMode == Mode::Chunked)
            socket->write("\r\n");
    }

    void writeMoreHead(qint64)
    {
        auto *socket = qobject_cast<QTcpSocket *>(sender());
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0)
            return;
        QByteArray lines;
        for (int i = 0; i < 1024; ++i)
            lines += "X-Korvel-Pad: " + QByteArray(48, 'p') + "\r\n";
        headWritten += socket->write(lines);
    }

    void writeNextTrickle()
    {
        auto *timer = qobject_cast<QTimer *>(sender());
        auto *socket = qobject_cast<QTcpSocket *>(timer->parent());
        if (socket->state() != QAbstractSocket::ConnectedState || trickleWritten >= mBody.size()) {
            timer->stop();
            return;
        }
        trickleWritten += socket->write(mBody.mid(int(trickleWritten), 1));
    }

private:
    void respond(QTcpSocket *socket)
    {
        switch (mMode) {
        case Mode::Silent:
            return;
        case Mode::Hold:
            socket->write(mBody);
            return;
        case Mode::EndlessHead:
            socket->write("HTTP/1.1 200 OK\r\n");
            connect(socket, SIGNAL(bytesWritten(qint64)), this, SLOT(writeMoreHead(qint64)));
            return;
        case Mode::Garbage:
            socket->write(mBody);
            socket->disconnectFromHost();
            return;
        case Mode::Endless:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Connection: close\r\n\r\n{\"groups\": [");
            connect(socket, SIGNAL(bytesWritten(qint64)), this, SLOT(writeMoreEndless(qint64)));
            return;
        case Mode::Chunked:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                          "c\r\n{\"groups\": [\r\n");
            connect(socket, SIGNAL(bytesWritten(qint64)), this, SLOT(writeMoreEndless(qint64)));
            return;
        case Mode::Trickle: {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(mBody.size()) + "\r\nConnection: close\r\n\r\n");
            auto *timer = new QTimer(socket);
            connect(timer, SIGNAL(timeout()), this, SLOT(writeNextTrickle()));
            timer->start(mTrickleMs);
            return;
        }
        case Mode::Answer:
            break;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(mStatus) + ' ' + reason() + "\r\n";
        for (const auto &header : mHeaders)
            head += header.first + ": " + header.second + "\r\n";
        head += "Content-Length: " + QByteArray::number(mBody.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + mBody);
        socket->disconnectFromHost();
    }

    QByteArray reason() const
    {
        switch (mStatus) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    Mode mMode = Mode::Answer;
    int mStatus = 200;
    int mTrickleMs = 0;
    QByteArray mBody;
    QList<QPair<QByteArray, QByteArray>> mHeaders;
    QHash<QTcpSocket *, QByteArray> mPending;
    QSslCertificate mCertificate;
    QSslKey mKey;
};
