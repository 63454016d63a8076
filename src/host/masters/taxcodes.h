#pragma once

#include <QString>

namespace arv {

/// Check digit of an Italian VAT number from its first ten digits (Luhn-like: the digits in
/// even places are doubled, minus 9 above 9). -1 when the text is not ten digits.
int partitaIvaCheckDigit(const QString& firstTen);
/// An Italian VAT number: eleven digits whose last is the check digit.
bool isValidPartitaIva(const QString& text);

/// Check letter of a personal tax code from its first fifteen characters; a null QChar when
/// they are not letters and digits.
QChar codiceFiscaleCheckChar(const QString& firstFifteen);
/// An Italian tax code: sixteen characters in the personal form (letters for surname, name,
/// month and check; digits for year, day and town number, any of which may be replaced by the
/// letters LMNPQRSTUV) with the right check letter, or eleven digits in the form of a VAT
/// number (companies). Compared without case.
bool isValidCodiceFiscale(const QString& text);

/// The CIN letter of an Italian bank account (ABI 5 digits, CAB 5, account 12 characters).
QChar cinItaliano(const QString& abi, const QString& cab, const QString& conto);
/// An Italian IBAN built from its parts, with CIN and check digits.
QString ibanItaliano(const QString& abi, const QString& cab, const QString& conto);
/// An IBAN whose check digits are right (ISO 13616, modulo 97); blanks are ignored.
bool isValidIban(const QString& text);

/// A plausible e-mail address (one "@", a dot in the domain, no blanks).
bool isValidEmail(const QString& text);

} // namespace arv
