/*
 * Builds the parameter window that prints sales documents of one type and registers one such
 * window per type. The fields set a date range, a year, a series, a number range and a customer
 * range. documentiSelezionati turns these values into conditions on the head table of the chosen
 * type and reads the matching keys, ordered by year, series and number. preparaStampa hands those
 * keys to the sales document report, or shows an error and returns nothing when no document
 * matches. Each registered factory captures its own document type, so every window prints only
 * that type.
 */
#include "stampadocumenti.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "host/print/condizioni.h"
#include "host/sales/totalidocumento.h"
#include "host/window/windowregistry.h"
#include "platform/sqlquery.h"
#include "saleswindows.h"

namespace arv {

namespace {

FieldSet campiStampaDocumenti() {
    FieldDef da = lookupField("IdCliente", "Da cliente", "Clienti", "IdConto", "RagioneSociale");
    FieldDef a = lookupField("IdClienteA", "A cliente", "Clienti", "IdConto", "RagioneSociale");
    for (FieldDef* f : {&da, &a}) {
        // Both bounds limit their lookup list to accounts whose IdContoTp is "CL". The loop edits
        // the local copies before they go into the set, so the restriction must be set here, ahead
        // of the return.
        f->lookup.where = {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}};
        f->lookup.anyCode = true; // a bound need not be a customer
    }
    return FieldSet{dateField("DataDa", "Da data"),
                    dateField("DataA", "A data"),
                    integerField("Anno", "Anno"),
                    integerField("Serie", "Serie"),
                    integerField("NumeroDa", "Da numero"),
                    integerField("NumeroA", "A numero"),
                    da,
                    a};
}

} // namespace

TFHostStampaDocumenti::TFHostStampaDocumenti(TipoDocumentoVendita tipo)
    : TFDBChildParsStampa(campiStampaDocumenti()), m_tipo(tipo) {
}

QList<int> TFHostStampaDocumenti::documentiSelezionati() const {
    // The document type chooses the head table (testa) and its key column (chiave) that the query
    // below reads.
    const TabelleTotali* t = tabelleTotali(static_cast<int>(m_tipo));
    CondizioniStampa c;
    c.dateIntervallo(QStringLiteral("T.DataDocumento"), value(QStringLiteral("DataDa")),
                     value(QStringLiteral("DataA")));
    // Year, series and numbers: 0 (or empty) leaves them open.
    c.intervalloDa(QStringLiteral("T.Anno"), value(QStringLiteral("Anno")),
                   value(QStringLiteral("Anno")), 1);
    // Year and series pass the same value as both bounds, while the number has a separate lower
    // and upper bound.
    c.intervalloDa(QStringLiteral("T.Serie"), value(QStringLiteral("Serie")),
                   value(QStringLiteral("Serie")), 1);
    c.intervalloDa(QStringLiteral("T.Numero"), value(QStringLiteral("NumeroDa")),
                   value(QStringLiteral("NumeroA")), 1);
    c.intervallo(QStringLiteral("T.IdCliente"), value(QStringLiteral("IdCliente")),
                 value(QStringLiteral("IdClienteA")));
    // Where::apply fills the brace-wrapped WHERE and ORDER BY parts with the conditions and with
    // the year, series and number ordering, and that ordering is the print order.
    const QString sql = QStringLiteral("SELECT T.%1 AS k FROM %2 T{ WHERE XWHERE}"
                                       "{ ORDER BY XORDERBY}")
                            .arg(t->chiave, t->testa);
    SqlQuery q(host().db(),
               Where::apply(sql, c.where(), QStringLiteral("T.Anno, T.Serie, T.Numero")));
    // The condition values are bound after the SQL text is built, using the same condition object
    // that produced the WHERE clause.
    q.bind(c.where()).exec();
    QList<int> keys;
    while (q.next())
        keys << q.integer(QStringLiteral("k"));
    return keys;
}

// An empty pointer tells the caller there is nothing to print, and the error message has already
// been shown.
std::unique_ptr<Report> TFHostStampaDocumenti::preparaStampa() {
    const QList<int> keys = documentiSelezionati();
    if (keys.isEmpty()) {
        KMessage(nessunDocumentoText(), MsgType::Error);
        return {};
    }
    return reportDocumentiVendita(host(), m_tipo, keys);
}

void registerSalesPrintWindows() {
    const struct {
        const char* code;
        const char* caption;
        TipoDocumentoVendita tipo;
    } windows[] = {
        {"HOSTSTAMPAFATTURE", "Stampa fatture", TipoDocumentoVendita::Fattura},
        {"HOSTSTAMPABOLLE", "Stampa documenti di trasporto", TipoDocumentoVendita::Bolla},
        {"HOSTSTAMPAOFFERTE", "Stampa offerte", TipoDocumentoVendita::Offerta},
    };
    WindowRegistry& r = WindowRegistry::instance();
    for (const auto& w : windows) {
        // The type is copied out of the local table so the lambda captures it by value. The
        // factory runs after this function returns, when the table no longer exists.
        const TipoDocumentoVendita tipo = w.tipo;
        // The class name adds the code's text after its first ten characters to the base name. For
        // example, "HOSTSTAMPAFATTURE".mid(10) is "FATTURE", which gives
        // "TFHostStampaDocumentiFATTURE".
        r.add(QString::fromLatin1(w.code),
              WindowClass{QStringLiteral("TFHostStampaDocumenti") +
                              QString::fromLatin1(w.code).mid(10),
                          QString::fromLatin1(w.caption),
                          [tipo] {
                              return std::unique_ptr<WindowController>(
                                  std::make_unique<TFHostStampaDocumenti>(tipo));
                          }},
              OpenMode::Document, salesMenuArea());
    }
}

} // namespace arv
