#pragma once

#include <QtGlobal>

class QNetworkReply;
class QNetworkRequest;
class QString;

// The one request of the configuration road and its bounds.
namespace ConfigRequest {
// A server that accepts the connection and never answers must not keep the
// connect buttons disabled: after this long without data the reply ends as
// failed and the stored or built-in copy is used.
constexpr int transferTimeoutMs = 15000;
// The time-out above restarts with every byte, so a server that trickles its
// answer would hold the controls back for ever. The whole download (the
// document is some 20 KB) must be over this long after the request was sent;
// otherwise it ends as failed like any other.
constexpr int deadlineMs = 30000;
} // namespace ConfigRequest

// GET of host followed directly by "config2.json", parsed tolerantly, with
// the transfer time-out. Redirects are not followed. The body is asked for
// as it is (no compression), so that its size on the wire is what is held.
QNetworkRequest configRequest(const QString &host);

// Tests shorten the time-out; 0 or less restores transferTimeoutMs.
void setConfigTransferTimeoutForTests(int msec);

// The overall deadline of a download: deadlineMs unless a test shortened it.
int configDeadlineMs();
// Tests shorten the deadline; 0 or less restores deadlineMs.
void setConfigDeadlineForTests(int msec);

// Aborts reply once configDeadlineMs() have passed from now, unless it has
// finished by then. The timer lives with the reply.
void startConfigDeadline(QNetworkReply *reply);
// True when startConfigDeadline's timer ended this reply.
bool configDeadlinePassed(const QNetworkReply *reply);
