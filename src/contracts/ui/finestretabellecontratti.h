#pragma once

#include "host/window/codetablecontroller.h"
#include "host/window/parscontroller.h"

namespace arv {

/// "Tipi di Contratto" (VESK0008F): code and description required, the revenue account and the
/// intervention type checked, the two memo texts, refused while contracts use the type.
TableDescription tipiContrattoDescription();
/// "Categorie Contratti" (VESK0051F).
TableDescription categorieContrattiDescription();

/// "Manutenzione Contratto" (VESK0060D): the invoiced rows of one contract (year, series,
/// number), of which the selected ones are made invoiceable again in one transaction.
class TFVeskViewContrattiManutenzione : public TFDBChildParsPage {
    Q_OBJECT
public:
    TFVeskViewContrattiManutenzione();
    /// "FT." / "DDT." / "DOC." + number + " DEL " + date: the reference of a row's document.
    static QString riferimentoDocumento(int flTipoDoc, int kTestaDoc, int numero,
                                        const QDate& data);

protected:
    void validateParameters() override;
    QList<QVariantMap> loadSelection() override;
    void esegui(RunLog& log) override;
};

/// Registers "Tipi di Contratto", "Categorie Contratti" and "Manutenzione Contratto".
void registerContractTableWindows();

} // namespace arv
