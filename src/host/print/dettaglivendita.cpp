/*
 * Reads the texts a sales print shows beside its amounts. These are the rows' descriptions with
 * notes and discounts, the texts of VAT codes including any letter of intent, the bank transfer
 * line, and payment modes and transport causals in words. Each function runs its own parameterized
 * queries through SqlQuery. Only completaRighe writes into the caller's data; the others return a
 * string, empty when there is nothing to show.
 */
#include "dettaglivendita.h"

#include "formato.h"
#include "report.h"
#include "host/sales/totalidocumento.h"
#include "platform/decimal.h"
#include "platform/sqlquery.h"

#include <QHash>
#include <QSet>

namespace arv::dettagli_vendita {

namespace {

QString data(const QDate& d) {
    // An invalid date gives an empty string.
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

void completaRighe(Db& db, const TabelleTotali& t, QList<QVariantMap>& righe) {
    // The rows' own counter: KFattCliT -> KFattCliR.
    const QString chiaveRiga = t.chiave.left(t.chiave.size() - 1) + QLatin1Char('R');
    // One query per distinct document rather than one per row.
    QSet<int> documenti;
    for (const QVariantMap& r : righe)
        documenti.insert(recordValue(r, t.chiave).toInt());
    struct Dati {
        QString testo, sconti;
    };
    QHash<int, Dati> perRiga;
    for (int k : documenti) {
        // Table and column names come from TabelleTotali; only the document key is bound.
        SqlQuery q(db, QStringLiteral("SELECT %1, Descrizione, Note01, Note02, Sconto1, Sconto2, "
                                      "Sconto3, Sconto4, Sconto5 FROM %2 WHERE %3 = :k")
                           .arg(chiaveRiga, t.righe, t.chiave));
        q.bind(QStringLiteral(":k"), k).exec();
        while (q.next()) {
            // The description always comes first, even when empty, and notes follow only when not
            // blank. The final trim drops the leading newline that an empty description would
            // leave.
            QStringList testo{q.text(QStringLiteral("Descrizione")).trimmed()};
            for (const char* n : {"Note01", "Note02"}) {
                const QString nota = q.text(QString::fromLatin1(n)).trimmed();
                if (!nota.isEmpty())
                    testo << nota;
            }
            QStringList sconti;
            // Zero discounts are left out, so discounts 10, 0, 5, 0, 0 give "10+5".
            for (int i = 1; i <= 5; ++i) {
                const Decimal s = q.decimal(QStringLiteral("Sconto%1").arg(i));
                if (!s.isZero())
                    sconti << formatNumber(s, QStringLiteral("0.##"));
            }
            perRiga.insert(q.integer(chiaveRiga),
                           {testo.join(QLatin1Char('\n')).trimmed(),
                            sconti.join(QLatin1Char('+'))});
        }
    }
    for (QVariantMap& r : righe) {
        // A row whose key was not read back gets empty texts from the default Dati.
        const Dati d = perRiga.value(recordValue(r, chiaveRiga).toInt());
        r.insert(QStringLiteral("_Testo"), d.testo);
        r.insert(QStringLiteral("_Sconti"), d.sconti);
    }
}

QString testoIva(Db& db, const QString& idIva, int kLettera, const QString& idContoTp,
                 const QString& idConto, const QDate& giorno) {
    SqlQuery q(db, QStringLiteral("SELECT DsIva, RifNormativo, FlEsenzione, FlLetteraIntento "
                                  "FROM Iva WHERE IdIva = :id"));
    q.bind(QStringLiteral(":id"), idIva).exec();
    // An unknown VAT code gives an empty text.
    if (!q.next())
        return {};
    QStringList out{q.text(QStringLiteral("DsIva")).trimmed()};
    const QString rif = q.text(QStringLiteral("RifNormativo")).trimmed();
    // The legal reference is added only for an exemption code, and only when the description does
    // not already contain it.
    if (q.integer(QStringLiteral("FlEsenzione")) != 0 && !rif.isEmpty() && !out.first().contains(rif))
        out << rif;
    // A code not tied to a letter of intent stops here, with its description and reference only.
    if (q.integer(QStringLiteral("FlLetteraIntento")) == 0)
        return out.join(QLatin1Char('\n'));
    // The document's own letter first; else the customer's letter for this code in force.
    SqlQuery l(db, QStringLiteral("SELECT KLettera, NumProtocollo, DataProtocollo, DataInizio, "
                                  "DataFine, DataRevoca FROM LettereIntento "
                                  "WHERE KLettera = :k OR (IdContoTp = :tp AND IdConto = :c "
                                  "AND IdEsenzione = :e) ORDER BY KLettera"));
    // Returns the document's own letter by key together with the customer's letters for this VAT
    // code, ordered by KLettera.
    l.bind(QStringLiteral(":k"), kLettera)
        .bind(QStringLiteral(":tp"), idContoTp)
        .bind(QStringLiteral(":c"), idConto)
        .bind(QStringLiteral(":e"), idIva)
        .exec();
    QString scelta;
    while (l.next()) {
        const QString testo = QStringLiteral("Vs. dichiarazione d'intento prot. %1 del %2")
                                  .arg(l.text(QStringLiteral("NumProtocollo")).trimmed(),
                                       data(l.date(QStringLiteral("DataProtocollo"))));
        // The document's own letter wins at once over any letter already chosen.
        if (kLettera != 0 && l.integer(QStringLiteral("KLettera")) == kLettera) {
            scelta = testo;
            break;
        }
        const QDate da = l.date(QStringLiteral("DataInizio"));
        const QDate a = l.date(QStringLiteral("DataFine"));
        const QDate revoca = l.date(QStringLiteral("DataRevoca"));
        // A letter is in force when its start is on or before the day, its end on or after it, and
        // its revocation after it. A missing date sets no limit. The first letter in force in
        // KLettera order is kept.
        const bool inVigore = (!da.isValid() || da <= giorno) && (!a.isValid() || giorno <= a) &&
                              (!revoca.isValid() || giorno < revoca);
        if (scelta.isEmpty() && inVigore)
            scelta = testo;
    }
    // When no letter qualifies, the text is left without a letter line.
    if (!scelta.isEmpty())
        out << scelta;
    return out.join(QLatin1Char('\n'));
}

QString bonifico(Db& db, const QString& idPagamento, const QString& idContoBonifici) {
    // A blank payment or account returns empty without querying.
    if (idPagamento.trimmed().isEmpty() || idContoBonifici.trimmed().isEmpty())
        return {};
    SqlQuery p(db, QStringLiteral("SELECT M.FlTipoPagamento FROM Pagamenti P JOIN TipiMovimento M "
                                  "ON M.IdTipoMovimento = P.IdTipoMovimento "
                                  "WHERE P.IdPagamento = :p"));
    p.bind(QStringLiteral(":p"), idPagamento.trimmed()).exec();
    // Only a payment whose movement type has FlTipoPagamento "BO" counts as a transfer.
    if (!p.next() || p.text(QStringLiteral("FlTipoPagamento")).trimmed() != QLatin1String("BO"))
        return {};
    // The company's bank accounts are its ledger accounts ("SC").
    SqlQuery c(db, QStringLiteral("SELECT DsConto, Iban FROM PianoConti "
                                  "WHERE IdContoTp = 'SC' AND IdConto = :c"));
    c.bind(QStringLiteral(":c"), idContoBonifici.trimmed()).exec();
    // A missing account or an empty IBAN gives no transfer line.
    if (!c.next() || c.text(QStringLiteral("Iban")).trimmed().isEmpty())
        return {};
    QString iban = c.text(QStringLiteral("Iban")).trimmed();
    const QString ds = c.text(QStringLiteral("DsConto")).trimmed();
    return QStringLiteral("Bonifico su IBAN %1").arg(iban) +
           (ds.isEmpty() ? QString() : QStringLiteral(" - ") + ds);
}

QString modalita(Db& db, const QString& idTipoMovimento) {
    SqlQuery q(db, QStringLiteral("SELECT DsTipoMovimento FROM TipiMovimento "
                                  "WHERE IdTipoMovimento = :t"));
    q.bind(QStringLiteral(":t"), idTipoMovimento).exec();
    const QString ds = q.next() ? q.text(QStringLiteral("DsTipoMovimento")).trimmed() : QString();
    // Falls back to the code as given, untrimmed, when there is no row or the description is
    // blank.
    return ds.isEmpty() ? idTipoMovimento : ds;
}

QString causaleTrasporto(Db& db, const QString& idCausaleTrasp) {
    const QString id = idCausaleTrasp.trimmed();
    if (id.isEmpty())
        return {};
    SqlQuery q(db, QStringLiteral("SELECT DsCausaleTrasp FROM CausaliTrasporto "
                                  "WHERE IdCausaleTrasp = :c"));
    q.bind(QStringLiteral(":c"), id).exec();
    const QString ds = q.next() ? q.text(QStringLiteral("DsCausaleTrasp")).trimmed() : QString();
    // The same fallback, but with the trimmed code.
    return ds.isEmpty() ? id : ds;
}

} // namespace arv::dettagli_vendita
