/*
 * Builds the four-field mail dialog from an EmailDaModificare, reads the edited texts back and
 * refuses confirmation when no recipient is left. modificaEmailConDialogo presents the dialog and
 * hands the edited mail to the given sender from the presenter's callback.
 */
#include "corpoemaildialog.h"

#include "platform/error.h"

namespace arv {

namespace {

FieldSet campi() {
    FieldDef corpo = memoField("Corpo", "Testo");
    corpo.width = 80;
    return {textField("Destinatario", "A", 250), textField("Copia", "Copia a", 250),
            textField("Oggetto", "Oggetto", 250), corpo};
}

} // namespace

TFVeskViewDCorpoEmail::TFVeskViewDCorpoEmail(const EmailDaModificare& email, QObject* parent)
    : TfdlgBase(campi(), parent) {
    setCaption(QStringLiteral("Corpo email"));
    putValue(QStringLiteral("Destinatario"), email.destinatario);
    putValue(QStringLiteral("Copia"), email.copia);
    putValue(QStringLiteral("Oggetto"), email.oggetto);
    putValue(QStringLiteral("Corpo"), email.corpo);
    // The confirmation sends: its button reads "Invia" (and `do Invia` finds it by that).
    setActionCaption(QStringLiteral("Conferma"), QStringLiteral("Invia"));
}

EmailDaModificare TFVeskViewDCorpoEmail::email() const {
    // Recipient and copy are trimmed, as they are addresses; subject and body keep their spaces as
    // typed.
    return {value(QStringLiteral("Destinatario")).toString().trimmed(),
            value(QStringLiteral("Copia")).toString().trimmed(),
            value(QStringLiteral("Oggetto")).toString(), value(QStringLiteral("Corpo")).toString()};
}

void TFVeskViewDCorpoEmail::conferma() {
    // Only the recipient is required: a blank or spaces-only one blocks the confirmation with the
    // message, and the dialog stays open with what was typed.
    if (value(QStringLiteral("Destinatario")).toString().trimmed().isEmpty())
        throw UserError(QStringLiteral("Nessun indirizzo email per il cliente specificato !"));
}

void modificaEmailConDialogo(const EmailDaModificare& email, const InvioEmailModificata& invia) {
    // invia is captured by value so it outlives this call; the cast holds because the dialog
    // handed back is the TFVeskViewDCorpoEmail created here.
    presentaDialogo(std::make_unique<TFVeskViewDCorpoEmail>(email), [invia](TfdlgBase& d) {
        invia(static_cast<TFVeskViewDCorpoEmail&>(d).email());
    });
}

} // namespace arv
