/*
 * Reads accounts and their destinations, contacts and states from the MasterStore, choosing the
 * table by the account kind, and decides whether an account may be used on a document. testConto,
 * contropartita and destinazionePredefinita each fetch the account through conto, so a blank kind
 * or code makes all of them behave as for a missing account. TestContoTp wraps testConto and shows
 * its message. convertiClienteProvv is the only method that writes to the store.
 */
#include "accounts.h"

#include "platform/error.h"

namespace arv {

// Any kind other than CL, FO and CP falls to PianoConti, so an unknown kind is looked up there
// rather than rejected.
QString AccountService::tabellaConto(const QString& idContoTp) {
    if (idContoTp == QLatin1String("CL") || idContoTp == QLatin1String("FO"))
        return QStringLiteral("Clienti");
    if (idContoTp == QLatin1String("CP"))
        return QStringLiteral("ClientiProvv");
    return QStringLiteral("PianoConti");
}

std::optional<MasterRecord> AccountService::conto(const QString& idContoTp,
                                                  const QString& idConto) const {
    // Blank inputs skip the store lookup and read as a missing account.
    if (idContoTp.trimmed().isEmpty() || idConto.trimmed().isEmpty())
        return std::nullopt;
    return m_store.find(tabellaConto(idContoTp), {idContoTp, idConto});
}

std::optional<MasterRecord> AccountService::destinazione(const QString& idContoTp,
                                                         const QString& idConto,
                                                         int idDestinazione) const {
    // Zero or negative numbers mean no destination and are never looked up.
    if (idDestinazione <= 0)
        return std::nullopt;
    return m_store.find(QStringLiteral("Destinazioni"), {idContoTp, idConto, idDestinazione});
}

QList<MasterRecord> AccountService::destinazioni(const QString& idContoTp,
                                                 const QString& idConto) const {
    return m_store.select(QStringLiteral("Destinazioni"), {{QStringLiteral("IdContoTp"), idContoTp},
                                                           {QStringLiteral("IdConto"), idConto}});
}

std::optional<MasterRecord>
AccountService::contatto(const QString& idContoTp, const QString& idConto, int progressivo) const {
    if (progressivo <= 0)
        return std::nullopt;
    return m_store.find(QStringLiteral("Contatti"), {idContoTp, idConto, progressivo});
}

QList<MasterRecord> AccountService::contatti(const QString& idContoTp,
                                             const QString& idConto) const {
    return m_store.select(QStringLiteral("Contatti"), {{QStringLiteral("IdContoTp"), idContoTp},
                                                       {QStringLiteral("IdConto"), idConto}});
}

std::optional<MasterRecord> AccountService::statoConto(int idStato) const {
    return m_store.find(QStringLiteral("StatoConti"), {idStato});
}

ContoCheck AccountService::testConto(const QString& idContoTp, const QString& idConto, int livello,
                                     const QDate& data, bool ignoraObsoleto) const {
    const auto account = conto(idContoTp, idConto);
    if (!account)
        return {false, QStringLiteral("Codice conto non esistente"), MsgType::Warning};
    // An account with no IdStato field counts as state 0, which is accepted with no message.
    const int state =
        account->has(QStringLiteral("IdStato")) ? account->integer(QStringLiteral("IdStato")) : 0;
    if (state == 0)
        return {true, {}, MsgType::Warning};
    // The obsolete state is handled before the livello comparison, so it is tested against the
    // date whatever level is asked. Example: DataObsoleto 31/12 with a document of 15/12 is
    // accepted; a document of 10/01 after it is refused.
    if (state == kStatoObsoleto) {
        const QDate obsolete = account->date(QStringLiteral("DataObsoleto"));
        if (ignoraObsoleto || !obsolete.isValid() || (data.isValid() && obsolete >= data))
            return {true, {}, MsgType::Warning};
        return {false, QStringLiteral("Il codice selezionato risulta obsoleto"), MsgType::Warning};
    }
    // Example: livello 5 with state 7 is accepted with no message; state 3 goes on to read the
    // state's message.
    if (state > livello)
        return {true, {}, MsgType::Warning};
    const auto st = statoConto(state);
    if (!st)
        return {true, QStringLiteral("Errore in controllo stato"), MsgType::Warning};
    // Messaggio takes precedence; DsStato is used only when Messaggio is empty.
    QString text = st->text(QStringLiteral("Messaggio"));
    if (text.isEmpty())
        text = st->text(QStringLiteral("DsStato"));
    if (st->flag(QStringLiteral("FlContoAlter")))
        text += QStringLiteral(" - Usare codice alternativo: ") +
                account->text(QStringLiteral("IdContoAlter"));
    return {true, text, MsgType::Warning};
}

bool AccountService::TestContoTp(const QString& idContoTp, const QString& idConto, int livello,
                                 const QDate& data, bool ignoraObsoleto) const {
    const ContoCheck check = testConto(idContoTp, idConto, livello, data, ignoraObsoleto);
    // A warning is shown even when the account is accepted; only a refusal returns false.
    if (!check.message.isEmpty())
        KMessage(check.message, check.type);
    return check.accepted;
}

QString AccountService::contropartita(const QString& idContoTp, const QString& idConto) const {
    const auto account = conto(idContoTp, idConto);
    return account ? account->text(QStringLiteral("IdContropartita")) : QString();
}

int AccountService::destinazionePredefinita(const QString& idContoTp,
                                            const QString& idConto) const {
    const auto account = conto(idContoTp, idConto);
    // A missing account or a zero FlDestinazioni gives 0, and so does a number that names no
    // record in Destinazioni.
    const int dest = account ? account->integer(QStringLiteral("FlDestinazioni")) : 0;
    return dest > 0 && destinazione(idContoTp, idConto, dest) ? dest : 0;
}

void AccountService::convertiClienteProvv(const QString& idConto, const QString& idCliente) {
    // Both codes are checked before the record is changed, so a failure throws UserError and
    // leaves the store untouched.
    auto provv = m_store.find(QStringLiteral("ClientiProvv"), {QStringLiteral("CP"), idConto});
    if (!provv)
        throw UserError(QStringLiteral("Codice Cliente Provvisorio non valido"));
    if (!m_store.exists(QStringLiteral("Clienti"), {QStringLiteral("CL"), idCliente}))
        throw UserError(QStringLiteral("Cliente inesistente: %1").arg(idCliente));
    provv->set(QStringLiteral("IdCliente"), idCliente);
    m_store.update(*provv);
}

} // namespace arv
