/*
 * Tests the VAT register's numbering on every backend: numbers kept apart by series and type,
 * numbers given back by a rolled-back save or a deleted last document, the date-order and
 * accounting-period checks, and two threads numbering at once. The fixture puts ProtIVA registers
 * for 2026, series 1 and 2. numera opens a write transaction and asks RegistroIva::numeraDocumento
 * for a number. The invoice head is inserted through its callback, and then the transaction
 * commits. ultimo reads a register's last-number column back, so each step can be checked against
 * what was actually stored.
 */
#include "host/sales/registroiva.h"
#include "mastersfixture.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QSet>

#include <mutex>
#include <thread>

namespace arv::test {

namespace {

class RegisterTest : public MastersTest {
protected:
    void SetUp() override {
        MastersTest::SetUp();
        // On a skipped backend there is no database to fill, so the register rows are not put.
        if (IsSkipped())
            return;
        // Only series 1 and 2 get a register; the second test expects series 3 to be refused for
        // that reason.
        for (int serie : {1, 2})
            put(QStringLiteral("ProtIVA"), {{QStringLiteral("Anno"), 2026},
                                            {QStringLiteral("Serie"), serie}});
    }
    Db& db() { return m_host->db(); }

    /// An invoice head as few columns as the register needs.
    static void inserisci(Db& db, int serie, int numero, const QDate& data) {
        // Year 2026 and customer CL/000001 are fixed so every head matches the registers put in
        // SetUp.
        SqlQuery q(db, QStringLiteral("INSERT INTO FattureCliTeste (Anno, Serie, Numero, "
                                      "DataDocumento, IdClienteTp, IdCliente) "
                                      "VALUES (2026, :s, :n, :d, 'CL', '000001')"));
        q.bind(QStringLiteral(":s"), serie)
            .bind(QStringLiteral(":n"), numero)
            .bind(QStringLiteral(":d"), data)
            .exec();
    }
    // Each call commits its own transaction, so the number it returns is already stored when the
    // next call starts.
    int numera(int serie, const QDate& data, TipoRegistroIva tipo = TipoRegistroIva::Vendite) {
        WriteTx tx(db());
        RegistroIva r(db(), m_masters->accounting());
        // The callback receives the chosen number and writes the head inside the same transaction,
        // so the register and the document commit or roll back together.
        const int n = r.numeraDocumento(QStringLiteral("FattureCliTeste"), 2026, serie, tipo, data,
                                        [&](int numero) { inserisci(db(), serie, numero, data); });
        tx.commit();
        return n;
    }
    // The column name is spliced in with arg because a column cannot be bound; NumUltFatturaV is
    // the sales counter and NumUltFatturaC the credit-note one. Returns -1 when the register row
    // is missing.
    int ultimo(int serie, const char* column = "NumUltFatturaV") {
        SqlQuery q(db(), QStringLiteral("SELECT %1 AS n FROM ProtIVA WHERE Anno = 2026 AND "
                                        "Serie = :s")
                             .arg(QString::fromLatin1(column)));
        q.bind(QStringLiteral(":s"), serie).exec();
        return q.next() ? q.integer(QStringLiteral("n")) : -1;
    }
};

TEST_P(RegisterTest, NumbersFollowPerSeriesAndTypeAndAFailedSaveGivesItsNumberBack) {
    EXPECT_EQ(numera(1, QDate(2026, 1, 10)), 1);
    EXPECT_EQ(numera(1, QDate(2026, 1, 12)), 2);
    EXPECT_EQ(numera(2, QDate(2026, 1, 12)), 1);
    {
        WriteTx tx(db());
        RegistroIva r(db(), m_masters->accounting());
        // Credit notes count apart from sales in the same series: the first credit note is 1 while
        // the sales counter moves from 2 to 3.
        EXPECT_EQ(r.CalcolaNumeroFattura(2026, 1, TipoRegistroIva::NoteCredito, QDate(2026, 2, 1)),
                  1);
        EXPECT_EQ(r.CalcolaNumeroFattura(2026, 1, TipoRegistroIva::Vendite, QDate(2026, 2, 1)), 3);
        // No commit: the save failed after taking its numbers.
    }
    // The transaction was destroyed without commit, so both numbers taken are expected to be gone:
    // sales stays at 2 and credit notes at 0.
    EXPECT_EQ(ultimo(1), 2);
    EXPECT_EQ(ultimo(1, "NumUltFatturaC"), 0);
    EXPECT_EQ(numera(1, QDate(2026, 2, 1)), 3);

    // A number typed by hand on a document is skipped, and the register follows it.
    {
        WriteTx tx(db());
        // Number 4 is written straight into the heads, bypassing the register (left at 3), so the
        // next numera must skip it and return 5.
        inserisci(db(), 1, 4, QDate(2026, 2, 2));
        tx.commit();
    }
    EXPECT_EQ(numera(1, QDate(2026, 2, 3)), 5);
    EXPECT_EQ(ultimo(1), 5);

    // A deleted last document gives its number back; an earlier one does not.
    WriteTx tx(db());
    RegistroIva r(db(), m_masters->accounting());
    // 3 is not the register's last number (5), so giving it back changes nothing.
    r.restituisciNumero(2026, 1, TipoRegistroIva::Vendite, 3);
    EXPECT_EQ(ultimo(1), 5);
    // 5 is the last, so giving it back lowers the register to 4.
    r.restituisciNumero(2026, 1, TipoRegistroIva::Vendite, 5);
    EXPECT_EQ(ultimo(1), 4);
    tx.commit();

    // The provisional run counts on its own and writes nothing.
    NumerazioneProvvisoria prov(r);
    // The provisional run starts from the stored 4, then counts on its own (5, 6); series 2 starts
    // from its stored 1 and gives 2.
    EXPECT_EQ(prov.prossimo(2026, 1, TipoRegistroIva::Vendite), 5);
    EXPECT_EQ(prov.prossimo(2026, 1, TipoRegistroIva::Vendite), 6);
    EXPECT_EQ(prov.prossimo(2026, 2, TipoRegistroIva::Vendite), 2);
    EXPECT_EQ(ultimo(1), 4);
}

TEST_P(RegisterTest, DateOrderAndAccountingPeriodRefuseAndWriteNothing) {
    EXPECT_EQ(numera(1, QDate(2026, 3, 10)), 1);
    // The next number dated before the last document.
    try {
        // 9 March is before number 1 dated 10 March; the error must quote the previous document's
        // number and date.
        numera(1, QDate(2026, 3, 9));
        ADD_FAILURE() << "a date before the previous document was accepted";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("il documento precedente (n. 1 del 10/03/2026) "
                                                      "ha data successiva")))
            << e.text().toStdString();
    }
    // The refused call left the register at 1.
    EXPECT_EQ(ultimo(1), 1);
    {
        // A number put between two documents must lie between their dates.
        WriteTx tx(db());
        // Number 3 on 20 March leaves 2 free, so a number 2 must be dated from 10 to 20 March.
        inserisci(db(), 1, 3, QDate(2026, 3, 20));
        tx.commit();
    }
    RegistroIva r(db(), m_masters->accounting());
    EXPECT_NO_THROW(r.ControllaDataDocumento(QStringLiteral("FattureCliTeste"), 2026, 1, 2,
                                             QDate(2026, 3, 15)));
    EXPECT_THROW(r.ControllaDataDocumento(QStringLiteral("FattureCliTeste"), 2026, 1, 2,
                                          QDate(2026, 3, 21)),
                 UserError);
    // 2027 has no register row.
    EXPECT_THROW(r.prossimoNumero(2027, 1, TipoRegistroIva::Vendite), UserError);
    EXPECT_THROW(numera(3, QDate(2026, 3, 25)), UserError); // no register for series 3

    // 2025 is closed (FlChiusura 1), 2026 is open, and 2027 lies in no period, so only the 2026
    // date passes.
    put(QStringLiteral("ProtContabili"), {{QStringLiteral("Esercizio"), 2025},
                                          {QStringLiteral("DataInizio"), QDate(2025, 1, 1)},
                                          {QStringLiteral("DataFine"), QDate(2025, 12, 31)},
                                          {QStringLiteral("FlChiusura"), 1}});
    put(QStringLiteral("ProtContabili"), {{QStringLiteral("Esercizio"), 2026},
                                          {QStringLiteral("DataInizio"), QDate(2026, 1, 1)},
                                          {QStringLiteral("DataFine"), QDate(2026, 12, 31)}});
    EXPECT_NO_THROW(r.ControllaEsercizio(QDate(2026, 5, 1)));
    EXPECT_THROW(r.ControllaEsercizio(QDate(2025, 5, 1)), UserError);
    EXPECT_THROW(r.ControllaEsercizio(QDate(2027, 1, 1)), UserError);
}

TEST_P(RegisterTest, TwoProgramsNumberingAtOnceNeverShareANumber) {
    constexpr int kEach = 15;
    QList<int> numbers;
    QStringList errors;
    std::mutex m;
    // Each worker opens its own connection and Masters, so the threads never share a Db; results
    // and errors are gathered under the mutex.
    auto worker = [&] {
        try {
            auto conn = m_company->connect();
            Masters masters(*conn, m_host->config());
            for (int i = 0; i < kEach; ++i) {
                WriteTx tx(*conn);
                RegistroIva r(*conn, masters.accounting());
                const QDate d(2026, 4, 1);
                const int n = r.numeraDocumento(QStringLiteral("FattureCliTeste"), 2026, 1,
                                                TipoRegistroIva::Vendite, d,
                                                [&](int numero) { inserisci(*conn, 1, numero, d); });
                tx.commit();
                std::lock_guard lock(m);
                // Only numbers whose transaction committed are recorded.
                numbers << n;
            }
        } catch (const Error& e) {
            std::lock_guard lock(m);
            errors << e.text();
        }
    };
    std::thread a(worker);
    std::thread b(worker);
    a.join();
    b.join();
    EXPECT_EQ(errors, QStringList());
    // 30 distinct numbers and a register at 30 mean no number was handed out twice and none was
    // skipped.
    EXPECT_EQ(QSet<int>(numbers.begin(), numbers.end()).size(), 2 * kEach);
    EXPECT_EQ(ultimo(1), 2 * kEach);
}

} // namespace

ARV_INSTANTIATE_BACKENDS(RegisterTest);

} // namespace arv::test
