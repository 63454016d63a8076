// "Gestione Dati Contabili Riga" and the rows of an intervention seen from intervention
// invoicing: checks, the stored row written, and the run window headless.

#include "fatturazioneinterventitest.h"
#include "invoicing/daticontabiliriga.h"
#include "invoicing/ui/dialogdaticontabili.h"
#include "invoicing/ui/finestrafatturazioneinterventi.h"

using namespace arv;
using namespace arv::test;

namespace {

// Adds to the intervention-invoicing fixture a lookup of a revenue account, so the checks can use
// an account that exists in whatever chart the backend was seeded with.
class DatiContabiliTest : public FatturazioneInterventiTest {
protected:
    // Takes the lowest IdConto among the accounts of type 'SC'. When no such account exists,
    // next() fails and an empty string comes back; callers assert on that before they rely on the
    // value.
    QString contoRicavo() {
        SqlQuery q(db(), QStringLiteral("SELECT MIN(IdConto) AS c FROM PianoConti WHERE "
                                        "IdContoTp = 'SC'"));
        q.exec();
        return q.next() ? q.text(QStringLiteral("c")) : QString();
    }
};

// The row k is built with the fixture's helper and starts with VAT code "22". Every refused input
// must throw a UserError with its own text and leave that row untouched. Only then do the dialog
// and an invoice run see the new values.
TEST_P(DatiContabiliTest, ChecksThenWritesTheStoredRow) {
    const int k = rigo(intervento(m_clienti[0]), "1", "10");
    const QString conto = contoRicavo();
    ASSERT_FALSE(conto.isEmpty());
    struct Caso {
        DatiContabiliRiga dati;
        const char* messaggio;
    };
    // Each case breaks one field. The first three share one message, so an empty code, an empty
    // account and a TipoRigo of 0 all count as "not set". The last three hold values that are set
    // but absent from their master tables.
    const Caso casi[] = {
        {{QString(), conto, 1}, "Codice Iva o Conto Ricavo non impostati!"},
        {{QStringLiteral("10"), QString(), 1}, "Codice Iva o Conto Ricavo non impostati!"},
        {{QStringLiteral("10"), conto, 0}, "Codice Iva o Conto Ricavo non impostati!"},
        {{QStringLiteral("ZZ"), conto, 1}, "Codice iva non trovato"},
        {{QStringLiteral("10"), QStringLiteral("ZZZZZZ"), 1}, "Codice conto non trovato"},
        {{QStringLiteral("10"), conto, 77}, "Codice Tipo Rigo non trovato"},
    };
    // A case that does not throw fails with its expected message, so the report names the check
    // that let bad data through.
    for (const Caso& c : casi) {
        try {
            scriviDatiContabiliRiga(db(), *m_masters, TNVESK_TipoDoc::tnIntervento, k, c.dati);
            ADD_FAILURE() << c.messaggio;
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.messaggio));
        }
    }
    // Nothing was written by a refusal.
    EXPECT_EQ(leggiDatiContabiliRiga(db(), TNVESK_TipoDoc::tnIntervento, k).IdIva,
              QStringLiteral("22"));
    // Through the dialog: the values it shows are the row's, and "Conferma" stores the new ones.
    TFVeskViewDManuDatiContabRiga d(TNVESK_TipoDoc::tnIntervento, k);
    // The dialog reads the stored row when it is built, so before any edit it shows the current
    // "22".
    EXPECT_EQ(d.value(QStringLiteral("IdIva")).toString(), QStringLiteral("22"));
    d.setValue(QStringLiteral("IdIva"), QStringLiteral("10"));
    d.setValue(QStringLiteral("IdContoRicavo"), conto);
    d.setValue(QStringLiteral("TipoRigo"), 4);
    // trigger returns whether the action ran. accepted() then says the dialog closed by
    // confirming, which is the path that writes the row.
    ASSERT_TRUE(d.trigger(QStringLiteral("Conferma")));
    EXPECT_TRUE(d.accepted());
    const DatiContabiliRiga scritti = leggiDatiContabiliRiga(db(), TNVESK_TipoDoc::tnIntervento, k);
    EXPECT_EQ(scritti.IdIva, QStringLiteral("10"));
    EXPECT_EQ(scritti.IdContoRicavo, conto);
    EXPECT_EQ(scritti.TipoRigo, 4);
    // The invoice takes what the row now says.
    ASSERT_TRUE(fattura(parametriInt()));
    // The invoice row is found by the fixture's article. The test asserts that one exists and that
    // it carries the code, account and type just set in the dialog.
    SqlQuery r(db(), QStringLiteral("SELECT IdIva, IdConto, TipoRigo FROM FattureCliRighe WHERE "
                                    "IdProdotto = :p"));
    r.bind(QStringLiteral(":p"), m_articolo).exec();
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text(QStringLiteral("IdIva")), QStringLiteral("10"));
    EXPECT_EQ(r.text(QStringLiteral("IdConto")), conto);
    EXPECT_EQ(r.integer(QStringLiteral("TipoRigo")), 4);
}

// On a contract row the dialog keeps TipoRigo read-only. Confirming with new VAT and account
// values must still leave the type at 1.
TEST_P(DatiContabiliTest, AContractRowKeepsItsType) {
    const int c = contratto(m_clienti[0], QStringLiteral("1"));
    const int k = riga(c, "100");
    const QString conto = contoRicavo();
    // The rows window for the contract lists its single row.
    TFVeskViewDRigheFatturazione righe(TNVESK_TipoDoc::tnContratto, c);
    EXPECT_EQ(righe.rowCount(), 1);
    TFVeskViewDManuDatiContabRiga d(TNVESK_TipoDoc::tnContratto, k);
    EXPECT_TRUE(d.isReadOnly(QStringLiteral("TipoRigo")));
    d.setValue(QStringLiteral("IdIva"), QStringLiteral("4"));
    d.setValue(QStringLiteral("IdContoRicavo"), conto);
    ASSERT_TRUE(d.trigger(QStringLiteral("Conferma")));
    const DatiContabiliRiga scritti = leggiDatiContabiliRiga(db(), TNVESK_TipoDoc::tnContratto, k);
    EXPECT_EQ(scritti.IdIva, QStringLiteral("4"));
    EXPECT_EQ(scritti.IdContoRicavo, conto);
    EXPECT_EQ(scritti.TipoRigo, 1);
}

// There are two interventions of two customers in December. The first has a second row built with
// a trailing 1, which the rows window marks as not to be invoiced.
TEST_P(DatiContabiliTest, RunWindowSelectsRunsAndShowsTheRows) {
    const int a = intervento(m_clienti[0], 3);
    rigo(a, "1", "10");
    rigo(a, "1", "0", {}, 1);
    rigo(intervento(m_clienti[1], 4), "1", "20");
    TFVeskViewInterventiFatturazione w;
    // Companion fields follow their check boxes.
    EXPECT_TRUE(w.isReadOnly(QStringLiteral("NumeroFatt")));
    w.setValue(QStringLiteral("FlNumFatt"), 1);
    EXPECT_FALSE(w.isReadOnly(QStringLiteral("NumeroFatt")));
    w.setValue(QStringLiteral("FlNumFatt"), 0);
    EXPECT_TRUE(w.isReadOnly(QStringLiteral("FlTrattaRegistro")));
    // An unknown invoice reason is refused as soon as it is entered, with a UserError, rather than
    // at run time.
    EXPECT_THROW(w.setValue(QStringLiteral("IdCausaleFatt"), QStringLiteral("ZZ")), UserError);
    w.setValue(QStringLiteral("IdCausaleFatt"), QStringLiteral("FAC"));
    // The selection spans all of December of kAnno, so both interventions fall inside it.
    w.setValue(QStringLiteral("DataFattura"), QDate(kAnno, 12, 31));
    w.setValue(QStringLiteral("DataDa"), QDate(kAnno, 12, 1));
    w.setValue(QStringLiteral("DataA"), QDate(kAnno, 12, 31));
    ASSERT_TRUE(w.trigger(QStringLiteral("Avanti")));
    // "Avanti" fills the grid with one line per intervention, and the first starts highlighted as
    // selected.
    ASSERT_EQ(w.rowCount(), 2);
    EXPECT_TRUE(w.isRowHighlighted(0));
    ASSERT_TRUE(w.selectRow(0));
    // The second one is left out of the run.
    ASSERT_TRUE(w.selectRow(1));
    // Clearing FlSeleziona on the second line drops its highlight and leaves it out of the run.
    w.setRowValue(QStringLiteral("FlSeleziona"), 0);
    EXPECT_FALSE(w.isRowHighlighted(1));
    TFVeskViewDRigheFatturazione righe(TNVESK_TipoDoc::tnIntervento, a);
    EXPECT_EQ(righe.rowCount(), 2);
    EXPECT_TRUE(righe.isRowHighlighted(1)); // not to be invoiced
    // "Modifica Iva/Ricavo" on a row: the dialog opens on that row and, confirmed, stores it.
    ASSERT_TRUE(righe.selectRow(0));
    EXPECT_TRUE(righe.trigger(QStringLiteral("ModificaIvaRicavo")));
    // The answer is queued before "Esegui" for the confirmation the run asks for. With one line
    // deselected, exactly one invoice results.
    m_prompter.queueAnswer(QStringLiteral("yes"));
    ASSERT_TRUE(w.trigger(QStringLiteral("Esegui")));
    EXPECT_EQ(fatture(), 1);
    EXPECT_EQ(w.fattureGenerate().size(), 1);
    // The "Fatture" action becomes available once the run has generated documents.
    EXPECT_TRUE(w.isActionEnabled(QStringLiteral("Fatture")));
}

ARV_INSTANTIATE_BACKENDS(DatiContabiliTest);

} // namespace
