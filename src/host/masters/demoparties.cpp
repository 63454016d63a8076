/*
 * Builds the demo's customers, suppliers and prospects, with their destinations, contacts,
 * declarations of intent and the agreements tied to them, as Row objects handed to add().
 * parties() creates customers numbered 1 to m_options.customers; customer() chooses a kind, names,
 * tax codes and payment terms from m_rng draws, then adds the Clienti row, destinations and
 * contacts. While doing so it stores the first company, the public body and the first customer
 * with destinations in m_firstCompany, m_publicBody and m_withDestination, which agreements()
 * reads, so agreements() has to run after parties(). Every value comes from the one m_rng
 * sequence, so adding, removing or reordering a draw changes all records generated after it.
 */
#include "demogenerator.h"
#include "taxcodes.h"

namespace arv::demo {

namespace {

// The customer kind decides the name pattern, tax code, payment terms, recipient code, number of
// destinations and contacts, and which of PEC/fax or mobile/referent is filled.
enum class Kind { Company, Shop, Office, PublicBody };

// The name tables hold UTF-8 text such as "Forlì" or "Viale della Libertà", so conversion goes
// through fromUtf8 to keep the accented letters.
QString text(const char* s) {
    return QString::fromUtf8(s);
}

/// The local part of a person's mail address: "mario.rossi".
QString mailName(const QString& name, const QString& surname) {
    QString out;
    // Joins and lowercases, then keeps only a to z and the dot: "Anna" and "De Angelis" give
    // "anna.deangelis"; accented letters, spaces and apostrophes are dropped.
    for (const QChar c : (name + QLatin1Char('.') + surname).toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('.'))
            out += c;
    }
    return out;
}

// Maps a sales zone to agent A01 for EMR, A02 for NOV or NES, and A03 for everything else,
// including CEN and SUD.
QString agentOfZone(const char* zone) {
    const QString z = QString::fromLatin1(zone);
    if (z == QLatin1String("EMR"))
        return QStringLiteral("A01");
    return z == QLatin1String("NOV") || z == QLatin1String("NES") ? QStringLiteral("A02")
                                                                  : QStringLiteral("A03");
}

} // namespace

QString Generator::alnum(int count) {
    static const QString chars = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789");
    QString out;
    for (int i = 0; i < count; ++i)
        out += chars[m_rng.below(static_cast<int>(chars.size()))];
    return out;
}

// A customers option of 0 or less creates no customer, which leaves all three remembered codes
// empty and makes agreements() add nothing.
void Generator::parties() {
    for (int n = 1; n <= m_options.customers; ++n)
        customer(n);
}

void Generator::customer(int number) {
    const City& home = city();
    // Zero-padded to six digits, so customer 42 gets "000042"; a number above 999999 simply grows
    // longer.
    const QString code = QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
    Kind kind = Kind::Company;
    // The last customer becomes the single public body once there are at least five customers, and
    // it takes no roll. Every other customer rolls 0..99: below 55 a company, 55 to 89 a shop, 90
    // and above an office.
    if (number == m_options.customers && number >= 5)
        kind = Kind::PublicBody;
    else if (const int roll = m_rng.below(100); roll >= 55)
        kind = roll < 90 ? Kind::Shop : Kind::Office;
    const bool female = m_rng.chance(40);
    const QString first = text(female ? m_rng.pick(femaleNames()) : m_rng.pick(maleNames()));
    const QString surname = text(m_rng.pick(surnames()));
    // One draw per statement: the order of a call's arguments is not fixed by the language.
    const int year = 1950 + m_rng.below(46);
    const int month = 1 + m_rng.below(12);
    const QDate birth(year, month, 1 + m_rng.below(28));

    QString name, extra, trade;
    switch (kind) {
    case Kind::Company: {
        trade = text(m_rng.pick(companyTrades()));
        const QString form = text(m_rng.pick(legalForms()));
        // Three patterns, e.g. "Meccanica Rossi S.r.l.", "Rossi & Bianchi S.p.A." or "Rossi
        // Meccanica S.n.c."; pattern 1 draws a second surname that may equal the first.
        const int pattern = m_rng.below(3);
        if (pattern == 0)
            name = QStringLiteral("%1 %2 %3").arg(trade, surname, form);
        else if (pattern == 1)
            name = QStringLiteral("%1 & %2 %3").arg(surname, text(m_rng.pick(surnames())), form);
        else
            name = QStringLiteral("%1 %2 %3").arg(surname, trade, form);
        break;
    }
    case Kind::Shop:
        name = QStringLiteral("%1 %2").arg(text(m_rng.pick(shopTrades())), surname);
        // Shops carry their owner in the extra line, as in "di Marco Rossi".
        extra = QStringLiteral("di %1 %2").arg(first, surname);
        break;
    case Kind::Office:
        name = QStringLiteral("%1 %2 %3").arg(text(m_rng.pick(offices())), first, surname);
        break;
    case Kind::PublicBody:
        name = QStringLiteral("Comune di %1").arg(text(home.name));
        extra = QStringLiteral("Ufficio economato");
        break;
    }
    // Companies reuse the VAT number as tax code; shops and offices get a personal code built from
    // the owner, with a birthplace drawn from any town; public bodies get their own numeric code.
    const QString piva = vatNumber(home);
    QString cf = piva;
    if (kind == Kind::Shop || kind == Kind::Office)
        cf = codiceFiscalePersona(surname, first, birth, female,
                                  text(m_rng.pick(cities()).belfiore));
    else if (kind == Kind::PublicBody) {
        // "8" plus nine random digits, then partitaIvaCheckDigit appends one digit, giving an
        // 11-character code.
        const QString firstTen = QStringLiteral("8") + m_rng.digits(9);
        cf = firstTen + QString::number(partitaIvaCheckDigit(firstTen));
    }
    // Strips every legal form with its leading space, so "Rossi Meccanica S.r.l." becomes "Rossi
    // Meccanica" before domain() builds the mail domain.
    QString trimmed = name;
    for (const char* form : legalForms())
        trimmed.remove(QLatin1Char(' ') + text(form));
    const QString dom = domain(trimmed);
    // Companies and public bodies get PEC and fax; shops and offices get a mobile and a referent
    // instead.
    const bool business = kind == Kind::Company || kind == Kind::PublicBody;

    QString payment;
    switch (kind) {
    case Kind::Company: {
        // Each kind draws its payment code with equal chance from its own set; public bodies
        // always get B30 and draw nothing.
        static const char* const terms[] = {"R36", "R60", "B30", "B60"};
        payment = text(terms[m_rng.below(4)]);
        break;
    }
    case Kind::Shop: {
        static const char* const terms[] = {"RD0", "CON", "B30"};
        payment = text(terms[m_rng.below(3)]);
        break;
    }
    case Kind::Office:
        payment = m_rng.chance(50) ? QStringLiteral("B30") : QStringLiteral("RD0");
        break;
    case Kind::PublicBody:
        payment = QStringLiteral("B30");
        break;
    }
    // The && stops the draws early: only companies draw the 25% chance, and only a hit draws 1 to
    // 3 sites. Public bodies always have two sites, shops and offices none.
    const int destCount =
        kind == Kind::PublicBody
            ? 2
            : (kind == Kind::Company && m_rng.chance(25) ? 1 + m_rng.below(3) : 0);
    // Only companies draw here, 4% of them becoming exporters with a declaration of intent.
    const bool exporter = kind == Kind::Company && m_rng.chance(4);
    // Drawn now, before the row is built, so the state draw keeps its place in the sequence
    // whatever the row does with it later.
    const int stateRoll = m_rng.below(100);

    // Customers go to Clienti with account type "CL"; suppliersAndProspects writes suppliers to
    // the same table as "FO".
    Row row("Clienti");
    // Since C++17 each link of a call chain is evaluated before the next link's arguments, so the
    // draws inside it (street, house number, phone, recipient code, destination flag) happen in
    // written order. The destination flag draws only when there are sites.
    row.set("IdContoTp", "CL")
        .set("IdConto", code)
        .set("RagioneSociale", name)
        .set("DatiAggiuntivi", extra)
        .set("Indirizzo",
             QStringLiteral("%1 %2").arg(text(m_rng.pick(streets()))).arg(1 + m_rng.below(150)))
        .set("IdCap", home.cap)
        .set("Localita", home.name)
        .set("IdProvincia", home.province)
        .set("IdIso", "IT")
        .set("Telefono1", phone(home))
        .set("EMail", QStringLiteral("info@") + dom)
        .set("PartitaIVA", piva)
        .set("CodiceFiscale", cf)
        .set("CodiceDestinatario", kind == Kind::Company      ? alnum(7)
                                   : kind == Kind::PublicBody ? QStringLiteral("UF") + alnum(4)
                                                              : QStringLiteral("0000000"))
        .set("IdZona", home.zone)
        .set("IdAgente1", agentOfZone(home.zone))
        .set("IdPagamento", payment)
        .set("IdDivisa", "EUR")
        .set("IdListino",
             trade == QLatin1String("Distribuzione") || trade == QLatin1String("Informatica")
                 ? "002"
                 : "001")
        .set("IdContropartita", "58010001")
        // Customers with several sites get one invoice per site.
        .set("FlRaggFattura", destCount > 1 ? 2 : 1)
        .set("FlRifDestFattura", destCount > 0 ? 1 : 0)
        .set("FlDestinazioni", destCount > 0 && m_rng.chance(50) ? 1 : 0);
    // Public bodies pay the VAT to the treasury; a firm whose code would begin with a digit
    // gets its invoices at its PEC instead (no new draw, so the rest of the demo stays as it is).
    if (kind == Kind::PublicBody)
        row.set("FlPubblicaAmm", 1)
            .set("FlScissionePag", 1)
            .set("RifAmministrazione", QStringLiteral("UFF-") + code.right(4));
    // A company code comes from alnum(7), so it is never empty and front() has a character to
    // test; ten of the 34 characters are digits.
    if (kind == Kind::Company &&
        row.record().text(QStringLiteral("CodiceDestinatario")).front().isDigit())
        row.set("CodiceDestinatario", QString());
    if (business)
        row.set("EMailPec", QStringLiteral("amministrazione@pec.") + dom)
            .set("TelFax", phone(home));
    else
        row.set("TelCellulare", mobile())
            .set("Referente", QStringLiteral("%1 %2").arg(first, surname));
    // A payment code starting with R, except RD0, gets bank 1..4, agency 1..3 and the
    // collection-fee flag; one starting with B gets the transfer account. So R60 takes the first
    // branch, B30 the second, and RD0 or CON neither.
    if (payment.startsWith(QLatin1Char('R')) && payment != QLatin1String("RD0"))
        row.set("IdBanca", 1 + m_rng.below(4))
            .set("IdAgenzia", 1 + m_rng.below(3))
            .set("FlSpeseIncasso", 1);
    if (payment.startsWith(QLatin1Char('B')))
        row.set("IdContoBonifici", "18010001");
    // 15% of customers get a discount, 5 in 70% of those cases and 10 otherwise.
    if (m_rng.chance(15))
        row.set("Sconto1", Decimal(m_rng.chance(70) ? 5 : 10));
    // Rolls 0-1 give state 10 with an obsolete date of the previous 31 December, 2-3 give state 1,
    // 4 gives state 8; the other 95 values leave the state unset.
    if (stateRoll < 2)
        row.set("IdStato", 10).set("DataObsoleto", QDate(m_year - 1, 12, 31));
    else if (stateRoll < 4)
        row.set("IdStato", 1);
    else if (stateRoll < 5)
        row.set("IdStato", 8);
    if (exporter) {
        // The protocol date falls between 10 and 24 January of the demo year.
        row.set("IdEsenzione", "E08")
            .set("DataProtIntento", QDate(m_year, 1, 10 + m_rng.below(15)))
            .set("DataScadIntento", QDate(m_year, 12, 31))
            .set("FlSpeseBolliEse", 1);
    }
    add(row);
    if (exporter) {
        // The protocol number is 17 digits, a dash and 6 more digits; the maximum amount is 10,000
        // to 100,000 in steps of 10,000.
        const QString protocol = m_rng.digits(17);
        add(Row("LettereIntento")
                .set("IdContoTp", "CL")
                .set("IdConto", code)
                .set("Anno", m_year)
                .set("NumProtocollo", protocol + QStringLiteral("-") + m_rng.digits(6))
                .set("DataProtocollo", QDate(m_year, 1, 10))
                .set("DataInizio", QDate(m_year, 1, 1))
                .set("DataFine", QDate(m_year, 12, 31))
                .set("IdEsenzione", "E08")
                .set("ImportoMassimo", Decimal(10000 * (1 + m_rng.below(10))))
                .set("FlSpeseBolliEse", 1));
    }
    // Only the first company and the first customer with sites are kept; the public body is
    // overwritten each time, but customer() makes at most one.
    if (kind == Kind::Company && m_firstCompany.isEmpty())
        m_firstCompany = code;
    if (kind == Kind::PublicBody)
        m_publicBody = code;
    if (destCount > 0 && m_withDestination.isEmpty())
        m_withDestination = code;
    // With a count of 0, as for every shop and office, no destination is added.
    destinations(code, name, dom, destCount, home);
    // Companies get one to three contacts, public bodies two, shops and offices one.
    const int people = kind == Kind::Company      ? 1 + m_rng.below(3)
                       : kind == Kind::PublicBody ? 2
                                                  : 1;
    // Business kinds pass empty owner names, so none of their contacts is treated as an owner.
    if (business)
        contacts(code, dom, people, {}, {});
    else
        contacts(code, dom, people, first, surname);
}

// Sites are numbered from 1, each placed in the home town with 50% chance or else in a drawn town.
// "Filiale" and "Punto vendita" get the town in their extra line ("Filiale di Modena"). The mail
// local part is the label lowercased without spaces plus the number, so "Sede operativa" as site 2
// gives "sedeoperativa2@" and the domain.
void Generator::destinations(const QString& code, const QString& name, const QString& dom,
                             int count, const City& home) {
    static const char* const labels[] = {"Sede operativa", "Magazzino", "Filiale", "Punto vendita"};
    for (int d = 1; d <= count; ++d) {
        const City& c = m_rng.chance(50) ? home : city();
        const QString label = text(labels[m_rng.below(4)]);
        const bool branch =
            label == QLatin1String("Filiale") || label == QLatin1String("Punto vendita");
        QString local = label.toLower();
        local.remove(QLatin1Char(' '));
        add(Row("Destinazioni")
                .set("IdContoTp", "CL")
                .set("IdConto", code)
                .set("IdDestinazione", d)
                .set("RagioneSociale", name)
                .set("DatiAggiuntivi",
                     branch ? QStringLiteral("%1 di %2").arg(label, text(c.name)) : label)
                .set("Indirizzo", QStringLiteral("%1 %2")
                                      .arg(text(m_rng.pick(streets())))
                                      .arg(1 + m_rng.below(150)))
                .set("IdCap", c.cap)
                .set("Localita", c.name)
                .set("IdProvincia", c.province)
                .set("IdIso", "IT")
                .set("Telefono1", phone(c))
                .set("EMail", QStringLiteral("%1%2@%3").arg(local).arg(d).arg(dom))
                .set("IdZona", c.zone)
                .set("IdAgente1", agentOfZone(c.zone))
                .set("FlConsegnaMerce", 1));
    }
}

// Each contact draws a sex even when it is the owner and the draw goes unused. Mail addresses come
// from mailName, so two contacts with the same name share an address.
void Generator::contacts(const QString& code, const QString& dom, int count,
                         const QString& ownerName, const QString& ownerSurname) {
    for (int p = 1; p <= count; ++p) {
        // A shop or an office is reached through its owner.
        const bool owner = p == 1 && !ownerName.isEmpty();
        const bool female = m_rng.chance(50);
        const QString first =
            owner ? ownerName : text(female ? m_rng.pick(femaleNames()) : m_rng.pick(maleNames()));
        const QString surname = owner ? ownerSurname : text(m_rng.pick(surnames()));
        add(Row("Contatti")
                .set("IdContoTp", "CL")
                .set("IdConto", code)
                .set("Progressivo", p)
                .set("RagioneSociale", QStringLiteral("%1 %2").arg(first, surname))
                .set("Mansione", owner ? QStringLiteral("Titolare") : text(m_rng.pick(roles())))
                .set("TelCellulare", mobile())
                .set("EMail", mailName(first, surname) + QLatin1Char('@') + dom));
    }
}

// Three fixed suppliers sit in towns by position in cities(): 12 is Milano, 3 Modena, 19 Padova.
// Their tax code repeats the VAT number.
void Generator::suppliersAndProspects() {
    const struct {
        const char* code;
        const char* name;
        int city;
    } suppliers[] = {{"F00001", "Distribuzione Ufficio Italia S.p.A.", 12},
                     {"F00002", "Ricambi Tecnici Emiliani S.r.l.", 3},
                     {"F00003", "Carta e Consumabili Veneti S.r.l.", 19}};
    for (const auto& s : suppliers) {
        const City& c = cities()[static_cast<size_t>(s.city)];
        QString trimmed = text(s.name);
        for (const char* form : legalForms())
            trimmed.remove(QLatin1Char(' ') + text(form));
        const QString dom = domain(trimmed);
        const QString piva = vatNumber(c);
        add(Row("Clienti")
                .set("IdContoTp", "FO")
                .set("IdConto", s.code)
                .set("RagioneSociale", s.name)
                .set("Indirizzo", QStringLiteral("%1 %2")
                                      .arg(text(m_rng.pick(streets())))
                                      .arg(1 + m_rng.below(150)))
                .set("IdCap", c.cap)
                .set("Localita", c.name)
                .set("IdProvincia", c.province)
                .set("IdIso", "IT")
                .set("Telefono1", phone(c))
                .set("EMail", QStringLiteral("ordini@") + dom)
                .set("EMailPec", QStringLiteral("amministrazione@pec.") + dom)
                .set("PartitaIVA", piva)
                .set("CodiceFiscale", piva)
                .set("IdPagamento", "B60")
                .set("IdDivisa", "EUR")
                .set("IdContropartita", "66010001"));
    }
    // At least two prospects, one per twenty customers beyond that: 100 customers give 5, 30 give
    // 2. Codes run "P00001", "P00002", and so on. They have no legal form, so the mail domain
    // comes from the full name.
    const int prospects = std::max(2, m_options.customers / 20);
    for (int n = 1; n <= prospects; ++n) {
        const City& c = city();
        const QString surname = text(m_rng.pick(surnames()));
        const QString name = QStringLiteral("%1 %2").arg(text(m_rng.pick(shopTrades())), surname);
        add(Row("ClientiProvv")
                .set("IdContoTp", "CP")
                .set("IdConto", QStringLiteral("P%1").arg(n, 5, 10, QLatin1Char('0')))
                .set("RagioneSociale", name)
                .set("IdCap", c.cap)
                .set("Localita", c.name)
                .set("IdProvincia", c.province)
                .set("IdIso", "IT")
                .set("Telefono1", phone(c))
                .set("TelCellulare", mobile())
                .set("EMail", QStringLiteral("info@") + domain(name)));
    }
}

// Each block runs only when parties() stored a matching customer code.
void Generator::agreements() {
    if (!m_firstCompany.isEmpty()) {
        // The value returned by add() for the contract head is written into each contract row as
        // KContrattoVen, linking the rows to their head.
        const int k =
            add(Row("ContrattiVenT")
                    .set("DsContratto",
                         QStringLiteral("Accordo quadro materiali di consumo %1").arg(m_year))
                    .set("IdContoTp", "CL")
                    .set("IdConto", m_firstCompany)
                    .set("IdListino", "001")
                    .set("IdDivisa", "EUR")
                    .set("DataInizio", QDate(m_year, 1, 1))
                    .set("DataFine", QDate(m_year, 12, 31))
                    .set("FlQuantita", 1));
        // Quantity breaks: CA4-80 costs 3.8 from 0 and 3.5 from 100; TN-C25-K keeps 78 but gets a
        // 5 discount from 10 pieces.
        const struct {
            const char* article;
            const char* fromQty;
            const char* price;
            const char* discount;
        } rows[] = {{"CA4-80", "0", "3.8", "0"},
                    {"CA4-80", "100", "3.5", "0"},
                    {"TN-N40", "0", "54", "0"},
                    {"TN-C25-K", "0", "78", "0"},
                    {"TN-C25-K", "10", "78", "5"}};
        for (const auto& r : rows)
            add(Row("ContrattiVenR")
                    .set("KContrattoVen", k)
                    .set("IdProdotto", r.article)
                    .set("QtaMinima", num(r.fromQty))
                    .set("Prezzo", num(r.price))
                    .set("Sconto1", num(r.discount)));
        // These rows give the first company its own codes for two articles.
        add(Row("ArticoliCliFor")
                .set("IdProdotto", "CA4-80")
                .set("IdContoTp", "CL")
                .set("IdConto", m_firstCompany)
                .set("DsCodProdotto", "CARTA-A4")
                .set("Descrizione", "Carta per fotocopie formato A4"));
        add(Row("ArticoliCliFor")
                .set("IdProdotto", "TN-N40")
                .set("IdContoTp", "CL")
                .set("IdConto", m_firstCompany)
                .set("DsCodProdotto", "TONER-BN-PIANO1")
                .set("Descrizione", "Toner fotocopiatrice primo piano"));
        // A price for one customer only; because it has IdConto set, salesDocuments leaves it out
        // of the base prices it sells at.
        add(Row("ListiniPrezzi")
                .set("IdListino", "001")
                .set("IdProdotto", "CA4-80")
                .set("IdContoTp", "CL")
                .set("IdConto", m_firstCompany)
                .set("DataInizio", QDate(m_year, 1, 1))
                .set("Prezzo", num("3.9")));
    }
    if (!m_withDestination.isEmpty()) {
        // Destination 1 always exists here, since this customer had at least one site and sites
        // are numbered from 1.
        add(Row("ListiniPrezzi")
                .set("IdListino", "001")
                .set("IdProdotto", "RT-57")
                .set("IdContoTp", "CL")
                .set("IdConto", m_withDestination)
                .set("IdDestinazione", 1)
                .set("Prezzo", num("0.58")));
    }
    if (!m_publicBody.isEmpty()) {
        // The CIG is "Z" plus nine characters, ten in all; the CUP is "B", two digits, "J" and
        // eleven characters, fifteen in all. The reference stays open from 15 January to the end
        // of the year after next.
        const QString cig = QStringLiteral("Z") + alnum(9);
        const QString cupHead = QStringLiteral("B") + m_rng.digits(2);
        add(Row("NAMRiferimenti")
                .set("IdRiferimento", QStringLiteral("PA%1-001").arg(m_year))
                .set("DsRiferimento", "Noleggio e assistenza multifunzione uffici comunali")
                .set("IdContoTp", "CL")
                .set("IdConto", m_publicBody)
                .set("CodiceCIG", cig)
                .set("CodiceCUP", cupHead + QStringLiteral("J") + alnum(11))
                .set("FlStato", 0)
                .set("DataApertura", QDate(m_year, 1, 15))
                .set("DataChiusura", QDate(m_year + 2, 12, 31)));
    }
}

} // namespace arv::demo
