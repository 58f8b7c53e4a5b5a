#pragma once

#include <functional>

class QString;
class QUrl;

// Addresses that come from the downloaded configuration or from a message's
// HTML are handed to the system only when they name a web page or a mail
// address: the schemes http, https and mailto. Any other (file:, a UNC path,
// an application protocol, a relative address) is logged and dropped.
bool isOpenableUrl(const QUrl &url);

// Opens url with the system's default handler when isOpenableUrl allows it.
// Returns what the handler returned, or false when the address was refused.
bool openExternalUrl(const QUrl &url);

// The same for an address in text form, parsed in tolerant mode.
bool openExternalUrl(const QString &address);

// Tests put a recording opener in place of the system's; an empty function
// restores the system's.
void setUrlOpenerForTests(std::function<bool(const QUrl &)> opener);
