#pragma once

#include "host/window/documentcontroller.h"

namespace arv {

/// Whether an intervention names the type (codes compared without case).
bool tipoInterventoUsato(Db& db, const QString& idTipoIntervento);

/// The planned duration of a type: the sum of its rows' durations (deleted rows left out).
Decimal durataPrevista(const EditingCopy& righe);

/// The description of "Tipi di Intervento": the type and its default rows.
DocumentDescription tipiInterventoDescription();

/// "Tipi di Intervento" (VESK0011F): a type and the rows a new intervention of it starts with.
/// The planned duration is the sum of the rows' durations, written on every save; the rows are
/// checked at save (row type, article where the type wants one, quantity where it carries one);
/// changing a type in use asks first, deleting it is refused.
class TFVeskViewTipiIntervento : public DocumentController {
    Q_OBJECT
public:
    TFVeskViewTipiIntervento();

    /// Opens a type by its code written in any case.
    bool initForm(const QString& keyText) override;

    QString deleteQuestionText() const override { return QStringLiteral("Conferma cancellazione?"); }
    QString savingText() const override { return QStringLiteral("Salvataggio in corso.."); }

protected:
    void computeTotals() override;
    /// A valid article fills the row's printed code, description, unit and additional text.
    void onRowValueChanged(const FieldDef& field) override;
    void doSave() override;

private:
    void controllaRighe() const;
};

void registerInterventionTypeWindows();

} // namespace arv
