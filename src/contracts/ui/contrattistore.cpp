/*
 * Loads, saves and deletes one contract with its rows for the contract window, sharing a
 * SessioneContratto with it. load reads the head and rows, unpacks the free destination into its
 * fields, skips ended rows when only active ones are shown, recomputes each row's amounts and
 * loads the maintenance schedules into the session. save works inside one write transaction: it
 * inserts the head (searching for a free number when numbering is automatic) or updates it, then
 * handles each row by its editing state, keeps the stored invoicing fields, writes touched
 * schedules, and commits only at the end. remove checks for a refusal reason before deleting. The
 * list and look-ups are delegated to the TableDocumentStore.
 */
#include "contrattistore.h"

#include "contracts/contrattirepository.h"
#include "contracts/righecontratto.h"
#include "core/configurazione.h"
#include "core/numerazione.h"
#include "interventions/schemirepository.h"
#include "platform/error.h"
#include "platform/transaction.h"

namespace arv {

namespace {

// Caps how many consecutive numbers inserisciTesta tries before it gives up with an error.
constexpr int kTentativiNumero = 100;

/// Whether a head field the rows' amounts depend on changed: the rows are then rewritten.
bool testaCambiata(const ContrattiT& t, const ContrattiT& o) {
    // Compares discounts, payment discount, currency, duration with its unit, and the date. When
    // any of them differs from the head as loaded, save recomputes and rewrites every loaded row,
    // not only the edited ones.
    return t.sconti() != o.sconti() || t.ScontoPagamento != o.ScontoPagamento ||
           t.IdDivisa != o.IdDivisa || t.Durata != o.Durata || t.FlGi_Me_An != o.FlGi_Me_An ||
           t.Data != o.Data;
}

} // namespace

ContrattiStore::ContrattiStore(Db& db, DocumentDescription description)
    : m_db(db), m_tabella(db, std::move(description)) {}

const QStringList& ContrattiStore::campiFatturazione() {
    // Built on the first call and shared by every caller afterwards.
    static const QStringList campi = {
        QStringLiteral("FlTipoDoc"),         QStringLiteral("KTestaDoc"),
        QStringLiteral("KRigoDoc"),          QStringLiteral("Serie"),
        QStringLiteral("Numero"),            QStringLiteral("DataDocumento"),
        QStringLiteral("FlRigaRicalcolata"), QStringLiteral("QtaCopieUt"),
        QStringLiteral("ValCopieUt")};
    return campi;
}

std::optional<DocumentStore::Document> ContrattiStore::load(const QVariantMap& headKey) {
    ContrattiRepository repo(m_db);
    // A map without the key reads as 0. A head that cannot be read gives nullopt instead of an
    // empty document.
    const int k = headKey.value(QStringLiteral("KContrattiT")).toInt();
    const std::optional<ContrattiT> testa = repo.testa(k);
    if (!testa)
        return std::nullopt;
    Document doc;
    doc.head = valoriDaRecord(*testa);
    // The free destination's lines back into the fields they are typed in.
    if (testa->FlTipoDest == 2)
        for (const QString& riga : testa->DatiDestinazione.split(QStringLiteral("\r\n"))) {
            // Each line has the form name=value, and the value may itself contain '='. For
            // example, "X=a=b" becomes head field "DestX" with "a=b". A line with no '=' or one
            // that starts with '=' is skipped.
            const qsizetype uguale = riga.indexOf(QLatin1Char('='));
            if (uguale > 0)
                doc.head.insert(QStringLiteral("Dest") + riga.left(uguale), riga.mid(uguale + 1));
        }
    const bool soloAttive = VESK_CfgModulo.FlContrattiAttivi == 1;
    for (ContrattiR r : repo.righe(k)) {
        // Rows whose period is over stay stored as they are; only the running ones are shown.
        if (soloAttive && r.AData.isValid() && r.AData < m_sessione.oggi)
            continue;
        // Amounts are recomputed with the session's parameters before the row reaches the window,
        // so the grid shows current figures rather than stored ones.
        VESK_CalcolaImportiRigoContratto(*testa, r, true, m_sessione.parametri);
        doc.rows.append(valoriDaRecord(r));
    }
    // The maximum is taken from the stored rows rather than the loaded ones, because ended rows
    // may have been skipped above.
    m_sessione.maxNumOrdineArchivio = repo.maxNumOrdine(k);
    // A fresh schedule set replaces the previous contract's, and the touched and forced sets are
    // emptied so nothing carries over from one contract to the next.
    m_sessione.schemi = std::make_unique<SchemiContratto>(m_sessione.oggi, m_sessione.idOperatore);
    SchemiRepository(m_db).SMC_GetDati(k, *m_sessione.schemi);
    m_sessione.schemiToccati.clear();
    m_sessione.riferimentoForzato.clear();
    return doc;
}

void ContrattiStore::inserisciTesta(ContrattiT& testa) {
    ContrattiRepository repo(m_db);
    // With automatic numbering the number may be moved on. With manual numbering a taken number is
    // refused at once.
    const bool automatica = VESK_CfgModulo.FlContratti != 0;
    const QString proposto = testa.IdContratto;
    for (int tentativo = 0; tentativo < kTentativiNumero; ++tentativo) {
        if (repo.inserisciTestaSeLibera(testa)) {
            // Records the number actually used when it differs from the proposed one. For example,
            // "41" proposed, taken, then "42" inserted gives numeroCambiato 42.
            if (testa.IdContratto != proposto)
                m_sessione.numeroCambiato = testa.IdContratto.toInt();
            return;
        }
        // A number typed by the user is the user's to change.
        if (!automatica)
            throw UserError(ContrattiRepository::testoContrattoEsistente());
        bool numerico = false;
        // Only a number that parses as an integer after trimming can be incremented. Any other
        // taken number stops the search.
        const int n = testa.IdContratto.trimmed().toInt(&numerico);
        if (!numerico)
            throw UserError(ContrattiRepository::testoContrattoEsistente());
        // The next attempt uses n+1, so attempts stay consecutive from the proposed number for at
        // most kTentativiNumero tries.
        testa.IdContratto = QString::number(n + 1);
    }
    throw UserError(QStringLiteral("Errore in salvataggio testa documento: ") +
                    ContrattiRepository::testoContrattoEsistente());
}

QVariantMap ContrattiStore::save(const QVariantMap& head, const QVariantMap& originalHead,
                                 bool isNew, const EditingCopy& rows) {
    ContrattiRepository repo(m_db);
    SchemiRepository schemiRepo(m_db);
    ContrattiT testa = recordDaValori<ContrattiT>(head);
    // Cleared at the start so that a non-zero value always refers to this save.
    m_sessione.numeroCambiato = 0;
    // Every write below happens inside this transaction; the commit is reached only if no step
    // threw.
    WriteTx tx(m_db);
    if (isNew) {
        // Zeroing the key lets the insert assign it, whatever the head values carried.
        testa.KContrattiT = 0;
        inserisciTesta(testa);
        // The protocol counter is updated only with automatic numbering, passing 0 in the argument
        // where remove passes 1.
        if (VESK_CfgModulo.FlContratti != 0 &&
            !NumerazioneDocumenti(m_db).SalvaNumDoc(static_cast<int>(TipoProtocollo::Contratti),
                                                    testa.Anno, false, testa.DataStipula, 0,
                                                    testa.IdContratto.toInt(), testa.Serie))
            throw UserError(QStringLiteral("Errore in aggiornamento protocolli documento!"));
    } else if (!repo.aggiornaTesta(testa)) {
        throw UserError(QStringLiteral("Errore in lettura testa documento"));
    }
    // Always false for a new contract, which has no earlier head to compare.
    const bool cambiata =
        !isNew && testaCambiata(testa, recordDaValori<ContrattiT>(originalHead));
    SchemiContratto* schemi = m_sessione.schemi.get();
    for (const EditingCopy::Row& row : rows.allRows()) {
        ContrattiR r = recordDaValori<ContrattiR>(row.values);
        // For a row added in this session this is the provisional key its schedules are filed
        // under; for a stored row it is the real key.
        const int provvisoria = r.KContrattiR;
        switch (row.stato) {
        case Stato::Deleted: {
            // A row deleted before it was ever stored has no record and no schedules to remove.
            if (provvisoria <= 0)
                break;
            // The renewed row can be renewed again once its renewal is gone.
            if (r.KRigaRinnovo != 0)
                repo.riapriRigaRinnovata(r.KRigaRinnovo);
            try {
                schemiRepo.SMC_DeleteRigheManutenzioneProgrammata(provvisoria);
            } catch (const DbError&) {
                throw UserError(
                    QStringLiteral("Errore in eliminazione dati manutenzione programmata"));
            }
            repo.eliminaRiga(provvisoria);
            break;
        }
        case Stato::New: {
            r.KContrattiT = testa.KContrattiT;
            r.KContrattiR = 0;
            ricalcolaImportiSalvataggio(testa, r, m_sessione.parametri);
            repo.inserisciRiga(r);
            // The new row's schedules, held under its provisional key, are re-keyed to the key the
            // insert just assigned before they are written.
            if (schemi && !schemi->schemiRiga(provvisoria).isEmpty()) {
                schemi->SMC_AggiornaContatoreSchema(provvisoria, r.KContrattiR);
                try {
                    schemiRepo.SMC_PostDati(r.KContrattiR, *schemi);
                } catch (const DbError&) {
                    throw UserError(QStringLiteral(
                        "Errore in aggiornamento riferimenti schema manutenzione"));
                }
            }
            break;
        }
        case Stato::Changed:
        case Stato::Loaded: {
            // An unedited loaded row is written only when the head's amount fields changed or its
            // schedules were touched; otherwise it is left as stored.
            if (row.stato == Stato::Loaded && !cambiata &&
                !m_sessione.schemiToccati.contains(provvisoria))
                break;
            const std::optional<ContrattiR> archivio = repo.riga(provvisoria);
            if (!archivio)
                throw UserError(QStringLiteral("Errore in lettura rigo"));
            // Invoicing, renewal and interventions write these while the window holds its
            // copy: the stored values win unless this session set the reference itself.
            if (!m_sessione.riferimentoForzato.contains(provvisoria)) {
                r.FlTipoDoc = archivio->FlTipoDoc;
                r.KTestaDoc = archivio->KTestaDoc;
                r.KRigoDoc = archivio->KRigoDoc;
                r.Serie = archivio->Serie;
                r.Numero = archivio->Numero;
                r.DataDocumento = archivio->DataDocumento;
            }
            // These three always come from the archive, unlike the document reference, which a
            // forced row keeps from the window.
            r.FlRigaRicalcolata = archivio->FlRigaRicalcolata;
            r.QtaCopieUt = archivio->QtaCopieUt;
            r.ValCopieUt = archivio->ValCopieUt;
            r.KContrattiT = testa.KContrattiT;
            ricalcolaImportiSalvataggio(testa, r, m_sessione.parametri);
            // A failed update is reported with the same message as a missing row.
            if (!repo.aggiornaRiga(r))
                throw UserError(QStringLiteral("Errore in lettura rigo"));
            if (schemi && m_sessione.schemiToccati.contains(provvisoria)) {
                try {
                    schemiRepo.SMC_PostDati(r.KContrattiR, *schemi);
                } catch (const DbError&) {
                    throw UserError(
                        QStringLiteral("Errore in registrazione dati manutenzione programmate"));
                }
            }
            break;
        }
        }
    }
    // Schedules changed for rows the window did not load (ended rows, with only the running
    // ones shown): their dates are written all the same.
    if (schemi && !isNew) {
        // Gathers the keys of all rows in the copy, so the loop below writes only schedules the
        // row loop has not already handled.
        QSet<int> righe;
        for (const EditingCopy::Row& row : rows.allRows())
            righe.insert(row.values.value(QStringLiteral("KContrattiR")).toInt());
        for (const int k : std::as_const(m_sessione.schemiToccati)) {
            // Provisional keys (0 or less) belong to new rows, whose schedules were already
            // written after their insert.
            if (k <= 0 || righe.contains(k))
                continue;
            try {
                schemiRepo.SMC_PostDati(k, *schemi);
            } catch (const DbError&) {
                throw UserError(
                    QStringLiteral("Errore in registrazione dati manutenzione programmate"));
            }
        }
    }
    tx.commit();
    // The returned head carries the key assigned on insert and any number that changed.
    return valoriDaRecord(testa);
}

void ContrattiStore::remove(const QVariantMap& head) {
    ContrattiRepository repo(m_db);
    const ContrattiT testa = recordDaValori<ContrattiT>(head);
    WriteTx tx(m_db);
    // The refusal is checked inside the same transaction as the delete.
    const QString motivo = repo.motivoNonEliminabile(testa.KContrattiT);
    if (!motivo.isEmpty())
        throw UserError(motivo);
    // Rows with their schedules and generated dates, then the head.
    repo.eliminaContratto(testa.KContrattiT);
    // The protocol is updated only when FlContratti is 2, passing 1 in the argument where save
    // passes 0.
    if (VESK_CfgModulo.FlContratti == 2 &&
        !NumerazioneDocumenti(m_db).SalvaNumDoc(static_cast<int>(TipoProtocollo::Contratti),
                                                testa.Anno, false, testa.DataStipula, 1,
                                                testa.IdContratto.toInt(), testa.Serie))
        throw UserError(QStringLiteral("Errore in aggiornamento protocolli documento!"));
    tx.commit();
}

QList<LookupChoice> ContrattiStore::lookupChoices(const FieldDef& field) {
    return m_tabella.lookupChoices(field);
}

std::unique_ptr<RecordSource> ContrattiStore::listSource(const TableDescription& head) {
    return m_tabella.listSource(head);
}

} // namespace arv
