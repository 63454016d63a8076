#pragma once

#include "messaggioemail.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

/// Writing a mail in Internet form: headers, MIME parts and their encodings.
namespace arv::mime {

/// The address as it travels (local@domain, the domain in its ASCII form); nullopt when the text
/// is not a plain address (spaces, brackets, line breaks, several "@", a missing part).
std::optional<QByteArray> indirizzoAscii(const QString& indirizzo);

/// A header's text: plain ASCII as it is, anything else as UTF-8 encoded words (the header is
/// folded at their spaces). Line breaks in the text become spaces, so a header never ends early.
QByteArray testoIntestazione(const QString& testo);

/// "Name <address>", the name quoted or encoded as needed; the bare address without a name.
QByteArray casella(const QString& nome, const QByteArray& indirizzo);

/// The date as mail headers write it ("Tue, 05 Mar 2024 14:03:00 +0100").
QByteArray dataRfc5322(const QDateTime& quando);

/// UTF-8 text as quoted-printable with CRLF line ends (any line break of the text becomes one).
QByteArray quotedPrintable(const QString& testo);

/// Base64 in lines of 76 characters, each ended by CRLF.
QByteArray base64Righe(const QByteArray& dati);

/// The message as DATA sends it: a line that starts with "." gets a second one, and the text
/// ends with CRLF (the closing "." line is the sender's).
QByteArray dotStuffing(const QByteArray& messaggio);

/// The whole message (headers and body, CRLF line ends), without the blind copies. Reads the
/// attachments; throws UserError for an address that is not valid, a priority outside 0..5 or an
/// attachment that is missing or cannot be read.
QByteArray componi(const MessaggioEmail& messaggio, const QDateTime& quando);

} // namespace arv::mime
