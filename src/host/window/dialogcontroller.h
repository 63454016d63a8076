#pragma once

#include "host/print/printtarget.h"
#include "windowcontroller.h"

#include <functional>
#include <memory>

namespace arv {

/// Base of the dialogs: fields to fill and the buttons "Conferma" and "Annulla". Confirming
/// checks the fields and runs conferma(); a refusal is shown and the dialog stays open.
class TfdlgBase : public WindowController {
    Q_OBJECT
public:
    WindowKind kind() const override { return WindowKind::Dialog; }
    /// The dialog was confirmed (and conferma() went through).
    bool accepted() const { return m_accepted; }

protected:
    explicit TfdlgBase(const FieldSet& fields, QObject* parent = nullptr);
    /// What confirming does; throws UserError to refuse.
    virtual void conferma() {}

private:
    bool m_accepted = false;
};

/// What runs once a dialog a window opened is confirmed.
using DialogoConfermato = std::function<void(TfdlgBase& dialog)>;
/// Shows a dialog a window opens and runs `confermato` when it is confirmed: modal in arv, the
/// current window of a vesk script until it closes (its fields set and its buttons pressed by
/// name).
using PresentatoreDialoghi =
    std::function<void(std::unique_ptr<TfdlgBase> dialog, DialogoConfermato confermato)>;
PresentatoreDialoghi& presentatoreDialoghi();
/// Shows `dialog` through the presenter; without one the dialog is confirmed as it stands.
void presentaDialogo(std::unique_ptr<TfdlgBase> dialog, DialogoConfermato confermato);

/// Base of the print windows, parameter side: the parameters of the print (the record) and the
/// buttons "Anteprima", "Stampa" and "PDF", which check the parameters and call print().
class PrintWindowController : public WindowController {
    Q_OBJECT
public:
    WindowKind kind() const override { return WindowKind::Print; }

protected:
    explicit PrintWindowController(const FieldSet& parameters, QObject* parent = nullptr);
    /// Checks the parameters; throws UserError with the text to show.
    virtual void validateParameters() {}
    /// Produces the print; the base refuses, as no print engine is attached to it.
    virtual void print(PrintOutput output);
};

} // namespace arv
