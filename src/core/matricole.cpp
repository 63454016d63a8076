/*
 * Implements the serial-number checks for contracts and installations. The file-local spento reads
 * the module configuration and short-circuits both checks. archivio picks the query text and
 * message label for the document kind, and condizioneMatricola fills its %1 with the serial
 * comparison the configuration selects. CheckMatricola calls matricolePresenti, which binds the
 * parameters that condition needs and reads each duplicate row, then turns a non-empty result into
 * a warning, question or refusal. CheckArticoloMatricola stands apart: it checks the article's
 * serial management and the host's serial register.
 */
#include "matricole.h"

#include "configurazione.h"

#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

bool spento() {
    // Only tnMatNonCollegato turns the checks off; every other value leaves them on.
    return VESK_CfgModulo.FlMatCollegata == TNVESK_CollMatricola::tnMatNonCollegato;
}

/// The documents a duplicate is looked for in, as the message names them.
struct Archivio {
    // Plural name of the document kind, appended to the duplicate message.
    QString etichetta;
    // Query with a %1 slot for the serial condition, plus :k for the document's own head
    // (excluded) and :p for the article.
    QString sql;
};

// Any other document kind gives no archive, which both checks treat as nothing to check.
std::optional<Archivio> archivio(TNVESK_TipoDoc tipo) {
    // Both read the same columns under the same names, so one reader serves them.
    if (tipo == TNVESK_TipoDoc::tnContratto)
        return Archivio{QStringLiteral("Contratti"),
                        QStringLiteral(
                            "SELECT T.Data, T.KContrattiT AS KTestaDoc, T.Anno, "
                            "T.IdContratto AS IdDoc, T.DsContratto AS DsDoc, "
                            "T.IdTipoContratto AS IdTipo, T.IdContoTp, T.IdConto AS IdCliente, "
                            "C.RagioneSociale, R.IdProdotto, R.Descrizione "
                            "FROM PAST_ContrattiT T JOIN PAST_ContrattiR R "
                            "ON R.KContrattiT = T.KContrattiT "
                            "LEFT JOIN Clienti C ON C.IdContoTp = T.IdContoTp "
                            "AND C.IdConto = T.IdConto "
                            "WHERE %1 AND T.KContrattiT <> :k AND R.IdProdotto = :p "
                            "ORDER BY 1")};
    if (tipo == TNVESK_TipoDoc::tnImpianto)
        return Archivio{QStringLiteral("Impianti"),
                        QStringLiteral(
                            "SELECT T.Data, T.KImpiantiT AS KTestaDoc, T.Anno, "
                            "T.IdImpianto AS IdDoc, T.DsImpianto AS DsDoc, "
                            "T.IdTipoImpianto AS IdTipo, T.IdContoTp, T.IdConto AS IdCliente, "
                            "C.RagioneSociale, R.IdProdotto, R.Descrizione "
                            "FROM PAST_ImpiantiT T JOIN PAST_ImpiantiR R "
                            "ON R.KImpiantiT = T.KImpiantiT "
                            "LEFT JOIN Clienti C ON C.IdContoTp = T.IdContoTp "
                            "AND C.IdConto = T.IdConto "
                            "WHERE %1 AND T.KImpiantiT <> :k AND R.IdProdotto = :p "
                            "ORDER BY 1")};
    return std::nullopt;
}

// Every branch binds :m. The fallback also uses :m2 for the internal code, and matricolePresenti
// binds :m2 only when the setting is tnMatEntrambe.
QString condizioneMatricola() {
    switch (VESK_CfgModulo.FlMatCollegata) {
    case TNVESK_CollMatricola::tnMatProduttore:
        return QStringLiteral("R.MatricolaProduttore = :m");
    case TNVESK_CollMatricola::tnMatInterna:
        return QStringLiteral("R.CodInterno = :m");
    default:
        return QStringLiteral("(R.MatricolaProduttore = :m OR R.CodInterno = :m2)");
    }
}

} // namespace

bool TFVeskDMMatricole::CheckArticoloMatricola(const QString& idProdotto,
                                               const QString& matricola,
                                               TNVESK_TipoBlocco blocco) {
    // With the checks off, any article passes without a query.
    if (spento())
        return true;
    SqlQuery a(m_db, QStringLiteral("SELECT FlGesMatricole FROM Articoli WHERE IdProdotto = :p"));
    a.bind(QStringLiteral(":p"), idProdotto).exec();
    // An unknown article, or one whose FlGesMatricole is not 1, gives false without any message.
    if (!a.next() || a.integer(QStringLiteral("FlGesMatricole")) != 1)
        return false;
    SqlQuery m(m_db, QStringLiteral("SELECT IdProdotto FROM MATMatricole "
                                    "WHERE IdProdotto = :p AND IdMatricola = :m"));
    m.bind(QStringLiteral(":p"), idProdotto).bind(QStringLiteral(":m"), matricola).exec();
    // The article/serial pair is registered, so the caller may go on.
    if (m.next())
        return true;
    switch (blocco) {
    case TNVESK_TipoBlocco::tnAvviso:
        KMessage(QStringLiteral("Non esiste anagrafica articolo/matricola !"), MsgType::Warning);
        return true;
    case TNVESK_TipoBlocco::tnRichiedi:
        // Only Yes lets the caller go on.
        return KMessage(QStringLiteral("Non Esiste anagrafica articolo/matricola selezionati, "
                                       "continuo ?"),
                        MsgType::Confirmation, MsgButtons::YesNo) == mrYes;
    case TNVESK_TipoBlocco::tnBloccante:
        KMessage(QStringLiteral("Non esiste l'anagrafica articolo/matricola selezionata !"),
                 MsgType::Error);
        return false;
    // tnNessuno passes silently, the same as the final return.
    case TNVESK_TipoBlocco::tnNessuno:
        break;
    }
    return true;
}

QList<MatricolaPresente> TFVeskDMMatricole::matricolePresenti(const TRVESK_CheckMatricola& chk) {
    QList<MatricolaPresente> out;
    const std::optional<Archivio> a = archivio(chk.FlTipoDoc);
    // The serial is trimmed only for the emptiness test; the untrimmed value is what gets bound.
    if (!a || spento() || chk.IdMatricola.trimmed().isEmpty())
        return out;
    // Example: with tnMatInterna the contract query's filter becomes "WHERE R.CodInterno = :m AND
    // T.KContrattiT <> :k AND R.IdProdotto = :p".
    SqlQuery q(m_db, a->sql.arg(condizioneMatricola()));
    q.bind(QStringLiteral(":m"), chk.IdMatricola);
    if (VESK_CfgModulo.FlMatCollegata == TNVESK_CollMatricola::tnMatEntrambe)
        q.bind(QStringLiteral(":m2"), chk.IdMatricola);
    // :k excludes the document being edited, so its own rows never count as duplicates.
    q.bind(QStringLiteral(":k"), chk.KTestaDoc).bind(QStringLiteral(":p"), chk.IdProdotto).exec();
    while (q.next()) {
        MatricolaPresente p;
        p.Data = q.date(QStringLiteral("Data"));
        p.KTestaDoc = q.integer(QStringLiteral("KTestaDoc"));
        p.Anno = q.integer(QStringLiteral("Anno"));
        p.IdDoc = q.text(QStringLiteral("IdDoc"));
        p.DsDoc = q.text(QStringLiteral("DsDoc"));
        p.IdTipo = q.text(QStringLiteral("IdTipo"));
        p.IdContoTp = q.text(QStringLiteral("IdContoTp"));
        p.IdCliente = q.text(QStringLiteral("IdCliente"));
        p.RagioneSociale = q.text(QStringLiteral("RagioneSociale"));
        p.IdProdotto = q.text(QStringLiteral("IdProdotto"));
        p.Descrizione = q.text(QStringLiteral("Descrizione"));
        out.append(p);
    }
    return out;
}

bool TFVeskDMMatricole::CheckMatricola(const TRVESK_CheckMatricola& chk) {
    const std::optional<Archivio> a = archivio(chk.FlTipoDoc);
    if (!a || spento())
        return false;
    QList<MatricolaPresente> presenti;
    // Only Error is caught: its text is shown and the check does not stop the caller.
    try {
        presenti = matricolePresenti(chk);
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Error);
        return false;
    }
    if (presenti.isEmpty())
        return false;
    const QString testo = QStringLiteral("Articolo/Matricola già presente su altri ") + a->etichetta;
    switch (chk.FlTipoBlocco) {
    case TNVESK_TipoBlocco::tnAvviso:
        KMessage(testo, MsgType::Warning);
        return false;
    case TNVESK_TipoBlocco::tnRichiedi:
        // Here true means stop, the opposite of CheckArticoloMatricola, so any answer but Yes
        // stops the caller.
        return KMessage(testo + QStringLiteral(" continuo ?"), MsgType::Confirmation,
                        MsgButtons::YesNo) != mrYes;
    case TNVESK_TipoBlocco::tnBloccante:
        KMessage(testo, MsgType::Error);
        // A blocking duplicate always stops the caller after the error is shown.
        return true;
    case TNVESK_TipoBlocco::tnNessuno:
        break;
    }
    return false;
}

} // namespace arv
