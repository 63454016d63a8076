/*
 * Provides two helpers for installation actions: a list of a customer's contracts that records the
 * counter of the confirmed one, and a reader of the company's configuration file naming the
 * columns excluded from copying. The dialog runs its single query once, in the constructor.
 * conferma only reads the current row, so scelto stays 0 until the user confirms.
 */
#include "azioniimpianto.h"

#include "host/host.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace arv {

TFVeskViewDContrattiImpianto::TFVeskViewDContrattiImpianto(const QString& idContoTp,
                                                           const QString& idConto,
                                                           int idDestinazione, QObject* parent)
    : TfdlgElenco({counterField("KContrattiT"), integerField("Anno", "Anno"),
                   integerField("Serie", "Serie"), textField("IdContratto", "Numero", 8),
                   dateField("Data", "Data"), textField("IdTipoContratto", "Tipo", 3),
                   textField("DsContratto", "Descrizione", 50)},
                  QStringLiteral("KContrattiT"), parent) {
    setCaption(QStringLiteral("Contratti del cliente"));
    // Contracts are filtered on the same account type, account and destination the installation
    // uses; cancelled ones are left out.
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT KContrattiT, Anno, Serie, IdContratto, Data, "
                              "IdTipoContratto, DsContratto FROM PAST_ContrattiT "
                              "WHERE IdContoTp = :tp AND IdConto = :c AND IdDestinazione = :d "
                              "AND FlAnnullato = 0 "
                              "ORDER BY Anno DESC, Serie, LENGTH(IdContratto) DESC, "
                              "IdContratto DESC"));
    q.bind(QStringLiteral(":tp"), idContoTp)
        .bind(QStringLiteral(":c"), idConto)
        .bind(QStringLiteral(":d"), idDestinazione)
        .exec();
    caricaQuery(q);
}

void TFVeskViewDContrattiImpianto::conferma() {
    // The counter of the current row becomes m_scelto, which scelto() returns afterwards.
    m_scelto = rigaCorrente(QStringLiteral("Contratto non trovato!"))
                   .value(QStringLiteral("KContrattiT"))
                   .toInt();
}

QSet<QString> colonneEscluseCopiaImpianti(const QString& cartellaDitta) {
    QSet<QString> out;
    QFile f(QDir(cartellaDitta).filePath(QStringLiteral("CFGCopiaRigheImpianti.ini")));
    // A missing or unreadable file gives the empty set, so no column is excluded.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    for (const QString& riga : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString r = riga.trimmed();
        // Lines starting with ";" are comments and lines starting with "[" are section headers, so
        // the lists of every section merge into one set.
        if (r.isEmpty() || r.startsWith(QLatin1Char(';')) || r.startsWith(QLatin1Char('[')))
            continue;
        // "Campi=A,B" and a bare list read alike.
        const QString valori = r.contains(QLatin1Char('=')) ? r.section(QLatin1Char('='), 1) : r;
        // Runs of commas, semicolons or whitespace separate names: "Campi=Note, Quantita;Data"
        // gives NOTE, QUANTITA and DATA. Upper-casing makes "note" and "NOTE" a single entry.
        for (const QString& c :
             valori.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts))
            out.insert(c.toUpper());
    }
    return out;
}

} // namespace arv
