/*
 * Fixture shared by the intervention-print tests: SetUp seeds a currency, two customers, a
 * destination, three technicians, two installations, a contract and a call, and each test then
 * adds its own heads, rows and totals through intervento, riga and totale. The module
 * configuration is a global that SetUp saves into m_cfg and resets to its default, and TearDown
 * writes it back, so a test may change it without affecting others. stampa() reads FlTecnici and
 * FlOrdStaInt from that global when it builds the print, so any change to them must come first.
 * numeri runs InitForm on such a print and returns the IdIntervento of each selected head.
 */
#pragma once

#include "contracts/recordsql.h"
#include "core/configurazione.h"
#include "host/print/report.h"
#include "interventions/interventirecords.h"
#include "platform/sqlquery.h"
#include "prints/stampainterventi.h"
#include "support/modulecompany.h"

#include <functional>

namespace arv::test {

// Decodes the literal as UTF-8 into a QString, used for the expected texts compared against the
// print's output.
inline QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Parses a decimal written with a dot, such as "45.5" or "8.30"; the amounts of rows and totals
// all go through it.
inline Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

/// A company with two customers, a destination, two installations, technicians, a contract
/// and a call, where each test inserts the interventions it prints (heads, rows and totals
/// records written as the intervention writers leave them).
class StampaInterventiTest : public ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        // Stops before touching the configuration or the database when the base fixture marks the
        // test skipped.
        if (IsSkipped())
            return;
        // Resetting the global to its default keeps settings left by another test from changing
        // which interventions are selected or how they are ordered.
        m_cfg = VESK_CfgModulo;
        VESK_CfgModulo = TRVESK_ConfigurazioneModulo{};
        // Prices carry 3 decimals and values 2, which is why the report shows a price of 60 as
        // "60,000" and an amount of 120 as "120,00".
        run("INSERT INTO Divise (IdDivisa, DsDivisa, DecPrezzo, DecValore) "
            "VALUES ('EUR', 'Euro', 3, 2)");
        // C1 has a full address and is the customer intervento gives every head by default; C2 has
        // only a name.
        run("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale, Indirizzo, IdCap, "
            "Localita, IdProvincia) VALUES ('CL', 'C1', 'Rossi Srl', 'Via Roma 1', '40100', "
            "'Bologna', 'BO')");
        run("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale) "
            "VALUES ('CL', 'C2', 'Bianchi Spa')");
        // Destination 2 of C1, which completo picks with FlTipoDest 1 and IdDestinazione 2; its
        // address prints as "20100 Milano (MI)".
        run("INSERT INTO Destinazioni (IdContoTp, IdConto, IdDestinazione, RagioneSociale, "
            "Indirizzo, IdCap, Localita, IdProvincia) VALUES ('CL', 'C1', 2, 'Magazzino Nord', "
            "'Via Po 5', '20100', 'Milano', 'MI')");
        run("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico) VALUES ('T01', 'Mario Verdi')");
        // T010 starts with T01, so a technician range T01..T01 must not also pick it up;
        // SelectionThroughTheWindow relies on this.
        run("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico) VALUES ('T010', 'Luca Neri')");
        run("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico) VALUES ('T02', 'Anna Blu')");
        run("INSERT INTO PAST_TipIntervT (IdTipoIntervento, DsTipoIntervento) "
            "VALUES ('MAN', 'Manutenzione')");
        // The codes run opposite to the keys (key 1 is IMP-B, key 2 is IMP-A), so ordering by code
        // puts key 2 first.
        run("INSERT INTO PAST_ImpiantiT (KImpiantiT, Anno, Serie, IdImpianto, Data, DsImpianto, "
            "IdContoTp, IdConto) VALUES (1, 2026, 0, 'IMP-B', '2025-01-10', 'Caldaia', 'CL', "
            "'C1')");
        run("INSERT INTO PAST_ImpiantiT (KImpiantiT, Anno, Serie, IdImpianto, Data, DsImpianto, "
            "IdContoTp, IdConto) VALUES (2, 2026, 0, 'IMP-A', '2025-02-10', 'Fotocopiatrice', "
            "'CL', 'C2')");
        run("INSERT INTO PAST_TipiContratto (IdTipoContratto, DsTipoContratto) "
            "VALUES ('FUL', 'Full service')");
        // Contract 7 of type FUL, which the report prints as "FUL-7/0".
        run("INSERT INTO PAST_ContrattiT (KContrattiT, Anno, Serie, IdContratto, DsContratto, "
            "IdContoTp, IdConto, IdTipoContratto, Data) VALUES (1, 2026, 0, '7', 'Assistenza', "
            "'CL', 'C1', 'FUL', '2026-01-01')");
        run("INSERT INTO PAST_TipiChiamata (IdTipoChiamata, DsTipoChiamata) "
            "VALUES ('URG', 'Urgente')");
        // Call 31 of C1, linked by completo through KChiamateT 1 and printed with its date, time
        // and subject.
        run("INSERT INTO PAST_ChiamateT (KChiamateT, IdChiamata, Data, Anno, IdContoTp, IdConto, "
            "IdTipoChiamata, DsOggetto1, OraInizio) VALUES (1, 31, '2026-03-01', 2026, 'CL', "
            "'C1', 'URG', 'Caldaia in blocco', '09:15')");
    }
    void TearDown() override {
        VESK_CfgModulo = m_cfg;
        ModuleCompanyTest::TearDown();
    }

    void run(const char* sql) { db().exec(QString::fromUtf8(sql)); }

    /// A head of C1, number `numero` of 2026, registered on 10 March 2026.
    int intervento(int numero, const std::function<void(InterventiT&)>& modifica = {}) {
        // Fills the defaults of a head of C1 in EUR with technician T02, lets modifica override
        // any field, then inserts it and returns the generated KInterventiT key that riga and
        // totale take as k.
        InterventiT t;
        t.Anno = 2026;
        t.IdIntervento = numero;
        t.Data = QDate(2026, 3, 10);
        t.IdContoTp = QStringLiteral("CL");
        t.IdConto = QStringLiteral("C1");
        t.IdDivisa = QStringLiteral("EUR");
        t.IdTecnico = QStringLiteral("T02");
        t.IdTipoIntervento = QStringLiteral("MAN");
        t.FlDaFatturare = 1;
        // Overrides run after the defaults, so a test sets only the fields it needs, for example
        // KImpiantiT = 1.
        if (modifica)
            modifica(t);
        return recordsql::insert(db(), t, QStringLiteral("KInterventiT"));
    }
    /// A row of `importo` (quantity 1) of an intervention.
    int riga(int k, const char* importo, const std::function<void(InterventiR&)>& modifica = {}) {
        InterventiR r;
        r.KInterventiT = k;
        // Both values come from the fixture-wide counter, so rows of all interventions in a test
        // get distinct, increasing numbers: the third row created gets NumOrdine 3072 and ProgRiga
        // 3.
        r.NumOrdine = (++m_righe) * 1024;
        r.ProgRiga = m_righe;
        r.TipoRigo = 1;
        r.Descrizione = QStringLiteral("Riga %1").arg(m_righe);
        // With quantity 1 the price and the gross, net and ImportoNN amounts all equal importo;
        // completo's first row sets quantity 2 and price 60 while keeping importo 120.
        r.Quantita = D("1");
        r.Prezzo = D(importo);
        r.ImportoLordo = D(importo);
        r.ImportoNetto = D(importo);
        r.ImportoNN = D(importo);
        if (modifica)
            modifica(r);
        return recordsql::insert(db(), r, QStringLiteral("KInterventiR"));
    }
    /// A totals record (progressive 1) of an intervention.
    void totale(int k, const char* tipo, const char* importo1, const char* importo2 = "0") {
        // Writes one PAST_InterventiTot record with progressive 1 and FlTipoDocumento 0, binding
        // both amounts as decimals; importo2 stays "0" for a type with a single amount, such as
        // TDC in completo.
        SqlQuery(db(), QStringLiteral("INSERT INTO PAST_InterventiTot (KInterventiT, TipoRecord, "
                                      "Progressivo, FlTipoDocumento, Importo1, Importo2) "
                                      "VALUES (:k, :t, 1, 0, :a, :b)"))
            .bind(QStringLiteral(":k"), k)
            .bind(QStringLiteral(":t"), QString::fromLatin1(tipo))
            .bind(QStringLiteral(":a"), D(importo1))
            .bind(QStringLiteral(":b"), D(importo2))
            .exec();
    }

    StampaInterventi stampa() {
        // The two flags are read from the global at this call, after SetUp's reset and any change
        // the test made.
        return StampaInterventi(db(), {}, VESK_CfgModulo.FlTecnici, VESK_CfgModulo.FlOrdStaInt);
    }
    /// The intervention numbers the print selects, in its order.
    QList<int> numeri(const ParametriStampaInterventi& p) {
        // A failed InitForm gives an empty list; otherwise each selected head adds its
        // IdIntervento in the order testate() returns them.
        StampaInterventi s = stampa();
        if (!s.InitForm(p))
            return {};
        QList<int> out;
        for (const RecordStampa& t : s.testate())
            out << t.integer(QStringLiteral("IdIntervento"));
        return out;
    }

    // Configuration saved by SetUp and restored by TearDown.
    TRVESK_ConfigurazioneModulo m_cfg;
    // Rows created so far in this test, counted across every intervention.
    int m_righe = 0;
};

} // namespace arv::test
