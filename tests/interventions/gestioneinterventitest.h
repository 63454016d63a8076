#pragma once

#include "core/configurazione.h"
#include "host/masters/demodata.h"
#include "interventions/gestioneinterventi.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "support/modulecompany.h"

namespace arv::test {

inline Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

/// A company with the module and a small fixture of the host's masters: customer "C1" with its
/// conditions and destination 2, billing customer "F1", payments by transfer ("BO") and cash,
/// dollars with a rate, an exemption valid until 2026, an article with a customer code, and
/// technicians with and without a van. The module's configuration is put back after each test.
class GestioneInterventiTest : public ModuleCompanyTest {
protected:
    void SetUp() override {
        ModuleCompanyTest::SetUp();
        if (IsSkipped())
            return;
        m_cfg = VESK_CfgModulo;
        VESK_CfgModulo = TRVESK_ConfigurazioneModulo{};
        // The row types a new company starts with, each the default of its use.
        creaTipiRigoStandard(db());
        run("INSERT INTO TipiMovimento (IdTipoMovimento, DsTipoMovimento, FlTipoPagamento) "
            "VALUES ('BO', 'Bonifico', 'BO')");
        run("INSERT INTO TipiMovimento (IdTipoMovimento, DsTipoMovimento, FlTipoPagamento) "
            "VALUES ('RD', 'Rimessa', 'RD')");
        run("INSERT INTO Pagamenti (IdPagamento, DsPagamento, IdTipoMovimento) "
            "VALUES ('B30', 'Bonifico 30 gg', 'BO')");
        run("INSERT INTO Pagamenti (IdPagamento, DsPagamento, IdTipoMovimento) "
            "VALUES ('RD', 'Rimessa diretta', 'RD')");
        run("INSERT INTO Divise (IdDivisa, DsDivisa, DecPrezzo, DecValore) VALUES ('EUR', 'Euro', 4, 2)");
        run("INSERT INTO Divise (IdDivisa, DsDivisa, DecPrezzo, DecValore) VALUES ('USD', 'Dollaro', 2, 2)");
        run("INSERT INTO Cambi (IdDivisa, DataCambio, Cambio) VALUES ('USD', '2026-03-01', 0.9)");
        run("INSERT INTO Iva (IdIva, DsIva, Aliquota, FlEsenzione, IdIvaOmaggio) "
            "VALUES ('22', 'IVA 22%', 22, 0, 'O22')");
        run("INSERT INTO Iva (IdIva, DsIva, Aliquota, FlEsenzione) VALUES ('O22', 'Omaggio', 22, 0)");
        run("INSERT INTO Iva (IdIva, DsIva, Aliquota, FlEsenzione, DataFine) "
            "VALUES ('E10', 'Esente', 0, 1, '2026-12-31')");
        run("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale, IdPagamento, IdBanca, "
            "IdAgenzia, IdListino, IdAgente1, IdZona, IdEsenzione, Referente, Sconto1, Sconto2, "
            "IdContoBonifici, IdCap) VALUES ('CL', 'C1', 'Rossi', 'RD', 1, 11, 'L1', 'A1', 'Z1', "
            "'E10', 'Mario', 5, 0, '', '40100')");
        run("INSERT INTO Clienti (IdContoTp, IdConto, RagioneSociale, IdPagamento, IdBanca, "
            "IdAgenzia, Sconto1, Sconto2, IdContoBonifici, IdDivisa) VALUES ('CL', 'F1', "
            "'Bianchi', 'B30', 2, 22, 10, 3, '60010001', 'USD')");
        run("INSERT INTO Destinazioni (IdContoTp, IdConto, IdDestinazione, RagioneSociale, "
            "IdListino, IdPagamento, IdZona, IdCap) VALUES ('CL', 'C1', 2, 'Filiale', 'L2', '', "
            "'Z2', '20100')");
        run("INSERT INTO Destinazioni (IdContoTp, IdConto, IdDestinazione, RagioneSociale, IdCap) "
            "VALUES ('CL', 'C1', 3, 'Deposito', '')");
        run("INSERT INTO Cap (IdCap, Localita, UT_Trasferta, UT_Prezzo) VALUES ('40100', "
            "'Bologna', 0.5, 20)");
        run("INSERT INTO Cap (IdCap, Localita, UT_Trasferta, UT_Prezzo) VALUES ('20100', "
            "'Milano', 2, 90)");
        run("INSERT INTO Articoli (IdProdotto, DsProdotto1, IdUM1, IdIva, IdTipoRicavo) "
            "VALUES ('TONER', 'Toner nero', 'PZ', '22', '')");
        run("INSERT INTO ArticoliCliFor (IdProdotto, IdContoTp, IdConto, DsCodProdotto, Descrizione) "
            "VALUES ('TONER', 'CL', 'C1', 'R-TN', 'Toner Rossi')");
        run("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdMagazzino) VALUES ('T1', 'Tecnico', 7)");
        run("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdMagazzino) VALUES ('T2', 'Senza', 0)");
    }
    void TearDown() override {
        VESK_CfgModulo = m_cfg;
        ModuleCompanyTest::TearDown();
    }

    void run(const char* sql) { db().exec(QString::fromUtf8(sql)); }

    /// A head of customer C1 dated 15 March 2026, as a window would start it.
    InterventiT testa() const {
        InterventiT t;
        t.Data = QDate(2026, 3, 15);
        t.IdContoTp = QStringLiteral("CL");
        t.IdConto = QStringLiteral("C1");
        return t;
    }

    /// Inserts a head as every creator does: in its own transaction.
    int inserisci(InterventiT& t) {
        WriteTx tx(db());
        const int k = m_service.InserisciTesta(t);
        tx.commit();
        return k;
    }

    int prossimoNumero(int anno) {
        SqlQuery q(db(), QStringLiteral("SELECT Progressivo FROM PAST_ProtDoc WHERE "
                                        "FlTipoDocumento = 400 AND Anno = :a AND Serie = 0"));
        q.bind(QStringLiteral(":a"), anno).exec();
        return q.next() ? q.integer(QStringLiteral("Progressivo")) : 0;
    }

    TFVeskDMGestioneInterventi m_service;
    TRVESK_ConfigurazioneModulo m_cfg;
};

} // namespace arv::test
