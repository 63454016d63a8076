/*
 * Keeps a process-wide table of document prints keyed by upper-case code; lookups take the code up
 * to any ';' and upper-case it, so "hostfatture;x" finds HOSTFATTURE.
 */
#include "stamparegistry.h"

#include "documentivendita.h"

#include <QHash>

namespace arv {

namespace {

QHash<QString, StampaDocumentoDef>& registry() {
    static QHash<QString, StampaDocumentoDef> r;
    return r;
}

} // namespace

void registraStampaDocumento(const StampaDocumentoDef& def) {
    // The same code again replaces the earlier entry.
    registry().insert(def.codice.toUpper(), def);
}

const StampaDocumentoDef* stampaDocumento(const QString& codice) {
    const auto it = registry().constFind(codice.section(QLatin1Char(';'), 0, 0).toUpper());
    return it == registry().constEnd() ? nullptr : &it.value();
}

QStringList codiciStampeDocumento() {
    // Sorted, so the list does not follow hash order.
    QStringList out = registry().keys();
    out.sort();
    return out;
}

void registraStampeHost() {
    // The static's initializer runs once even across threads, so the three host prints register
    // one time however often this is called; each entry's function passes its type, key and target
    // to stampaDocumentoVendita.
    static const bool done = [] {
        const auto add = [](const char* code, const char* key, const char* file,
                            TipoDocumentoVendita tipo) {
            registraStampaDocumento({QString::fromLatin1(code), QString::fromLatin1(key),
                                     QString::fromLatin1(file),
                                     [tipo](Host& host, int k, const PrintTarget& target) {
                                         stampaDocumentoVendita(host, tipo, k, target);
                                     }});
        };
        add("HOSTFATTURE", "KFattCliT", "Fattura", TipoDocumentoVendita::Fattura);
        add("HOSTBOLLE", "KBolleCliT", "DDT", TipoDocumentoVendita::Bolla);
        add("HOSTOFFERTE", "KOfferteCliT", "Offerta", TipoDocumentoVendita::Offerta);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace arv
