/*
 * Exports sales invoices as electronic invoice files and records each file in the database.
 * cartella resolves the output folder from the company configuration. esporta reads and checks one
 * invoice through leggiFatturaPA and controllaFatturaPA. Then, inside one write transaction, it
 * takes the next number from the single FatturePAProgressivo row, writes the XML file and logs it
 * in FatturePAFile. ultimoFile and daEsportare query that log, the latter to pick invoices never
 * exported.
 */
#include "esportazionefatturepa.h"

#include "fatturapa.h"
#include "host/configstore.h"
#include "host/fileguard.h"
#include "host/host.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace arv {

// Example: company folder "/srv/ditta" and an unset key give "/srv/ditta/fatturepa".
// QDir::filePath keeps an absolute value as it is, and cleanPath removes "." and ".." parts.
QString EsportazioneFatturePA::cartella() const {
    const QString valore = m_host.config()
                               .read(QStringLiteral("HOST"), QStringLiteral("DITTA"),
                                     QString::fromLatin1(chiavi_fatturapa::kCartella))
                               .trimmed();
    const QDir ditta(m_host.company().folder());
    return QDir::cleanPath(ditta.filePath(valore.isEmpty() ? QStringLiteral("fatturepa") : valore));
}

EsitoFatturaPA EsportazioneFatturePA::esporta(int kFattCliT) {
    EsitoFatturaPA esito;
    esito.kFattCliT = kFattCliT;
    DatiFatturaPA dati;
    // A read failure becomes a refusal in errori and returns before any folder, transaction or
    // progressive is touched.
    try {
        dati = leggiFatturaPA(m_host, kFattCliT);
    } catch (const UserError& e) {
        esito.errori << e.text();
        return esito;
    }
    esito.documento = dati.documento;
    esito.formato = dati.formato;
    // Any problem from reading or checking returns here, still before the folder and the
    // progressive.
    esito.errori = controllaFatturaPA(dati);
    if (!esito.errori.isEmpty())
        return esito;

    const QString folder = cartella();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw UserError(QStringLiteral("Impossibile creare la cartella delle fatture "
                                       "elettroniche: %1")
                            .arg(folder));
    Db& db = m_host.db();
    WriteTx tx(db);
    // The one progressive row stays locked until the commit, so two users exporting at once
    // take one progressive each (SQLite: the transaction already holds the write lock).
    const QString lock = db.dialect().isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
    SqlQuery sel(db, QStringLiteral("SELECT Ultimo FROM FatturePAProgressivo "
                                    "WHERE IdProgressivo = 1") +
                         lock);
    sel.exec();
    if (!sel.next())
        throw Error(QStringLiteral("Progressivo delle fatture elettroniche non trovato"));
    // With Ultimo at 41 this file takes 42, coded "00042" by codiceProgressivoFPA. That call
    // throws past the last code, before the update runs.
    const qint64 numero = qint64(sel.integer(QStringLiteral("Ultimo"))) + 1;
    esito.progressivo = codiceProgressivoFPA(numero);
    SqlQuery upd(db, QStringLiteral("UPDATE FatturePAProgressivo SET Ultimo = :n "
                                    "WHERE IdProgressivo = 1"));
    upd.bind(QStringLiteral(":n"), int(numero)).exec();
    // For example "IT" + "01234567890" + "_" + "00042" + ".xml".
    esito.nomeFile = dati.paeseTrasmittente + dati.codiceTrasmittente + QLatin1Char('_') +
                     esito.progressivo + QStringLiteral(".xml");
    esito.percorso = QDir(folder).filePath(esito.nomeFile);
    const QByteArray xml = xmlFatturaPA(dati, esito.progressivo);
    // The file is readable by all and writable by the owner only. A false result is taken as the
    // name being taken, and the throw leaves the transaction uncommitted.
    if (!writeFileAtomically(esito.percorso, xml,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ReadGroup | QFileDevice::ReadOther,
                             false))
        throw FileFatturaPAEsistente(
            QStringLiteral("Il file %1 esiste già nella cartella delle fatture elettroniche: "
                           "esportazione interrotta (il progressivo non corrisponde ai file "
                           "della cartella)")
                .arg(esito.percorso));
    // The commit comes after the file exists, so a failure in the insert or in the commit removes
    // the file before rethrowing.
    try {
        SqlQuery ins(
            db, QStringLiteral("INSERT INTO FatturePAFile (KFattCliT, Documento, DataDocumento, "
                               "IdCliente, Progressivo, NomeFile, Formato, DataOra, IdUtente) "
                               "VALUES (:k, :doc, :data, :cli, :prog, :nome, :fmt, :ora, :ut)"));
        ins.bind(QStringLiteral(":k"), kFattCliT)
            .bind(QStringLiteral(":doc"), dati.estremi)
            .bind(QStringLiteral(":data"), dati.data)
            .bind(QStringLiteral(":cli"), dati.idCliente)
            .bind(QStringLiteral(":prog"), esito.progressivo)
            .bind(QStringLiteral(":nome"), esito.nomeFile)
            .bind(QStringLiteral(":fmt"), dati.formato)
            .bind(QStringLiteral(":ora"),
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .bind(QStringLiteral(":ut"), gUtente().IdUtente)
            .exec();
        tx.commit();
    } catch (...) {
        // The file of a progressive that was not recorded must not stay behind.
        QFile::remove(esito.percorso);
        throw;
    }
    return esito;
}

QString EsportazioneFatturePA::ultimoFile(int kFattCliT) const {
    SqlQuery q(m_host.db(),
               QStringLiteral("SELECT NomeFile FROM FatturePAFile WHERE KFattCliT = :k "
                              "ORDER BY KFatturaPAFile DESC"));
    q.bind(QStringLiteral(":k"), kFattCliT).exec();
    return q.next() ? q.text(QStringLiteral("NomeFile")) : QString();
}

QList<int> EsportazioneFatturePA::daEsportare(const QDate& da, const QDate& a,
                                              std::optional<int> serie, bool riesporta) const {
    // Both dates are inclusive.
    QString sql = QStringLiteral("SELECT T.KFattCliT FROM FattureCliTeste T "
                                 "WHERE T.DataDocumento >= :da AND T.DataDocumento <= :a");
    if (serie)
        sql += QStringLiteral(" AND T.Serie = :s");
    // Any row in FatturePAFile counts as exported, whatever its progressive.
    if (!riesporta)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM FatturePAFile F "
                              "WHERE F.KFattCliT = T.KFattCliT)");
    sql += QStringLiteral(" ORDER BY T.DataDocumento, T.Anno, T.Serie, T.Numero");
    SqlQuery q(m_host.db(), sql);
    q.bind(QStringLiteral(":da"), da).bind(QStringLiteral(":a"), a);
    if (serie)
        q.bind(QStringLiteral(":s"), *serie);
    q.exec();
    QList<int> out;
    while (q.next())
        out << q.integer(QStringLiteral("KFattCliT"));
    return out;
}

} // namespace arv
