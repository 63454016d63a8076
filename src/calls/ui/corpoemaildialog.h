#pragma once

#include "calls/emailchiamate.h"
#include "host/window/dialogcontroller.h"

namespace arv {

/// "Corpo email": recipient, copy, subject and body of a customer mail, to edit before it goes.
/// "Invia" sends the texts as edited; "Annulla" (or closing) sends nothing.
class TFVeskViewDCorpoEmail : public TfdlgBase {
    Q_OBJECT
public:
    explicit TFVeskViewDCorpoEmail(const EmailDaModificare& email, QObject* parent = nullptr);
    EmailDaModificare email() const;

protected:
    void conferma() override;
};

/// The calls window's way of editing a mail: the dialog through the window presenter.
void modificaEmailConDialogo(const EmailDaModificare& email, const InvioEmailModificata& invia);

} // namespace arv
