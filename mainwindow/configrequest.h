#pragma once

#include <QtGlobal>

class QNetworkRequest;
class QString;

// The one request of the configuration road and its bounds.
namespace ConfigRequest {
// A server that accepts the connection and never answers must not keep the
// connect buttons disabled: after this long without data the reply ends as
// failed and the stored or built-in copy is used.
constexpr int transferTimeoutMs = 15000;
} // namespace ConfigRequest

// GET of host followed directly by "config2.json", parsed tolerantly, with
// the transfer time-out. Redirects are not followed.
QNetworkRequest configRequest(const QString &host);

// Tests shorten the time-out; 0 or less restores transferTimeoutMs.
void setConfigTransferTimeoutForTests(int msec);
