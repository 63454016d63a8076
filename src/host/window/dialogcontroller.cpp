/*
 * Builds the controller bases behind dialogs and print windows, each wiring its buttons as named
 * actions. It also holds the process-wide dialog presenter. presentaDialogo hands a dialog to that
 * presenter when one is set; otherwise it presses Conferma itself.
 */
#include "dialogcontroller.h"

#include "platform/error.h"

namespace arv {

TfdlgBase::TfdlgBase(const FieldSet& fields, QObject* parent) : WindowController(parent) {
    setRecordFields(fields);
    const QString dialog = QStringLiteral("dialog");
    addAction({QStringLiteral("Conferma"), QStringLiteral("Conferma"), dialog,
               QStringLiteral("Ctrl+Return"), QStringLiteral("ok")},
              [this] {
                  // checkRecord and conferma run first. If either throws, m_accepted keeps its
                  // value and closeRequested is not emitted, so the dialog stays open.
                  checkRecord();
                  conferma();
                  m_accepted = true;
                  Q_EMIT closeRequested();
              });
    addAction({QStringLiteral("Annulla"), QStringLiteral("Annulla"), dialog, QStringLiteral("Esc"),
               QStringLiteral("cancel")},
              [this] {
                  m_accepted = false;
                  Q_EMIT closeRequested();
              });
}

PresentatoreDialoghi& presentatoreDialoghi() {
    // A function-local static, empty until a presenter is assigned to it.
    static PresentatoreDialoghi presenter;
    return presenter;
}

void presentaDialogo(std::unique_ptr<TfdlgBase> dialog, DialogoConfermato confermato) {
    if (presentatoreDialoghi()) {
        presentatoreDialoghi()(std::move(dialog), std::move(confermato));
        return;
    }
    // The callback runs only when the trigger went through and the dialog ended accepted.
    if (dialog->trigger(QStringLiteral("Conferma")) && dialog->accepted() && confermato)
        confermato(*dialog);
}

PrintWindowController::PrintWindowController(const FieldSet& parameters, QObject* parent)
    : WindowController(parent) {
    setRecordFields(parameters);
    const QString group = QStringLiteral("print");
    // Builds one handler per output, each capturing its output by value. Each handler checks the
    // record and then the parameters before calling print.
    const auto run = [this](PrintOutput output) {
        return [this, output] {
            checkRecord();
            validateParameters();
            print(output);
        };
    };
    addAction({QStringLiteral("Anteprima"), QStringLiteral("Anteprima"), group,
               QStringLiteral("F8"), QStringLiteral("preview")},
              run(PrintOutput::Preview));
    addAction({QStringLiteral("Stampa"), QStringLiteral("Stampa"), group, QStringLiteral("Ctrl+P"),
               QStringLiteral("print")},
              run(PrintOutput::Printer));
    addAction(
        {QStringLiteral("PDF"), QStringLiteral("PDF"), group, QString(), QStringLiteral("pdf")},
        run(PrintOutput::Pdf));
}

void PrintWindowController::print(PrintOutput) {
    throw UserError(QStringLiteral("Funzione non ancora disponibile"));
}

} // namespace arv
