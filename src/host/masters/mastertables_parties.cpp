/*
 * Defines the master tables of accounts and their satellites: customers and suppliers, their
 * destinations and contacts, provisional customers, the chart of accounts and the code tables they
 * point to. Shared column groups and their lookups come from helper functions, so a customer and
 * each of its destinations carry the same conditions, checked against the same code tables. Each
 * table lists lookups that reject a code missing from its target, and usedBy entries naming the
 * tables whose references block a deletion. Validators run the format checks below on each saved
 * record and throw UserError on the first failure. partyTables gathers every definition into one
 * list.
 */
#include "masterrecord.h"
#include "mastertables.h"
#include "platform/error.h"
#include "taxcodes.h"

#include <QRegularExpression>

namespace arv {

namespace {

/// How a customer's contract invoices are grouped: the units digit picks the grouping (0 one
/// invoice per contract; 1, 3, 5 by customer; 2, 4, 6 by customer and destination), the tens
/// digit 1 keeps the administrative destinations apart.
MasterChoices raggruppamentiFattura() {
    // Entry 0 is added once, before the loop, so the pass with decine 0 adds no separate 10. The
    // finished list is 0, 1 to 6, 10, 11 to 16: fourteen entries in that order.
    MasterChoices out{{0, QStringLiteral("0 - Una fattura per contratto")}};
    for (int decine : {0, 1}) {
        const QString amm = decine ? QStringLiteral(", per destinazione amministrativa") : QString();
        if (decine)
            out.append({10, QStringLiteral("10 - Una fattura per contratto") + amm});
        for (int unita = 1; unita <= 6; ++unita) {
            const int v = decine * 10 + unita;
            // Worked example for v = 14: arg(v) fills %1. The two-string arg then fills %2 with "
            // e destinazione", because 14 % 2 is 0, and %3 with amm. The label becomes "14 - Per
            // cliente e destinazione, per destinazione amministrativa". For v = 3 both fillers are
            // empty, which gives "3 - Per cliente".
            out.append({v, QStringLiteral("%1 - Per cliente%2%3")
                               .arg(v)
                               .arg(unita % 2 == 0 ? QStringLiteral(" e destinazione") : QString(),
                                    amm)});
        }
    }
    return out;
}

/// Address and contact columns shared by customers, destinations and provisional customers.
void addressColumns(MasterTable& t) {
    // checkAddress reads EMail and IdIso by name. Renaming either column here must be matched
    // there.
    t.text(QStringLiteral("RagioneSociale"), 80, QStringLiteral("Ragione sociale"))
        .text(QStringLiteral("DatiAggiuntivi"), 80, QStringLiteral("Dati aggiuntivi"))
        .text(QStringLiteral("Indirizzo"), 80, QStringLiteral("Indirizzo"))
        .text(QStringLiteral("Indirizzo2"), 80, QStringLiteral("Indirizzo (seconda riga)"))
        .text(QStringLiteral("IdCap"), 5, QStringLiteral("CAP"))
        .text(QStringLiteral("Localita"), 50, QStringLiteral("Località"))
        .text(QStringLiteral("IdProvincia"), 2, QStringLiteral("Provincia"))
        .text(QStringLiteral("IdIso"), 2, QStringLiteral("Nazione"))
        .text(QStringLiteral("Telefono1"), 20, QStringLiteral("Telefono"))
        .text(QStringLiteral("Telefono2"), 20, QStringLiteral("Telefono 2"))
        .text(QStringLiteral("TelFax"), 20, QStringLiteral("Fax"))
        .text(QStringLiteral("TelCellulare"), 20, QStringLiteral("Cellulare"))
        .text(QStringLiteral("EMail"), 120, QStringLiteral("E-mail"))
        .text(QStringLiteral("Referente"), 50, QStringLiteral("Referente"));
}

/// The sales conditions a customer and each of its destinations may carry.
void conditionColumns(MasterTable& t) {
    // Adds only the columns. Every caller also calls conditionLookups, which checks these same
    // codes against their tables. IdDestinazioneAmm is declared here without a lookup.
    t.text(QStringLiteral("IdZona"), 3, QStringLiteral("Zona"))
        .text(QStringLiteral("IdAgente1"), 3, QStringLiteral("Agente"))
        .text(QStringLiteral("IdAgente2"), 3, QStringLiteral("Secondo agente"))
        .text(QStringLiteral("IdPagamento"), 3, QStringLiteral("Pagamento"))
        .integer(QStringLiteral("IdBanca"), QStringLiteral("Banca (ABI)"))
        .integer(QStringLiteral("IdAgenzia"), QStringLiteral("Agenzia (CAB)"))
        .text(QStringLiteral("IdDivisa"), 3, QStringLiteral("Divisa"))
        .text(QStringLiteral("IdListino"), 3, QStringLiteral("Listino"))
        .text(QStringLiteral("IdEsenzione"), 3, QStringLiteral("Esenzione IVA"))
        .text(QStringLiteral("IdEsclusione"), 3, QStringLiteral("Esclusione IVA"))
        .small(QStringLiteral("IdDestinazioneAmm"), QStringLiteral("Destinazione amministrativa"));
}

// The agency check passes IdBanca and IdAgenzia together against the same pair in Agenzie, so an
// agency code counts only under its own bank. A bank alone is also checked against Banche. Both
// agents resolve to Agenti.IdAgente. Both the exemption and the exclusion resolve to Iva.IdIva.
void conditionLookups(MasterTable& t) {
    t.lookup({{QStringLiteral("IdZona")},
              QStringLiteral("Zone"),
              {QStringLiteral("IdZona")},
              QStringLiteral("Codice Zona non valida: %1")})
        .lookup({{QStringLiteral("IdAgente1")},
                 QStringLiteral("Agenti"),
                 {QStringLiteral("IdAgente")},
                 QStringLiteral("Codice Agente non trovato: %1")})
        .lookup({{QStringLiteral("IdAgente2")},
                 QStringLiteral("Agenti"),
                 {QStringLiteral("IdAgente")},
                 QStringLiteral("Codice Agente non trovato: %1")})
        .lookup({{QStringLiteral("IdPagamento")},
                 QStringLiteral("Pagamenti"),
                 {QStringLiteral("IdPagamento")},
                 QStringLiteral("Codice pagamento non valido: %1")})
        .lookup({{QStringLiteral("IdBanca")},
                 QStringLiteral("Banche"),
                 {QStringLiteral("IdBanca")},
                 QStringLiteral("Codice Banca non valido: %1")})
        .lookup({{QStringLiteral("IdBanca"), QStringLiteral("IdAgenzia")},
                 QStringLiteral("Agenzie"),
                 {QStringLiteral("IdBanca"), QStringLiteral("IdAgenzia")},
                 QStringLiteral("Codice Agenzia non valido: %1")})
        .lookup({{QStringLiteral("IdDivisa")},
                 QStringLiteral("Divise"),
                 {QStringLiteral("IdDivisa")},
                 QStringLiteral("Codice Divisa non valido: %1")})
        .lookup({{QStringLiteral("IdListino")},
                 QStringLiteral("Listini"),
                 {QStringLiteral("IdListino")},
                 QStringLiteral("Codice Listino non valido: %1")})
        .lookup({{QStringLiteral("IdEsenzione")},
                 QStringLiteral("Iva"),
                 {QStringLiteral("IdIva")},
                 QStringLiteral("Esenzione non valida: %1")})
        .lookup({{QStringLiteral("IdEsclusione")},
                 QStringLiteral("Iva"),
                 {QStringLiteral("IdIva")},
                 QStringLiteral("Esclusione non valida: %1")});
}

// Validates the contact and fiscal values of one record and throws UserError on the first bad one.
// Every value is trimmed first, and a blank value is accepted. The message quotes the trimmed
// value.
void checkAddress(const MasterRecord& r) {
    // The ordinary and the certified mail column go through the same isValidEmail check. The
    // ordinary address is checked first.
    for (const QString& column : {QStringLiteral("EMail"), QStringLiteral("EMailPec")}) {
        const QString mail = r.text(column).trimmed();
        if (!mail.isEmpty() && !isValidEmail(mail))
            throw UserError(QStringLiteral("Indirizzo e-mail non valido: %1").arg(mail));
    }
    // A blank country counts as Italian, so a record with no IdIso still gets the Partita IVA and
    // codice fiscale checks. Any other country skips both checks, for example "fr", which is
    // upper-cased to FR.
    const QString iso = r.text(QStringLiteral("IdIso")).trimmed().toUpper();
    const bool italian = iso.isEmpty() || iso == QLatin1String("IT");
    const QString piva = r.text(QStringLiteral("PartitaIVA")).trimmed();
    if (italian && !piva.isEmpty() && !isValidPartitaIva(piva))
        throw UserError(QStringLiteral("Partita IVA non valida: %1").arg(piva));
    const QString cf = r.text(QStringLiteral("CodiceFiscale")).trimmed();
    if (italian && !cf.isEmpty() && !isValidCodiceFiscale(cf))
        throw UserError(QStringLiteral("Codice fiscale non valido: %1").arg(cf));
}

/// The exchange system's recipient code: 7 capital letters and digits for a firm, 6 for a
/// public body's office.
void checkRecipientCode(const MasterRecord& r) {
    const QString code = r.text(QStringLiteral("CodiceDestinatario")).trimmed();
    const bool publicBody = r.flag(QStringLiteral("FlPubblicaAmm"));
    // A blank code passes whatever FlPubblicaAmm says.
    if (code.isEmpty())
        return;
    // The value is trimmed but not upper-cased, so "abc1234" fails the pattern. The expression is
    // static, so it is built once and reused by every call.
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9]{6,7}$"));
    if (!valid.match(code).hasMatch())
        throw UserError(QStringLiteral("Codice destinatario SdI non valido: %1 (6 o 7 lettere "
                                       "maiuscole e cifre)")
                            .arg(code));
    // The pattern already allows 6 or 7 characters; this narrows public bodies to 6. "ABC1234"
    // passes for a firm but fails once FlPubblicaAmm is set. "ABC123" passes both.
    if (publicBody && code.size() != 6)
        throw UserError(QStringLiteral("Codice destinatario SdI non valido: %1 (l'ufficio di una "
                                       "pubblica amministrazione ha un codice di 6 caratteri)")
                            .arg(code));
}

void checkAccountType(const MasterRecord& r, const QStringList& allowed) {
    // The type is compared as stored: untrimmed and case-sensitive.
    const QString tp = r.text(QStringLiteral("IdContoTp"));
    // With allowed = {CL, FO}, "cl", " CL" and an empty type all fail. The message then reads
    // "Tipo conto non valido: cl (ammessi CL, FO)".
    if (!allowed.contains(tp)) {
        throw UserError(QStringLiteral("Tipo conto non valido: %1 (ammessi %2)")
                            .arg(tp, allowed.join(QStringLiteral(", "))));
    }
}

// Customers and suppliers share one table keyed on type plus code, so the same IdConto may exist
// once as CL and once as FO. IdContoTp comes first in the key and in the layout.
MasterTable clienti() {
    MasterTable t(QStringLiteral("Clienti"), QStringLiteral("Clienti e fornitori"));
    t.section(QStringLiteral("Anagrafica"))
        .code(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
        .proposes(QStringLiteral("CL")) // customers are entered far more often than suppliers
        .code(QStringLiteral("IdConto"), 8, QStringLiteral("Codice"));
    addressColumns(t);
    // Each since(kPassoFatturaPA) follows the column it applies to, one call per column. The three
    // public-administration columns each carry their own.
    t.section(QStringLiteral("Dati fiscali"))
        .text(QStringLiteral("EMailPec"), 120, QStringLiteral("PEC"))
        .text(QStringLiteral("PartitaIVA"), 16, QStringLiteral("Partita IVA"))
        .text(QStringLiteral("CodiceFiscale"), 16, QStringLiteral("Codice fiscale"))
        .text(QStringLiteral("CodiceDestinatario"), 7, QStringLiteral("Codice destinatario SdI"))
        .flag(QStringLiteral("FlPubblicaAmm"), QStringLiteral("Pubblica amministrazione"))
        .since(kPassoFatturaPA)
        .flag(QStringLiteral("FlScissionePag"), QStringLiteral("Scissione dei pagamenti"))
        .since(kPassoFatturaPA)
        .text(QStringLiteral("RifAmministrazione"), 20, QStringLiteral("Riferimento amministrazione"))
        .since(kPassoFatturaPA)
        .integer(QStringLiteral("IdStato"), QStringLiteral("Stato"))
        .date(QStringLiteral("DataObsoleto"), QStringLiteral("Obsoleto dal"))
        .text(QStringLiteral("IdContoAlter"), 8, QStringLiteral("Codice alternativo"))
        .text(QStringLiteral("IdContropartita"), 8, QStringLiteral("Contropartita"))
        .text(QStringLiteral("IdAttivita"), 3, QStringLiteral("Attività"))
        .small(QStringLiteral("IdLingua"), QStringLiteral("Lingua"))
        .picks(languagePick());
    t.section(QStringLiteral("Condizioni commerciali"));
    // Placed inside the Condizioni commerciali section opened just above.
    conditionColumns(t);
    // FlRaggFattura offers the fourteen grouping values built by raggruppamentiFattura. IdMastro
    // carries the step kPassoFattureInterventi.
    t.text(QStringLiteral("IdContoBonifici"), 8, QStringLiteral("Conto bonifici"))
        .discounts()
        .section(QStringLiteral("Fatturazione"))
        .small(QStringLiteral("FlDestinazioni"), QStringLiteral("Destinazione predefinita"))
        .choice(QStringLiteral("FlRaggFattura"), QStringLiteral("Raggruppamento fatture"),
                raggruppamentiFattura())
        .flag(QStringLiteral("FlRifDestFattura"), QStringLiteral("Destinazione in fattura"))
        .small(QStringLiteral("FlTipoFatturazione"), QStringLiteral("Tipo fatturazione"))
        .text(QStringLiteral("IdMastro"), 8, QStringLiteral("Mastro"))
        .since(kPassoFattureInterventi)
        .flag(QStringLiteral("FlSpeseBolli"), QStringLiteral("Addebito bolli"))
        .flag(QStringLiteral("FlSpeseIncasso"), QStringLiteral("Addebito spese incasso"))
        .flag(QStringLiteral("FlSpeseBolliEse"), QStringLiteral("Bolli su esenzione"))
        .flag(QStringLiteral("FlSoggettoRdA"), QStringLiteral("Soggetto a ritenuta"))
        .section(QStringLiteral("Intento e note"))
        .date(QStringLiteral("DataProtIntento"), QStringLiteral("Data protocollo intento"))
        .date(QStringLiteral("DataScadIntento"), QStringLiteral("Scadenza dichiarazione intento"))
        .date(QStringLiteral("DataRevIntento"), QStringLiteral("Revoca dichiarazione intento"))
        .memo(QStringLiteral("Note"), QStringLiteral("Note"))
        .listed({QStringLiteral("IdContoTp"), QStringLiteral("IdConto"),
                 QStringLiteral("RagioneSociale"), QStringLiteral("Localita"),
                 QStringLiteral("IdProvincia"), QStringLiteral("PartitaIVA"),
                 QStringLiteral("Telefono1")})
        .userCode(QStringLiteral("IdConto"))
        .key({QStringLiteral("IdContoTp"), QStringLiteral("IdConto")})
        .index({QStringLiteral("RagioneSociale")})
        .index({QStringLiteral("EMail")});
    // Adds the shared condition lookups first; the lookups of columns only this table has follow.
    conditionLookups(t);
    // IdContropartita and IdContoBonifici hold only an account code. Their lookups into PianoConti
    // add the pair IdContoTp = SC, so only SC accounts qualify. Each usedBy entry lists the
    // columns of the referring table that match this table's key (IdContoTp, IdConto). A deletion
    // is refused while destinations, contacts or service records still name the account; the first
    // two messages ask the user to delete those rows first.
    t.lookup({{QStringLiteral("IdStato")},
              QStringLiteral("StatoConti"),
              {QStringLiteral("IdStato")},
              QStringLiteral("Stato conto inesistente: %1")})
        .lookup({{QStringLiteral("IdContropartita")},
                 QStringLiteral("PianoConti"),
                 {QStringLiteral("IdConto")},
                 QStringLiteral("Conto di contropartita inesistente: %1"),
                 {{QStringLiteral("IdContoTp"), QStringLiteral("SC")}}})
        .lookup({{QStringLiteral("IdContoBonifici")},
                 QStringLiteral("PianoConti"),
                 {QStringLiteral("IdConto")},
                 QStringLiteral("Conto bonifici inesistente: %1"),
                 {{QStringLiteral("IdContoTp"), QStringLiteral("SC")}}})
        .usedBy(QStringLiteral("Destinazioni"),
                {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                QStringLiteral("Il conto %1 ha delle destinazioni: eliminarle prima"))
        .usedBy(QStringLiteral("Contatti"),
                {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                QStringLiteral("Il conto %1 ha dei contatti: eliminarli prima"))
        .usedBy(QStringLiteral("PAST_ContrattiT"),
                {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                QStringLiteral("Il conto %1 è usato nei contratti di assistenza"))
        .usedBy(QStringLiteral("PAST_InterventiT"),
                {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                QStringLiteral("Il conto %1 è usato negli interventi"))
        .usedBy(QStringLiteral("PAST_ChiamateT"),
                {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                QStringLiteral("Il conto %1 è usato nelle chiamate"))
        .usedBy(QStringLiteral("PAST_ImpiantiT"),
                {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                QStringLiteral("Il conto %1 è usato negli impianti"))
        .validator([](const MasterRecord& r, MasterStore&) {
            // Only CL and FO are saved here. CP has its own table, and PianoConti refuses all
            // three types.
            checkAccountType(r, {QStringLiteral("CL"), QStringLiteral("FO")});
            checkAddress(r);
            // Runs last, so a record with both a bad mail and a bad recipient code reports the
            // mail first.
            checkRecipientCode(r);
        });
    return t;
}

// A destination belongs to one account. Its key extends the account's with a number, and the
// lookup on (IdContoTp, IdConto) refuses a destination whose account Clienti does not hold.
MasterTable destinazioni() {
    MasterTable t(QStringLiteral("Destinazioni"), QStringLiteral("Destinazioni"));
    t.code(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
        .code(QStringLiteral("IdConto"), 8, QStringLiteral("Codice conto"))
        .small(QStringLiteral("IdDestinazione"), QStringLiteral("Destinazione"));
    addressColumns(t);
    // The same conditions as the customer, so a destination can carry its own zone, agents,
    // payment, bank, currency, price list and VAT codes. conditionLookups below checks them the
    // same way.
    conditionColumns(t);
    t.flag(QStringLiteral("FlConsegnaMerce"), QStringLiteral("Consegna merce"), 1)
        .memo(QStringLiteral("Note"), QStringLiteral("Note"))
        .key({QStringLiteral("IdContoTp"), QStringLiteral("IdConto"),
              QStringLiteral("IdDestinazione")})
        .index({QStringLiteral("EMail")})
        .lookup({{QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                 QStringLiteral("Clienti"),
                 {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                 QStringLiteral("Conto inesistente: %1")});
    conditionLookups(t);
    // Contracts and interventions name a destination by the full three-column key, so the deletion
    // check matches all three columns.
    t.usedBy(
         QStringLiteral("PAST_ContrattiT"),
         {QStringLiteral("IdContoTp"), QStringLiteral("IdConto"), QStringLiteral("IdDestinazione")},
         QStringLiteral("La destinazione %1 è usata nei contratti di assistenza"))
        .usedBy(QStringLiteral("PAST_InterventiT"),
                {QStringLiteral("IdContoTp"), QStringLiteral("IdConto"),
                 QStringLiteral("IdDestinazione")},
                QStringLiteral("La destinazione %1 è usata negli interventi"))
        .validator([](const MasterRecord& r, MasterStore&) {
            // Zero and negative numbers are refused, so the first destination of an account is 1.
            if (r.integer(QStringLiteral("IdDestinazione")) <= 0)
                throw UserError(
                    QStringLiteral("Il numero della destinazione deve essere maggiore di zero"));
            // No account-type or recipient-code check here: the table has no CodiceDestinatario
            // column.
            checkAddress(r);
        });
    return t;
}

// Contacts follow the destination pattern: the account key plus a positive Progressivo, with the
// account checked in Clienti. Nothing names Contatti in a usedBy here.
MasterTable contatti() {
    MasterTable t(QStringLiteral("Contatti"), QStringLiteral("Contatti"));
    t.code(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
        .code(QStringLiteral("IdConto"), 8, QStringLiteral("Codice conto"))
        .small(QStringLiteral("Progressivo"), QStringLiteral("Progressivo"))
        .text(QStringLiteral("RagioneSociale"), 80, QStringLiteral("Nome"))
        .text(QStringLiteral("Mansione"), 40, QStringLiteral("Mansione"))
        .text(QStringLiteral("Telefono1"), 20, QStringLiteral("Telefono"))
        .text(QStringLiteral("TelCellulare"), 20, QStringLiteral("Cellulare"))
        .text(QStringLiteral("EMail"), 120, QStringLiteral("E-mail"))
        .memo(QStringLiteral("Note"), QStringLiteral("Note"))
        .key(
            {QStringLiteral("IdContoTp"), QStringLiteral("IdConto"), QStringLiteral("Progressivo")})
        .index({QStringLiteral("EMail")})
        .lookup({{QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                 QStringLiteral("Clienti"),
                 {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                 QStringLiteral("Conto inesistente: %1")})
        .validator([](const MasterRecord& r, MasterStore&) {
            if (r.integer(QStringLiteral("Progressivo")) <= 0)
                throw UserError(
                    QStringLiteral("Il progressivo del contatto deve essere maggiore di zero"));
            // Of the columns checkAddress reads, Contatti carries only EMail.
            checkAddress(r);
        });
    return t;
}

// Provisional customers live apart from Clienti under type CP. IdCliente may tie one to a
// definitive customer.
MasterTable clientiProvv() {
    MasterTable t(QStringLiteral("ClientiProvv"), QStringLiteral("Clienti provvisori"));
    t.code(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
        .code(QStringLiteral("IdConto"), 8, QStringLiteral("Codice"));
    addressColumns(t);
    // IdCliente holds only a code, so the lookup adds IdContoTp = CL for the target. A provisional
    // customer can point only at a customer, never at a supplier.
    t.text(QStringLiteral("PartitaIVA"), 16, QStringLiteral("Partita IVA"))
        .text(QStringLiteral("CodiceFiscale"), 16, QStringLiteral("Codice fiscale"))
        .text(QStringLiteral("IdCliente"), 8, QStringLiteral("Cliente definitivo"))
        .memo(QStringLiteral("Note"), QStringLiteral("Note"))
        .key({QStringLiteral("IdContoTp"), QStringLiteral("IdConto")})
        .lookup({{QStringLiteral("IdCliente")},
                 QStringLiteral("Clienti"),
                 {QStringLiteral("IdConto")},
                 QStringLiteral("Cliente inesistente: %1"),
                 {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}}})
        .usedBy(QStringLiteral("PAST_ChiamateT"),
                {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                QStringLiteral("Il cliente provvisorio %1 è usato nelle chiamate"))
        .validator([](const MasterRecord& r, MasterStore&) {
            // CP is the only type accepted, the type that PianoConti and clienti refuse.
            checkAccountType(r, {QStringLiteral("CP")});
            checkAddress(r);
        });
    return t;
}

} // namespace

// Code tables come first, then the account tables built by the helpers above.
QList<MasterTable> partyTables() {
    QList<MasterTable> out;
    // The integer state key is what the IdStato lookups of Clienti and PianoConti resolve against.
    // Only Clienti is listed as blocking a deletion.
    out << MasterTable(QStringLiteral("StatoConti"), QStringLiteral("Stati dei conti"))
               .integer(QStringLiteral("IdStato"), QStringLiteral("Stato"))
               .text(QStringLiteral("DsStato"), 40, QStringLiteral("Descrizione"))
               .text(QStringLiteral("Messaggio"), 120, QStringLiteral("Messaggio"))
               .flag(QStringLiteral("FlContoAlter"), QStringLiteral("Proponi codice alternativo"))
               .key({QStringLiteral("IdStato")})
               .usedBy(QStringLiteral("Clienti"), {QStringLiteral("IdStato")},
                       QStringLiteral("Lo stato %1 è assegnato a dei conti"));
    // A zone stays in the table when FlUtilizzo marks it out of use. The Clienti reference checked
    // on deletion is IdZona.
    out << MasterTable(QStringLiteral("Zone"), QStringLiteral("Zone"))
               .code(QStringLiteral("IdZona"), 3, QStringLiteral("Zona"))
               .text(QStringLiteral("DsZona"), 40, QStringLiteral("Descrizione"))
               .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
               .key({QStringLiteral("IdZona")})
               .usedBy(QStringLiteral("Clienti"), {QStringLiteral("IdZona")},
                       QStringLiteral("La zona %1 è assegnata a dei clienti"));
    // FlTipoProvvig is a named small value: 0 accrues commissions at invoicing, 1 at collection.
    // The deletion check looks at Clienti.IdAgente1.
    out << MasterTable(QStringLiteral("Agenti"), QStringLiteral("Agenti"))
               .code(QStringLiteral("IdAgente"), 3, QStringLiteral("Agente"))
               .text(QStringLiteral("DsAgente"), 60, QStringLiteral("Nome"))
               .text(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
               .text(QStringLiteral("IdConto"), 8, QStringLiteral("Conto fornitore"))
               .small(QStringLiteral("FlTipoProvvig"), QStringLiteral("Maturazione provvigioni"))
               .named({{0, QStringLiteral("Alla fatturazione")},
                       {1, QStringLiteral("All'incasso")}})
               .decimal(QStringLiteral("PercProvvigione"), QStringLiteral("Provvigione %"))
               .text(QStringLiteral("Telefono1"), 20, QStringLiteral("Telefono"))
               .text(QStringLiteral("EMail"), 120, QStringLiteral("E-mail"))
               .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
               .key({QStringLiteral("IdAgente")})
               .usedBy(QStringLiteral("Clienti"), {QStringLiteral("IdAgente1")},
                       QStringLiteral("L'agente %1 è assegnato a dei clienti"));
    // Keyed on the five-character postal code. Besides the place and province, each code carries
    // decimal transfer hours and amount.
    out << MasterTable(QStringLiteral("Cap"), QStringLiteral("Codici di avviamento postale"))
               .code(QStringLiteral("IdCap"), 5, QStringLiteral("CAP"))
               .text(QStringLiteral("Localita"), 50, QStringLiteral("Località"))
               .text(QStringLiteral("IdProvincia"), 2, QStringLiteral("Provincia"))
               .decimal(QStringLiteral("UT_Trasferta"), QStringLiteral("Ore di trasferta"))
               .decimal(QStringLiteral("UT_Prezzo"), QStringLiteral("Importo trasferta"))
               .key({QStringLiteral("IdCap")});
    // Shares the (IdContoTp, IdConto) key shape with Clienti but holds the other account types,
    // such as SC, which the Clienti lookups require. The usedBy column lists line up with that
    // key. Their first slot is empty because Articoli and VociRecupero hold only the account code,
    // matched against IdConto.
    out << MasterTable(QStringLiteral("PianoConti"), QStringLiteral("Piano dei conti"))
               .code(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
               .code(QStringLiteral("IdConto"), 8, QStringLiteral("Conto"))
               .text(QStringLiteral("DsConto"), 60, QStringLiteral("Descrizione"))
               .integer(QStringLiteral("IdStato"), QStringLiteral("Stato"))
               .date(QStringLiteral("DataObsoleto"), QStringLiteral("Obsoleto dal"))
               .text(QStringLiteral("IdContoAlter"), 8, QStringLiteral("Codice alternativo"))
               .flag(QStringLiteral("FlContAnalitica"), QStringLiteral("Contabilità analitica"))
               .text(QStringLiteral("Iban"), 34, QStringLiteral("IBAN"))
               .key({QStringLiteral("IdContoTp"), QStringLiteral("IdConto")})
               .lookup({{QStringLiteral("IdStato")},
                        QStringLiteral("StatoConti"),
                        {QStringLiteral("IdStato")},
                        QStringLiteral("Stato conto inesistente: %1")})
               .usedBy(QStringLiteral("Articoli"), {QString(), QStringLiteral("IdContoRicavo")},
                       QStringLiteral("Il conto %1 è il conto di ricavo di alcuni articoli"))
               .usedBy(QStringLiteral("VociRecupero"), {QString(), QStringLiteral("IdConto")},
                       QStringLiteral("Il conto %1 è il conto di ricavo di voci di recupero"))
               .validator([](const MasterRecord& r, MasterStore&) {
                   // Compared untrimmed and case-sensitive, as stored.
                   const QString tp = r.text(QStringLiteral("IdContoTp"));
                   if (tp == QLatin1String("CL") || tp == QLatin1String("FO") ||
                       tp == QLatin1String("CP"))
                       throw UserError(QStringLiteral(
                           "Clienti e fornitori si inseriscono nella loro anagrafica"));
                   // A blank IBAN is allowed; only a non-blank, trimmed one goes through
                   // isValidIban.
                   const QString iban = r.text(QStringLiteral("Iban")).trimmed();
                   if (!iban.isEmpty() && !isValidIban(iban))
                       throw UserError(QStringLiteral("IBAN non valido: %1").arg(iban));
               });
    // Each helper returns a finished definition, validator included.
    out << clienti() << destinazioni() << contatti() << clientiProvv();
    return out;
}

} // namespace arv
