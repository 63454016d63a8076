#pragma once

#include "definizioni.h"

#include <QDate>
#include <QList>
#include <QString>

namespace arv {

class Db;

/// A row of another contract or installation that holds the same article and serial.
struct MatricolaPresente {
    QDate Data;
    int KTestaDoc = 0;
    int Anno = 0;
    QString IdDoc;
    QString DsDoc;
    QString IdTipo;
    QString IdContoTp;
    QString IdCliente;
    QString RagioneSociale;
    QString IdProdotto;
    QString Descrizione;
};

/// The serial-number checks shared by contracts and installations. Both follow the module
/// parameter FlModuloMatricole (`VESK_CfgModulo.FlMatCollegata`): 0 turns them off. Messages and
/// questions go through KMessage.
class TFVeskDMMatricole {
public:
    explicit TFVeskDMMatricole(Db& db) : m_db(db) {}
    virtual ~TFVeskDMMatricole() = default;

    /// True when the caller may go on with this serial of the article: at once with the checks
    /// off; false, silently, for an article without serial management (or unknown). A pair
    /// missing from the host's serial register `MATMatricole` warns (tnAvviso, true), asks
    /// (tnRichiedi: No gives false), refuses (tnBloccante, false) or passes (tnNessuno).
    virtual bool CheckArticoloMatricola(const QString& idProdotto, const QString& matricola,
                                        TNVESK_TipoBlocco blocco);
    /// True when a duplicate must stop the caller: another contract (tnContratto) or
    /// installation (tnImpianto) than `KTestaDoc` has a row with the article and the serial
    /// (manufacturer's, internal or either, by FlModuloMatricole). tnAvviso only warns (false);
    /// tnRichiedi asks (No gives true); tnBloccante refuses (true). Other kinds, an empty
    /// serial and the checks off give false. A failing query shows its message and gives false.
    virtual bool CheckMatricola(const TRVESK_CheckMatricola& chk);

    /// The rows CheckMatricola would find, ordered by head date.
    QList<MatricolaPresente> matricolePresenti(const TRVESK_CheckMatricola& chk);

protected:
    Db& m_db;
};

} // namespace arv
