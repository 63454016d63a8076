// Two contract invoicing runs of the same month at once, round after round (the
// --fatturazione option of stress_numbering):
//
//     stress_numbering --fatturazione 20 [--db sqlite|postgresql://SERVER/DB] [--customers 40]
//
// Builds a demo company with `vesk init` and `vesk demo` (on PostgreSQL a new database on the
// server the URL names, dropped at the end). Each round starts two `vesk run VESK0022F` of one
// month at the same moment; a run stopped by a contract the other one holds ("in uso da un
// altro utente") is run again alone afterwards, as a user would. Then it checks: every valued
// due row of the month invoiced and by one invoice row only, every marked row's invoice row
// there, no invoice touched by two runs (each run's "nuovo documento" / "Accodata a documento"
// lines), no invoice without a valued row, invoice numbers of the series consecutive. Rounds
// past the twelfth invoice a month again after its marks are cleared; the invoices of a round
// are marked printed so that a later round never appends to them. Exit code 0 when all hold.
#include "stress_fatturazione.h"

#include "host/company.h"
#include "platform/db.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace arv {

namespace {

constexpr int kAnno = 2026;

QString opzione(const QStringList& args, const QString& name, const QString& fallback) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

void dice(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

struct Esito {
    int codice = -1;
    QString uscita;
    QSet<QString> fatture; ///< invoices the run created or appended to
    bool inUso = false;    ///< stopped by a contract the other run held
};

QStringList base(const QString& folder, const QString& database) {
    QStringList a{QStringLiteral("--company"), folder};
    if (!database.isEmpty())
        a << QStringLiteral("--db") << database;
    return a;
}

QStringList run(const QStringList& base, int giro, int mese) {
    // Rounds past December repeat months: their invoices are dated at the year's end, so
    // that the register's date order holds.
    const QDate giorno =
        giro > 12 ? QDate(kAnno, 12, 31) : QDate(kAnno, mese, 1).addMonths(1).addDays(-1);
    return base + QStringList{QStringLiteral("run"), QStringLiteral("VESK0022F"),
                              QStringLiteral("--set"), QStringLiteral("Mese=%1").arg(mese),
                              QStringLiteral("--set"), QStringLiteral("MeseA=%1").arg(mese),
                              QStringLiteral("--set"), QStringLiteral("Anno=%1").arg(kAnno),
                              QStringLiteral("--set"),
                              QStringLiteral("DataFattura=%1").arg(giorno.toString(
                                  QStringLiteral("dd/MM/yyyy"))),
                              QStringLiteral("--set"), QStringLiteral("IdCausaleFatt=FAC"),
                              QStringLiteral("--answer"), QStringLiteral("yes")};
}

Esito leggi(QProcess& p) {
    Esito e;
    p.waitForFinished(600000);
    e.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.uscita = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression doc(
        QStringLiteral("(?:nuovo documento|Accodata a documento) (.+)$"));
    for (const QString& riga : e.uscita.split(QLatin1Char('\n'))) {
        const QJsonObject o = QJsonDocument::fromJson(riga.toUtf8()).object();
        const QString testo = o.value(QStringLiteral("text")).toString();
        if (o.value(QStringLiteral("event")).toString() == QLatin1String("result")) {
            const auto m = doc.match(testo);
            if (m.hasMatch())
                e.fatture.insert(m.captured(1));
        }
        if (testo.contains(QStringLiteral("in uso da un altro utente")))
            e.inUso = true;
    }
    return e;
}

int conta(Db& db, const QString& sql, int mese = 0) {
    SqlQuery q(db, sql);
    if (sql.contains(QStringLiteral(":m")))
        q.bind(QStringLiteral(":m"), mese);
    q.exec();
    const int n = q.next() ? static_cast<int>(q.int64(QStringLiteral("n"))) : -1;
    while (q.next()) {
    }
    return n;
}

} // namespace

int runDueFatturazioni(const QStringList& args, const QString& vesk) {
    const int giri = opzione(args, QStringLiteral("--fatturazione"), QStringLiteral("20")).toInt();
    const QString dbArg = opzione(args, QStringLiteral("--db"), QStringLiteral("sqlite"));
    const QString clienti = opzione(args, QStringLiteral("--customers"), QStringLiteral("40"));
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("ditta"));
    QString database;
    QString pgDatabase;
    std::optional<DbLocation> server;
    if (dbArg != QLatin1String("sqlite")) {
        server = DbLocation::parse(dbArg);
        pgDatabase = QStringLiteral("arv_stressfatt_%1").arg(QCoreApplication::applicationPid());
        database = server->withDatabase(pgDatabase).display();
    }
    const QStringList b = base(folder, database);
    const auto vesk1 = [&](const QStringList& a) {
        QProcess p;
        p.start(vesk, a);
        return leggi(p);
    };
    if (vesk1(b + QStringList{QStringLiteral("init")}).codice != 0 ||
        vesk1(b + QStringList{QStringLiteral("demo"), QStringLiteral("--customers"), clienti})
                .codice != 0)
        throw Error(QStringLiteral("Ditta di prova non creata"));
    auto db = Company::open(folder).connect();
    // A number of our own, not an input: the last invoice key before the first round.
    const int primaChiave =
        conta(*db, QStringLiteral("SELECT COALESCE(MAX(KFattCliT), 0) AS n FROM FattureCliTeste"));
    int errori = 0;
    int rilanci = 0;
    QElapsedTimer tempo;
    tempo.start();
    dice(QStringLiteral("| giro | mese | fatture | righe | in uso, rilanciate | toccate da due | "
                        "non fatturate | doppie | senza riga | senza valore | buchi |"));
    dice(QStringLiteral("|---|---|---|---|---|---|---|---|---|---|---|"));
    for (int giro = 1; giro <= giri; ++giro) {
        const int mese = (giro - 1) % 12 + 1;
        if (giro > 12) {
            // The month once more: its rows due again, its old invoices out of the way.
            SqlQuery u(*db, QStringLiteral("UPDATE PAST_ContrattiR SET KTestaDoc = 0, KRigoDoc "
                                           "= 0, FlTipoDoc = 0, Serie = 0, Numero = 0 WHERE "
                                           "Anno = :a AND Mese = :m"));
            u.bind(QStringLiteral(":a"), kAnno).bind(QStringLiteral(":m"), mese).exec();
        }
        const int prima = conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste"));
        QProcess a;
        QProcess c;
        a.start(vesk, run(b, giro, mese));
        c.start(vesk, run(b, giro, mese));
        QList<Esito> esiti{leggi(a), leggi(c)};
        if (esiti[0].inUso || esiti[1].inUso || esiti[0].codice != 0 || esiti[1].codice != 0) {
            QProcess d;
            d.start(vesk, run(b, giro, mese));
            esiti << leggi(d);
            ++rilanci;
        }
        int toccate = 0;
        for (int i = 0; i < esiti.size(); ++i)
            for (int j = i + 1; j < esiti.size(); ++j)
                toccate += int(QSet<QString>(esiti[i].fatture).intersect(esiti[j].fatture).size());
        const QString valorizzata =
            QStringLiteral("R.Anno = 2026 AND R.Mese = :m AND R.ControValoreNFat <> 0");
        // Skipped by design: a customer with a country code but neither VAT number nor tax
        // code (a warning of the run).
        const int nonFatturate = conta(
            *db,
            QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR R JOIN PAST_ContrattiT T "
                           "ON T.KContrattiT = R.KContrattiT JOIN Clienti C ON C.IdContoTp = "
                           "'CL' AND C.IdConto = CASE WHEN T.IdClienteFatt <> '' THEN "
                           "T.IdClienteFatt ELSE T.IdConto END WHERE ") +
                valorizzata +
                QStringLiteral(" AND R.KTestaDoc = 0 AND T.FlAnnullato = 0 AND T.FlSospeso = 0 "
                               "AND R.FlDaFatturare = 0 AND NOT (C.IdIso <> '' AND "
                               "C.PartitaIVA = '' AND C.CodiceFiscale = '')"),
            mese);
        const int doppie = conta(
            *db,
            QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT R.KRigoDoc FROM PAST_ContrattiR R "
                           "WHERE ") +
                valorizzata +
                QStringLiteral(" AND R.KRigoDoc <> 0 GROUP BY R.KRigoDoc HAVING COUNT(*) > 1) X"),
            mese);
        const int senzaRiga = conta(
            *db,
            QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR R WHERE ") + valorizzata +
                QStringLiteral(" AND R.KTestaDoc <> 0 AND NOT EXISTS (SELECT 1 FROM "
                               "FattureCliRighe F WHERE F.KFattCliR = R.KRigoDoc AND "
                               "F.KFattCliT = R.KTestaDoc)"),
            mese);
        // The runs' invoices (the demo's own come before them).
        const int senzaValore =
            conta(*db,
                  QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste T WHERE T.KFattCliT > "
                                 "%1 AND NOT EXISTS (SELECT 1 FROM FattureCliRighe F WHERE "
                                 "F.KFattCliT = T.KFattCliT AND F.ControValoreN <> 0)")
                      .arg(primaChiave));
        const int buchi = conta(
            *db, QStringLiteral("SELECT SUM(n) AS n FROM (SELECT MAX(Numero) - MIN(Numero) + 1 - "
                                "COUNT(*) AS n FROM FattureCliTeste GROUP BY Anno, Serie) X"));
        const int dopo = conta(*db, QStringLiteral("SELECT COUNT(*) AS n FROM FattureCliTeste"));
        const int righe = conta(*db,
                                QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ContrattiR R "
                                               "WHERE ") +
                                    valorizzata,
                                mese);
        // Printed: a later round never appends to this round's invoices.
        db->exec(QStringLiteral("UPDATE FattureCliTeste SET FlStampa = 1"));
        const int male = toccate + nonFatturate + doppie + senzaRiga + senzaValore + buchi;
        errori += male;
        dice(QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11 |")
                 .arg(giro)
                 .arg(mese)
                 .arg(dopo - prima)
                 .arg(righe)
                 .arg(esiti.size() > 2 ? QStringLiteral("sì") : QStringLiteral("no"))
                 .arg(toccate)
                 .arg(nonFatturate)
                 .arg(doppie)
                 .arg(senzaRiga)
                 .arg(senzaValore)
                 .arg(buchi));
        if (male > 0 || esiti.last().codice != 0)
            for (const Esito& e : esiti)
                std::fprintf(stderr, "%s\n", qPrintable(e.uscita.right(2000)));
        if (esiti.last().codice != 0)
            ++errori;
    }
    dice(QStringLiteral("giri %1, rilanci %2, %3 s, controlli falliti %4")
             .arg(giri)
             .arg(rilanci)
             .arg(tempo.elapsed() / 1000)
             .arg(errori));
    db.reset();
    if (server) {
        auto admin = Db::open(*server);
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
    }
    return errori == 0 ? 0 : 1;
}

} // namespace arv
