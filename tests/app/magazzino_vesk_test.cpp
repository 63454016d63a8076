/*
 * Checks stock handling end to end by running vesk as a child process over the demo data. vesk()
 * puts the company and optional database options first, waits up to 300 s and parses each stdout
 * line as JSON into EsitoVesk. script() writes magazzino.vesk and runs it, while testo() and
 * giacenza() read single values straight from the database. The test records an article's stock in
 * warehouse 1 and in a van, enters a load and a transfer in the movements window, and checks the
 * new stock and the on-hand listing. It then checks the verify subcommand before and after
 * Esistenze is changed directly.
 */
#include "support/testcompany.h"

#include "platform/sqlquery.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace arv;
using arv::test::CompanyTest;

namespace {

// Exit code (-1 unless the process exits normally), the stdout lines parsed as JSON, and stderr
// for failure messages.
struct EsitoVesk {
    int exitCode = -1;
    QList<QJsonObject> lines;
    QString err;
    // Keeps output order; lines that were not valid JSON parse to empty objects and never match.
    QList<QJsonObject> events(const char* event) const {
        QList<QJsonObject> found;
        for (const QJsonObject& o : lines)
            if (o.value(QStringLiteral("event")).toString() == QLatin1String(event))
                found << o;
        return found;
    }
};

/// Stock through vesk over the demo: a load into the main warehouse and a transfer to a van
/// entered in the movements window, the stock on hand shown, and the check of the stock.
class MagazzinoVeskTest : public CompanyTest {
protected:
    // Allows 300 s, since a demo with stock takes longer than the other runs; a timeout is a
    // non-fatal failure and the output is still read.
    EsitoVesk vesk(const QStringList& args) {
        QStringList a{QStringLiteral("--company"), m_company->folder()};
        if (!m_company->databaseArgument().isEmpty())
            a << QStringLiteral("--db") << m_company->databaseArgument();
        QProcess p;
        p.start(QStringLiteral(VESK_PATH), a + args);
        EXPECT_TRUE(p.waitForFinished(300000));
        EsitoVesk r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                r.lines << QJsonDocument::fromJson(line).object();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // The text is written as UTF-8 into a truncated file, which is closed before the child reads
    // it.
    EsitoVesk script(const QString& text) {
        const QString path = m_dir.filePath(QStringLiteral("magazzino.vesk"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        f.close();
        return vesk({QStringLiteral("script"), path});
    }
    // First column of the first row as text, or an empty string when no row comes back; callers
    // treat empty as not found.
    QString testo(const QString& sql) {
        auto db = m_company->connect();
        SqlQuery q(*db, sql);
        q.exec();
        return q.next() ? q.value(0).toString() : QString();
    }
    // Esistenza of one article in one warehouse, or a default Decimal when that pair has no stock
    // row.
    Decimal giacenza(const QString& articolo, int magazzino) {
        auto db = m_company->connect();
        SqlQuery q(*db, QStringLiteral("SELECT Esistenza FROM Esistenze WHERE IdProdotto = :p "
                                       "AND IdMagazzino = :m"));
        // bind returns the query, so both parameters and exec chain on one line.
        q.bind(QStringLiteral(":p"), articolo).bind(QStringLiteral(":m"), magazzino).exec();
        return q.next() ? q.decimal(QStringLiteral("Esistenza")) : Decimal();
    }

    QTemporaryDir m_dir;
};

TEST_P(MagazzinoVeskTest, LoadTransferAndStockOnHandByScript) {
    // The year is set to 2026 so the demo's stock matches the December 2026 dates the script
    // enters.
    const EsitoVesk demo = vesk({QStringLiteral("demo"), QStringLiteral("--customers"),
                                 QStringLiteral("6"), QStringLiteral("--contracts"),
                                 QStringLiteral("0"), QStringLiteral("--year"),
                                 QStringLiteral("2026")});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    ASSERT_EQ(demo.events("demo.stock").size(), 1);
    // A baseline: the fresh demo's stock must already verify.
    EXPECT_EQ(vesk({QStringLiteral("stock"), QStringLiteral("verify")}).exitCode, 0);

    // MIN makes the choice repeatable among stocked articles with a positive standard cost.
    const QString articolo = testo(QStringLiteral(
        "SELECT MIN(IdProdotto) FROM Articoli WHERE FlTipoCarico = 0 AND CostoStandard > 0"));
    ASSERT_FALSE(articolo.isEmpty());
    // The lowest technician warehouse above 1, that is, a van rather than the main warehouse 1.
    const int furgone = testo(QStringLiteral("SELECT MIN(IdMagazzino) FROM PAST_Tecnici "
                                             "WHERE IdMagazzino > 1")).toInt();
    // Guards the case where no row comes back: an empty text converts to 0.
    ASSERT_GT(furgone, 1);
    // Baselines taken before the script, so the checks below test deltas rather than absolute
    // values.
    const Decimal sede = giacenza(articolo, 1);
    const Decimal van = giacenza(articolo, furgone);

    // A CAR load of 10 into warehouse 1, then a TRS transfer of 4 from 1 to the van, then the
    // stock window at 21/12/2026 dumped. The first .arg replaces every %1 with the article, and
    // the second fills %2 with the van.
    const EsitoVesk r = script(
        QStringLiteral("open HOSTMOVMAG\ndo Nuovo\nset DataMovimento 20/12/2026\n"
                       "set IdCausale CAR\nset IdMagazzino1 1\nset RifDocumento DDT 99\n"
                       "rows.append\nrows.set IdProdotto %1\nrows.set Quantita 10\ndo Salva\n"
                       "do Nuovo\nset DataMovimento 21/12/2026\nset IdCausale TRS\n"
                       "set IdMagazzino1 1\nset IdMagArrivo %2\nrows.append\n"
                       "rows.set IdProdotto %1\nrows.set Quantita 4\ndo Salva\nclose\n"
                       "open HOSTGIACENZE\nset IdProdotto %1\nset Data 21/12/2026\ndo Avanti\n"
                       "dump\nclose\n")
            .arg(articolo)
            .arg(furgone));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 10 loaded minus 4 transferred leaves warehouse 1 up by 6, and the van up by 4.
    EXPECT_EQ(giacenza(articolo, 1), sede + Decimal(6));
    EXPECT_EQ(giacenza(articolo, furgone), van + Decimal(4));
    const QList<QJsonObject> dumps = r.events("dump");
    ASSERT_FALSE(dumps.isEmpty());
    // The stock window's last dump must mention the article somewhere in its JSON.
    EXPECT_TRUE(QJsonDocument(dumps.last()).toJson().contains(articolo.toUtf8()));

    // The article now has stock in two warehouses, so the listing prints at least two lines.
    const EsitoVesk elenco = vesk({QStringLiteral("stock"), QStringLiteral("onhand"),
                                   QStringLiteral("--articolo"), articolo});
    ASSERT_EQ(elenco.exitCode, 0) << elenco.err.toStdString();
    EXPECT_GE(elenco.lines.size(), 2);
    // Movements entered through the window keep stock and movements in step.
    EXPECT_EQ(vesk({QStringLiteral("stock"), QStringLiteral("verify")}).exitCode, 0);

    // A stock on hand changed behind the movements is listed, and the exit code says so.
    {
        auto db = m_company->connect();
        // Adds 1 to warehouse 1 without any movement. The block ends the connection's scope before
        // vesk runs.
        SqlQuery u(*db, QStringLiteral("UPDATE Esistenze SET Esistenza = Esistenza + 1 "
                                       "WHERE IdProdotto = :p AND IdMagazzino = 1"));
        u.bind(QStringLiteral(":p"), articolo).exec();
    }
    const EsitoVesk verifica = vesk({QStringLiteral("stock"), QStringLiteral("verify")});
    // Exit code 1 flags the mismatch, and exactly one difference event names the changed article.
    EXPECT_EQ(verifica.exitCode, 1);
    ASSERT_EQ(verifica.events("stock.differenza").size(), 1);
    EXPECT_EQ(verifica.events("stock.differenza").first().value(QStringLiteral("IdProdotto")).toString(),
              articolo);
}

ARV_INSTANTIATE_BACKENDS(MagazzinoVeskTest);

} // namespace
