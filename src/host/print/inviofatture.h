#pragma once

#include "documentivendita.h"
#include "host/mail/serversmtp.h"
#include "platform/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace arv {

class Db;
class Host;
struct MessaggioEmail;

/// How invoices are mailed: the SMTP server and the sender, subject and text with their fields
/// (compilaTestoInvio). `invia` replaces the SMTP sender (tests); it returns false with the
/// reason in its second argument.
struct InvioFattureEmail {
    ServerSmtp server;
    QString mittenteNome, mittenteIndirizzo;
    QString oggetto = QStringLiteral("Fattura [Numero]");
    QString testo = QStringLiteral("In allegato la fattura [Numero] del [Data].\n");
    std::function<bool(const MessaggioEmail& messaggio, QString* errore)> invia;
};

/// An invoice as a mailing lists it: to whom it goes (the customer it is addressed to,
/// `IdCliente`) and when it was last mailed.
struct FatturaDaInviare {
    int KFattCliT = 0;
    QString numero; ///< as printed: "12/2026"
    QDate data;
    QString idCliente;
    QString cliente;   ///< the customer's name
    QString indirizzo; ///< street, postcode, town and province on one line
    QString email;     ///< `Clienti.EMail`, possibly several separated by ";"
    Decimal totale;
    QDateTime ultimoInvio; ///< invalid: never mailed
};

/// The invoices of `kFattCliT` in that order; keys that name no invoice are left out.
QList<FatturaDaInviare> fattureDaInviare(Host& host, const QList<int>& kFattCliT);

/// A subject or text with its fields filled: "[Numero]" the invoice's number, "[Cliente]" the
/// customer's name, "[Data]" the invoice's date; "%1" stands for the number too.
QString compilaTestoInvio(const QString& testo, const FatturaDaInviare& fattura);

/// The outcome of one invoice: sent or not, and the line that says so ("Fattura 12/2026
/// inviata a x@y.it", "Fattura 12/2026: il cliente CL1 non ha un indirizzo e-mail").
struct EsitoInvio {
    bool inviata = false;
    QString riga;
};

/// Mails one invoice as a PDF attachment to its customer's address and, once the server took
/// it, records the sending (FattureCliInvii, the user of the host). A missing address or a
/// refusal of the server is an outcome, not an exception.
EsitoInvio inviaFatturaEmail(Host& host, const FatturaDaInviare& fattura,
                             const InvioFattureEmail& invio);

/// Records that an invoice was mailed to `indirizzo` now.
void registraInvioFattura(Db& db, int kFattCliT, const QString& indirizzo, int idUtente);

/// Mails each invoice (one message each) with inviaFatturaEmail; returns the lines of the
/// invoices sent, the others' lines go to `errori` and the others still go.
QStringList inviaFattureEmail(Host& host, const QList<int>& kFattCliT,
                              const InvioFattureEmail& invio, QString* errori);

} // namespace arv
