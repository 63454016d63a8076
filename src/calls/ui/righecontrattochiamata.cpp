/*
 * Lists the rows of one contract that are in force on a given day and lets the user take one. The
 * constructor runs the query once and loads its result into the TfdlgElenco list keyed on
 * KContrattiR. conferma stores the current row through rigaCorrente.
 */
#include "righecontrattochiamata.h"

#include "host/host.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

TFVeskViewDRigheContrattoChiamata::TFVeskViewDRigheContrattoChiamata(int kContrattiT,
                                                                     const QDate& data,
                                                                     QObject* parent)
    : TfdlgElenco({counterField("KContrattiR"), textField("IdProdotto", "Prodotto", 22),
                   textField("Descrizione", "Descrizione", 60), dateField("DaData", "Dal"),
                   dateField("AData", "Al")},
                  QStringLiteral("KContrattiR"), parent) {
    setCaption(QStringLiteral("Righe da Contratto"));
    // Rows without dates are in force; dated rows when the call's day is inside them.
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT KContrattiR, IdProdotto, Descrizione, DaData, AData "
                              "FROM PAST_ContrattiR WHERE KContrattiT = :k "
                              "AND (DaData IS NULL OR DaData <= :d) AND (AData IS NULL OR AData >= :d2) "
                              "ORDER BY NumOrdine, KContrattiR"));
    // The day is bound twice, to :d and :d2, one for each end of the range. A row from 01/01 to
    // 31/12 matches a call on 15/06; a row ending 31/05 does not.
    q.bind(QStringLiteral(":k"), kContrattiT)
        .bind(QStringLiteral(":d"), data)
        .bind(QStringLiteral(":d2"), data)
        .exec();
    caricaQuery(q);
}

void TFVeskViewDRigheContrattoChiamata::conferma() {
    m_scelta = rigaCorrente(QStringLiteral("Nessuna riga presente per il documento selezionato"));
}

} // namespace arv
