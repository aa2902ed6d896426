/*
 * Sends each URL to one replaceable handler kept in a function-local static; while that handler is
 * empty, the desktop opens it.
 */
#include "widgets/gui/UrlOpener.h"

#include <QDesktopServices>

namespace vesk {

namespace {
UrlHandler& handler() {
    static UrlHandler h;
    return h;
}
} // namespace

bool openUrl(const QUrl& url) {
    if (handler())
        return handler()(url);
    return QDesktopServices::openUrl(url);
}

UrlHandler setUrlHandler(UrlHandler h) {
    UrlHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace vesk
