/*
 * Writes the CRM agenda's master data: one operator per host user, the fixed activity types, and a
 * year of commitments for the first operator. Users are read from Utenti in key order, so
 * operatori.front() is the user with the lowest IdUtente. Activity types are written even when
 * there are no users, but commitments need an operator, so the method stops there when none exist.
 */
#include "demogenerator.h"

#include "host/dates.h"
#include "platform/sqlquery.h"

namespace arv::demo {

namespace {

struct TipoAttivita {
    const char* codice;
    const char* descrizione;
    int agenda;
};

constexpr TipoAttivita kTipi[] = {
    {"APP", "Appuntamento presso il cliente", 1},
    {"DEM", "Dimostrazione prodotto", 1},
    {"RIU", "Riunione interna", 1},
    {"TEL", "Telefonata", 0},
    {"MAIL", "Messaggio di posta", 0},
};

constexpr const char* kOggetti[] = {
    "Presentazione nuova multifunzione",    "Rinnovo contratto di assistenza",
    "Verifica fiscale registratore",        "Offerta noleggio operativo",
    "Formazione uso pannello",              "Sopralluogo per installazione",
    "Riesame consumi copie",                "Sollecito pagamento canoni",
};

} // namespace

void Generator::crmAgenda() {
    // The CRM's operators are host users; the demo company has its administrator.
    SqlQuery u(m_store.db(), QStringLiteral("SELECT IdUtente, DsUtente FROM Utenti ORDER BY IdUtente"));
    u.exec();
    QList<int> operatori;
    while (u.next()) {
        const int id = u.integer(QStringLiteral("IdUtente"));
        operatori << id;
        add(Row("TARN_Utenti").set("IdOperatore", id).set("DsOperatore", u.text(QStringLiteral("DsUtente"))));
    }
    for (const TipoAttivita& t : kTipi) {
        add(Row("TARN_TipoAttivita")
                .set("IdTipoAttivita", t.codice)
                .set("DsTipoAttivita", t.descrizione)
                .set("FlAgenda", t.agenda));
    }
    if (operatori.isEmpty())
        return;
    QStringList clienti;
    for (const MasterRecord& c : m_store.select(QStringLiteral("Clienti"),
                                                {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}}))
        clienti << c.text(QStringLiteral("IdConto"));
    // Two or three commitments a week through the year, on working days between 8.30 and 18.
    for (QDate d(m_year, 1, 1); d.year() == m_year; d = d.addDays(1)) {
        // dayOfWeek() runs from 1 (Monday) to 7 (Sunday), so values above 5 skip weekends, and the
        // coin flip keeps about half of the working days.
        if (d.dayOfWeek() > 5 || !m_rng.chance(50))
            continue;
        const TipoAttivita& t = m_rng.pick(std::span<const TipoAttivita>(kTipi));
        // Starts fall on the half hour, from 8.30 (below(16) = 0, minute 510) to 16.00 (15, minute
        // 960). The end adds 30 to 120 minutes, so the latest finish is 16.00 + 2 h = 18.00.
        const int inizio = 8 * 60 + 30 + 30 * m_rng.below(16);
        const int fine = inizio + 30 * (1 + m_rng.below(4));
        Row r("TARN_Movimenti");
        r.set("IdTipoAttivita", t.codice)
            .set("DsMovimento", m_rng.pick(std::span<const char* const>(kOggetti)))
            .set("DataInizio", d)
            .set("OraIni", oraDaMinuti(inizio))
            .set("OraFin", oraDaMinuti(fine));
        // Internal meetings (RIU) get no customer; the other kinds take a random CL account when
        // any exist.
        if (!clienti.isEmpty() && QLatin1String(t.codice) != QLatin1String("RIU"))
            r.set("IdContoTp", "CL").set("IdConto", clienti.at(m_rng.below(static_cast<int>(clienti.size()))));
        // The key returned by add() ties the detail row to its commitment.
        const int k = add(r);
        add(Row("TARN_MovimentiD").set("KMovimenti", k).set("IdOperatore", operatori.front()));
    }
}

} // namespace arv::demo
