/*
 * Shared fixture for the contract-print tests. modelloWord registers Word template files.
 * StampaContrattiTest extends ContrattiTest with a contract type MAN whose template codes are CON
 * and DIS, builders for contract heads and rows, and helpers that run StampaContratti with year
 * bounds. Tests call contratto for a head with a full-year row, add further rows with riga, and
 * read the selected numbers through numeri on a set built by parametri.
 */
#pragma once

#include "contracts/contrattirepository.h"
#include "contracts/print/stampacontratti.h"
#include "contracts/tabellecontrattirepository.h"
#include "contrattitest.h"

#include <functional>

namespace arv::test {

/// Word template `id` of kind 120 with a file for `utente` (0 everybody).
inline void modelloWord(Db& db, const char* id, int utente, const QString& file) {
    // A template head with this id is reused when it exists, so two calls with the same id add a
    // second per-user detail under one head instead of a second head.
    SqlQuery t(db, QStringLiteral("SELECT KModelloT FROM ModelliWordT WHERE IdModello = :id"));
    t.bind(QStringLiteral(":id"), QString::fromLatin1(id)).exec();
    int k = 0;
    if (t.next()) {
        k = t.integer(QStringLiteral("KModelloT"));
    } else {
        // RETURNING gives the new head's key in the same statement, and the detail insert below
        // needs that key.
        SqlQuery i(db, QStringLiteral("INSERT INTO ModelliWordT (IdModello, DsModello, "
                                      "FlTipoDocumento) VALUES (:id, 'Contratto', 120) "
                                      "RETURNING KModelloT"));
        i.bind(QStringLiteral(":id"), QString::fromLatin1(id)).exec();
        ASSERT_TRUE(i.next());
        k = i.integer(QStringLiteral("KModelloT"));
    }
    SqlQuery d(db, QStringLiteral("INSERT INTO ModelliWordD (KModelloT, IdUtente, IdLingua, "
                                  "PathModello) VALUES (:k, :u, 0, :p)"));
    d.bind(QStringLiteral(":k"), k)
        .bind(QStringLiteral(":u"), utente)
        .bind(QStringLiteral(":p"), file)
        .exec();
}

/// Contracts of the working year for the contract print: a type with its Word templates'
/// codes, heads in every state and rows with their invoiceable values.
class StampaContrattiTest : public ContrattiTest {
protected:
    void SetUp() override {
        ContrattiTest::SetUp();
        if (IsSkipped())
            return;
        TipiContratto tipo;
        tipo.IdTipoContratto = QStringLiteral("MAN");
        tipo.DsTipoContratto = QStringLiteral("Manutenzione");
        tipo.IdModello = QStringLiteral("CON");
        tipo.IdModelloDis = QStringLiteral("DIS");
        TabelleContrattiRepository(db()).inserisciTipoContratto(tipo);
        m_anno = m_oggi.year();
    }

    /// A head with one row of `valore` running the whole year.
    int contratto(const QString& numero, const std::function<void(ContrattiT&)>& modifica = {},
                  const char* valore = "100") {
        ContrattiT t = testa(numero, m_cliente);
        t.IdTipoContratto = QStringLiteral("MAN");
        t.IdDivisa = QStringLiteral("EUR");
        t.IdCausaleFat = QStringLiteral("FT1");
        // The caller's changes run after the defaults, so they can override type, currency or
        // causale.
        if (modifica)
            modifica(t);
        ContrattiRepository repo(db());
        repo.inserisciTesta(t);
        // The row spans 1 January to 31 December of the head's own Anno, which can differ from
        // m_anno when modifica changes it.
        riga(t.KContrattiT, QDate(t.Anno, 1, 1), QDate(t.Anno, 12, 31), valore);
        return t.KContrattiT;
    }
    ContrattiR riga(int k, const QDate& da, const QDate& a, const char* valore,
                    const std::function<void(ContrattiR&)>& modifica = {}) {
        ContrattiR r;
        r.KContrattiT = k;
        r.NumOrdine = 1024;
        r.DaData = da;
        r.AData = a;
        r.Descrizione = QStringLiteral("Canone");
        r.Quantita = D("1");
        r.Prezzo = D(valore);
        // The invoiceable value equals the price, so a row with valore "100" counts 100 as price
        // and as value to invoice.
        r.ControValoreNFat = D(valore);
        r.Mese = da.month();
        r.Anno = da.year();
        // The caller's changes run after every default, including the fixed NumOrdine and the
        // month and year taken from da.
        if (modifica)
            modifica(r);
        ContrattiRepository(db()).inserisciRiga(r);
        return r;
    }
    StampaContratti stampa() { return StampaContratti(db(), 1, m_oggi); }
    /// The contract numbers the print selects, in its order.
    QStringList numeri(const ParametriStampaContratti& p) {
        StampaContratti s = stampa();
        // When InitForm fails the result is an empty list, the same as a selection that matched
        // nothing.
        if (!s.InitForm(p))
            return {};
        QStringList out;
        for (const RecordStampa& t : s.testate())
            out << t.text(QStringLiteral("IdContratto"));
        return out;
    }
    ParametriStampaContratti parametri() {
        ParametriStampaContratti p;
        // Both year bounds are set to the working year.
        p.AnnoDa = m_anno;
        p.AnnoA = m_anno;
        return p;
    }

    // Set in SetUp from m_oggi's year, and zero before then.
    int m_anno = 0;
};

} // namespace arv::test
