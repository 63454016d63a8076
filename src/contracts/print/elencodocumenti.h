#pragma once

#include "esportawordcontratti.h"
#include "host/window/dialogcontroller.h"

#include <functional>

namespace arv {

class Host;
struct ContrattiT;

/// The list of documents an export wrote and of the messages it gathered, shown at its end:
/// one row per document ("Documento", its path) and per message ("Messaggio", its text).
class TFElencoDocumenti : public TfdlgBase {
    Q_OBJECT
public:
    explicit TFElencoDocumenti(const EsitoEsportazioneWord& esito, QObject* parent = nullptr);

    const FieldSet* rowFields() const override { return &m_colonne; }
    int rowCount() const override { return static_cast<int>(m_righe.size()); }
    QVariant rowValue(int row, const QString& field) const override;
    Stato rowStato(int) const override { return Stato::Loaded; }
    /// "Tipo" and "Testo" of each row, one line each.
    QStringList righe() const;

    using Mostra = std::function<void(TFElencoDocumenti&)>;
    /// How the list is shown: a modal dialog in arv, printed lines in vesk; unset, it is
    /// not shown.
    static Mostra& mostra();

private:
    FieldSet m_colonne;
    QList<QPair<QString, QString>> m_righe;
};

/// Shows the list when it holds documents or messages.
void mostraElencoDocumenti(const EsitoEsportazioneWord& esito);

/// The word-processor export of the contract print for the parameters (`FlWord` 1 or 2) with
/// the current user, the configuration's folder and the company's template folder
/// ("modelli"); shows "Nessun documento da stampare" when nothing is selected and the list at
/// the end.
EsitoEsportazioneWord esportaContrattiWord(
    Host& host, const ParametriStampaContratti& parametri,
    const std::function<void(int fatti, int totale)>& avanzamento = {});

/// The parameters of the contract window's buttons "Contratto" (1) and "Disdetta Word" (2):
/// that contract only (its type, number, customer, series and year), running on the working
/// date, any state.
ParametriStampaContratti parametriContratto(const ContrattiT& testa, const QDate& dataLavoro,
                                            int flWord);

} // namespace arv
