#pragma once

#include "platform/db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace arv {

/// What the contract search filters on; empty values filter nothing.
struct FiltriContratti {
    /// The contract's state: every one, the cancelled, the suspended, those neither.
    enum Stato { Tutti = 0, Annullati = 1, Sospesi = 2, InCorso = 3 };

    QString idCliente;
    QString idTipoContratto;
    /// Numbers are compared as numbers when both are numbers, as texts otherwise.
    QString daNumero;
    QString aNumero;
    int anno = 0;
    QDate daData;
    QDate aData;
    int stato = Tutti;
    /// Either agent of the contract.
    QString idAgente;
};

/// One contract found: what the search list shows and the counter it returns.
struct ContrattoTrovato {
    int KContrattiT = 0;
    int Anno = 0;
    int Serie = 0;
    QString IdContratto;
    QDate Data;
    QString IdTipoContratto;
    QString IdConto;
    QString RagioneSociale;
    QString DsContratto;
};

/// The reads of the contract search and of the copy of rows: contracts by filters, and the rows
/// of a customer's installations.
class RicercaContratti {
public:
    explicit RicercaContratti(Db& db) : m_db(db) {}

    /// The contracts matching `filtri`, most recent first, at most `limite`.
    QList<ContrattoTrovato> cerca(const FiltriContratti& filtri, int limite = 500);
    bool clienteEsiste(const QString& idConto);
    /// The rows of the customer's installations (only installation `idImpianto` of `anno` when
    /// given), by installation and order; each map holds the row's columns and the
    /// installation's `IdImpianto`.
    QList<QVariantMap> righeImpianti(const QString& idContoTp, const QString& idConto, int anno,
                                     const QString& idImpianto);

private:
    Db& m_db;
};

} // namespace arv
