/*
 * Implements the demo generator: a seeded SplitMix64 stream, helpers for personal tax codes, and
 * the parts that fill settings, code tables, finance, payments, accounting and row types. run()
 * checks the options, opens one write transaction, refuses a company that already has Clienti
 * rows, then calls each part in a fixed order. Every part writes through add(), which counts rows
 * per table for the summary. All randomness comes from m_rng, so the order of the parts and of the
 * draws inside each one decides the data produced for a given seed. The row-type table is shared
 * with creaTipiRigoStandard through a callback.
 */
#include "demogenerator.h"
#include "mastersettings.h"
#include "mastertables.h"
#include "rowtypes.h"
#include "platform/error.h"
#include "platform/transaction.h"
#include "taxcodes.h"

#include <functional>

#include <algorithm>

namespace arv {

// Sums the per-table counts; an empty summary totals 0.
int DemoSummary::total() const {
    int n = 0;
    for (const auto& [table, count] : rows)
        n += count;
    return n;
}

// Builds a Generator for this call only, so its random stream, duplicate sets and counters start
// fresh on each call.
DemoSummary generaDatiDemo(Db& db, ConfigStore& config, const DemoOptions& options) {
    return demo::Generator(db, config, options).run();
}

namespace demo {

// Each call adds a fixed odd increment to the state and scrambles the result with xor-shifts and
// multiplications. All arithmetic wraps modulo 2^64, so the sequence depends only on the seed.
quint64 Random::next() {
    m_state += 0x9E3779B97F4A7C15ULL;
    quint64 z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Reduces a 64-bit draw modulo n, so below(16) gives 0 to 15. For n of 1 or less it returns 0
// without calling next(), which leaves the stream where it was.
int Random::below(int n) {
    return n <= 1 ? 0 : static_cast<int>(next() % static_cast<quint64>(n));
}

// Makes one draw per character, each from 0 to 9; a count of 0 or less gives an empty string.
QString Random::digits(int count) {
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(QLatin1Char(static_cast<char>('0' + below(10))));
    return out;
}

// Reads the text as Latin-1, so callers pass C-locale decimals such as "33.33".
Decimal num(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

namespace {

// Upper-cases the text, then keeps only the plain letters A to Z. "D'Amico" gives "DAMICO";
// spaces, apostrophes and accented letters are dropped.
QString lettersOnly(const QString& text) {
    QString out;
    for (const QChar c : text.toUpper()) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            out += c;
    }
    return out;
}

bool isVowel(QChar c) {
    return QStringLiteral("AEIOU").contains(c);
}

// Takes the consonants in order, then the vowels, padded with X to three letters: surname "Rossi"
// gives "RSS" and "Bo" gives "BOX". For a name, "Francesco" has six consonants, FRNCSC, so the
// first, third and fourth give "FNC".
QString consonantsThenVowels(const QString& letters, bool name) {
    QString cons, vowels;
    for (const QChar c : letters)
        (isVowel(c) ? vowels : cons) += c;
    // A name with four consonants or more keeps the first, third and fourth.
    if (name && cons.size() >= 4)
        return QString(cons[0]) + cons[2] + cons[3];
    return (cons + vowels + QStringLiteral("XXX")).left(3);
}

} // namespace

// Builds the leading characters, then appends the check character computed over them. For a woman
// born on 7 March 1985, the date part is "85", then "C" (March is index 2 of the month letters),
// then "47" (day plus 40). birth must be a valid date, because its month indexes the letter table.
QString codiceFiscalePersona(const QString& surname, const QString& name, const QDate& birth,
                             bool female, const QString& belfiore) {
    static const QString months = QStringLiteral("ABCDEHLMPRST");
    const QString first15 =
        consonantsThenVowels(lettersOnly(surname), false) +
        consonantsThenVowels(lettersOnly(name), true) +
        QStringLiteral("%1").arg(birth.year() % 100, 2, 10, QLatin1Char('0')) +
        months[birth.month() - 1] +
        QStringLiteral("%1").arg(birth.day() + (female ? 40 : 0), 2, 10, QLatin1Char('0')) +
        belfiore;
    return first15 + codiceFiscaleCheckChar(first15);
}

// m_rng starts from options.seed, and every random choice in the run comes from it.
Generator::Generator(Db& db, ConfigStore& config, const DemoOptions& options)
    : m_store(db), m_config(config), m_options(options), m_rng(options.seed), m_year(options.year) {
    // Bulk writes of consistent data: the references are right by construction.
    m_store.setChecks(false);
}

// Counts the row under its table name before inserting, and returns what m_store.insert returns;
// crmAgenda uses that value as the key of a commitment's detail row.
int Generator::add(const Row& row) {
    ++m_counts[row.record().table()];
    return m_store.insert(row.record());
}

DemoSummary Generator::run() {
    // The option checks run before the write transaction opens, so bad options throw without
    // touching the store.
    if (m_options.customers < 1 || m_options.customers > 999999)
        throw UserError(QStringLiteral("Numero di clienti non valido: %1 (da 1 a 999999)")
                            .arg(m_options.customers));
    if (m_options.articles < 0 || m_options.articles > 99999)
        throw UserError(QStringLiteral("Numero di articoli non valido: %1 (da 0 a 99999)")
                            .arg(m_options.articles));
    if (m_year < 2000 || m_year > 2098)
        throw UserError(QStringLiteral("Anno non valido: %1").arg(m_year));
    WriteTx tx(m_store.db());
    // This check runs inside the transaction; the exception leaves the transaction uncommitted.
    if (m_store.count(QStringLiteral("Clienti")) > 0) {
        throw UserError(
            QStringLiteral("La ditta contiene già delle anagrafiche: i dati dimostrativi "
                           "si generano solo in una ditta nuova"));
    }
    // The order matters for two reasons: the random stream is consumed part by part, and since
    // Clienti is empty when the run starts, any customer crmAgenda finds was written by an earlier
    // part of this same run.
    settings();
    codeTables();
    finance();
    payments();
    accounting();
    rowTexts();
    rowTypes();
    catalogue();
    prices();
    parties();
    suppliersAndProspects();
    agreements();
    crmAgenda();
    salesDocuments();
    // Commits once, after every part has written; an exception from any part skips the commit.
    tx.commit();
    DemoSummary out;
    // The summary follows the order of masterTables() and lists only tables that received rows, so
    // a written table missing from that list is not reported.
    for (const MasterTable& t : masterTables()) {
        if (m_counts.value(t.name()) > 0)
            out.rows.append({t.name(), m_counts.value(t.name())});
    }
    return out;
}

// Writes company settings to the configuration store rather than the database: the ledger
// currency, two sales flags, and the firm's own data under DITTA.
void Generator::settings() {
    const QString host = QString::fromLatin1(MasterSettings::kModule);
    m_config.write(host, QStringLiteral("CONTABILITA"), QStringLiteral("IdDivisaConto"),
                   QStringLiteral("EUR"));
    m_config.write(host, QStringLiteral("VENDITE"), QStringLiteral("FlLettereIntento"),
                   QStringLiteral("1"));
    m_config.write(host, QStringLiteral("VENDITE"), QStringLiteral("FlRiferimentiNAM"),
                   QStringLiteral("1"));
    // The firm's own block of the prints (invoices, contracts); its name stays the company's.
    const struct {
        const char* key;
        const char* value;
    } firm[] = {{"Indirizzo", "Via dell'Industria 12"}, {"IdCAP", "40128"},
                {"Localita", "Bologna"},                {"IdProvincia", "BO"},
                {"IdIso", "IT"},                        {"PartitaIva", "01234560371"},
                {"CodiceFiscale", "01234560371"},       {"Telefono1", "051 000 1234"},
                {"InfoGenerali", "Assistenza tecnica: assistenza@ditta.example"},
                // What the electronic invoices say of the firm.
                {"RegimeFiscale", "RF01"},              {"UfficioREA", "BO"},
                {"NumeroREA", "512345"},                {"CapitaleSociale", "50000"},
                {"SocioUnico", "SM"},                   {"StatoLiquidazione", "LN"}};
    for (const auto& f : firm)
        m_config.write(host, QStringLiteral("DITTA"), QString::fromLatin1(f.key),
                       QString::fromUtf8(f.value));
}

void Generator::codeTables() {
    const struct {
        const char* id;
        const char* ds;
    } zones[] = {{"EMR", "Emilia-Romagna"},
                 {"NOV", "Nord-Ovest"},
                 {"NES", "Nord-Est"},
                 {"CEN", "Centro"},
                 {"SUD", "Sud e isole"}};
    for (const auto& z : zones)
        add(Row("Zone").set("IdZona", z.id).set("DsZona", z.ds));
    // The languages of the documents for customers abroad.
    const char* languages[] = {"Inglese", "Tedesco", "Francese"};
    // Languages are numbered from 1 in array order: Inglese 1, Tedesco 2, Francese 3.
    for (int i = 0; i < 3; ++i)
        add(Row("Lingue").set("IdLingua", i + 1).set("DsLingua", languages[i]));
    const struct {
        const char* id;
        const char* name;
        const char* pct;
    } agents[] = {
        {"A01", "Roberto Galli", "5"}, {"A02", "Silvia Monti", "4.5"}, {"A03", "Nicola Sala", "6"}};
    for (const auto& a : agents) {
        const QString mail =
            QString::fromUtf8(a.name).toLower().replace(QLatin1Char(' '), QLatin1Char('.')) +
            QStringLiteral("@agenti.example");
        add(Row("Agenti")
                .set("IdAgente", a.id)
                .set("DsAgente", a.name)
                .set("PercProvvigione", num(a.pct))
                .set("EMail", mail)
                .set("Telefono1", mobile()));
    }
    for (const City& c : cities()) {
        // Half an hour of travel per 30 km, at least half an hour; 0.50 euro per km, at least 15.
        const int halfHours = std::max(1, (c.km + 29) / 30);
        add(Row("Cap")
                .set("IdCap", c.cap)
                .set("Localita", c.name)
                .set("IdProvincia", c.province)
                .set("UT_Trasferta", Decimal(halfHours).divide(2, 1))
                .set("UT_Prezzo", Decimal(std::max(15, c.km / 2))));
    }
    const struct {
        const char* id;
        const char* ds;
    } units[] = {{"NR", "Numero"}, {"PZ", "Pezzi"}, {"CF", "Confezione"},
                 {"RS", "Risma"},  {"ORE", "Ore"},  {"KM", "Chilometri"}};
    for (const auto& u : units)
        add(Row("UnitaMisura").set("IdUm", u.id).set("DsUm", u.ds));
    const struct {
        int id;
        const char* ds;
        const char* message;
        int alt;
    } states[] = {{1, "Da verificare", "Attenzione: cliente con pagamenti da verificare", 0},
                  {5, "Trasferito", "Anagrafica sostituita da un nuovo codice", 1},
                  {8, "Bloccato", "Cliente bloccato per insoluti: contattare l'amministrazione", 0},
                  {10, "Obsoleto", "Codice obsoleto", 0}};
    // The ids are 1, 5, 8 and 10, not consecutive; only Trasferito sets FlContoAlter.
    for (const auto& s : states)
        add(Row("StatoConti")
                .set("IdStato", s.id)
                .set("DsStato", s.ds)
                .set("Messaggio", s.message)
                .set("FlContoAlter", s.alt));
}

void Generator::finance() {
    const struct {
        const char* id;
        const char* ds;
        const char* rate;
        int exempt;
        const char* nature;
        const char* law;
        int letter;
        int gift;
        const char* giftCode;
    } vat[] = {
        {"22", "IVA 22%", "22", 0, "", "", 0, 0, "O22"},
        {"10", "IVA 10%", "10", 0, "", "", 0, 0, "O10"},
        {"4", "IVA 4%", "4", 0, "", "", 0, 0, ""},
        {"O22", "Omaggio IVA 22% a carico del cedente", "22", 0, "", "", 0, 2, ""},
        {"O10", "Omaggio IVA 10% a carico del cedente", "10", 0, "", "", 0, 2, ""},
        {"E08", "Non imponibile art. 8 c.1 lett. c) DPR 633/72", "0", 1, "N3.5",
         "Art. 8 c.1 lett. c) DPR 633/72 - dichiarazione d'intento", 1, 0, ""},
        {"E10", "Esente art. 10 DPR 633/72", "0", 1, "N4", "Art. 10 DPR 633/72", 0, 0, ""},
        {"E15", "Escluso art. 15 DPR 633/72", "0", 1, "N1", "Art. 15 DPR 633/72", 0, 0, ""},
    };
    // The 22 and 10 rates point to their free-goods codes O22 and O10 through IdIvaOmaggio. The
    // exempt codes carry a nature and a legal reference, FlBollo follows the exempt flag, and only
    // E08 is marked for declarations of intent.
    for (const auto& v : vat) {
        add(Row("Iva")
                .set("IdIva", v.id)
                .set("DsIva", v.ds)
                .set("Aliquota", num(v.rate))
                .set("FlEsenzione", v.exempt)
                .set("Natura", v.nature)
                .set("RifNormativo", v.law)
                .set("FlLetteraIntento", v.letter)
                .set("FlOmaggio", v.gift)
                .set("IdIvaOmaggio", v.giftCode)
                .set("FlLiquidazione", 1)
                .set("FlBollo", v.exempt));
    }
    add(Row("Divise")
            .set("IdDivisa", "EUR")
            .set("DsDivisa", "Euro")
            .set("SiglaDivisa", "€")
            .set("DecPrezzo", 4)
            .set("DecValore", 2));
    add(Row("Divise")
            .set("IdDivisa", "USD")
            .set("DsDivisa", "Dollaro USA")
            .set("SiglaDivisa", "$")
            .set("DecPrezzo", 2)
            .set("DecValore", 2));
    // Monthly rates from two years back, a walk around 0.92 euro per dollar.
    int thousandths = 920;
    // Covers 36 months, from January of m_year - 2 to December of m_year. Each step moves by -10
    // to +10 thousandths and is clamped to 0.860..0.980, so even the first month moves off 920: a
    // draw of 17 gives 927, stored as 0.927.
    for (QDate d(m_year - 2, 1, 1); d.year() <= m_year; d = d.addMonths(1)) {
        thousandths = std::clamp(thousandths + m_rng.below(21) - 10, 860, 980);
        add(Row("Cambi")
                .set("IdDivisa", "USD")
                .set("DataCambio", d)
                .set("Cambio", Decimal(thousandths).divide(1000, 3)));
    }
    const struct {
        int id;
        const char* ds;
        const char* abi;
    } banks[] = {{1, "Banca del Reno", "03101"},
                 {2, "Cassa di Risparmio della Pianura", "06202"},
                 {3, "Banca Popolare Padana", "05301"},
                 {4, "Credito Cooperativo dei Colli", "08401"}};
    for (const auto& b : banks) {
        add(Row("Banche").set("IdBanca", b.id).set("DsBanca", b.ds).set("Abi", b.abi));
        // Each bank gets agencies 1 to 3. Agency 1 is always in cities()[0]; the others come from
        // city(), so they usually fall in the first twelve cities.
        for (int a = 1; a <= 3; ++a) {
            const City& c = a == 1 ? cities()[0] : city();
            add(Row("Agenzie")
                    .set("IdBanca", b.id)
                    .set("IdAgenzia", a)
                    .set("DsAgenzia",
                         QStringLiteral("Agenzia di %1").arg(QString::fromUtf8(c.name)))
                    .set("Cab", m_rng.digits(5))
                    .set("Indirizzo", QStringLiteral("%1 %2")
                                          .arg(QString::fromUtf8(m_rng.pick(streets())))
                                          .arg(1 + m_rng.below(120)))
                    .set("Localita", c.name)
                    .set("IdProvincia", c.province));
        }
    }
    const struct {
        const char* id;
        const char* ds;
        int analytic;
        int bank;
    } ledger[] = {
        {"18010001", "Banca del Reno c/c", 0, 1},
        {"18010002", "Banca Popolare Padana c/c", 0, 3},
        {"58010001", "Ricavi vendita macchine", 0, 0},
        {"58010002", "Ricavi vendita materiali di consumo", 0, 0},
        {"58010003", "Ricavi assistenza tecnica", 1, 0},
        {"58010004", "Ricavi noleggi", 1, 0},
        {"58010005", "Ricavi diversi", 0, 0},
        {"58020001", "Omaggi a clienti", 0, 0},
        {"58030001", "Recupero spese d'incasso", 0, 0},
        {"66010001", "Costi diversi", 0, 0},
        {"66010002", "IVA indetraibile su omaggi", 0, 0},
    };
    // bank is a 1-based index into banks, with 0 meaning no bank. Only the two current accounts
    // get an IBAN, built from their bank's ABI, a fresh random CAB and a 12-digit account number;
    // the other accounts get an empty IBAN.
    for (const auto& l : ledger) {
        QString iban;
        if (l.bank) {
            const QString cab = m_rng.digits(5);
            iban = ibanItaliano(QString::fromLatin1(banks[l.bank - 1].abi), cab, m_rng.digits(12));
        }
        add(Row("PianoConti")
                .set("IdContoTp", "SC")
                .set("IdConto", l.id)
                .set("DsConto", l.ds)
                .set("FlContAnalitica", l.analytic)
                .set("Iban", iban));
    }
}

void Generator::payments() {
    const struct {
        const char* id;
        const char* ds;
        const char* kind;
    } kinds[] = {{"RD", "Rimessa diretta", "RD"},
                 {"BO", "Bonifico bancario", "BO"},
                 {"RB", "Ricevuta bancaria", "RB"},
                 {"CO", "Contanti", "CO"}};
    for (const auto& k : kinds)
        add(Row("TipiMovimento")
                .set("IdTipoMovimento", k.id)
                .set("DsTipoMovimento", k.ds)
                .set("FlTipoPagamento", k.kind));
    const struct {
        const char* id;
        const char* ds;
        const char* kind;
        int vat;
        int endOfMonth;
        const char* costs;
        int count;
        struct {
            int days;
            const char* pct;
        } rates[3];
    } terms[] = {
        {"RD0", "Rimessa diretta vista fattura", "RD", 0, 0, "0", 0, {}},
        {"CON", "Contanti alla consegna", "CO", 0, 0, "0", 0, {}},
        {"B30", "Bonifico 30 gg data fattura", "BO", 0, 0, "0", 1, {{30, "100"}}},
        {"B60", "Bonifico 60 gg data fattura fine mese", "BO", 0, 1, "0", 1, {{60, "100"}}},
        {"R60", "Ri.Ba. 60 gg data fattura fine mese", "RB", 0, 1, "3.5", 1, {{60, "100"}}},
        {"R36",
         "Ri.Ba. 30-60-90 gg d.f. fine mese, IVA alla prima rata",
         "RB",
         1,
         1,
         "3.5",
         3,
         {{30, "33.33"}, {60, "33.33"}, {90, "33.34"}}},
    };
    // A term with count 0 still records one instalment in NumeroRate but writes no detail rows.
    // R36's percentages sum to exactly 100 (33.33 + 33.33 + 33.34).
    for (const auto& t : terms) {
        add(Row("Pagamenti")
                .set("IdPagamento", t.id)
                .set("DsPagamento", t.ds)
                .set("IdTipoMovimento", t.kind)
                .set("NumeroRate", std::max(1, t.count))
                .set("FlTrattamIva", t.vat)
                .set("FlFineMese", t.endOfMonth)
                .set("SpeseIncasso", num(t.costs)));
        for (int n = 0; n < t.count; ++n)
            add(Row("PagamentiD")
                    .set("IdPagamento", t.id)
                    .set("NumRata", n + 1)
                    .set("Decorrenza", t.rates[n].days)
                    .set("IdTipoMovimento", t.kind)
                    .set("Percentuale", num(t.rates[n].pct)));
    }
}

void Generator::accounting() {
    // Writes four fiscal years, m_year - 2 to m_year + 1, and only the oldest is closed: for 2026,
    // 2024 is closed and 2025 to 2027 are open.
    for (int y = m_year - 2; y <= m_year + 1; ++y) {
        add(Row("ProtContabili")
                .set("Esercizio", y)
                .set("DsEsercizio", QStringLiteral("Esercizio %1").arg(y))
                .set("DataInizio", QDate(y, 1, 1))
                .set("DataFine", QDate(y, 12, 31))
                .set("FlChiusura", y == m_year - 2 ? 1 : 0));
    }
    const struct {
        const char* table;
        const char* key;
        const char* text;
        const char* id;
        const char* ds;
    } codes[] = {{"CentriCR", "IdContoCCR", "DsContoCCR", "ASS", "Assistenza tecnica"},
                 {"CentriCR", "IdContoCCR", "DsContoCCR", "VEN", "Vendite"},
                 {"CentriCR", "IdContoCCR", "DsContoCCR", "NOL", "Noleggi"},
                 {"VociCR", "IdVoceCR", "DsVoceCR", "RIC", "Ricavi caratteristici"},
                 {"VociCR", "IdVoceCR", "DsVoceCR", "ACC", "Ricavi accessori"}};
    for (const auto& c : codes)
        add(Row(c.table).set(c.key, c.id).set(c.text, c.ds));
    const struct {
        const char* id;
        const char* ds;
        const char* account;
        const char* centre;
    } revenue[] = {{"VEN", "Vendita macchine", "58010001", "VEN"},
                   {"MAT", "Vendita materiali di consumo", "58010002", "VEN"},
                   {"ASS", "Assistenza tecnica", "58010003", "ASS"},
                   {"NOL", "Noleggi", "58010004", "NOL"}};
    for (const auto& r : revenue)
        add(Row("TipiRicavo")
                .set("IdTipoRicavo", r.id)
                .set("DsTipoRicavo", r.ds)
                .set("IdContoRicavo", r.account)
                .set("IdContoCCR", r.centre)
                .set("IdVoceCR", "RIC"));
    // Writes two apportionment periods, A<year>, for the previous and the current year. Each sends
    // 100% of the two analytic revenue accounts, 58010003 and 58010004, to their cost centres ASS
    // and NOL.
    for (int y = m_year - 1; y <= m_year; ++y) {
        const QString period = QStringLiteral("A%1").arg(y);
        add(Row("PeriodiRip")
                .set("IdPeriodo", period)
                .set("DsPeriodo", QStringLiteral("Anno %1").arg(y))
                .set("DataInizio", QDate(y, 1, 1))
                .set("DataFine", QDate(y, 12, 31)));
        for (const auto& [account, centre] : {std::pair{"58010003", "ASS"}, {"58010004", "NOL"}})
            add(Row("RipContiCCR")
                    .set("IdContoTp", "SC")
                    .set("IdConto", account)
                    .set("IdPeriodo", period)
                    .set("IdContoCCR", centre)
                    .set("IdVoceCR", "RIC")
                    .set("Percentuale", Decimal(100)));
    }
    const struct {
        const char* name;
        const char* value;
    } fixed[] = {{"IdRicavoForfait", "58010005"}, {"IdCostoForfait", "66010001"},
                 {"IdContoOmaggi", "58020001"},   {"IdIvaOmaggi", "66010002"},
                 {"IdIvaDefault", "22"},          {"IdTipoRicavo", "VEN"},
                 {"IdSpIncasso", "58030001"}};
    // The values are ledger codes written by finance(), the VAT code 22, and the revenue type VEN
    // written above.
    for (const auto& f : fixed)
        add(Row("ContiFissi").set("IdCampo", f.name).set("Valore", f.value));
    const struct {
        const char* id;
        const char* ds;
        int cls;
        int effect;
        const char* counter;
    } stock[] = {{"CAR", "Carico da fornitore", 0, 1, ""},
                 {"SCV", "Scarico per vendita", 1, -1, ""},
                 {"SCI", "Scarico per intervento tecnico", 1, -1, ""},
                 {"RES", "Reso da cliente", 0, 1, ""},
                 {"TRC", "Trasferimento: carico", 4, 1, ""},
                 {"TRS", "Trasferimento: scarico", 4, -1, "TRC"}};
    // FlEsistenza is +1 for a load and -1 for an unload; the transfer unload TRS names TRC as its
    // counterpart.
    for (const auto& s : stock)
        add(Row("CausaliMag")
                .set("IdCausale", s.id)
                .set("DsCausale", s.ds)
                .set("FlClasse", s.cls)
                .set("FlEsistenza", s.effect)
                .set("IdContropartita", s.counter));
    const struct {
        const char* id;
        const char* ds;
        int kind;
        int series;
        const char* stockCausal;
    } sales[] = {{"DDT", "Documento di trasporto", 0, 0, "SCV"},
                 {"FAT", "Fattura di vendita", 1, 1, ""},
                 {"FAI", "Fattura interventi di assistenza", 1, 1, ""},
                 {"FAC", "Fattura canoni e noleggi", 1, 2, ""},
                 {"NC", "Nota di credito", 11, 1, ""},
                 {"OFF", "Offerta a cliente", 4, 0, ""}};
    // Only kind 0 (DDT) and kind 4 (offer) get FlTipoRegistro 0, and only kind 0 takes warehouse 1
    // and the SCV stock causal. FAC uses series 2; the other invoices and NC use series 1.
    for (const auto& s : sales)
        add(Row("CausaliVen")
                .set("IdCausale", s.id)
                .set("DsCausale", s.ds)
                .set("FlTipoDocumento", s.kind)
                .set("FlTipoRegistro", s.kind == 0 || s.kind == 4 ? 0 : 1)
                .set("SerieRegistro", s.series)
                .set("IdCausaleMag", s.stockCausal)
                .set("IdMagazzino", s.kind == 0 ? 1 : 0)
                // Fees and rentals are invoiced site by site.
                .set("FlRichiediDestDiversa", QString::fromLatin1(s.id) == QLatin1String("FAC") ? 1 : 0));
}

namespace {

/// The row types a company starts with, and the documents that take each of them.
void tipiRigoStandard(const std::function<void(const Row&)>& add) {
    // Taking the insert as a callback lets the generator count these rows while
    // creaTipiRigoStandard writes them straight into the store. role becomes FlTipoDefault: the
    // values 1 to 5 each mark one type, and Omaggio con rivalsa IVA has 0.
    const struct {
        int type;
        const char* ds;
        int cls;
        int product;
        int commission;
        int unit;
        int unitQty;
        int stock;
        int role;
    } types[] = {
        {1, "Prodotto", 0, 1, 1, 1, 0, 1, 2},
        {2, "Descrittivo", 2, 0, 0, 0, 0, 0, 1},
        {3, "Recupero spese", 0, 0, 0, 0, 1, 0, 3},
        {4, "Descrizione valorizzata", 0, 0, 1, 1, 0, 0, 4},
        {5, "Omaggio", 3, 1, 0, 1, 0, 1, 5},
        {6, "Omaggio con rivalsa IVA", 4, 1, 0, 1, 0, 1, 0},
    };
    // Each of the six types gets one TipiRigoCfg row for each of the five document kinds, so the
    // function writes 6 + 30 rows.
    for (const auto& t : types) {
        add(Row("TipiRigo")
                .set("TipoRigo", t.type)
                .set("DsTipoRigo", t.ds)
                .set("FlClasseRigo", t.cls)
                .set("FlProdotto", t.product)
                .set("FlProvvigioni", t.commission)
                .set("FlRichiediUm", t.unit)
                .set("FlQtaUnitaria", t.unitQty)
                .set("FlMovMag", t.stock));
        // Delivery notes, invoices, offers, credit notes and contracts take every type.
        for (int kind : {0, 1, 4, 11, kTipoDocumentoContratti})
            add(Row("TipiRigoCfg")
                    .set("FlTipoDocumento", kind)
                    .set("TipoRigo", t.type)
                    .set("FlClasseRigo", t.cls)
                    .set("FlEsportaFat", 1)
                    .set("FlTipoDefault", t.role));
    }
}

} // namespace

void Generator::rowTypes() {
    // A company made by `vesk init` or the new-company dialog has them already.
    if (m_store.count(QStringLiteral("TipiRigo")) > 0)
        return;
    // Going through add() keeps these rows in the summary counts.
    tipiRigoStandard([this](const Row& row) { add(row); });
}

// Sixty times in a hundred the city comes from the first twelve; otherwise it comes from the whole
// list, which includes those twelve again. cities() must hold at least twelve entries for
// first(12).
const City& Generator::city() {
    // The firm works mostly in its own region.
    if (m_rng.chance(60)) {
        std::span<const City> home = cities().first(12);
        return m_rng.pick(home);
    }
    return m_rng.pick(cities());
}

// Seven random digits plus the city's istat code, then the check digit. The loop draws again until
// the number is new to this run and passes isValidPartitaIva, so no two generated numbers repeat.
QString Generator::vatNumber(const City& c) {
    for (;;) {
        const QString first = m_rng.digits(7) + QString::fromLatin1(c.istat);
        const QString number = first + QString::number(partitaIvaCheckDigit(first));
        if (!m_vatNumbers.contains(number) && isValidPartitaIva(number)) {
            m_vatNumbers.insert(number);
            return number;
        }
    }
}

// Pads the area prefix with random digits to ten digits in all, so prefix "051" gets seven.
QString Generator::phone(const City& c) {
    const QString prefix = QString::fromLatin1(c.prefix);
    return prefix + QLatin1Char(' ') + m_rng.digits(10 - static_cast<int>(prefix.size()));
}

// A leading 3, two random digits, a space and seven more digits, for example "347 1234567".
QString Generator::mobile() {
    const QString operatorDigits = m_rng.digits(2);
    return QStringLiteral("3%1 %2").arg(operatorDigits, m_rng.digits(7));
}

// Keeps the lower-case letters and digits of the name, and a repeat gets a counter starting from
// 2: the first "Rossi Srl" gives rossisrl.example, the next rossisrl2.example, then
// rossisrl3.example.
QString Generator::domain(const QString& name) {
    QString base;
    for (const QChar c : name.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c.isDigit())
            base += c;
    }
    // Addresses under the reserved top-level domain: a demo mail never reaches anybody.
    QString d = base + QStringLiteral(".example");
    for (int n = 2; m_domains.contains(d); ++n)
        d = base + QString::number(n) + QStringLiteral(".example");
    m_domains.insert(d);
    return d;
}

} // namespace demo

// Checks for existing row types before opening the transaction and returns false at once if there
// are any; otherwise it writes the standard set with the store's checks off and commits.
bool creaTipiRigoStandard(Db& db) {
    MasterStore store(db);
    if (store.count(QStringLiteral("TipiRigo")) > 0)
        return false;
    store.setChecks(false);
    WriteTx tx(db);
    demo::tipiRigoStandard([&store](const demo::Row& row) { store.insert(row.record()); });
    tx.commit();
    return true;
}

} // namespace arv
