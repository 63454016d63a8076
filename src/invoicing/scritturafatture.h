#pragma once

// What contract and intervention invoicing write alike around the rows of an invoice: the
// provisional tables of an operator, the totals records, the link to a declaration of intent
// and the copy of a definitive invoice into the provisional tables.

#include "documentorecord.h"
#include "host/sales/totalidocumento.h"

#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace arv {

class Db;
class RunLog;
class SqlQuery;

/// The tables an invoicing run writes, definitive or provisional, with the run's prepared
/// statements. A view over the run's state: it owns nothing.
struct TabelleFatture {
    const ColonneDocumento* teste = nullptr;
    const ColonneDocumento* righe = nullptr;
    InserimentoDocumento* insTeste = nullptr;
    InserimentoDocumento* insRighe = nullptr;
    QString totali;
    bool provvisoria = false;
    bool lettere = false; ///< the host keeps declarations of intent
    /// The run's statement for a text, prepared once.
    std::function<SqlQuery&(const QString&)> preparata;
};

/// Removes an operator's provisional invoices (heads, rows, totals, details) in one
/// transaction; other operators' stay.
void svuotaFattureProvvisorie(Db& db, int idOperatore);

/// What the totals engine needs of an invoice written before this group: head and rows.
/// Throws UserError "Fattura non trovata" for a missing head.
std::pair<TestaTotali, QList<RigaTotali>> leggiTotaliFattura(const TabelleFatture& t, int k);

/// Writes the totals records of an invoice and its three totals on the head; `sostituisci`
/// removes the records it had first.
void registraTotaliFattura(const TabelleFatture& t, int k, const TestaTotali& testa,
                           const RisultatoTotali& r, bool sostituisci);

/// The amount a definitive invoice with a declaration of intent bills under it
/// (LettereIntentoDoc), replacing what it recorded before.
void registraLetteraFattura(const TabelleFatture& t, int k, const RisultatoTotali& r);

/// Copies a definitive invoice (head and rows) into the provisional tables for `idOperatore`;
/// returns the copy's key. Throws UserError "Errore in copia fattura in locale: ...".
int copiaFatturaProvvisoria(Db& db, const TabelleFatture& t, int kFattCliT, int idOperatore);

/// The highest `NumOrdine` of an invoice's rows (0 for none).
int maxNumOrdineFattura(const TabelleFatture& t, int kFattCliT);

/// Passes a group's lines on to the run once the group is over: all of them after its commit;
/// after a rollback only the error pane's, which say why.
void riportaGruppo(const RunLog& gruppo, RunLog& corsa, bool confermato);

} // namespace arv
