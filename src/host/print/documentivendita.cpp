/*
 * Builds the print of sales documents of one type. reportDocumentiVendita reads the heads for the
 * requested keys and runs the totals engine on each one. It then completes each head's fields,
 * gathers VAT lines and instalments, and reads the rows. Four RowsSources named testa, righe, iva
 * and rate, plus the company block, are passed to a Report loaded from the type's layout. Every
 * record carries KDoc, the document key, for matching detail records to their head.
 * stampaDocumentoVendita prints one document and marks an invoice issued unless it was only
 * previewed; nomePdfDocumentoVendita proposes the file name.
 */
#include "documentivendita.h"

#include "condizioni.h"
#include "dettaglivendita.h"
#include "ditta.h"
#include "formato.h"
#include "host/host.h"
#include "host/masters/masters.h"
#include "host/sales/registroiva.h"
#include "host/sales/totalidocumento.h"
#include "platform/error.h"
#include "platform/sqlquery.h"


namespace arv {

namespace {

const TabelleTotali& tabelle(TipoDocumentoVendita tipo) {
    // A type with no totals tables throws Error, not UserError.
    const TabelleTotali* t = tabelleTotali(static_cast<int>(tipo));
    if (!t)
        throw Error(
            QStringLiteral("Tipo di documento senza stampa: %1").arg(static_cast<int>(tipo)));
    return *t;
}

QString titolo(TipoDocumentoVendita tipo) {
    // Only the three listed types have a title; any other value gives an empty text.
    switch (tipo) {
    case TipoDocumentoVendita::Fattura:
        return QStringLiteral("FATTURA");
    case TipoDocumentoVendita::Bolla:
        return QStringLiteral("DOCUMENTO DI TRASPORTO");
    case TipoDocumentoVendita::Offerta:
        return QStringLiteral("OFFERTA");
    }
    return {};
}

QString nomeTipo(TipoDocumentoVendita tipo) {
    switch (tipo) {
    case TipoDocumentoVendita::Fattura:
        return QStringLiteral("Fattura");
    case TipoDocumentoVendita::Bolla:
        return QStringLiteral("DDT");
    case TipoDocumentoVendita::Offerta:
        return QStringLiteral("Offerta");
    }
    return {};
}

QString estremi(const QVariantMap& head) {
    // The numbering text comes from numeroDocumentoVendita, using the head's Numero, Serie and
    // Anno.
    return numeroDocumentoVendita(recordValue(head, QStringLiteral("Numero")).toInt(),
                                  recordValue(head, QStringLiteral("Serie")).toInt(),
                                  recordValue(head, QStringLiteral("Anno")).toInt());
}

QString joined(const QStringList& parts, const QString& sep) {
    QStringList kept;
    // Each part is trimmed and blank parts are dropped, so {"20100", " ", "Milano"} joined with "
    // " gives "20100 Milano".
    for (const QString& p : parts) {
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    }
    return kept.join(sep);
}

QList<QVariantMap> leggiTeste(Host& host, const TabelleTotali& t, const QList<int>& keys) {
    CondizioniStampa c;
    QList<QVariant> values;
    for (int k : keys)
        values << k;
    // All the heads are read in one query with the keys bound in an IN list. With no keys,
    // nessuno's condition selects nothing.
    c.tra(QStringLiteral("T.") + t.chiave, values);
    // The LEFT JOINs keep a head without a customer, payment or destination; those fields come
    // back null.
    const QString sql =
        QStringLiteral(
            "SELECT T.*, CL.RagioneSociale AS RagioneSocialeCL, CL.Indirizzo AS IndirizzoCL, "
            "CL.IdCap AS IdCapCL, CL.Localita AS LocalitaCL, CL.IdProvincia AS IdProvinciaCL, "
            "CL.PartitaIVA AS PartitaIvaCL, CL.CodiceFiscale AS CodiceFiscaleCL, "
            "CL.EMail AS EMailCL, P.DsPagamento AS DsPagamento, "
            "D.RagioneSociale AS RagioneSocialeDD, D.Indirizzo AS IndirizzoDD, "
            "D.IdCap AS IdCapDD, D.Localita AS LocalitaDD, D.IdProvincia AS IdProvinciaDD "
            "FROM %1 T "
            "LEFT JOIN Clienti CL ON CL.IdContoTp = T.IdClienteTp AND CL.IdConto = T.IdCliente "
            "LEFT JOIN Pagamenti P ON P.IdPagamento = T.IdPagamento "
            "LEFT JOIN Destinazioni D ON D.IdContoTp = T.IdClienteTp AND "
            "D.IdConto = T.IdCliente AND D.IdDestinazione = T.IdDestinazione "
            "{WHERE XWHERE}")
            .arg(t.testa);
    return QuerySource::read(host.db(), sql, c.where());
}

/// The head's calculated fields: titles, the customer and destination blocks, the totals of
/// the engine and the amount formats of the document's currency.
void completaTesta(QVariantMap& head, TipoDocumentoVendita tipo, const RisultatoTotali& r) {
    // Reads a head field as text; a missing or null field gives an empty string.
    const auto v = [&](const char* name) {
        return recordValue(head, QString::fromLatin1(name)).toString();
    };
    head.insert(QStringLiteral("_Titolo"), titolo(tipo));
    head.insert(QStringLiteral("_Estremi"), estremi(head));
    head.insert(QStringLiteral("_Cliente"), v("RagioneSocialeCL"));
    head.insert(QStringLiteral("_IndirizzoCliente"), v("IndirizzoCL"));
    // For example "20100", "Milano" and "MI" give "20100 Milano (MI)"; the province is put in
    // parentheses only when present.
    head.insert(
        QStringLiteral("_LocalitaCliente"),
        joined({v("IdCapCL"), v("LocalitaCL"),
                v("IdProvinciaCL").isEmpty() ? QString()
                                             : QStringLiteral("(%1)").arg(v("IdProvinciaCL"))},
               QStringLiteral(" ")));
    head.insert(
        QStringLiteral("_FiscaleCliente"),
        joined(
            {v("PartitaIvaCL").isEmpty() ? QString() : QStringLiteral("P.IVA ") + v("PartitaIvaCL"),
             v("CodiceFiscaleCL").isEmpty() ? QString()
                                            : QStringLiteral("C.F. ") + v("CodiceFiscaleCL")},
            QStringLiteral("  ")));
    // The destination block appears only when the destination has a name. Its locality line has no
    // parentheses, unlike the customer's.
    const bool dest = !v("RagioneSocialeDD").isEmpty();
    head.insert(QStringLiteral("_Destinazione"),
                dest ? joined({v("RagioneSocialeDD"), v("IndirizzoDD"),
                               joined({v("IdCapDD"), v("LocalitaDD"), v("IdProvinciaDD")},
                                      QStringLiteral(" "))},
                              QStringLiteral("\n"))
                     : QString());
    head.insert(QStringLiteral("_Pagamento"),
                joined({v("IdPagamento"), v("DsPagamento")}, QStringLiteral(" - ")));
    // With DecDivisa 2 the pattern is "#,##0.00"; with 0 it is "#,##0".
    const QString fmt =
        QStringLiteral("#,##0") +
        (r.DecDivisa > 0 ? QStringLiteral(".") + QString(r.DecDivisa, QLatin1Char('0'))
                         : QString());
    head.insert(QStringLiteral("_FmtImporto"), fmt);
    head.insert(QStringLiteral("_FmtImportoVuoto"), fmt + QStringLiteral(";;#"));
    const auto dec = [](const Decimal& d) { return QVariant::fromValue(d); };
    head.insert(QStringLiteral("_TotaleMerce"), dec(r.TotaleMerce));
    head.insert(QStringLiteral("_TotaleSconti"), dec(r.TotaleMerce - r.ImpNetto[5]));
    head.insert(QStringLiteral("_TotaleImponibile"), dec(r.TotaleImponibile));
    head.insert(QStringLiteral("_TotaleIva"), dec(r.TotaleIva));
    head.insert(QStringLiteral("_TotaleSpese"), dec(r.TotaleSpese));
    head.insert(QStringLiteral("_TotaleDocumento"), dec(r.TotaleDocumento));
    head.insert(QStringLiteral("_Acconto"), dec(r.TotaleAcconti));
}

} // namespace

QString layoutDocumentoVendita(TipoDocumentoVendita tipo) {
    switch (tipo) {
    case TipoDocumentoVendita::Fattura:
        return QStringLiteral("fattura");
    case TipoDocumentoVendita::Bolla:
        return QStringLiteral("ddt");
    case TipoDocumentoVendita::Offerta:
        return QStringLiteral("offerta");
    }
    return {};
}

std::unique_ptr<Report> reportDocumentiVendita(Host& host, TipoDocumentoVendita tipo,
                                               const QList<int>& keys) {
    const TabelleTotali& t = tabelle(tipo);
    QList<QVariantMap> heads = leggiTeste(host, t, keys);
    // Fails when no keys are given or when any key is not found. A repeated key also fails: {5, 5}
    // reads one head against two keys.
    if (heads.size() != keys.size() || keys.isEmpty())
        throw UserError(QStringLiteral("Documento non trovato"));
    // The documents in the order asked.
    std::stable_sort(heads.begin(), heads.end(), [&](const QVariantMap& a, const QVariantMap& b) {
        return keys.indexOf(recordValue(a, t.chiave).toInt()) <
               keys.indexOf(recordValue(b, t.chiave).toInt());
    });

    Masters masters(host);
    // One engine serves every document in the report.
    TotaliDocumento engine(masters, host.config());
    QList<QVariantMap> iva, rate;
    QHash<QString, QString> modalita;
    for (QVariantMap& head : heads) {
        const int k = recordValue(head, t.chiave).toInt();
        head.insert(QStringLiteral("KDoc"), k);
        // The engine reads the document again on its own; its testa supplies the payment, customer
        // and date used below.
        const auto [testa, righe] = engine.leggi(static_cast<int>(tipo), k);
        const RisultatoTotali r = engine.calcola(testa, righe);
        completaTesta(head, tipo, r);
        if (tipo == TipoDocumentoVendita::Bolla) {
            head.insert(QStringLiteral("_CausaleTrasporto"),
                        dettagli_vendita::causaleTrasporto(
                            host.db(), recordValue(head, QStringLiteral("IdCausaleTrasp")).toString()));
            // SQLite gives the date as ISO text, PostgreSQL as a date: both convert.
            const QDate inizio = recordValue(head, QStringLiteral("DataInizioTrasp")).toDate();
            head.insert(QStringLiteral("_InizioTrasporto"),
                        joined({inizio.isValid() ? inizio.toString(QStringLiteral("dd/MM/yyyy"))
                                                 : QString(),
                                recordValue(head, QStringLiteral("OraInizioTrasp")).toString()},
                               QStringLiteral(" ")));
        }
        head.insert(QStringLiteral("_Bonifico"),
                    dettagli_vendita::bonifico(
                        host.db(), testa.IdPagamento,
                        recordValue(head, QStringLiteral("IdContoBonifici")).toString()));
        for (const IvaTotali& e : r.Iva) {
            iva.append({{QStringLiteral("KDoc"), k},
                        {QStringLiteral("IdIva"), e.IdIva},
                        {QStringLiteral("DsIva"),
                         dettagli_vendita::testoIva(
                             host.db(), e.IdIva, recordValue(head, QStringLiteral("KLettera")).toInt(),
                             testa.IdClienteTp, testa.IdCliente, testa.DataDocumento)},
                        {QStringLiteral("Aliquota"), QVariant::fromValue(e.Aliquota)},
                        {QStringLiteral("Imponibile"), QVariant::fromValue(e.Imponibile)},
                        {QStringLiteral("ImportoIva"), QVariant::fromValue(e.ImportoIva)}});
        }
        for (int i = 0; i < r.Rate.size(); ++i) {
            const RataTotali& e = r.Rate.at(i);
            // Each movement type is looked up once across all documents, then reused from the
            // cache.
            if (!modalita.contains(e.IdTipoMovimento))
                modalita.insert(e.IdTipoMovimento,
                                dettagli_vendita::modalita(host.db(), e.IdTipoMovimento));
            // NumRata counts from 1 within each document.
            rate.append({{QStringLiteral("KDoc"), k},
                         {QStringLiteral("NumRata"), i + 1},
                         {QStringLiteral("IdTipoMovimento"), e.IdTipoMovimento},
                         {QStringLiteral("_Modalita"), modalita[e.IdTipoMovimento]},
                         {QStringLiteral("DataScad"), e.DataScad},
                         {QStringLiteral("Rata"), QVariant::fromValue(e.Rata)}});
        }
    }

    CondizioniStampa c;
    QList<QVariant> values;
    for (int k : keys)
        values << k;
    // The rows of all documents come from one query, with the type's extra row condition added
    // when it has one.
    c.tra(QStringLiteral("R.") + t.chiave, values);
    if (!t.condizioneRighe.isEmpty())
        c.clausola(t.condizioneRighe);
    // Rows are ordered by document key and then NumOrdine, not in the order the keys were asked.
    QList<QVariantMap> righe = QuerySource::read(
        host.db(),
        QStringLiteral("SELECT R.* FROM %1 R {WHERE XWHERE} ORDER BY R.%2, R.NumOrdine")
            .arg(t.righe, t.chiave),
        c.where());
    // Each row gets KDoc, holding its document's key, the same field name as on the heads.
    for (QVariantMap& row : righe)
        row.insert(QStringLiteral("KDoc"), recordValue(row, t.chiave));
    dettagli_vendita::completaRighe(host.db(), t, righe);

    auto report = std::make_unique<Report>(
        ReportLayout::load(layoutDocumentoVendita(tipo), host.company().folder()));
    // The title carries the numbering only when the report holds a single document.
    report->setTitle(heads.size() == 1 ? nomeTipo(tipo) + QLatin1Char(' ') + estremi(heads.first())
                                       : nomeTipo(tipo));
    report->setSource(QStringLiteral("testa"), std::make_shared<RowsSource>(heads));
    report->setSource(QStringLiteral("righe"), std::make_shared<RowsSource>(righe));
    report->setSource(QStringLiteral("iva"), std::make_shared<RowsSource>(iva));
    report->setSource(QStringLiteral("rate"), std::make_shared<RowsSource>(rate));
    const QVariantMap ditta = bloccoDitta(host);
    // Every key of the company block becomes a report value.
    for (auto it = ditta.constBegin(); it != ditta.constEnd(); ++it)
        report->setValue(it.key(), it.value());
    // The print date is the user's working date.
    report->setPrintDate(gUtente().DataLavoro);
    return report;
}

void stampaDocumentoVendita(Host& host, TipoDocumentoVendita tipo, int key,
                            const PrintTarget& target) {
    // The invoice is marked only after stampaReport returns; if it throws, the invoice stays
    // unmarked.
    stampaReport(*reportDocumentiVendita(host, tipo, {key}), target);
    // Paper and PDF leave the firm: the invoice is issued. A preview is only looked at.
    if (tipo == TipoDocumentoVendita::Fattura && target.output != PrintOutput::Preview)
        segnaFatturaEmessa(host.db(), key);
}

QString nomePdfDocumentoVendita(Host& host, TipoDocumentoVendita tipo, int key) {
    const TabelleTotali& t = tabelle(tipo);
    // Gives the type name, "_", the file form of the numbering and ".pdf"; an unknown key throws
    // UserError.
    SqlQuery q(
        host.db(),
        QStringLiteral("SELECT Anno, Serie, Numero FROM %1 WHERE %2 = :k").arg(t.testa, t.chiave));
    q.bind(QStringLiteral(":k"), key).exec();
    if (!q.next())
        throw UserError(QStringLiteral("Documento non trovato"));
    return nomeTipo(tipo) + QLatin1Char('_') +
           numeroDocumentoVenditaFile(q.integer(QStringLiteral("Numero")),
                                      q.integer(QStringLiteral("Serie")),
                                      q.integer(QStringLiteral("Anno"))) +
           QStringLiteral(".pdf");
}

} // namespace arv
