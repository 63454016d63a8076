/*
 * Builds the master-table definitions for VAT codes, declarations of intent, currencies, exchange
 * rates, payment movement types, payment terms with their installments, and banks and branches,
 * and returns them together from financeTables. Each table is declared by chaining calls on a
 * MasterTable: its columns, its key or index, lookups that tie columns to another table's columns,
 * usedBy entries naming tables that refer back to it, and an optional validator. A validator
 * receives a record and throws UserError with an Italian message at the first rule it breaks, so
 * the order of its checks decides which message the user sees.
 */
#include "masterrecord.h"
#include "mastertables.h"
#include "platform/error.h"

namespace arv {

namespace {

// Reads the column as a Decimal and rejects values below 0 or above 100. Both bounds are
// inclusive, so 0 and 100 pass while -0.5 or 100.01 throw. The message is built as what followed
// by "deve essere compresa tra 0 e 100", so what must be an Italian feminine subject such as
// "L'aliquota" or "La percentuale della rata".
void checkPercent(const MasterRecord& r, const QString& column, const QString& what) {
    const Decimal v = r.decimal(column);
    if (v.isNegative() || v > Decimal(100))
        throw UserError(QStringLiteral("%1 deve essere compresa tra 0 e 100").arg(what));
}

// Declares the VAT code table keyed by the three-character IdIva. The lookup on IdIvaOmaggio
// points back into this same table, so a gift code is checked against the other VAT codes.
// Articoli, VociRecupero and Clienti are declared as users, and Clienti through its IdEsenzione
// column rather than IdIva.
MasterTable iva() {
    MasterTable t(QStringLiteral("Iva"), QStringLiteral("Codici IVA ed esenzioni"));
    t.code(QStringLiteral("IdIva"), 3, QStringLiteral("Codice IVA"))
        .text(QStringLiteral("DsIva"), 60, QStringLiteral("Descrizione"))
        .decimal(QStringLiteral("Aliquota"), QStringLiteral("Aliquota"))
        .decimal(QStringLiteral("AliqVentilaz"), QStringLiteral("Aliquota di ventilazione"))
        .flag(QStringLiteral("FlEsenzione"), QStringLiteral("Esenzione"))
        .text(QStringLiteral("Natura"), 4, QStringLiteral("Natura"))
        .text(QStringLiteral("RifNormativo"), 100, QStringLiteral("Riferimento normativo"))
        .flag(QStringLiteral("FlLetteraIntento"), QStringLiteral("Da dichiarazione d'intento"))
        .choice(QStringLiteral("FlOmaggio"), QStringLiteral("Omaggio"),
                {{0, QStringLiteral("No")},
                 {1, QStringLiteral("Omaggio")},
                 {2, QStringLiteral("Omaggio con IVA a carico del cedente")}})
        .text(QStringLiteral("IdIvaOmaggio"), 3, QStringLiteral("Codice per gli omaggi"))
        .flag(QStringLiteral("FlLiquidazione"), QStringLiteral("Liquidazione"))
        .flag(QStringLiteral("FlStDicOmaggi"), QStringLiteral("Dichiarazione omaggi"))
        .flag(QStringLiteral("FlBollo"), QStringLiteral("Soggetto a bollo"))
        .date(QStringLiteral("DataInizio"), QStringLiteral("Valido dal"))
        .date(QStringLiteral("DataFine"), QStringLiteral("Valido al"))
        .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
        .key({QStringLiteral("IdIva")})
        .lookup({{QStringLiteral("IdIvaOmaggio")},
                 QStringLiteral("Iva"),
                 {QStringLiteral("IdIva")},
                 QStringLiteral("Codice Iva errato: %1")})
        .usedBy(QStringLiteral("Articoli"), {QStringLiteral("IdIva")},
                QStringLiteral("Il codice IVA %1 è usato negli articoli"))
        .usedBy(QStringLiteral("VociRecupero"), {QStringLiteral("IdIva")},
                QStringLiteral("Il codice IVA %1 è usato nelle voci di recupero"))
        .usedBy(QStringLiteral("Clienti"), {QStringLiteral("IdEsenzione")},
                QStringLiteral("L'esenzione %1 è assegnata a dei clienti"))
        .validator([](const MasterRecord& r, MasterStore&) {
            // Both rate columns go through checkPercent first, so an out-of-range rate is reported
            // before any exemption or nature rule.
            checkPercent(r, QStringLiteral("Aliquota"), QStringLiteral("L'aliquota"));
            checkPercent(r, QStringLiteral("AliqVentilaz"),
                         QStringLiteral("L'aliquota di ventilazione"));
            // An exemption code must have a zero rate, so FlEsenzione set with Aliquota 22 throws
            // here. A zero rate without the flag is allowed, and it still goes through the nature
            // check below.
            if (r.flag(QStringLiteral("FlEsenzione")) &&
                !r.decimal(QStringLiteral("Aliquota")).isZero())
                throw UserError(QStringLiteral("Un codice di esenzione ha aliquota zero"));
            // Every code at rate 0 is an operation without VAT: the electronic invoice names
            // its nature from the format's list.
            if (r.decimal(QStringLiteral("Aliquota")).isZero()) {
                // The nature is trimmed before it is tested, so " N1 " is checked as "N1" and a
                // value made only of blanks counts as missing. The trimmed text is a local copy
                // used only for checking, because the record is const.
                const QString natura = r.text(QStringLiteral("Natura")).trimmed();
                if (natura.isEmpty())
                    throw UserError(QStringLiteral("Indicare la natura dell'esenzione"));
                // naturaAmmessa decides whether the value is accepted. On rejection, the message
                // echoes the trimmed value and tells the user to give N2, N3 and N6 with their
                // subcode.
                if (!naturaAmmessa(natura))
                    throw UserError(
                        QStringLiteral("Natura non valida: %1 (N2, N3 e N6 vanno indicate con "
                                       "il sottocodice, come N2.2, N3.5, N6.1)")
                            .arg(natura));
            }
            // Validity dates are optional for VAT codes. The order is checked only when both dates
            // are valid, so a code with only DataInizio, or with neither date, passes. Equal dates
            // also pass, because only to < from throws.
            const QDate from = r.date(QStringLiteral("DataInizio"));
            const QDate to = r.date(QStringLiteral("DataFine"));
            if (from.isValid() && to.isValid() && to < from)
                throw UserError(
                    QStringLiteral("La data di fine validità precede quella di inizio"));
        });
    return t;
}

// Declares the declarations-of-intent table with identity(KLettera) rather than a key. Each row
// belongs to an account through IdContoTp and IdConto, which are indexed together and tied to
// Clienti. Each row names its exemption through IdEsenzione, which is tied to IdIva in the Iva
// table. LettereIntentoDoc refers to a row through KLettera.
MasterTable lettereIntento() {
    MasterTable t(QStringLiteral("LettereIntento"), QStringLiteral("Dichiarazioni d'intento"));
    t.identity(QStringLiteral("KLettera"))
        .code(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
        .code(QStringLiteral("IdConto"), 8, QStringLiteral("Cliente"))
        .small(QStringLiteral("Anno"), QStringLiteral("Anno"))
        .text(QStringLiteral("NumProtocollo"), 30, QStringLiteral("Protocollo"))
        .date(QStringLiteral("DataProtocollo"), QStringLiteral("Data protocollo"))
        .date(QStringLiteral("DataInizio"), QStringLiteral("Valida dal"))
        .date(QStringLiteral("DataFine"), QStringLiteral("Valida al"))
        .text(QStringLiteral("IdEsenzione"), 3, QStringLiteral("Esenzione"))
        .decimal(QStringLiteral("ImportoMassimo"), QStringLiteral("Importo massimo"))
        .flag(QStringLiteral("FlSpeseBolliEse"), QStringLiteral("Bolli su esenzione"))
        .date(QStringLiteral("DataRevoca"), QStringLiteral("Revocata il"))
        .memo(QStringLiteral("Note"), QStringLiteral("Note"))
        .index({QStringLiteral("IdContoTp"), QStringLiteral("IdConto")})
        .lookup({{QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                 QStringLiteral("Clienti"),
                 {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                 QStringLiteral("Conto inesistente: %1")})
        .lookup({{QStringLiteral("IdEsenzione")},
                 QStringLiteral("Iva"),
                 {QStringLiteral("IdIva")},
                 QStringLiteral("Esenzione non valida: %1")})
        .usedBy(QStringLiteral("LettereIntentoDoc"), {QStringLiteral("KLettera")},
                QStringLiteral("La dichiarazione d'intento %1 è collegata a dei documenti"))
        .validator([](const MasterRecord& r, MasterStore&) {
            // Unlike VAT codes, a declaration needs a full period, so a missing date on either
            // side throws before the order check.
            const QDate from = r.date(QStringLiteral("DataInizio"));
            const QDate to = r.date(QStringLiteral("DataFine"));
            if (!from.isValid() || !to.isValid())
                throw UserError(
                    QStringLiteral("Indicare il periodo di validità della dichiarazione"));
            // A one-day declaration, with DataInizio equal to DataFine, is accepted; only an end
            // before the start throws.
            if (to < from)
                throw UserError(
                    QStringLiteral("La data di fine validità precede quella di inizio"));
            // The exemption is mandatory. The test is on the untrimmed text, so a value made only
            // of blanks is not caught here.
            if (r.text(QStringLiteral("IdEsenzione")).isEmpty())
                throw UserError(QStringLiteral("Indicare l'esenzione della dichiarazione"));
        });
    return t;
}

// Declares payment terms keyed by IdPagamento, with lookups to TipiMovimento and Divise. It also
// has a lookup through IdPagamentoAlt into this same table, for an alternative payment. Its
// installment rows live in PagamentiD, and the usedBy message for that table asks the user to
// delete them first.
MasterTable pagamenti() {
    MasterTable t(QStringLiteral("Pagamenti"), QStringLiteral("Condizioni di pagamento"));
    t.code(QStringLiteral("IdPagamento"), 3, QStringLiteral("Pagamento"))
        .text(QStringLiteral("DsPagamento"), 60, QStringLiteral("Descrizione"))
        .text(QStringLiteral("IdTipoMovimento"), 2, QStringLiteral("Tipo movimento"))
        .small(QStringLiteral("NumeroRate"), QStringLiteral("Numero rate"), 1)
        .choice(QStringLiteral("FlTrattamIva"), QStringLiteral("Trattamento IVA"),
                {{0, QStringLiteral("Ripartita sulle rate")},
                 {1, QStringLiteral("Sulla prima rata")},
                 {2, QStringLiteral("In una rata a sé")}})
        .flag(QStringLiteral("FlFineMese"), QStringLiteral("Fine mese"))
        .text(QStringLiteral("IdDivisa"), 3, QStringLiteral("Divisa"))
        .decimal(QStringLiteral("ScontoPagamento"), QStringLiteral("Sconto pagamento"))
        .decimal(QStringLiteral("SpeseIncasso"), QStringLiteral("Spese d'incasso"))
        .decimal(QStringLiteral("ValoreMinimo"), QStringLiteral("Valore minimo"))
        .text(QStringLiteral("IdPagamentoAlt"), 3, QStringLiteral("Pagamento alternativo"))
        .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
        .key({QStringLiteral("IdPagamento")})
        .lookup({{QStringLiteral("IdTipoMovimento")},
                 QStringLiteral("TipiMovimento"),
                 {QStringLiteral("IdTipoMovimento")},
                 QStringLiteral("Tipo movimento inesistente: %1")})
        .lookup({{QStringLiteral("IdDivisa")},
                 QStringLiteral("Divise"),
                 {QStringLiteral("IdDivisa")},
                 QStringLiteral("Codice Divisa non valido: %1")})
        .lookup({{QStringLiteral("IdPagamentoAlt")},
                 QStringLiteral("Pagamenti"),
                 {QStringLiteral("IdPagamento")},
                 QStringLiteral("Codice pagamento non valido: %1")})
        .usedBy(QStringLiteral("PagamentiD"), {QStringLiteral("IdPagamento")},
                QStringLiteral("Il pagamento %1 ha delle rate: eliminarle prima"))
        .usedBy(QStringLiteral("Clienti"), {QStringLiteral("IdPagamento")},
                QStringLiteral("Il pagamento %1 è assegnato a dei clienti"))
        .validator([](const MasterRecord& r, MasterStore&) {
            // The movement type is mandatory on top of its TipiMovimento lookup. Checks run in
            // this order: movement type, installment count, discount.
            if (r.text(QStringLiteral("IdTipoMovimento")).isEmpty())
                throw UserError(QStringLiteral("Indicare il tipo di movimento del pagamento"));
            // The installment count must lie in 1..80 inclusive; 0 or 81 throws, with the value
            // shown in the message.
            const int rate = r.integer(QStringLiteral("NumeroRate"));
            if (rate < 1 || rate > 80)
                throw UserError(QStringLiteral("Numero rate non valido: %1 (da 1 a 80)").arg(rate));
            // The discount is compared by its absolute value, so the accepted range is -100..100.
            // For example, -5 passes, while 100.5 and -101 throw. Unlike checkPercent, this check
            // accepts negative values.
            if (r.decimal(QStringLiteral("ScontoPagamento")).abs() > Decimal(100))
                throw UserError(
                    QStringLiteral("Lo sconto di pagamento deve essere compreso tra -100 e 100"));
        });
    return t;
}

} // namespace

// Collects the finance tables in a fixed order: Iva, LettereIntento, LettereIntentoDoc, Divise,
// Cambi, TipiMovimento, Pagamenti, PagamentiD, Banche, Agenzie. The tables with more rules come
// from the helpers above; the rest are built inline by chaining calls on a temporary MasterTable.
QList<MasterTable> financeTables() {
    QList<MasterTable> out;
    out << iva() << lettereIntento();
    // Links a declaration to documents issued under it. The key combines KLettera, the document
    // type and KTestaDoc, so each such triple is one row. This table declares no lookup or
    // validator of its own.
    out << MasterTable(QStringLiteral("LettereIntentoDoc"),
                       QStringLiteral("Documenti emessi con dichiarazione d'intento"))
               .integer(QStringLiteral("KLettera"), QStringLiteral("Dichiarazione"))
               .small(QStringLiteral("FlTipoDocumento"), QStringLiteral("Tipo documento"))
               .integer(QStringLiteral("KTestaDoc"), QStringLiteral("Documento"))
               .decimal(QStringLiteral("Importo"), QStringLiteral("Importo"))
               .key({QStringLiteral("KLettera"), QStringLiteral("FlTipoDocumento"),
                     QStringLiteral("KTestaDoc")});
    // Currencies keyed by the three-character IdDivisa. Cambi, Listini and Clienti are declared as
    // users, and the message for Cambi asks the user to delete the rates first.
    out << MasterTable(QStringLiteral("Divise"), QStringLiteral("Divise"))
               .code(QStringLiteral("IdDivisa"), 3, QStringLiteral("Divisa"))
               .text(QStringLiteral("DsDivisa"), 40, QStringLiteral("Descrizione"))
               .text(QStringLiteral("SiglaDivisa"), 5, QStringLiteral("Simbolo"))
               .small(QStringLiteral("DecPrezzo"), QStringLiteral("Decimali prezzi"), 2)
               .small(QStringLiteral("DecValore"), QStringLiteral("Decimali importi"), 2)
               .flag(QStringLiteral("FlCambioFisso"), QStringLiteral("Cambio fisso"))
               .date(QStringLiteral("DataInizio"), QStringLiteral("Valida dal"))
               .date(QStringLiteral("DataFine"), QStringLiteral("Valida al"))
               .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
               .key({QStringLiteral("IdDivisa")})
               .usedBy(QStringLiteral("Cambi"), {QStringLiteral("IdDivisa")},
                       QStringLiteral("La divisa %1 ha dei cambi: eliminarli prima"))
               .usedBy(QStringLiteral("Listini"), {QStringLiteral("IdDivisa")},
                       QStringLiteral("La divisa %1 è usata nei listini"))
               .usedBy(QStringLiteral("Clienti"), {QStringLiteral("IdDivisa")},
                       QStringLiteral("La divisa %1 è assegnata a dei clienti"))
               .validator([](const MasterRecord& r, MasterStore&) {
                   // Both decimal-place columns share one rule: 0 to 6 inclusive. Prices are
                   // checked before amounts, so DecPrezzo 7 throws even when DecValore is valid,
                   // and only the first bad value is reported.
                   for (const QString& c :
                        {QStringLiteral("DecPrezzo"), QStringLiteral("DecValore")}) {
                       const int d = r.integer(c);
                       if (d < 0 || d > 6)
                           throw UserError(
                               QStringLiteral("Numero di decimali non valido: %1 (da 0 a 6)")
                                   .arg(d));
                   }
               });
    // Exchange rates keyed by currency and date, so a currency has at most one rate per
    // DataCambio. IdDivisa is tied to Divise by a lookup.
    out << MasterTable(QStringLiteral("Cambi"), QStringLiteral("Cambi delle divise"))
               .code(QStringLiteral("IdDivisa"), 3, QStringLiteral("Divisa"))
               .date(QStringLiteral("DataCambio"), QStringLiteral("Data"))
               .decimal(QStringLiteral("Cambio"), QStringLiteral("Cambio"), 6)
               .key({QStringLiteral("IdDivisa"), QStringLiteral("DataCambio")})
               .lookup({{QStringLiteral("IdDivisa")},
                        QStringLiteral("Divise"),
                        {QStringLiteral("IdDivisa")},
                        QStringLiteral("Codice Divisa non valido: %1")})
               .validator([](const MasterRecord& r, MasterStore&) {
                   // Zero and negative rates are rejected; any positive value passes.
                   if (r.decimal(QStringLiteral("Cambio")) <= Decimal(0))
                       throw UserError(QStringLiteral("Il cambio deve essere maggiore di zero"));
               });
    // Payment movement types keyed by the two-character IdTipoMovimento and used by Pagamenti.
    // FlTipoPagamento is offered the codes RD, BO, RB, RI and CO. ModalitaPagamento takes its
    // offers from modalitaPagamentoSdI and is declared with since(kPassoFatturaPA).
    out << MasterTable(QStringLiteral("TipiMovimento"),
                       QStringLiteral("Tipi di movimento dei pagamenti"))
               .code(QStringLiteral("IdTipoMovimento"), 2, QStringLiteral("Tipo movimento"))
               .text(QStringLiteral("DsTipoMovimento"), 40, QStringLiteral("Descrizione"))
               .text(QStringLiteral("FlTipoPagamento"), 2, QStringLiteral("Tipo pagamento"))
               .offers({{QStringLiteral("RD"), QStringLiteral("Rimessa diretta")},
                        {QStringLiteral("BO"), QStringLiteral("Bonifico")},
                        {QStringLiteral("RB"), QStringLiteral("Ricevuta bancaria")},
                        {QStringLiteral("RI"), QStringLiteral("RID / SDD")},
                        {QStringLiteral("CO"), QStringLiteral("Contanti")}})
               // The electronic invoice's payment mode; empty: by the kind (see fatturapa).
               .text(QStringLiteral("ModalitaPagamento"), 4, QStringLiteral("Modalità SdI"))
               .offers(modalitaPagamentoSdI())
               .since(kPassoFatturaPA)
               .key({QStringLiteral("IdTipoMovimento")})
               .usedBy(QStringLiteral("Pagamenti"), {QStringLiteral("IdTipoMovimento")},
                       QStringLiteral("Il tipo movimento %1 è usato nei pagamenti"));
    out << pagamenti();
    // Installments of a payment term, keyed by IdPagamento and NumRata. Each installment carries
    // its day offset Decorrenza, an optional movement type and its share Percentuale. Both the
    // term and the movement type are tied to their tables by lookups.
    out << MasterTable(QStringLiteral("PagamentiD"), QStringLiteral("Rate dei pagamenti"))
               .code(QStringLiteral("IdPagamento"), 3, QStringLiteral("Pagamento"))
               .small(QStringLiteral("NumRata"), QStringLiteral("Rata"))
               .small(QStringLiteral("Decorrenza"), QStringLiteral("Giorni"))
               .text(QStringLiteral("IdTipoMovimento"), 2, QStringLiteral("Tipo movimento"))
               .decimal(QStringLiteral("Percentuale"), QStringLiteral("Percentuale"))
               .key({QStringLiteral("IdPagamento"), QStringLiteral("NumRata")})
               .lookup({{QStringLiteral("IdPagamento")},
                        QStringLiteral("Pagamenti"),
                        {QStringLiteral("IdPagamento")},
                        QStringLiteral("Codice pagamento non valido: %1")})
               .lookup({{QStringLiteral("IdTipoMovimento")},
                        QStringLiteral("TipiMovimento"),
                        {QStringLiteral("IdTipoMovimento")},
                        QStringLiteral("Tipo movimento inesistente: %1")})
               .validator([](const MasterRecord& r, MasterStore&) {
                   // Installments are numbered from 1. Day offsets start at 0, so an installment
                   // due immediately uses Decorrenza 0. The share goes through checkPercent, which
                   // accepts 0..100.
                   if (r.integer(QStringLiteral("NumRata")) < 1)
                       throw UserError(
                           QStringLiteral("Il numero della rata deve essere maggiore di zero"));
                   if (r.integer(QStringLiteral("Decorrenza")) < 0)
                       throw UserError(
                           QStringLiteral("I giorni di decorrenza non possono essere negativi"));
                   checkPercent(r, QStringLiteral("Percentuale"),
                                QStringLiteral("La percentuale della rata"));
               });
    // Banks keyed by the integer IdBanca. Branches in Agenzie refer to a bank, and the usedBy
    // message asks the user to delete them first.
    out << MasterTable(QStringLiteral("Banche"), QStringLiteral("Banche"))
               .integer(QStringLiteral("IdBanca"), QStringLiteral("Banca"))
               .text(QStringLiteral("DsBanca"), 60, QStringLiteral("Descrizione"))
               .text(QStringLiteral("Abi"), 5, QStringLiteral("ABI"))
               .key({QStringLiteral("IdBanca")})
               .usedBy(QStringLiteral("Agenzie"), {QStringLiteral("IdBanca")},
                       QStringLiteral("La banca %1 ha delle agenzie: eliminarle prima"))
               .validator([](const MasterRecord& r, MasterStore&) {
                   // Bank codes must be positive, so 0 and negative numbers are rejected.
                   if (r.integer(QStringLiteral("IdBanca")) <= 0)
                       throw UserError(
                           QStringLiteral("Il codice della banca deve essere maggiore di zero"));
               });
    // Branches keyed by bank and branch number together. IdBanca is tied to Banche, and Clienti
    // refers to a branch through both columns at once.
    out << MasterTable(QStringLiteral("Agenzie"), QStringLiteral("Agenzie bancarie"))
               .integer(QStringLiteral("IdBanca"), QStringLiteral("Banca"))
               .integer(QStringLiteral("IdAgenzia"), QStringLiteral("Agenzia"))
               .text(QStringLiteral("DsAgenzia"), 60, QStringLiteral("Descrizione"))
               .text(QStringLiteral("Cab"), 5, QStringLiteral("CAB"))
               .text(QStringLiteral("Indirizzo"), 80, QStringLiteral("Indirizzo"))
               .text(QStringLiteral("Localita"), 50, QStringLiteral("Località"))
               .text(QStringLiteral("IdProvincia"), 2, QStringLiteral("Provincia"))
               .key({QStringLiteral("IdBanca"), QStringLiteral("IdAgenzia")})
               .lookup({{QStringLiteral("IdBanca")},
                        QStringLiteral("Banche"),
                        {QStringLiteral("IdBanca")},
                        QStringLiteral("Codice Banca non valido: %1")})
               .usedBy(QStringLiteral("Clienti"),
                       {QStringLiteral("IdBanca"), QStringLiteral("IdAgenzia")},
                       QStringLiteral("L'agenzia %1 è assegnata a dei clienti"))
               .validator([](const MasterRecord& r, MasterStore&) {
                   // Only IdAgenzia is tested for a positive value here; IdBanca is covered by the
                   // Banche lookup.
                   if (r.integer(QStringLiteral("IdAgenzia")) <= 0)
                       throw UserError(
                           QStringLiteral("Il codice dell'agenzia deve essere maggiore di zero"));
               });
    return out;
}

} // namespace arv
