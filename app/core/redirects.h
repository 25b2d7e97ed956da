#pragma once

class QString;
class QUrl;

namespace quilvo {

// An http(s) address with a host: the only kind fetched from outside the service.
bool isWebAddress(const QUrl& url);

// A status that sends the client on to the address in its Location header.
bool isRedirectStatus(int status);

// Whether a redirect from `from` may be followed to `to`: only to an http(s) address with a host,
// and never from https down to plain http, where anyone on the way could read or change the rest.
bool isSafeRedirect(const QUrl& from, const QUrl& to);

// Why a download does not follow its redirect from `from` to `to`, the `followed`-th on its way
// to the file: past `limit`, or not safe. Empty when it may.
QString downloadRedirectRefusal(const QUrl& from, const QUrl& to, int followed, int limit);

} // namespace quilvo
