/*
 * Holds the helpers shared by contract and intervention invoicing. These check a payment's
 * movement type, write a quantity detail record for an invoice row whose article needs one, and
 * fill an invoice head's exemption from a declaration of intent or a causal VAT code. Payment
 * types and per-article needs are cached in hashes for the object's life, so each is looked up
 * once per run.
 */
#include "fatturazionebase.h"

#include "host/masters/masters.h"
#include "platform/error.h"

namespace arv {

TFVeskDMFatturazioneContrattiInterventi::TFVeskDMFatturazioneContrattiInterventi(Db& db,
                                                                                 Masters& masters)
    : m_db(db), m_masters(masters) {}

bool TFVeskDMFatturazioneContrattiInterventi::CheckPagamento(const QString& idPagamento,
                                                             const QString& tipoPagamento) {
    // Either argument blank gives false without a look-up or a cache entry.
    if (idPagamento.trimmed().isEmpty() || tipoPagamento.trimmed().isEmpty())
        return false;
    // A payment that does not exist is cached as "", so later calls for it are answered false
    // without a new look-up.
    auto it = m_tipiPagamento.find(idPagamento);
    if (it == m_tipiPagamento.end()) {
        const auto p = m_masters.payments().pagamento(idPagamento);
        QString tipo;
        if (p)
            tipo = m_masters.payments().TestTipoPagamento(p->IdTipoMovimento);
        it = m_tipiPagamento.insert(idPagamento, tipo);
    }
    // The comparison ignores case: "co" matches "CO".
    return !it->isEmpty() && it->compare(tipoPagamento, Qt::CaseInsensitive) == 0;
}

void TFVeskDMFatturazioneContrattiInterventi::GenerazioneDettaglioRiga(
    int flTipoDoc, int kTesta, const QString& tabellaDettagli, const RecordDocumento& riga) {
    const QString prodotto = riga.text(QStringLiteral("IdProdotto"));
    // A row without an article, such as a descriptive row, gets no detail.
    if (prodotto.trimmed().isEmpty())
        return;
    try {
        auto it = m_dettaglio.find(prodotto);
        if (it == m_dettaglio.end()) {
            // Articles kept by lot, variant or group carry the flag of each; the host's
            // articles without them need no detail.
            const auto articolo = m_masters.articles().articolo(prodotto);
            bool serve = false;
            // Any of the three flags set to 1 is enough. A missing article, or one without these
            // fields, is cached as needing no detail.
            for (const char* f : {"FlLotti", "FlVarianti", "FlGruppi"})
                serve = serve || (articolo && articolo->has(QString::fromLatin1(f)) &&
                                  articolo->integer(QString::fromLatin1(f)) == 1);
            it = m_dettaglio.insert(prodotto, serve);
        }
        if (!*it)
            return;
        ColonneDocumento colonne(tabellaDettagli);
        RecordDocumento d(colonne);
        d.set(QStringLiteral("FlTipoDocumento"), flTipoDoc);
        d.set(QStringLiteral("KTestaDoc"), kTesta);
        // The row's KFattCliR must already hold its stored key, so the detail is written after the
        // row is inserted.
        d.set(QStringLiteral("KRigoDoc"), riga.integer(QStringLiteral("KFattCliR")));
        d.set(QStringLiteral("Quantita"), riga.value(QStringLiteral("Quantita")));
        // Only UserError is swallowed; other errors reach the caller and its transaction.
        InserimentoDocumento(m_db, colonne).inserisci(d);
    } catch (const UserError&) {
        // The detail is a help for the warehouse: the invoice stands without it.
    }
}

void TFVeskDMFatturazioneContrattiInterventi::AssegnaLetteraIntentoEsenzione(
    TNVESK_TipoDoc tipo, const QString& idContoTp, int ctrlDa, RecordDocumento& testa,
    const QDate& data, const QString& idConto, const QString& ivaCausale) {
    // All four conditions must hold: not an intervention invoice, `ctrlDa` not 2, letters managed
    // by the host, and no letter on the head yet.
    if (tipo != TNVESK_TipoDoc::tnFatturaIntervento && ctrlDa != 2 &&
        m_masters.settings().gestioneLettereIntento() && testa.integer(QStringLiteral("KLettera")) == 0) {
        std::optional<MasterRecord> lettera;
        try {
            lettera = m_masters.vat().letteraValida(idContoTp, idConto, data);
        } catch (const Error&) {
            // Any Error from the look-up becomes a UserError, which the caller reports as a
            // message.
            throw UserError(QStringLiteral("Errore in lettura lettera di intento"));
        }
        if (lettera) {
            testa.set(QStringLiteral("KLettera"), lettera->integer(QStringLiteral("KLettera")));
            testa.set(QStringLiteral("FlSpeseBolliEse"),
                      lettera->integer(QStringLiteral("FlSpeseBolliEse")));
            testa.set(QStringLiteral("IdEsenzione"), lettera->text(QStringLiteral("IdEsenzione")));
        }
    }
    // Applied after the letter, so a causal with its own VAT code replaces the exemption and
    // clears KLettera. FlSpeseBolliEse keeps whatever value the letter set.
    if (!ivaCausale.trimmed().isEmpty()) {
        testa.set(QStringLiteral("KLettera"), 0);
        testa.set(QStringLiteral("IdEsenzione"), ivaCausale);
    }
}

} // namespace arv
