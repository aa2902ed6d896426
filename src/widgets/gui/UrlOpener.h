#pragma once

#include <QUrl>

#include <functional>

namespace vesk {

// Hands documents and links to the desktop (QDesktopServices). Tests replace the handler to see
// what would have been opened.
using UrlHandler = std::function<bool(const QUrl& url)>;

bool openUrl(const QUrl& url);
// Returns the previous handler; an empty handler restores the desktop.
UrlHandler setUrlHandler(UrlHandler handler);

} // namespace vesk
