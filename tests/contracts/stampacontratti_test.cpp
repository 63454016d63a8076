/*
 * Tests contract printing and the Word export of contracts, once for each database backend. Each
 * test builds contracts through the fixture's `contratto` and `riga` helpers and starts from
 * `parametri()`. It then checks either the selected contract numbers from `numeri` or the header
 * and row records that `StampaContratti::InitForm` produces. `m_prompter` records every message
 * shown and supplies queued answers, so tests clear it before the step whose prompts they count.
 * The Word tests reuse the same selection and feed its headers to `EsportaWordContratti`.
 */
#include "contracts/contrattirepository.h"
#include "contracts/print/documentoword.h"
#include "contracts/print/elencodocumenti.h"
#include "contracts/print/esportawordcontratti.h"
#include "contracts/print/stampacontratti.h"
#include "contracts/tabellecontrattirepository.h"
#include "docxtest.h"
#include "host/numeric.h"
#include "stampacontrattitest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace arv;
using namespace arv::test;

namespace {

// Each state filter picks a separate set of contracts. State 0 keeps the contracts neither
// cancelled nor suspended, states 1 to 3 keep the cancelled contracts and the two kinds of
// suspension, and 9 keeps every contract.
TEST_P(StampaContrattiTest, StateAndRunningSelection) {
    contratto(QStringLiteral("1"));
    contratto(QStringLiteral("2"), [](ContrattiT& t) { t.FlAnnullato = 1; });
    contratto(QStringLiteral("3"), [](ContrattiT& t) { t.FlSospeso = 1; });
    contratto(QStringLiteral("4"), [](ContrattiT& t) { t.FlSospeso = 2; });
    // A contract whose only row ended in March.
    const int k5 = contratto(QStringLiteral("5"));
    // Moving the end of every row of contract 5 to 31 March lets the running filter below tell 15
    // March from 15 April.
    SqlQuery(db(), QStringLiteral("UPDATE PAST_ContrattiR SET AData = :a WHERE KContrattiT = :k"))
        .bind(QStringLiteral(":a"), QDate(m_anno, 3, 31))
        .bind(QStringLiteral(":k"), k5)
        .exec();

    const struct {
        int stato;
        const char* attesi;
    } stati[] = {{0, "1 5"}, {1, "2"}, {2, "3"}, {3, "4"}, {9, "1 2 3 4 5"}};
    for (const auto& c : stati) {
        ParametriStampaContratti p = parametri();
        p.FlStato = c.stato;
        EXPECT_EQ(numeri(p).join(QLatin1Char(' ')), QString::fromLatin1(c.attesi))
            << "FlStato " << c.stato;
    }

    // Running on 15 April: the contract ended in March is left out.
    ParametriStampaContratti p = parametri();
    // The running filter compares the rows' periods with `DataRif`, not with today.
    p.FlSoloContCorso = 1;
    p.DataRif = QDate(m_anno, 4, 15);
    EXPECT_EQ(numeri(p), QStringList{QStringLiteral("1")});
    // On 15 March it runs too.
    p.DataRif = QDate(m_anno, 3, 15);
    EXPECT_EQ(numeri(p), (QStringList{QStringLiteral("1"), QStringLiteral("5")}));

    // Nothing selected: the error, and no print.
    m_prompter.clear();
    // Five years on, no row is running, so the selection is empty and `InitForm` fails after
    // showing exactly one error.
    p.DataRif = QDate(m_anno + 5, 1, 1);
    StampaContratti s = stampa();
    EXPECT_FALSE(s.InitForm(p));
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.shown().first().request.text,
              QStringLiteral("Nessun documento da stampare"));
    EXPECT_EQ(m_prompter.shown().first().request.type, MsgType::Error);
}

TEST_P(StampaContrattiTest, SeriesBoundsAndTypedBoundsAreValuesNotSql) {
    contratto(QStringLiteral("1"));
    contratto(QStringLiteral("2"), [](ContrattiT& t) { t.Serie = -1; });
    ParametriStampaContratti p = parametri();
    // A lower series bound of 0 is a bound: series -1 stays out until the bound is negative.
    EXPECT_EQ(numeri(p), QStringList{QStringLiteral("1")});
    // With the lower bound at -1, contract 2 is expected ahead of contract 1 in the selection
    // order.
    p.SerieDa = -1;
    EXPECT_EQ(numeri(p), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    // A quote in a typed bound is a character of the value.
    p.IdContrattoDa = QStringLiteral("1' OR '1'='1");
    p.IdContrattoA = QStringLiteral("1' OR '1'='1");
    m_prompter.clear();
    EXPECT_TRUE(numeri(p).isEmpty());
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Nessun documento da stampare")});
}

TEST_P(StampaContrattiTest, InvoiceToCustomerAndAgents) {
    // Index 2 is used as the invoice customer, so the fixture must provide at least three
    // customers.
    ASSERT_GE(m_clienti.size(), 3);
    const QString fatt = m_clienti.at(2);
    contratto(QStringLiteral("1"), [&](ContrattiT& t) { t.IdAgente1 = QStringLiteral("A01"); });
    contratto(QStringLiteral("2"), [&](ContrattiT& t) {
        t.IdClienteFattTp = QStringLiteral("CL");
        t.IdClienteFatt = fatt;
        t.IdAgente2 = QStringLiteral("A02");
    });
    contratto(QStringLiteral("3"), [&](ContrattiT& t) { t.IdAgente1 = QStringLiteral("A09"); });

    ParametriStampaContratti p = parametri();
    // Both customer bounds are the invoice customer. With `FlTipoCliente` 1 the bounds are matched
    // against the invoice customer, so only contract 2 qualifies. With 0 no contract's own
    // customer falls in that range, so the selection is empty.
    p.IdConto = fatt;
    p.IdContoA = fatt;
    p.FlTipoCliente = 1;
    EXPECT_EQ(numeri(p), QStringList{QStringLiteral("2")});
    p.FlTipoCliente = 0;
    m_prompter.clear();
    EXPECT_TRUE(numeri(p).isEmpty());

    p = parametri();
    // The agent range matches contract 1 through its first agent and contract 2 through its
    // second. Contract 3, with agent A09, stays out.
    p.IdAgenteDa = QStringLiteral("A01");
    p.IdAgenteA = QStringLiteral("A02");
    EXPECT_EQ(numeri(p), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Ordered by first agent: no agent comes first.
    p = parametri();
    // Contract 2 has no first agent, so it sorts ahead of A01 and A09.
    p.FlOrdinamento = 5;
    EXPECT_EQ(numeri(p),
              (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));
}

TEST_P(StampaContrattiTest, TotalsWithFiveHeadDiscountsAndThePaymentDiscount) {
    // Discounts round to the currency's price decimals.
    SqlQuery(db(), QStringLiteral("UPDATE Divise SET DecPrezzo = 2, DecValore = 2 "
                                  "WHERE IdDivisa = 'EUR'"))
        .exec();
    // The third argument is the value of the contract's first row. With the 300 row added below,
    // the base inside the period is 800.
    const int k = contratto(
        QStringLiteral("1"),
        [](ContrattiT& t) {
            t.Sconto1 = D("10");
            t.Sconto2 = D("5");
            t.Sconto3 = D("-3");
            t.Sconto4 = D("2.5");
            t.Sconto5 = D("1");
            t.ScontoPagamento = D("2");
        },
        "500");
    // A second row in the selection and one outside the row period.
    riga(k, QDate(m_anno, 6, 1), QDate(m_anno, 12, 31), "300");
    // This row lies outside the `DaData`–`AData` period, so its 999 never reaches the totals.
    riga(k, QDate(m_anno + 1, 1, 1), QDate(m_anno + 1, 12, 31), "999");
    ParametriStampaContratti p = parametri();
    p.DaData = QDate(m_anno, 1, 1);
    p.AData = QDate(m_anno, 12, 31);
    StampaContratti s = stampa();
    ASSERT_TRUE(s.InitForm(p));
    const QList<RecordStampa> t = s.testate();
    ASSERT_EQ(t.size(), 1);
    const RecordStampa& r = t.first();
    // 800 -10% = 720 -5% = 684 (-3% ignored) -2.5% = 666.90 -1% (6.669 -> 6.67) = 660.23
    // -2% payment (13.2046 -> 13.20) = 647.03.
    const struct {
        const char* campo;
        const char* valore;
    } importi[] = {
        {"_MerceNetto1", "720"},   {"_ImpSconto1", "-80"},         {"_MerceNetto2", "684"},
        {"_ImpSconto2", "-36"},    {"_MerceNetto3", "684"},        {"_ImpSconto3", "0"},
        {"_MerceNetto4", "666.9"}, {"_ImpSconto4", "-17.1"},       {"_MerceNetto5", "660.23"},
        {"_ImpSconto5", "-6.67"},  {"_MerceNetto6", "647.03"},     {"_ImpScontoPagamento", "-13.2"},
        {"_TotSconto", "152.97"},  {"_TotaleImponibile", "647.03"}};
    // The step amounts are negative while `_TotSconto` is their positive sum: 80 + 36 + 17.1 +
    // 6.67 + 13.2 = 152.97. Comparing at two decimals ignores any difference in scale.
    for (const auto& c : importi)
        EXPECT_EQ(r.decimal(QString::fromLatin1(c.campo)).toString(2), D(c.valore).toString(2))
            << c.campo;
    // The discount texts use a comma as the decimal separator and pad both the rate and the base
    // to a fixed width. The ignored negative third discount is still described, as 3,00% on
    // 684,00.
    EXPECT_EQ(r.text(QStringLiteral("_Sconto1")), QStringLiteral("Sconto 10,00%  su       800,00"));
    EXPECT_EQ(r.text(QStringLiteral("_Sconto2")), QStringLiteral("Sconto  5,00%  su       720,00"));
    EXPECT_EQ(r.text(QStringLiteral("_Sconto3")), QStringLiteral("Sconto  3,00%  su       684,00"));
    EXPECT_EQ(r.text(QStringLiteral("_ScontoPagamento")),
              QStringLiteral("Sconto  2,00%  su       660,23"));
    EXPECT_EQ(r.text(QStringLiteral("_DsDurata")), QStringLiteral("Mese/i"));
    EXPECT_TRUE(
        r.text(QStringLiteral("_DsContratto")).startsWith(QStringLiteral("MAN-1/0  DEL: ")));
}

TEST_P(StampaContrattiTest, ResiduesRoundHalfAwayFromZero) {
    const int k = contratto(QStringLiteral("1"));
    // The expected residues are 1000 − 250.555 = 749.445, which rounds to 749.45, and 10 − 3.335 =
    // 6.665, which rounds to 6.67. In both cases the half is rounded away from zero.
    riga(k, QDate(m_anno, 1, 1), QDate(m_anno, 12, 31), "1000", [](ContrattiR& r) {
        r.FlCopie = 2;
        r.ValCopieUt = D("250.555");
        r.Quantita = D("10");
        r.QtaCopieUt = D("3.335");
    });
    StampaContratti s = stampa();
    ASSERT_TRUE(s.InitForm(parametri()));
    const QList<RecordStampa> righe = s.righe(k);
    // The contract already has its own first row, so the row added here is the second record.
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe.at(1).decimal(QStringLiteral("_ResiduoValore")), D("749.45"));
    EXPECT_EQ(righe.at(1).decimal(QStringLiteral("_ResiduoCopie")), D("6.67"));
    EXPECT_EQ(righe.at(1).text(QStringLiteral("_DsTipoRiga")), QStringLiteral("Monte valore"));
}

TEST_P(StampaContrattiTest, DestinationTypedInTheContract) {
    contratto(QStringLiteral("1"), [](ContrattiT& t) {
        // With `FlTipoDest` 2 the destination comes from the contract's key=value lines separated
        // by CRLF. Postcode, town and province are joined into one locality text.
        t.FlTipoDest = 2;
        t.DatiDestinazione = QStringLiteral("RagioneSociale=Cantiere Nord\r\nIndirizzo=Via Po 1\r\n"
                                            "IdCAP=20100\r\nLocalita=Milano\r\nIdProvincia=MI");
    });
    StampaContratti s = stampa();
    ASSERT_TRUE(s.InitForm(parametri()));
    const RecordStampa t = s.testate().first();
    EXPECT_EQ(t.text(QStringLiteral("_RagioneSocialeDes")), QStringLiteral("Cantiere Nord"));
    EXPECT_EQ(t.text(QStringLiteral("_IndirizzoDes")), QStringLiteral("Via Po 1"));
    EXPECT_EQ(t.text(QStringLiteral("_LocalitaDes")), QStringLiteral("20100 Milano (MI)"));
}

/// The export of contracts to Word documents.
class EsportaWordTest : public StampaContrattiTest {
protected:
    // Both templates share one body: a merge field for the contract number, a table captioned
    // RIGHE with one row of row fields, and a paragraph whose `$Tot`…`$` marker is split across
    // two runs. Only the first paragraph, COMUNE or UTENTE, differs, so a test can tell which
    // template was used.
    void SetUp() override {
        StampaContrattiTest::SetUp();
        // When the base fixture skips the backend, no folders or templates are created.
        if (IsSkipped())
            return;
        m_uscita = m_dir.filePath(QStringLiteral("contratti"));
        QDir().mkpath(m_uscita);
        m_modelli = m_dir.filePath(QStringLiteral("modelli"));
        QDir().mkpath(m_modelli);
        const QString corpo = campoSemplice(QStringLiteral("qMain.IdContratto")) +
                              QStringLiteral("<w:tbl><w:tblPr><w:tblCaption w:val=\"RIGHE\"/>"
                                             "</w:tblPr>") +
                              rigaTabella({cellaCampo(QStringLiteral("qRighe.Descrizione")),
                                           cellaCampo(QStringLiteral("qRighe.Quantita"))}) +
                              QStringLiteral("</w:tbl><w:p><w:r><w:t>Pezzi $Tot</w:t></w:r>"
                                             "<w:r><w:t>Qta$</w:t></w:r></w:p>");
        ASSERT_TRUE(scriviDocx(QDir(m_modelli).filePath(QStringLiteral("comune.docx")),
                               QStringLiteral("<w:p><w:r><w:t>COMUNE</w:t></w:r></w:p>") + corpo));
        ASSERT_TRUE(scriviDocx(QDir(m_modelli).filePath(QStringLiteral("utente.docx")),
                               QStringLiteral("<w:p><w:r><w:t>UTENTE</w:t></w:r></w:p>") + corpo));
    }
    // The tests register the common template with user 0 and a relative name, and a user's own
    // template with user 1 and an absolute path.
    void modello(const char* id, int utente, const QString& file) {
        modelloWord(db(), id, utente, file);
    }
    // The tests pass 1 for the contract documents and 2 for the cancellation letter.
    EsitoEsportazioneWord esporta(StampaContratti& s, int flWord = 1) {
        EsportaWordContratti e(s, m_uscita, m_modelli, 2);
        return e.esegui(s.testate(), flWord);
    }
    // Output documents are named from a base name plus `.docx` inside the output folder.
    QString file(const QString& base) {
        return QDir(m_uscita).filePath(base + QStringLiteral(".docx"));
    }

    QTemporaryDir m_dir;
    QString m_uscita;
    QString m_modelli;
};

TEST_P(EsportaWordTest, YesToAllOverExistingFilesAndTheUsersOwnTemplate) {
    contratto(QStringLiteral("1"));
    contratto(QStringLiteral("2"));
    modello("CON", 0, QStringLiteral("comune.docx"));
    modello("CON", 1, QDir(m_modelli).filePath(QStringLiteral("utente.docx")));
    const QString base1 = QStringLiteral("%1_1_MAN").arg(m_anno);
    const QString base2 = QStringLiteral("%1_2_MAN").arg(m_anno);
    // Both output files already exist, so every document needs an overwrite answer.
    for (const QString& b : {base1, base2}) {
        QFile f(file(b));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vecchio");
    }
    StampaContratti s = stampa();
    ASSERT_TRUE(s.InitForm(parametri()));
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yestoall"));
    const EsitoEsportazioneWord esito = esporta(s);
    // One question only, with the four buttons; both files written.
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.shown().first().request.text,
              QStringLiteral("Il File ") + base1 +
                  QStringLiteral(" esiste. Si desidera Sovrascriverlo ?"));
    // Because "yes to all" answers the first question, the second existing file is overwritten
    // without asking.
    EXPECT_EQ(m_prompter.shown().first().request.buttons, MsgButtons::YesNoYesToAllNoToAll);
    EXPECT_EQ(esito.documenti, (QStringList{file(base1), file(base2)}));
    EXPECT_TRUE(esito.messaggi.isEmpty());
    const QString testo = DocumentoWord::testoDocumento(file(base2));
    // User 1's own template wins over the common one. The split marker paragraph becomes "Pezzi"
    // followed by the rows' total quantity.
    EXPECT_EQ(testo, QStringLiteral("UTENTE\n2\nCanone\n1,00\nPezzi 1,00"));

    // No to all ends the export at the first question; No skips one contract.
    m_prompter.clear();
    // "No to all" stops at the first existing file, so nothing is written.
    m_prompter.queueAnswer(QStringLiteral("notoall"));
    EXPECT_TRUE(esporta(s).vuoto());
    m_prompter.clear();
    // The first answer skips contract 1 and the second overwrites contract 2's file.
    m_prompter.queueAnswer(QStringLiteral("no"));
    m_prompter.queueAnswer(QStringLiteral("yes"));
    EXPECT_EQ(esporta(s).documenti, QStringList{file(base2)});
}

TEST_P(EsportaWordTest, MissingTemplatesFolderAndUnsafeNumbers) {
    contratto(QStringLiteral("1"));
    // Both numbers contain path separators; the first would climb out of the output folder.
    contratto(QStringLiteral("../../x"));
    contratto(QStringLiteral("a/b\\c"));
    StampaContratti s = stampa();
    ASSERT_TRUE(s.InitForm(parametri()));
    // No template of the type's code for the cancellation letter: one line per contract.
    modello("CON", 0, QStringLiteral("comune.docx"));
    EsitoEsportazioneWord esito = esporta(s, 2);
    EXPECT_TRUE(esito.documenti.isEmpty());
    const QString riga = QStringLiteral("Un documento non è stato stampato, non è stato trovato in "
                                        "configurazione il modello Word per Utente=1; Lingua=0; "
                                        "Causale=FT1");
    // The same missing-template message is expected twice, and no document is written.
    EXPECT_EQ(esito.messaggi.count(riga), 2);

    // The contract documents: the number never leads out of the folder.
    esito = esporta(s, 1);
    EXPECT_TRUE(esito.documenti.contains(file(QStringLiteral("%1_a_b_c_MAN").arg(m_anno))));
    EXPECT_EQ(esito.documenti.size(), 2);
    EXPECT_EQ(esito.messaggi.size(), 1);
    EXPECT_TRUE(esito.messaggi.first().endsWith(QStringLiteral("../../x")));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(m_uscita).entryList(QDir::Files).size(), 2);

    // A template file that is gone, and a folder that is not there.
    SqlQuery(db(), QStringLiteral("UPDATE ModelliWordD SET PathModello = 'sparito.docx'")).exec();
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yestoall"));
    esito = esporta(s, 1);
    EXPECT_TRUE(esito.documenti.isEmpty());
    EXPECT_TRUE(m_prompter.texts().contains(
        QStringLiteral("Attenzione, modello <") +
        QDir::toNativeSeparators(QDir(m_modelli).filePath(QStringLiteral("sparito.docx"))) +
        QStringLiteral("> non trovato !")));
    // A template that is no document stops the export at the first contract.
    QFile finto(QDir(m_modelli).filePath(QStringLiteral("finto.docx")));
    ASSERT_TRUE(finto.open(QIODevice::WriteOnly));
    finto.write("non un documento");
    finto.close();
    SqlQuery(db(), QStringLiteral("UPDATE ModelliWordD SET PathModello = 'finto.docx'")).exec();
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yestoall"));
    esito = esporta(s, 1);
    EXPECT_TRUE(esito.documenti.isEmpty());
    ASSERT_EQ(esito.messaggi.size(), 2); // the unsafe number, then the stop
    EXPECT_TRUE(esito.messaggi.last().startsWith(QStringLiteral("Errore bloccante: Il modello ")));
    m_prompter.clear();
    // With an output folder that does not exist, the export writes nothing and shows only the
    // missing-folder message.
    EsportaWordContratti senza(s, m_dir.filePath(QStringLiteral("manca")), m_modelli, 2);
    EXPECT_TRUE(senza.esegui(s.testate(), 1).vuoto());
    EXPECT_EQ(m_prompter.texts(), QStringList{EsportaWordContratti::cartellaMancanteText()});
}

TEST_P(EsportaWordTest, TheContractWindowWritesTheCancellationLetterOfItsContract) {
    const int k = contratto(QStringLiteral("7"));
    contratto(QStringLiteral("8"));
    modello("DIS", 0, QDir(m_modelli).filePath(QStringLiteral("comune.docx")));
    // The window takes its output folder from the module configuration, not from the fixture's
    // exporter.
    VESK_CfgModulo.PathWordContratti = m_uscita;
    QStringList elenco;
    // The hook records the list of produced documents instead of showing it. It is reset before
    // any assertion, so an early return from a failed `ASSERT` cannot leave it set for later
    // tests.
    TFElencoDocumenti::mostra() = [&](TFElencoDocumenti& d) { elenco = d.righe(); };
    TFVeskViewContratti w;
    w.setCode(QStringLiteral("VESK0002F"));
    w.load();
    // The window is loaded on contract 7 only, so the cancellation letter is written for that
    // contract and not for contract 8.
    ASSERT_TRUE(w.followUp(QStringLiteral("InitForm"), {k}));
    const bool fatto = w.trigger(QStringLiteral("DisdettaWord"));
    TFElencoDocumenti::mostra() = nullptr;
    ASSERT_TRUE(fatto) << m_prompter.texts().join(QLatin1Char('|')).toStdString();
    const QString atteso = file(QStringLiteral("%1_7_MAN").arg(m_anno));
    EXPECT_EQ(elenco, QStringList{QStringLiteral("Documento: ") + atteso});
    EXPECT_TRUE(DocumentoWord::testoDocumento(atteso).startsWith(QStringLiteral("COMUNE\n7\n")));
    // Writing the letter stores today as the cancellation-sent date, both in the database and in
    // the open window.
    EXPECT_EQ(ContrattiRepository(db()).testa(k)->DataInvioDisdetta, m_oggi);
    EXPECT_EQ(w.value(QStringLiteral("DataInvioDisdetta")).toDate(), m_oggi);
}

// Each fixture runs once for each backend.
ARV_INSTANTIATE_BACKENDS(StampaContrattiTest);
ARV_INSTANTIATE_BACKENDS(EsportaWordTest);

} // namespace
