/*
 * Shows the host's messages and text prompts as modal Qt dialogs. message maps the request's type
 * to an icon and a title, and its button set to labelled buttons that each carry a result code. It
 * then returns the code of the button that was clicked. input and secretInput share ask, which
 * differs only in whether the typed text is masked. Each dialog is parented to m_parent, or to the
 * active window when that is null.
 */
#include "dialogprompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace arv {

namespace {

// Any value outside the four cases falls through to NoIcon.
QMessageBox::Icon iconOf(MsgType type) {
    switch (type) {
    case MsgType::Warning:
        return QMessageBox::Warning;
    case MsgType::Error:
        return QMessageBox::Critical;
    case MsgType::Information:
        return QMessageBox::Information;
    case MsgType::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The fallback window title, used when the request has no caption.
QString titleOf(MsgType type) {
    switch (type) {
    case MsgType::Warning:
        return QStringLiteral("Attenzione");
    case MsgType::Error:
        return QStringLiteral("Errore");
    case MsgType::Information:
        return QStringLiteral("Informazione");
    case MsgType::Confirmation:
        return QStringLiteral("Conferma");
    }
    return {};
}

} // namespace

int DialogPrompter::message(const MessageRequest& request) {
    // No standard buttons are created here; every button comes from add below, so each one carries
    // a known result.
    QMessageBox box(iconOf(request.type),
                    request.caption.isEmpty() ? titleOf(request.type) : request.caption, request.text,
                    QMessageBox::NoButton, m_parent ? m_parent : QApplication::activeWindow());
    // Pairs each added button with the result code that message returns when it is clicked.
    struct Button {
        QAbstractButton* button;
        int result;
    };
    QList<Button> buttons;
    const auto add = [&](const QString& text, QMessageBox::ButtonRole role, int result) {
        buttons.append({box.addButton(text, role), result});
    };
    switch (request.buttons) {
    case MsgButtons::Ok:
        add(QStringLiteral("OK"), QMessageBox::AcceptRole, mrOk);
        break;
    case MsgButtons::OkCancel:
        add(QStringLiteral("OK"), QMessageBox::AcceptRole, mrOk);
        add(QStringLiteral("Annulla"), QMessageBox::RejectRole, mrCancel);
        break;
    case MsgButtons::YesNo:
        add(QStringLiteral("Sì"), QMessageBox::YesRole, mrYes);
        add(QStringLiteral("No"), QMessageBox::NoRole, mrNo);
        break;
    case MsgButtons::YesNoCancel:
        add(QStringLiteral("Sì"), QMessageBox::YesRole, mrYes);
        add(QStringLiteral("No"), QMessageBox::NoRole, mrNo);
        add(QStringLiteral("Annulla"), QMessageBox::RejectRole, mrCancel);
        break;
    case MsgButtons::YesNoYesToAllNoToAll:
        add(QStringLiteral("Sì"), QMessageBox::YesRole, mrYes);
        add(QStringLiteral("Sì a tutti"), QMessageBox::YesRole, mrYesToAll);
        add(QStringLiteral("No a tutti"), QMessageBox::NoRole, mrNoToAll);
        add(QStringLiteral("No"), QMessageBox::NoRole, mrNo);
        break;
    }
    // The safe answer is the default button, as it is for an unanswered scripted question.
    const int safe = request.defaultResult();
    for (const Button& b : buttons) {
        if (b.result == safe)
            box.setDefaultButton(qobject_cast<QPushButton*>(b.button));
    }
    // Esc presses the last button added: OK for Ok, Annulla for OkCancel and YesNoCancel, and No
    // for YesNo and the yes-to-all set.
    box.setEscapeButton(buttons.last().button);
    box.exec();
    // The clicked button is matched back to its result code.
    for (const Button& b : buttons) {
        if (box.clickedButton() == b.button)
            return b.result;
    }
    // If the click matched no added button, the default result is returned.
    return safe;
}

// Returns nothing when the dialog is cancelled, and the typed text, even an empty one, when it is
// accepted.
std::optional<QString> DialogPrompter::ask(const QString& caption, const QString& prompt,
                                           const QString& defaultValue, bool secret) {
    QInputDialog dialog(m_parent ? m_parent : QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultValue);
    dialog.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annulla"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> DialogPrompter::input(const QString& caption, const QString& prompt,
                                             const QString& defaultValue) {
    return ask(caption, prompt, defaultValue, false);
}

std::optional<QString> DialogPrompter::secretInput(const QString& caption, const QString& prompt) {
    // A secret prompt always starts empty, with the text masked.
    return ask(caption, prompt, {}, true);
}

} // namespace arv
