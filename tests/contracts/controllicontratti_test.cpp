// The contract window's refusals with their own messages, its notes and read-only views, and
// the propagation of a changed instalment.
#include "contracts/contrattirepository.h"
#include "contracts/ui/dialoghicontratto.h"
#include "contracts/ui/finestracontratti.h"
#include "contracts/ui/frazioneupdatecontroller.h"
#include "core/configurazione.h"
#include "host/masters/demodata.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "contrattitest.h"
#include "support/modulecompany.h"

using namespace arv;
using arv::test::D;

namespace {

// Fixture for the contract window's checks. It builds on the shared contract company and adds
// helpers to store a contract with chosen rows, open it in the window, read the prompter's
// messages and capture the list a view action opens. It runs once per backend through TEST_P and
// the instantiation at the end.
class ControlliContrattiTest : public arv::test::ContrattiTest {
protected:
    /// A stored contract of the working year with one row per entry: its start, its end.
    int contratto(const QString& numero, const QList<ContrattiR>& righe) {
        ContrattiRepository repo(db());
        // Six months from 1 January of the working year, so DataScadenza is 30 June (start plus
        // six months minus one day). That is the span a row gets when it leaves its dates unset.
        ContrattiT t = testa(numero, m_cliente, 0, 6);
        // The loop reads t.KContrattiT for each row, so the head is stored before any row.
        repo.inserisciTesta(t);
        int n = 0;
        for (ContrattiR r : righe) {
            r.KContrattiT = t.KContrattiT;
            // Rows are numbered 1024, 2048, 3072, … The gaps leave room for a row to be placed
            // between or before them, as the renewal with NumOrdine 512 does in a later test.
            r.NumOrdine = (++n) * 1024;
            // A default ContrattiR has type 0, which the save refuses, so unset types become
            // product rows.
            if (r.TipoRigo == 0)
                r.TipoRigo = 1;
            r.IdProdotto = m_articolo;
            if (r.Descrizione.isEmpty())
                r.Descrizione = QStringLiteral("Canone %1").arg(n);
            // Only invalid dates are replaced, so a caller sets just the dates that differ from
            // the head's span.
            if (!r.DaData.isValid())
                r.DaData = t.Data;
            if (!r.AData.isValid())
                r.AData = t.DataScadenza;
            // Quantity, price and periods are the same for every row; the per-period values test
            // reads ControValoreNN, which the caller sets.
            r.Quantita = D("1");
            r.Prezzo = D("100");
            r.Periodi = 1;
            repo.inserisciRiga(r);
        }
        return t.KContrattiT;
    }

    // Opens the window on contract k the way the form is started: code, load, then the InitForm
    // follow-up with the key.
    std::unique_ptr<TFVeskViewContratti> apri(int k) {
        auto w = std::make_unique<TFVeskViewContratti>();
        w->setCode(QStringLiteral("VESK0002F"));
        w->load();
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; a
        // failed open is reported and the window is still returned.
        EXPECT_TRUE(w->followUp(QStringLiteral("InitForm"), {k}));
        return w;
    }

    // Every text the prompter showed, joined with '|', so a test can search it with contains and
    // print it on failure.
    QString mostrati() const { return m_prompter.texts().join(QLatin1Char('|')); }

    /// The list a view action opened, as its rows.
    QList<QVariantMap> vista(TFVeskViewContratti& w, const char* azione) {
        QList<QVariantMap> righe;
        // The hook keeps the rows only from a TFVeskViewDElencoContratto. Any other dialog leaves
        // the list empty. The hook stays installed until replaced or reset in TearDown.
        TFVeskViewContratti::mostraDialogo() = [&righe](TfdlgBase& d) {
            if (auto* e = dynamic_cast<TFVeskViewDElencoContratto*>(&d))
                righe = e->righe();
        };
        EXPECT_TRUE(w.trigger(QString::fromLatin1(azione))) << mostrati().toStdString();
        return righe;
    }

};

// Runs f and returns the UserError's text, or "(accettato)" when f returns normally; any other
// exception propagates.
QString rifiuto(const std::function<void()>& f) {
    try {
        f();
    } catch (const UserError& e) {
        return e.text();
    }
    return QStringLiteral("(accettato)");
}

TEST_P(ControlliContrattiTest, HeadCodesAreRefusedWithTheirOwnMessages) {
    const int k = contratto(QStringLiteral("1"), {ContrattiR()});
    auto w = apri(k);
    // Each case is a head field, a value the window must refuse, and the exact message of that
    // refusal.
    const struct {
        const char* campo;
        QVariant valore;
        const char* messaggio;
    } casi[] = {
        {"IdPagamento", QStringLiteral("ZZZ"), "Codice pagamento non valido!"},
        {"IdBanca", 999, "Codice Banca non valido!"},
        {"IdAgenzia", 1, "Deve essere prima specificata una banca!"},
        {"IdAgente1", QStringLiteral("ZZZ"), "Codice Agente non trovato"},
        {"IdAgente2", QStringLiteral("ZZZ"), "Codice Agente non trovato"},
        {"IdDivisa", QStringLiteral("ZZZ"), "Codice Divisa non valido!"},
        {"IdListino", QStringLiteral("ZZZ"), "Codice Listino non valido!"},
        {"IdTbRicPrezzo", QStringLiteral("ZZZ"), "Codice Tabella Ricalcolo Prezzi non valido!"},
        {"IdTecnico", QStringLiteral("ZZZ"), "Codice Tecnico non trovato!"},
        {"IdCatContratto", QStringLiteral("ZZZ"), "Codice categoria contratto non valida"},
        {"IdCausaleFat", QStringLiteral("ZZZ"), "Codice causale non trovata!"},
    };
    for (const auto& c : casi) {
        const QString campo = QString::fromLatin1(c.campo);
        // The value before the attempt, compared afterwards to show that a refused setValue leaves
        // the field unchanged.
        const QVariant prima = w->value(campo);
        EXPECT_EQ(rifiuto([&] { w->setValue(campo, c.valore); }),
                  QString::fromUtf8(c.messaggio))
            << c.campo;
        EXPECT_EQ(w->value(campo), prima) << c.campo;
    }
    // An agency is a code within its bank.
    w->setValue(QStringLiteral("IdBanca"), 1);
    // Once bank 1 is set, an agency is looked up within it: 99 is refused and 2 is accepted in the
    // demo data.
    EXPECT_EQ(rifiuto([&] { w->setValue(QStringLiteral("IdAgenzia"), 99); }),
              QStringLiteral("Codice Agenzia non valido!"));
    EXPECT_EQ(rifiuto([&] { w->setValue(QStringLiteral("IdAgenzia"), 2); }),
              QStringLiteral("(accettato)"));
}

// Broken rows are written straight to the table behind the window, so only the save's own row
// checks can catch them.
TEST_P(ControlliContrattiTest, RowsAreCheckedWhenTheSaveWritesThem) {
    const int k = contratto(QStringLiteral("2"), {ContrattiR()});
    const int kr = ContrattiRepository(db()).righe(k).first().KContrattiR;
    // Runs an UPDATE with :k bound to the only row's key, editing the stored row before the window
    // is opened on it.
    const auto imposta = [&](const char* sql) {
        SqlQuery q(db(), QString::fromLatin1(sql));
        q.bind(QStringLiteral(":k"), kr);
        q.exec();
    };
    const struct {
        const char* preparazione;
        const char* impostazione; // HOST/CONTABILITA key set to 1, or none
        const char* messaggio;
    } casi[] = {
        {"UPDATE PAST_ContrattiR SET TipoRigo = 99 WHERE KContrattiR = :k", nullptr,
         "Riga 1: Tipo rigo non valido"},
        // A row without a type would never be billed.
        {"UPDATE PAST_ContrattiR SET TipoRigo = 0 WHERE KContrattiR = :k", nullptr,
         "Riga 1: Tipo rigo non valido"},
        {"UPDATE PAST_ContrattiR SET IdTipoRicavo = 'ZZ' WHERE KContrattiR = :k", "FlTipiRicavo",
         "Riga 1: Tipo ricavo errato "},
        {"UPDATE PAST_ContrattiR SET IdContoRicavo = '00000000' WHERE KContrattiR = :k", nullptr,
         "Riga 1: Conto di ricavo non valido"},
    };
    for (const auto& c : casi) {
        // Each case first restores a valid row and removes FlTipiRicavo, so exactly one fault is
        // present per case.
        imposta("UPDATE PAST_ContrattiR SET TipoRigo = 1, IdTipoRicavo = '', IdContoRicavo = '' "
                "WHERE KContrattiR = :k");
        m_host->config().remove(QStringLiteral("HOST"), QStringLiteral("CONTABILITA"),
                                QStringLiteral("FlTipiRicavo"));
        imposta(c.preparazione);
        // Only the revenue-type case sets HOST/CONTABILITA FlTipiRicavo to 1; the test expects
        // IdTipoRicavo to be checked only when that key is set.
        if (c.impostazione)
            m_host->config().write(QStringLiteral("HOST"), QStringLiteral("CONTABILITA"),
                                   QString::fromLatin1(c.impostazione), QStringLiteral("1"));
        // A fresh window each time, so it loads the row as just changed in the table.
        auto w = apri(k);
        w->selectRow(0);
        // An edited row gives the save something to write, which is when the rows are checked.
        w->setRowValue(QStringLiteral("Descrizione"), QStringLiteral("Cambiata"));
        m_prompter.clear();
        EXPECT_FALSE(w->trigger(QStringLiteral("Salva"))) << c.messaggio;
        EXPECT_TRUE(mostrati().contains(QString::fromUtf8(c.messaggio)))
            << c.messaggio << " / " << mostrati().toStdString();
        // A refused save leaves the window editing; Annulla drops the change before the next case.
        EXPECT_TRUE(w->isEditing());
        ASSERT_TRUE(w->trigger(QStringLiteral("Annulla")));
    }
    // With a valid row the empty account is proposed from the article's revenue type.
    imposta("UPDATE PAST_ContrattiR SET TipoRigo = 1, IdTipoRicavo = '', IdContoRicavo = '' "
            "WHERE KContrattiR = :k");
    m_host->config().remove(QStringLiteral("HOST"), QStringLiteral("CONTABILITA"),
                            QStringLiteral("FlTipiRicavo"));
    auto w = apri(k);
    w->selectRow(0);
    w->setRowValue(QStringLiteral("Descrizione"), QStringLiteral("Cambiata"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    // After a successful save the row's IdContoRicavo, stored empty, has been filled in.
    EXPECT_FALSE(ContrattiRepository(db()).riga(kr)->IdContoRicavo.isEmpty());
}

TEST_P(ControlliContrattiTest, TheSaveWarnsOfAMissingTransferAccountAndAsksWhenConfigured) {
    const int k = contratto(QStringLiteral("3"), {ContrattiR()});
    auto w = apri(k);
    // Changing the payment is what makes the save warn that the transfer account is missing.
    w->setValue(QStringLiteral("IdPagamento"), QStringLiteral("B30"));
    // With FlConfermaRegistrazione at 1 the save asks for confirmation; the queued "no" makes it
    // fail after showing both the warning and the question.
    m_host->config().write(QStringLiteral("HOST"), QStringLiteral("DOCUMENTI"),
                           QStringLiteral("FlConfermaRegistrazione"), QStringLiteral("1"));
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("no"));
    EXPECT_FALSE(w->trigger(QStringLiteral("Salva")));
    EXPECT_TRUE(mostrati().contains(
        QStringLiteral("Attenzione il c/c accredito bonifici non è stato inserito")));
    EXPECT_TRUE(mostrati().contains(QStringLiteral(" Conferma registrazione ? ")));
    EXPECT_TRUE(w->isEditing());
    // The refused save wrote nothing: the stored head keeps its old payment.
    EXPECT_TRUE(ContrattiRepository(db()).testa(k)->IdPagamento != QStringLiteral("B30"));

    // With a transfer account set, the warning is gone and the "yes" answer lets the save through.
    w->setValue(QStringLiteral("IdContoBonifici"), QStringLiteral("BONIF001"));
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    EXPECT_FALSE(mostrati().contains(QStringLiteral("bonifici")));
    EXPECT_EQ(ContrattiRepository(db()).testa(k)->IdPagamento, QStringLiteral("B30"));
}

TEST_P(ControlliContrattiTest, NotesAreEditedInTheirDialogsAndSaved) {
    const int k = contratto(QStringLiteral("4"), {ContrattiR()});
    auto w = apri(k);
    // One hook serves both note dialogs. It fills every field of whichever dialog is shown with
    // "Testo di <field>\r\nriga 2" and confirms, so the expected texts follow from the field names
    // and line breaks are checked through storage.
    TFVeskViewContratti::mostraDialogo() = [](TfdlgBase& d) {
        for (const FieldDef& f : d.fields())
            d.setValue(f.name, QStringLiteral("Testo di ") + f.name + QStringLiteral("\r\nriga 2"));
        d.trigger(QStringLiteral("Conferma"));
    };
    ASSERT_TRUE(w->trigger(QStringLiteral("NoteContratto"))) << mostrati().toStdString();
    w->selectRow(0);
    // Row notes need a selected row; row 0 is the contract's only row.
    ASSERT_TRUE(w->trigger(QStringLiteral("NoteRiga"))) << mostrati().toStdString();
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    const ContrattiT t = *ContrattiRepository(db()).testa(k);
    EXPECT_EQ(t.Note, QStringLiteral("Testo di Note\r\nriga 2"));
    EXPECT_EQ(t.NoteAnnullamento, QStringLiteral("Testo di NoteAnnullamento\r\nriga 2"));
    const ContrattiR r = ContrattiRepository(db()).righe(k).first();
    EXPECT_EQ(r.Note01, QStringLiteral("Testo di Note01\r\nriga 2"));
    EXPECT_EQ(r.Note02, QStringLiteral("Testo di Note02\r\nriga 2"));

    // Cancelled, the notes stay as they were and nothing starts editing.
    TFVeskViewContratti::mostraDialogo() = [](TfdlgBase& d) {
        d.setValue(QStringLiteral("Note"), QStringLiteral("perso"));
        d.trigger(QStringLiteral("Annulla"));
    };
    ASSERT_TRUE(w->trigger(QStringLiteral("NoteContratto")));
    EXPECT_FALSE(w->isEditing());
    EXPECT_EQ(w->value(QStringLiteral("Note")).toString(), t.Note);
}

TEST_P(ControlliContrattiTest, ValuesByPeriodSumTheRowsStartingInEachPeriod) {
    ContrattiR a, b, c;
    // Row a keeps the default span of 1 Jan–30 Jun; b runs 1 Mar–31 May; c runs 1 Jul–31 Dec. Rows
    // are grouped by the period they start in: a and b share the first period (100 + 50 = 150,
    // ending 30 Jun), and c alone makes the second (30, one row).
    a.ControValoreNN = D("100");
    b.DaData = QDate(m_oggi.year(), 3, 1);
    b.ControValoreNN = D("50");
    b.AData = QDate(m_oggi.year(), 5, 31);
    c.DaData = QDate(m_oggi.year(), 7, 1);
    c.AData = QDate(m_oggi.year(), 12, 31);
    c.ControValoreNN = D("30");
    const int k = contratto(QStringLiteral("5"), {a, b, c});
    auto w = apri(k);
    // The Valori action opens a list dialog, whose rows the vista hook captures.
    const QList<QVariantMap> v = vista(*w, "Valori");
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0].value(QStringLiteral("AData")).toDate(), QDate(m_oggi.year(), 6, 30));
    EXPECT_EQ(v[0].value(QStringLiteral("MaxAData")).toDate(), QDate(m_oggi.year(), 6, 30));
    EXPECT_EQ(v[0].value(QStringLiteral("ControValoreNN")).value<Decimal>(), D("150"));
    EXPECT_EQ(v[1].value(QStringLiteral("DaData")).toDate(), QDate(m_oggi.year(), 7, 1));
    EXPECT_EQ(v[1].value(QStringLiteral("ControValoreNN")).value<Decimal>(), D("30"));
    EXPECT_EQ(v[1].value(QStringLiteral("Righe")).toInt(), 1);
}

TEST_P(ControlliContrattiTest, AllowancesRenewalsAndRowsInOrderAreListed) {
    ContrattiR monte, ore, vecchia, nuova;
    // Allowance rows: FlCopie 1 is a copy allowance with a unit value of 12.5; FlCopie 3 is an
    // hours allowance of 10 with 4 used, so 10 − 4 leaves 6.
    monte.FlCopie = 1;
    monte.QtaCopieUt = D("400");
    monte.ValCopieUt = D("12.5");
    ore.FlCopie = 3;
    ore.QtaMonteOre = D("10");
    ore.QtaCopieUt = D("4");
    // An invoiced row (document type 1, number 12 on 31 January), listed in the history as "FT.12
    // DEL" plus the date as dd/MM/yyyy.
    vecchia.FlRigaRicalcolata = 1;
    vecchia.FlTipoDoc = 1;
    vecchia.KTestaDoc = 7;
    vecchia.Numero = 12;
    vecchia.DataDocumento = QDate(m_oggi.year(), 1, 31);
    const int k = contratto(QStringLiteral("6"), {monte, ore, vecchia});
    QList<ContrattiR> righe = ContrattiRepository(db()).righe(k);
    // The renewal of the third row, stored as renewal writes it.
    nuova = righe[2];
    nuova.KContrattiR = 0;
    nuova.KRigaRinnovo = righe[2].KContrattiR;
    nuova.FlRigaRicalcolata = 0;
    nuova.FlTipoDoc = 0;
    nuova.KTestaDoc = 0;
    nuova.Numero = 0;
    nuova.DataDocumento = QDate();
    // 512 sorts before 1024, the first of the other rows.
    nuova.NumOrdine = 512; // before the others in the contract's order
    nuova.DaData = QDate(m_oggi.year(), 7, 1);
    nuova.AData = QDate(m_oggi.year(), 12, 31);
    // The loops below compare rows with nuova.KContrattiR, so this insert is relied on to fill
    // that key in.
    ContrattiRepository(db()).inserisciRiga(nuova);

    auto w = apri(k);
    const QList<QVariantMap> m = vista(*w, "SituazioneMonte");
    // Only the two rows with FlCopie set appear; the invoiced row and its renewal have none.
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].value(QStringLiteral("Residuo")).value<Decimal>(), D("-399"));
    EXPECT_EQ(m[0].value(QStringLiteral("ValCopieUt")).value<Decimal>(), D("12.5"));
    EXPECT_EQ(m[1].value(QStringLiteral("Concesso")).value<Decimal>(), D("10"));
    EXPECT_EQ(m[1].value(QStringLiteral("Residuo")).value<Decimal>(), D("6"));

    // From either end, the renewal chain is the same, oldest first.
    for (int i = 0; i < w->rowCount(); ++i)
        if (w->rowValue(i, QStringLiteral("KContrattiR")).toInt() == nuova.KContrattiR)
            w->selectRow(i);
    // Opened from the renewal, the history has the old row first, with its document text, then the
    // renewal.
    const QList<QVariantMap> s = vista(*w, "Storico");
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].value(QStringLiteral("KContrattiR")).toInt(), righe[2].KContrattiR);
    EXPECT_EQ(s[0].value(QStringLiteral("Documento")).toString(),
              QStringLiteral("FT.12 DEL ") + QDate(m_oggi.year(), 1, 31).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(s[1].value(QStringLiteral("KContrattiR")).toInt(), nuova.KContrattiR);
    // Opened from the old row, the history has the same two entries.
    for (int i = 0; i < w->rowCount(); ++i)
        if (w->rowValue(i, QStringLiteral("KContrattiR")).toInt() == righe[2].KContrattiR)
            w->selectRow(i);
    EXPECT_EQ(vista(*w, "Storico").size(), 2);

    // Four rows sorted by NumOrdine: the renewal's 512 first, then 1024, 2048 and 3072.
    const QList<QVariantMap> o = vista(*w, "RigheOrdinate");
    ASSERT_EQ(o.size(), 4);
    EXPECT_EQ(o[0].value(QStringLiteral("NumOrdine")).toInt(), 512);
    EXPECT_EQ(o[3].value(QStringLiteral("NumOrdine")).toInt(), 3072);
}

TEST_P(ControlliContrattiTest, AChangedInstalmentOffersItsFieldsToItsSiblings) {
    ContrattiR r;
    r.AData = QDate(m_oggi.year(), 6, 30);
    const int k = contratto(QStringLiteral("7"), {r, ContrattiR()});
    auto w = apri(k);
    w->selectRow(0);
    // "3" answers the Fraziona prompt, splitting row 0 (1 Jan–30 Jun) into three instalments that
    // share an IdRigaFrazionata. The save stores them before they are edited.
    m_prompter.queueAnswer(QStringLiteral("3"));
    ASSERT_TRUE(w->trigger(QStringLiteral("Fraziona"))) << mostrati().toStdString();
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();

    int offerte = 0;
    // Counts how often the update dialog is offered. It expects the two sibling instalments, ticks
    // only Descrizione and confirms.
    TFVeskViewContratti::mostraAggiornamentoRate() =
        [&offerte](TFpersViewDContrattiFrazioneUpdate& d) {
            ++offerte;
            EXPECT_EQ(d.rowCount(), 2);
            d.setValue(QStringLiteral("Descrizione"), 1);
            d.trigger(QStringLiteral("Conferma"));
        };
    // Row 0 is expected to be instalment 1; the two fields are edited there.
    w->selectRow(0);
    const QString id = w->rowValue(0, QStringLiteral("IdRigaFrazionata")).toString();
    ASSERT_FALSE(id.isEmpty());
    w->setRowValue(QStringLiteral("Descrizione"), QStringLiteral("Canone rivisto"));
    w->setRowValue(QStringLiteral("Note02"), QStringLiteral("solo qui"));
    m_prompter.clear();
    m_prompter.queueAnswer(QStringLiteral("yes")); // "Confermi Aggiornamento ?"
    // Moving to another row is what offers the update; the queued "yes" answers its confirmation.
    w->selectRow(1);
    EXPECT_EQ(offerte, 1);
    ASSERT_TRUE(w->trigger(QStringLiteral("Salva"))) << mostrati().toStdString();
    int rate = 0;
    for (const ContrattiR& s : ContrattiRepository(db()).righe(k)) {
        if (s.IdRigaFrazionata != id)
            continue;
        ++rate;
        EXPECT_EQ(s.Descrizione, QStringLiteral("Canone rivisto"));
        // Only the ticked Descrizione reaches the siblings. Note02 stays on instalment 1 alone.
        EXPECT_EQ(s.Note02.isEmpty(), s.NrRataFrazionata != 1) << s.NrRataFrazionata;
    }
    EXPECT_EQ(rate, 3);

    // A row that is no instalment offers nothing.
    for (int i = 0; i < w->rowCount(); ++i)
        if (w->rowValue(i, QStringLiteral("IdRigaFrazionata")).toString().isEmpty())
            w->selectRow(i);
    w->setRowValue(QStringLiteral("Descrizione"), QStringLiteral("Altro"));
    w->selectRow(0);
    EXPECT_EQ(offerte, 1);
}

// Runs every TEST_P of this fixture once per configured database backend.
ARV_INSTANTIATE_BACKENDS(ControlliContrattiTest);

} // namespace
