/*
 * Declares the master tables behind warehouse and sales causals, row types, fiscal years, analytic
 * accounting, fixed accounts and public-contract references. Each table is a MasterTable built by
 * one fluent chain of column, key, lookup, usedBy and validator calls. accountingTables gathers
 * them into one list. It draws on anonymous-namespace helpers: tipiRigoCfg, protContabili and
 * namRiferimenti build the tables whose validators query a MasterStore, analyticTables builds the
 * cost-centre group, and codeTable builds the plain code-and-description shape. Validators get the
 * record being saved together with the store, and reject it by throwing UserError. Many tables are
 * linked in pairs, with a lookup on one side and a usedBy on the other, so renaming a field means
 * changing both.
 */
#include "masterrecord.h"
#include "masterstore.h"
#include "mastertables.h"
#include "platform/error.h"

namespace arv {

namespace {

// Reads both dates by field name from the record. When required is set, a missing or invalid date
// on either side fails first. The order is checked only when both dates are valid, so with
// required false a record with one date or none passes.
void checkDates(const MasterRecord& r, const QString& from, const QString& to, bool required) {
    // An unset date reads as an invalid QDate, which is what isValid tests below.
    const QDate a = r.date(from);
    const QDate b = r.date(to);
    if (required && (!a.isValid() || !b.isValid()))
        throw UserError(QStringLiteral("Indicare le date di inizio e di fine"));
    // Only a strictly earlier end fails, so equal dates pass. A period from day 10 to day 10 is
    // accepted; one from day 10 to day 5 is refused with the second message.
    if (a.isValid() && b.isValid() && b < a)
        throw UserError(QStringLiteral("La data di fine precede quella di inizio"));
}

// Row classes shared by TipiRigo and TipiRigoCfg. Both build their FlClasseRigo choice from this
// list, so codes 0 to 5 mean the same thing in the two tables, and a change here reaches both.
MasterChoices rowClasses() {
    return {{0, QStringLiteral("Merce o servizio")},
            {1, QStringLiteral("Omaggio a valore pieno")},
            {2, QStringLiteral("Solo descrizione")},
            {3, QStringLiteral("Non valorizzato")},
            {4, QStringLiteral("Omaggio con imponibile")},
            {5, QStringLiteral("Omaggio con imponibile e rivalsa")}};
}

// Choices used by each of the four FlLivello columns of ConfigContiCR. The same five codes are
// offered at every level, so a level's meaning comes from its position, not from its codes.
MasterChoices accountLevels() {
    return {{0, QStringLiteral("Nessuno")},
            {1, QStringLiteral("Da tipo ricavo o articolo")},
            {2, QStringLiteral("Invariato")},
            {3, QStringLiteral("Contropartita del conto")},
            {4, QStringLiteral("Conti fissi")}};
}

// Shape shared by CentriCR, VociCR, Commesse and Progetti: a code column of the given length that
// forms the key by itself, a 60-character description and the FlUtilizzo flag. Callers keep
// chaining on the returned table, for instance to add usedBy.
MasterTable codeTable(const QString& table, const QString& description, const QString& code,
                      const QString& text, int length) {
    // The code field is reused as the sole key, so the table's name for its code and its key
    // always agree.
    return MasterTable(table, description)
        .code(code, length, QStringLiteral("Codice"))
        .text(text, 60, QStringLiteral("Descrizione"))
        .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
        .key({code});
}

MasterTable tipiRigoCfg() {
    // Configures row types per document kind and sales causal; the key of kind, causal and row
    // type lets one row type carry different settings under each causal. The lookups into TipiRigo
    // and CausaliVen pair with the usedBy declared on those two tables, which name this table
    // back.
    MasterTable t(QStringLiteral("TipiRigoCfg"), QStringLiteral("Tipi rigo per tipo documento"));
    t.small(QStringLiteral("FlTipoDocumento"), QStringLiteral("Tipo documento"))
        .named(documentKinds())
        .text(QStringLiteral("IdCausale"), 3, QStringLiteral("Causale"))
        .small(QStringLiteral("TipoRigo"), QStringLiteral("Tipo rigo"))
        .choice(QStringLiteral("FlClasseRigo"), QStringLiteral("Classe"), rowClasses())
        .flag(QStringLiteral("FlEsportaFat"), QStringLiteral("Riporta in fattura"), 1)
        .choice(QStringLiteral("FlTipoDefault"), QStringLiteral("Uso predefinito"),
                {{0, QStringLiteral("Nessuno")},
                 {1, QStringLiteral("Descrittivo")},
                 {2, QStringLiteral("Prodotto")},
                 {3, QStringLiteral("Recupero spese")},
                 {4, QStringLiteral("Descrizione valorizzata")},
                 {5, QStringLiteral("Omaggio")}})
        .key({QStringLiteral("FlTipoDocumento"), QStringLiteral("IdCausale"),
              QStringLiteral("TipoRigo")})
        .lookup({{QStringLiteral("TipoRigo")},
                 QStringLiteral("TipiRigo"),
                 {QStringLiteral("TipoRigo")},
                 QStringLiteral("Codice Tipo Rigo non trovato: %1")})
        .lookup({{QStringLiteral("IdCausale")},
                 QStringLiteral("CausaliVen"),
                 {QStringLiteral("IdCausale")},
                 QStringLiteral("Codice causale non trovata: %1")})
        .validator([](const MasterRecord& r, MasterStore& store) {
            // Use 0 stands for no default. Any number of row types may share it, and the
            // uniqueness check below is skipped.
            const int role = r.integer(QStringLiteral("FlTipoDefault"));
            if (role == 0)
                return;
            // One row type per use in each document kind and causal.
            for (const MasterRecord& other :
                 store.select(QStringLiteral("TipiRigoCfg"),
                              {{QStringLiteral("FlTipoDocumento"),
                                r.value(QStringLiteral("FlTipoDocumento"))},
                               {QStringLiteral("IdCausale"), r.value(QStringLiteral("IdCausale"))},
                               {QStringLiteral("FlTipoDefault"), role}})) {
                // Rows with the record's own TipoRigo are ignored, so saving an existing row again
                // does not clash with itself. Example: for document kind 1 and causal V01, row
                // type 3 already has use 2. Saving row type 5 with use 2 finds row type 3 and
                // fails, naming 3 and kind 1. Saving row type 3 again finds only itself and
                // passes.
                if (other.integer(QStringLiteral("TipoRigo")) !=
                    r.integer(QStringLiteral("TipoRigo"))) {
                    // The message shows the document kind as its number, not as its name from
                    // documentKinds.
                    throw UserError(
                        QStringLiteral("Il tipo rigo %1 ha già questo uso predefinito per il "
                                       "tipo documento %2")
                            .arg(other.integer(QStringLiteral("TipoRigo")))
                            .arg(r.integer(QStringLiteral("FlTipoDocumento"))));
                }
            }
        });
    return t;
}

MasterTable protContabili() {
    // Fiscal years are keyed by their number. Each year needs a start and an end date, in order,
    // that overlap no other year.
    MasterTable t(QStringLiteral("ProtContabili"), QStringLiteral("Esercizi contabili"));
    t.small(QStringLiteral("Esercizio"), QStringLiteral("Esercizio"))
        .text(QStringLiteral("DsEsercizio"), 40, QStringLiteral("Descrizione"))
        .date(QStringLiteral("DataInizio"), QStringLiteral("Data inizio"))
        .date(QStringLiteral("DataFine"), QStringLiteral("Data fine"))
        .flag(QStringLiteral("FlChiusura"), QStringLiteral("Chiuso"))
        .key({QStringLiteral("Esercizio")})
        .validator([](const MasterRecord& r, MasterStore& store) {
            // The year number must be at least 1; zero and negatives are refused before any date
            // is read.
            if (r.integer(QStringLiteral("Esercizio")) <= 0)
                throw UserError(
                    QStringLiteral("Il numero dell'esercizio deve essere maggiore di zero"));
            // Both dates are required here, so from and to are valid by the time the loop compares
            // them with the other years.
            checkDates(r, QStringLiteral("DataInizio"), QStringLiteral("DataFine"), true);
            const QDate from = r.date(QStringLiteral("DataInizio"));
            const QDate to = r.date(QStringLiteral("DataFine"));
            // Every stored year is fetched and compared one by one, with no filter.
            for (const MasterRecord& y : store.select(QStringLiteral("ProtContabili"))) {
                // The record's own number is skipped, so changing the dates of an existing year
                // compares it only with the other years.
                if (y.integer(QStringLiteral("Esercizio")) ==
                    r.integer(QStringLiteral("Esercizio")))
                    continue;
                // Two closed ranges overlap when each starts no later than the other ends.
                // Example: year 1 runs from day 1 to day 365 and a new year 2 runs from day 300 to
                // day 600. Since 300 <= 365 and 600 >= 1, the save fails naming year 1. Starting
                // year 2 on day 366 passes, while starting it on day 365 fails, because a shared
                // boundary day counts as overlap.
                if (from <= y.date(QStringLiteral("DataFine")) &&
                    to >= y.date(QStringLiteral("DataInizio"))) {
                    throw UserError(QStringLiteral("Le date si sovrappongono all'esercizio %1")
                                        .arg(y.integer(QStringLiteral("Esercizio"))));
                }
            }
        });
    return t;
}

MasterTable namRiferimenti() {
    // References for public contracts, with their CIG and CUP codes, an account of type and
    // number, a destination, a state and opening and closing dates. PAST_ContrattiT is declared as
    // a user through its NAMIdRiferimento field.
    MasterTable t(QStringLiteral("NAMRiferimenti"),
                  QStringLiteral("Riferimenti commesse pubbliche"));
    t.code(QStringLiteral("IdRiferimento"), 15, QStringLiteral("Riferimento"))
        .text(QStringLiteral("DsRiferimento"), 80, QStringLiteral("Descrizione"))
        .text(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
        .text(QStringLiteral("IdConto"), 8, QStringLiteral("Conto"))
        .small(QStringLiteral("IdDestinazione"), QStringLiteral("Destinazione"))
        .text(QStringLiteral("CodiceCIG"), 10, QStringLiteral("CIG"))
        .text(QStringLiteral("CodiceCUP"), 15, QStringLiteral("CUP"))
        .choice(QStringLiteral("FlStato"), QStringLiteral("Stato"),
                {{0, QStringLiteral("Aperto")},
                 {1, QStringLiteral("Chiuso")},
                 {2, QStringLiteral("Sospeso")}})
        .date(QStringLiteral("DataApertura"), QStringLiteral("Data apertura"))
        .date(QStringLiteral("DataChiusura"), QStringLiteral("Data chiusura"))
        .key({QStringLiteral("IdRiferimento")})
        .usedBy(QStringLiteral("PAST_ContrattiT"), {QStringLiteral("NAMIdRiferimento")},
                QStringLiteral("Il riferimento %1 è usato nei contratti di assistenza"))
        .validator([](const MasterRecord& r, MasterStore& store) {
            // Any account type other than NN must name an existing Clienti row, found by type and
            // account together. An empty type is not NN, so it is checked like any other. A failed
            // check shows the pair as type/account in the message.
            const QString tp = r.text(QStringLiteral("IdContoTp"));
            // "NN" is a reference any account may use.
            if (tp != QLatin1String("NN") &&
                !store.exists(QStringLiteral("Clienti"), {tp, r.text(QStringLiteral("IdConto"))})) {
                throw UserError(QStringLiteral("Conto inesistente: %1/%2")
                                    .arg(tp, r.text(QStringLiteral("IdConto"))));
            }
        });
    return t;
}

QList<MasterTable> analyticTables() {
    // Builds the analytic-accounting group in a fixed order: the four code tables, revenue types,
    // the row account levels, allocation periods, and the allocation of accounts over centres.
    QList<MasterTable> out;
    // CentriCR, VociCR and Commesse each declare VociRecupero as a user, through a field named
    // like their own code. Progetti below uses the same shape but declares no user.
    out << codeTable(QStringLiteral("CentriCR"), QStringLiteral("Centri di costo e ricavo"),
                     QStringLiteral("IdContoCCR"), QStringLiteral("DsContoCCR"), 15)
               .usedBy(QStringLiteral("VociRecupero"), {QStringLiteral("IdContoCCR")},
                       QStringLiteral("Il centro di costo/ricavo %1 è usato nelle voci di "
                                      "recupero"));
    out << codeTable(QStringLiteral("VociCR"), QStringLiteral("Voci di costo e ricavo"),
                     QStringLiteral("IdVoceCR"), QStringLiteral("DsVoceCR"), 15)
               .usedBy(QStringLiteral("VociRecupero"), {QStringLiteral("IdVoceCR")},
                       QStringLiteral("La voce di costo/ricavo %1 è usata nelle voci di "
                                      "recupero"));
    out << codeTable(QStringLiteral("Commesse"), QStringLiteral("Commesse"),
                     QStringLiteral("IdCommessa"), QStringLiteral("DsCommessa"), 15)
               .usedBy(QStringLiteral("VociRecupero"), {QStringLiteral("IdCommessa")},
                       QStringLiteral("La commessa %1 è usata nelle voci di recupero"));
    out << codeTable(QStringLiteral("Progetti"), QStringLiteral("Progetti"),
                     QStringLiteral("IdProgetto"), QStringLiteral("DsProgetto"), 15);
    // A revenue type ties a revenue account to a default centre, cost/revenue item and job, each
    // looked up in its own table; Articoli and VociRecupero are declared as its users. This table
    // stores no account type of its own, so the PianoConti lookup for the revenue account carries
    // a fifth argument, the fixed pair IdContoTp and SC, alongside the IdConto match.
    out << MasterTable(QStringLiteral("TipiRicavo"), QStringLiteral("Tipi di ricavo"))
               .code(QStringLiteral("IdTipoRicavo"), 3, QStringLiteral("Tipo ricavo"))
               .text(QStringLiteral("DsTipoRicavo"), 60, QStringLiteral("Descrizione"))
               .text(QStringLiteral("IdContoRicavo"), 8, QStringLiteral("Conto di ricavo"))
               .text(QStringLiteral("IdContoCCR"), 15, QStringLiteral("Centro di costo/ricavo"))
               .text(QStringLiteral("IdVoceCR"), 15, QStringLiteral("Voce di costo/ricavo"))
               .text(QStringLiteral("IdCommessa"), 15, QStringLiteral("Commessa"))
               .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
               .key({QStringLiteral("IdTipoRicavo")})
               .lookup({{QStringLiteral("IdContoRicavo")},
                        QStringLiteral("PianoConti"),
                        {QStringLiteral("IdConto")},
                        QStringLiteral("Conto di ricavo non valido: %1"),
                        {{QStringLiteral("IdContoTp"), QStringLiteral("SC")}}})
               .lookup({{QStringLiteral("IdContoCCR")},
                        QStringLiteral("CentriCR"),
                        {QStringLiteral("IdContoCCR")},
                        QStringLiteral("Codice centro di costo/ricavo %1 non valido")})
               .lookup({{QStringLiteral("IdVoceCR")},
                        QStringLiteral("VociCR"),
                        {QStringLiteral("IdVoceCR")},
                        QStringLiteral("Codice voce di costo/ricavo %1 non valido")})
               .lookup({{QStringLiteral("IdCommessa")},
                        QStringLiteral("Commesse"),
                        {QStringLiteral("IdCommessa")},
                        QStringLiteral("Commessa inesistente: %1")})
               .usedBy(QStringLiteral("Articoli"), {QStringLiteral("IdTipoRicavo")},
                       QStringLiteral("Il tipo ricavo %1 è usato negli articoli"))
               .usedBy(QStringLiteral("VociRecupero"), {QStringLiteral("IdTipoRicavo")},
                       QStringLiteral("Il tipo ricavo %1 è usato nelle voci di recupero"));
    // The document kind choices wrap documentKinds between -1, meaning all documents, and two
    // extra codes, 9000 for interventions and 9001 for contracts. Together with IdCausale the kind
    // forms the key, so each kind and causal pair holds one row of four account levels, each
    // chosen from accountLevels.
    out << MasterTable(QStringLiteral("ConfigContiCR"),
                       QStringLiteral("Assegnazione conti dei righi"))
               .small(QStringLiteral("FlTipoDocumento"), QStringLiteral("Tipo documento"))
               .named(MasterChoices{{-1, QStringLiteral("Tutti i documenti")}} + documentKinds() +
                           MasterChoices{{9000, QStringLiteral("Interventi e chiamate")},
                                         {9001, QStringLiteral("Contratti")}})
               .text(QStringLiteral("IdCausale"), 3, QStringLiteral("Causale"))
               .choice(QStringLiteral("FlLivello01"), QStringLiteral("Livello 1"), accountLevels())
               .choice(QStringLiteral("FlLivello02"), QStringLiteral("Livello 2"), accountLevels())
               .choice(QStringLiteral("FlLivello03"), QStringLiteral("Livello 3"), accountLevels())
               .choice(QStringLiteral("FlLivello04"), QStringLiteral("Livello 4"), accountLevels())
               .key({QStringLiteral("FlTipoDocumento"), QStringLiteral("IdCausale")});
    // Allocation periods with a code, a description and required, ordered dates. RipContiCCR looks
    // periods up and is also declared as their user, so a period in use by an allocation is named
    // in the usedBy message.
    out << MasterTable(QStringLiteral("PeriodiRip"), QStringLiteral("Periodi di ripartizione"))
               .code(QStringLiteral("IdPeriodo"), 6, QStringLiteral("Periodo"))
               .text(QStringLiteral("DsPeriodo"), 40, QStringLiteral("Descrizione"))
               .date(QStringLiteral("DataInizio"), QStringLiteral("Dal"))
               .date(QStringLiteral("DataFine"), QStringLiteral("Al"))
               .key({QStringLiteral("IdPeriodo")})
               .usedBy(QStringLiteral("RipContiCCR"), {QStringLiteral("IdPeriodo")},
                       QStringLiteral("Il periodo %1 è usato nelle ripartizioni"))
               .validator([](const MasterRecord& r, MasterStore&) {
                   // Passing true makes both dates mandatory, unlike a call with false, which
                   // would accept a period with no dates.
                   checkDates(r, QStringLiteral("DataInizio"), QStringLiteral("DataFine"), true);
               });
    // Splits an account over cost centres per period by percentage. The five-field key lets one
    // account, in one period, go to several centre and item pairs. The account is looked up in
    // PianoConti by type and number together, where TipiRicavo matches on number plus a fixed
    // type.
    out << MasterTable(QStringLiteral("RipContiCCR"),
                       QStringLiteral("Ripartizione dei conti sui centri"))
               .code(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto"))
               .code(QStringLiteral("IdConto"), 8, QStringLiteral("Conto"))
               .code(QStringLiteral("IdPeriodo"), 6, QStringLiteral("Periodo"))
               .code(QStringLiteral("IdContoCCR"), 15, QStringLiteral("Centro di costo/ricavo"))
               .text(QStringLiteral("IdVoceCR"), 15, QStringLiteral("Voce di costo/ricavo"))
               .decimal(QStringLiteral("Percentuale"), QStringLiteral("Percentuale"))
               .key({QStringLiteral("IdContoTp"), QStringLiteral("IdConto"),
                     QStringLiteral("IdPeriodo"), QStringLiteral("IdContoCCR"),
                     QStringLiteral("IdVoceCR")})
               .lookup({{QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                        QStringLiteral("PianoConti"),
                        {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                        QStringLiteral("Conto inesistente: %1")})
               .lookup({{QStringLiteral("IdPeriodo")},
                        QStringLiteral("PeriodiRip"),
                        {QStringLiteral("IdPeriodo")},
                        QStringLiteral("Periodo inesistente: %1")})
               .lookup({{QStringLiteral("IdContoCCR")},
                        QStringLiteral("CentriCR"),
                        {QStringLiteral("IdContoCCR")},
                        QStringLiteral("Codice centro di costo/ricavo %1 non valido")})
               .lookup({{QStringLiteral("IdVoceCR")},
                        QStringLiteral("VociCR"),
                        {QStringLiteral("IdVoceCR")},
                        QStringLiteral("Codice voce di costo/ricavo %1 non valido")});
    return out;
}

} // namespace

// Returns every accounting master table: the simpler ones are built inline here, and the others
// are appended from the helpers above.
QList<MasterTable> accountingTables() {
    QList<MasterTable> out;
    // Warehouse causals. FlEsistenza gives the sign of the effect on stock as -1, 0 or 1.
    // IdContropartita is looked up in this same table, so the counterpart named must be another
    // warehouse causal. CausaliVen and MovMagazzino are declared as users through their own causal
    // fields.
    out << MasterTable(QStringLiteral("CausaliMag"), QStringLiteral("Causali di magazzino"))
               .code(QStringLiteral("IdCausale"), 3, QStringLiteral("Causale"))
               .text(QStringLiteral("DsCausale"), 60, QStringLiteral("Descrizione"))
               .choice(QStringLiteral("FlClasse"), QStringLiteral("Classe"),
                       {{0, QStringLiteral("Carico")},
                        {1, QStringLiteral("Scarico")},
                        {2, QStringLiteral("Reso")},
                        {3, QStringLiteral("Rettifica")},
                        {4, QStringLiteral("Trasferimento")}})
               .choice(QStringLiteral("FlEsistenza"), QStringLiteral("Effetto sull'esistenza"),
                       {{-1, QStringLiteral("Diminuisce")},
                        {0, QStringLiteral("Nessuno")},
                        {1, QStringLiteral("Aumenta")}})
               .text(QStringLiteral("IdContropartita"), 3,
                     QStringLiteral("Causale di contropartita"))
               .flag(QStringLiteral("FlPartita"), QStringLiteral("Gestione partite"))
               .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
               .key({QStringLiteral("IdCausale")})
               .lookup({{QStringLiteral("IdContropartita")},
                        QStringLiteral("CausaliMag"),
                        {QStringLiteral("IdCausale")},
                        QStringLiteral("Causale di magazzino non valida: %1")})
               .usedBy(QStringLiteral("CausaliVen"), {QStringLiteral("IdCausaleMag")},
                       QStringLiteral("La causale %1 è usata dalle causali di vendita"))
               .usedBy(QStringLiteral("MovMagazzino"), {QStringLiteral("IdCausale")},
                       QStringLiteral("La causale %1 è usata dai movimenti di magazzino"));
    // Sales document causals, each with a document kind, VAT register type and series, a VAT code
    // and a warehouse causal. The codes are looked up in Iva and CausaliMag, and TipiRigoCfg is
    // declared as a user through IdCausale, which mirrors its lookup into this table. The SdI
    // document type part of the chain is tied to kPassoFatturaPA, the same step whose added
    // columns electronicInvoiceStatements appends.
    out << MasterTable(QStringLiteral("CausaliVen"),
                       QStringLiteral("Causali dei documenti di vendita"))
               .code(QStringLiteral("IdCausale"), 3, QStringLiteral("Causale"))
               .text(QStringLiteral("DsCausale"), 60, QStringLiteral("Descrizione"))
               .small(QStringLiteral("FlTipoDocumento"), QStringLiteral("Tipo documento"))
               .named(documentKinds())
               .small(QStringLiteral("FlTipoRegistro"), QStringLiteral("Tipo registro"))
               .named({{0, QStringLiteral("Nessun registro")},
                       {1, QStringLiteral("Fatture di vendita")},
                       {2, QStringLiteral("Note di credito")},
                       {3, QStringLiteral("Corrispettivi")}})
               .small(QStringLiteral("SerieRegistro"), QStringLiteral("Sezionale IVA (serie)"))
               // A series is named by its VAT register; a new series has none until its
               // first invoice, so any number is taken.
               .picks({QStringLiteral("(SELECT Serie, MAX(DsRegistro) AS DsRegistro FROM ProtIVA "
                                      "GROUP BY Serie) registri"),
                       QStringLiteral("Serie"), QStringLiteral("DsRegistro"), true})
               .flag(QStringLiteral("FlRicFiscale"), QStringLiteral("Ricevuta fiscale"))
               .flag(QStringLiteral("FlRichiediDestDiversa"),
                     QStringLiteral("Richiede destinazione"))
               .text(QStringLiteral("IdIva"), 3, QStringLiteral("Codice IVA della causale"))
               .text(QStringLiteral("IdCausaleMag"), 3, QStringLiteral("Causale di magazzino"))
               // The electronic invoice's document type; empty: TD01, or TD04 for credit notes.
               .text(QStringLiteral("TipoDocumentoSdI"), 4, QStringLiteral("Tipo documento SdI"))
               .offers({{QStringLiteral("TD01"), QStringLiteral("TD01 - Fattura")},
                        {QStringLiteral("TD04"), QStringLiteral("TD04 - Nota di credito")},
                        {QStringLiteral("TD05"), QStringLiteral("TD05 - Nota di debito")},
                        {QStringLiteral("TD24"), QStringLiteral("TD24 - Fattura differita")},
                        {QStringLiteral("TD25"),
                         QStringLiteral("TD25 - Fattura differita (triangolazione)")}})
               .since(kPassoFatturaPA)
               .integer(QStringLiteral("IdMagazzino"), QStringLiteral("Magazzino"))
               .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
               .key({QStringLiteral("IdCausale")})
               .lookup({{QStringLiteral("IdIva")},
                        QStringLiteral("Iva"),
                        {QStringLiteral("IdIva")},
                        QStringLiteral("Codice Iva errato: %1")})
               .lookup({{QStringLiteral("IdCausaleMag")},
                        QStringLiteral("CausaliMag"),
                        {QStringLiteral("IdCausale")},
                        QStringLiteral("Causale di magazzino non valida: %1")})
               .usedBy(QStringLiteral("TipiRigoCfg"), {QStringLiteral("IdCausale")},
                       QStringLiteral("La causale %1 ha dei tipi rigo propri"));
    // Row types are keyed by a positive number and carry a class from rowClasses. Their flags
    // cover an item, commissions, a required unit, a unit quantity, warehouse movement and
    // exclusion from totals. TipiRigoCfg is declared as a user of each row type.
    out << MasterTable(QStringLiteral("TipiRigo"), QStringLiteral("Tipi rigo"))
               .small(QStringLiteral("TipoRigo"), QStringLiteral("Tipo rigo"))
               .text(QStringLiteral("DsTipoRigo"), 40, QStringLiteral("Descrizione"))
               .choice(QStringLiteral("FlClasseRigo"), QStringLiteral("Classe"), rowClasses())
               .flag(QStringLiteral("FlProdotto"), QStringLiteral("Con articolo"))
               .flag(QStringLiteral("FlProvvigioni"), QStringLiteral("Provvigioni"))
               .flag(QStringLiteral("FlIgnoraImporto"),
                     QStringLiteral("Importo escluso dai totali"))
               .flag(QStringLiteral("FlRichiediUm"), QStringLiteral("Richiede unità di misura"))
               .flag(QStringLiteral("FlQtaUnitaria"), QStringLiteral("Quantità unitaria"))
               .flag(QStringLiteral("FlMovMag"), QStringLiteral("Movimenta il magazzino"))
               .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
               .key({QStringLiteral("TipoRigo")})
               .usedBy(QStringLiteral("TipiRigoCfg"), {QStringLiteral("TipoRigo")},
                       QStringLiteral("Il tipo rigo %1 è configurato per dei documenti"))
               .validator([](const MasterRecord& r, MasterStore&) {
                   // A row type number must be at least 1; zero is refused along with negatives.
                   if (r.integer(QStringLiteral("TipoRigo")) <= 0)
                       throw UserError(
                           QStringLiteral("Il codice del tipo rigo deve essere maggiore di zero"));
               });
    // The helper-built tables join the list after TipiRigo, so every table their lookups name is
    // already in the list ahead of them.
    out << tipiRigoCfg() << protContabili();
    out << analyticTables();
    // Holds named settings rather than a code list. IdCampo offers twelve names, such as the
    // default VAT code or the gift account, and Valore stores the setting as text of up to 20
    // characters. Keying on the name and the accounting causal lets one name hold a different
    // value for each causal.
    out << MasterTable(QStringLiteral("ContiFissi"), QStringLiteral("Conti e codici fissi"))
               .code(QStringLiteral("IdCampo"), 30, QStringLiteral("Conto o codice"))
               .offers({{QStringLiteral("IdRicavoForfait"), QStringLiteral("Ricavo forfettario")},
                        {QStringLiteral("IdCostoForfait"), QStringLiteral("Costo forfettario")},
                        {QStringLiteral("IdContoOmaggi"), QStringLiteral("Conto omaggi")},
                        {QStringLiteral("IdIvaOmaggi"), QStringLiteral("IVA sugli omaggi")},
                        {QStringLiteral("IdIvaDefault"), QStringLiteral("Codice IVA predefinito")},
                        {QStringLiteral("IdTipoRicavo"), QStringLiteral("Tipo ricavo predefinito")},
                        {QStringLiteral("IdContoCCR"), QStringLiteral("Centro di costo e ricavo")},
                        {QStringLiteral("IdVoceCR"), QStringLiteral("Voce di costo e ricavo")},
                        {QStringLiteral("IdCommessa"), QStringLiteral("Commessa")},
                        {QStringLiteral("IdSpTrasporto"), QStringLiteral("Spese di trasporto")},
                        {QStringLiteral("IdSpImballo"), QStringLiteral("Spese di imballo")},
                        {QStringLiteral("IdSpIncasso"), QStringLiteral("Spese varie e d'incasso")}})
               .text(QStringLiteral("IdCausaleCont"), 3, QStringLiteral("Causale contabile"))
               .text(QStringLiteral("Valore"), 20, QStringLiteral("Valore"))
               .key({QStringLiteral("IdCampo"), QStringLiteral("IdCausaleCont")});
    out << namRiferimenti();
    return out;
}

} // namespace arv
