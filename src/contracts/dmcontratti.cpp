/*
 * Splits contract rows into instalments and carries an edited instalment's fields to its siblings,
 * all on the working copy in `RigheContratto`. `FrazionaRighe` wraps `fraziona` with a reentrancy
 * flag and error reporting. `fraziona` asks for the period count, builds the instalments with
 * `rateUguali`, lets the injected dialog edit them and hands them to `applicaRate`. `daPropagare`
 * and `aggiornaRigheFrazionate` share the same flag, so rows rewritten by a split or a bulk update
 * never start another propagation.
 */
#include "dmcontratti.h"

#include "contrattirepository.h"
#include "host/kmessage.h"
#include "platform/error.h"

namespace arv {

namespace {

/// Marks a split or bulk update as running for as long as it lives.
class InCorso {
public:
    // Holds a reference to the caller's flag, so the flag must outlive the guard; the destructor
    // clears it even when an exception leaves the scope.
    explicit InCorso(bool& flag) : m_flag(flag) { m_flag = true; }
    ~InCorso() { m_flag = false; }
    InCorso(const InCorso&) = delete;
    InCorso& operator=(const InCorso&) = delete;

private:
    bool& m_flag;
};

// Only the text's format is checked here: "abc" throws, while "0" or "-3" pass and are rejected
// later by `rateUguali`.
int periodiDigitati(const QString& testo) {
    bool ok = false;
    const int n = testo.trimmed().toInt(&ok);
    if (!ok)
        throw UserError(QStringLiteral("'%1' non è un numero intero valido").arg(testo));
    return n;
}

} // namespace

// The question is asked only when the row carries a positive allowance flag; otherwise the answer
// is simply yes.
bool chiediFrazionaMonte(const ContrattiR& riga) {
    if (riga.FlCopie <= 0)
        return true;
    return KMessage(QStringLiteral("Fraziono anche i monte ore/valori previsti ?"),
                    MsgType::Confirmation, MsgButtons::YesNo) == mrYes;
}

// The working copy is searched first; stored rows are searched only with a database and a contract
// that already has a key above 0.
QString TFVeskDMContratti::idRigaFrazionataPer(const ContrattiT& testa,
                                               const RigheContratto& righe) const {
    const QList<ContrattiR> tutte = righe.tutte();
    const auto usato = [&](const QString& id) {
        for (const ContrattiR& r : tutte)
            if (r.IdRigaFrazionata == id)
                return true;
        return m_db && testa.KContrattiT > 0 &&
               ContrattiRepository(*m_db).idRigaFrazionataUsato(testa.KContrattiT, id);
    };
    // The injected clock, when set, replaces the system time.
    const QDateTime adesso = m_orologio ? m_orologio() : QDateTime::currentDateTime();
    return nuovoIdRigaFrazionata(adesso, usato);
}

// A call made while another split or update is running returns false at once. `SilentAbort` fails
// quietly, and any other `Error` is shown as information; both leave the result false.
bool TFVeskDMContratti::FrazionaRighe(TNVESK_TipoFrazionamento tipo, const ContrattiT& testa,
                                      int numOrdine, RigheContratto& righe, int riga) {
    if (m_inCorso)
        return false;
    InCorso guard(m_inCorso);
    try {
        return fraziona(tipo, testa, numOrdine, righe, riga);
    } catch (const SilentAbort&) {
        return false;
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Information);
        return false;
    }
}

bool TFVeskDMContratti::fraziona(TNVESK_TipoFrazionamento tipo, const ContrattiT& testa,
                                 int numOrdine, RigheContratto& righe, int riga) {
    // The row is read by value, so later edits to the working copy do not change it.
    const ContrattiR r = righe.riga(riga);
    const QString id = idRigaFrazionataPer(testa, righe);
    QList<RataFrazionata> rate;
    if (tipo == TNVESK_TipoFrazionamento::tnFrazionamento) {
        const int mesi = mesiDaFrazionare(r, testa);
        const auto testo =
            KInputBox(QStringLiteral("Periodi"),
                      QStringLiteral("Numero di periodi in cui frazionare la riga (periodo "
                                     "attuale = %1)")
                          .arg(mesi),
                      QStringLiteral("2"));
        // Cancelling the prompt returns before any row is touched.
        if (!testo)
            return false;
        const int periodi = periodiDigitati(*testo);
        // The count is checked before the allowance question, which would be asked in vain.
        rateUguali(r, mesi, periodi, false, id, m_parametri);
        rate = rateUguali(r, mesi, periodi, chiediFrazionaMonte(r), id, m_parametri);
    }
    // The dialog may edit, add or drop instalments in the buffer; a refusal leaves the rows
    // unchanged.
    if (m_mostra && !m_mostra(tipo, rate, r, testa, id))
        return false;
    if (rate.isEmpty())
        return false;
    applicaRate(rate, id, testa, numOrdine, righe, riga, m_parametri);
    return true;
}

bool TFVeskDMContratti::daPropagare(const RigheContratto& righe, int riga) const {
    // The bounds check comes before `stato`, so an index outside the rows never reaches it.
    if (m_inCorso || riga < 0 || riga >= righe.count() || righe.stato(riga) != Stato::Changed)
        return false;
    const ContrattiR r = righe.riga(riga);
    return r.FlFrazionata == 1 && !r.IdRigaFrazionata.isEmpty();
}

// Siblings share the split identifier and the split flag. Both the row's own index and any row
// with its key are skipped.
QList<int> TFVeskDMContratti::righeSorelle(const RigheContratto& righe, int riga) const {
    const ContrattiR r = righe.riga(riga);
    QList<int> out;
    if (r.IdRigaFrazionata.isEmpty())
        return out;
    for (int i = 0; i < righe.count(); ++i) {
        if (i == riga)
            continue;
        const ContrattiR s = righe.riga(i);
        if (s.FlFrazionata == 1 && s.IdRigaFrazionata == r.IdRigaFrazionata &&
            s.KContrattiR != r.KContrattiR)
            out.append(i);
    }
    return out;
}

int TFVeskDMContratti::aggiornaRigheFrazionate(const ContrattiT& testa, RigheContratto& righe,
                                               int riga, const ScelteAggiornamentoRate& scelte) {
    // Taking the flag keeps each `aggiorna` below from counting as an edit that needs propagating.
    InCorso guard(m_inCorso);
    const ContrattiR da = righe.riga(riga);
    int changed = 0;
    for (int i : righeSorelle(righe, riga)) {
        ContrattiR s = righe.riga(i);
        if (scelte.Descrizione)
            s.Descrizione = da.Descrizione;
        if (scelte.PrezzoSconti) {
            s.Prezzo = da.Prezzo;
            s.Sconto1 = da.Sconto1;
            s.Sconto2 = da.Sconto2;
            s.Sconto3 = da.Sconto3;
            s.Sconto4 = da.Sconto4;
            s.Sconto5 = da.Sconto5;
        }
        if (scelte.NoteFattura)
            s.Note02 = da.Note02;
        if (scelte.MatricolaProduttore)
            s.MatricolaProduttore = da.MatricolaProduttore;
        if (scelte.CodInterno)
            s.CodInterno = da.CodInterno;
        // Copied price or discounts change the amounts, so every sibling is recalculated even when
        // only text fields were chosen.
        VESK_CalcolaImportiRigoContratto(testa, s, false, m_parametri);
        righe.aggiorna(i, s);
        ++changed;
    }
    return changed;
}

} // namespace arv
