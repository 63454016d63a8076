#pragma once

#include "host/kmessage.h"
#include "masterrecord.h"
#include "masterstore.h"

#include <QDate>
#include <optional>

namespace arv {

/// What an account check says: whether the account may be used and the message to show
/// (empty when there is nothing to show).
struct ContoCheck {
    bool accepted = false;
    QString message;
    MsgType type = MsgType::Warning;
};

/// Accounts: customers and suppliers ("CL", "FO" in Clienti), provisional customers ("CP" in
/// ClientiProvv), every other kind in the chart of accounts (PianoConti, "SC" for the ledger
/// accounts), with their destinations, contacts and states.
class AccountService {
public:
    /// The obsolete state: the account may be used only up to its DataObsoleto.
    static constexpr int kStatoObsoleto = 10;

    explicit AccountService(MasterStore& store) : m_store(store) {}

    /// The table that holds accounts of a kind.
    static QString tabellaConto(const QString& idContoTp);
    /// The record of an account of any kind.
    std::optional<MasterRecord> conto(const QString& idContoTp, const QString& idConto) const;
    std::optional<MasterRecord> destinazione(const QString& idContoTp, const QString& idConto,
                                             int idDestinazione) const;
    QList<MasterRecord> destinazioni(const QString& idContoTp, const QString& idConto) const;
    std::optional<MasterRecord> contatto(const QString& idContoTp, const QString& idConto,
                                         int progressivo) const;
    QList<MasterRecord> contatti(const QString& idContoTp, const QString& idConto) const;
    std::optional<MasterRecord> statoConto(int idStato) const;

    /// The check of an account for a document dated `data`:
    /// - a missing account is refused ("Codice conto non esistente");
    /// - state 0 is accepted;
    /// - the obsolete state is accepted when `ignoraObsoleto` (a document without a date to
    ///   test), when the account has no DataObsoleto or when it is on or after `data`;
    ///   otherwise, also when `data` is invalid, it is refused ("Il codice selezionato risulta
    ///   obsoleto");
    /// - any other state up to `livello` is accepted with the state's message as a warning,
    ///   followed by " - Usare codice alternativo: " and the account's IdContoAlter when the
    ///   state proposes it ("Errore in controllo stato" when the state does not exist);
    ///   states above `livello` are accepted silently.
    ContoCheck testConto(const QString& idContoTp, const QString& idConto, int livello,
                         const QDate& data, bool ignoraObsoleto = false) const;
    /// testConto with its message shown through KMessage; returns whether it was accepted.
    bool TestContoTp(const QString& idContoTp, const QString& idConto, int livello,
                     const QDate& data, bool ignoraObsoleto = false) const;

    /// The counterpart (revenue) account of an account (IdContropartita); empty when none.
    QString contropartita(const QString& idContoTp, const QString& idConto) const;
    /// The customer's default destination (FlDestinazioni) when it exists, else 0.
    int destinazionePredefinita(const QString& idContoTp, const QString& idConto) const;
    /// Records a provisional customer as become the customer `idCliente` (which must exist).
    void convertiClienteProvv(const QString& idConto, const QString& idCliente);

private:
    MasterStore& m_store;
};

} // namespace arv
