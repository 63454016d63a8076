#pragma once

#include <QString>
#include <QStringList>

namespace arv {

/// A mail as the program writes it: the SMTP sender and the desktop mail client take the same.
struct MessaggioEmail {
    QString mittenteNome;         ///< display name of the sender; may be empty
    QString mittenteIndirizzo;    ///< the sender's address
    QStringList a;                ///< recipients
    QStringList cc;               ///< copies, shown to every recipient
    QStringList ccn;              ///< blind copies: in the envelope only, never in the headers
    QString oggetto;              ///< subject
    QString testo;                ///< plain-text body
    QStringList allegati;         ///< paths of the files to attach
    bool confermaLettura = false; ///< asks the recipient's program for a read receipt
    int priorita = 0;             ///< 0 not set, 1 highest … 5 lowest
};

/// Splits a ";"-separated address text ("a@x.it; b@y.it;") into trimmed addresses, leaving out
/// the empty ones.
QStringList dividiIndirizzi(const QString& testo);

} // namespace arv
