#pragma once

#include <QUrl>

#include <functional>

namespace arv {

/// Opens a web address in the user's browser: the desktop application sets the real opener,
/// vesk one that reports the address. True when it was opened.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);
/// Opens the address through the opener set; without one (or when it fails) the address is
/// shown in a message so that the user can copy it, and the result is false.
bool apriIndirizzo(const QUrl& url);

} // namespace arv
