#pragma once

#include "platform/db.h"
#include "platform/runlog.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace arv {

/// The parameters of "Generazione Automatica Impianti".
struct ParametriGenerazioneImpianti {
    int FlData = 0; ///< 1: new installations dated `Data`; 0: with the document's date
    QDate Data;
    QString IdCausale; ///< empty: any reason
    QDate DaData;
    QDate AData;
    int FlOrigineImp = 0; ///< 0 delivery notes, 1 invoices
};

/// The document rows not yet tied to an installation whose article's category maps to an
/// installation type (PAST_CategTipiImp), by document date, series and number: `DataDocumento`,
/// `IdCausale`, `Serie`, `Numero`, `IdCliente`, `IdDestinazione`, `IdProdotto`, `Quantita`,
/// `IdUM`, `IdCategoria`, `IdTipoImpianto`, `DsTipoImpianto`, `KTestaDoc`, `KRigoDoc`.
QList<QVariantMap> righeDaGenerare(Db& db, const ParametriGenerazioneImpianti& p);

/// Gives each row (as righeDaGenerare lists them) its installation row, in one transaction: the
/// customer's latest installation of the type at the destination, or a new one numbered
/// automatically; the row goes after the highest NumOrdine (+ 1024), its serials from the first
/// quantity detail of the document row (the others named in the log); the document row takes
/// the installation's counters. Refused unless FlImpianti is 2. Any error rolls everything back
/// and is thrown (UserError).
void generaImpianti(Db& db, const ParametriGenerazioneImpianti& p,
                    const QList<QVariantMap>& righe, RunLog& log);

/// The refusal when installations are not numbered with automatic generation.
QString testoGenerazioneNonAbilitata();

} // namespace arv
