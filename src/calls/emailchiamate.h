#pragma once

#include "platform/db.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace arv {

/// The mail address of a call's account: the destination's when one is given (customers and
/// suppliers), else the contact's, else the account's own (provisional customers included).
/// Empty without an account code.
QString VESK_RecuperaEmailAnagrafica(Db& db, int tipoCl, const QString& idContoTp,
                                     const QString& idConto, int idContatto, int idDestinazione);

/// Subject and body of a call's mail.
struct TestoEmailChiamata {
    QString oggetto;
    QString corpo;
};
/// The opening (`modo` 0) or closing (1) text of call `chiamata` (a stored head), with the
/// account's address block `anagrafica` and the customer's address `indirizzoCliente` (its
/// part before "@" prefixes the subject). The closing text lists the call's movements.
TestoEmailChiamata VESK_CorpoEmail(Db& db, int modo, const QVariantMap& chiamata,
                                   const QStringList& anagrafica, const QString& indirizzoCliente);

/// Mails technicians (`FlEmailTec`): from the first address of `tecnicoMittente` (else the
/// module's sender), to `tecnicoDestinatario` when he receives mails, or to the technicians of
/// `gruppo` who do. A missing address or SMTP setting is shown and nothing is sent; a sender
/// failure throws UserError. Always true.
bool VESK_InvioEmail(Db& db, const QString& tecnicoMittente, const QString& tecnicoDestinatario,
                     const QString& gruppo, const QString& corpo, const QString& oggetto);
/// Mails a customer (`FlEmailCli`): SMTP for 1 to 3, the desktop client for 4. A missing
/// address or SMTP setting is shown and nothing is sent; a sender failure throws UserError.
bool VESK_InvioEmailCli(Db& db, const QString& destinatari, const QString& oggetto,
                        const QString& corpo, const QString& copia);

/// A customer mail as the "Corpo email" dialog shows it for editing.
struct EmailDaModificare {
    QString destinatario;
    QString copia;
    QString oggetto;
    QString corpo;
};
/// Sends a customer mail as edited.
using InvioEmailModificata = std::function<void(const EmailDaModificare& email)>;
/// Shows the mail for editing and calls `invia` with the texts read back when the user sends
/// it ("Invia"); "Annulla" sends nothing.
using ModificaEmail =
    std::function<void(const EmailDaModificare& email, const InvioEmailModificata& invia)>;

/// Which mails `InviaEMailCliTec` sends.
enum class DestinatariEmailChiamata { Tutti = 0, Tecnici = 1, Cliente = 2 };

/// The opening (`modo` 0) or closing (1) mails of call `kChiamateT` to its technicians and its
/// customer by `FlEmailTec` / `FlEmailCli` (2 and up ask first; 3 opens `modifica`). The copy
/// list is the configured one, replaced by the destination's `EmailCC` when it has one. A mail
/// that fails shows "Errore durante invio e-mail!" and never touches the call.
void InviaEMailCliTec(Db& db, int kChiamateT, int modo, DestinatariEmailChiamata destinatari,
                      const ModificaEmail& modifica = {});

} // namespace arv
