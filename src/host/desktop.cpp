/*
 * Keeps one process-wide URL opener and opens addresses through it. It falls back to a warning
 * message that shows the fully encoded address.
 */
#include "desktop.h"

#include "kmessage.h"

namespace arv {

namespace {
UrlOpener& opener() {
    static UrlOpener o;
    return o;
}
} // namespace

void setUrlOpener(UrlOpener o) {
    opener() = std::move(o);
}

bool apriIndirizzo(const QUrl& url) {
    if (opener() && opener()(url))
        return true;
    KMessage(QStringLiteral("Impossibile aprire l'indirizzo:\n%1").arg(url.toString(QUrl::FullyEncoded)),
             MsgType::Warning);
    return false;
}

} // namespace arv
