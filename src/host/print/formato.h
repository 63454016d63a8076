#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace arv {

/// Formats a number with a pattern of the prints, the Italian way ("." for thousands, "," for
/// decimals) whatever the system's locale:
///   - "0" a digit always shown, "#" a digit shown when significant; "," in the integer part
///     asks for thousands separators, "." marks the decimals (their count is the pattern's);
///   - up to three sections "positive;negative;zero": an empty negative section prints the
///     positive one with a leading "-", a zero section prints values that round to zero
///     ("#,##0.00;;#" prints zero as nothing);
///   - other characters are copied; text between quotes is copied as it stands.
/// The value is rounded with KRound to the pattern's decimals. An empty pattern gives the
/// value's plain Italian text.
QString formatNumber(const Decimal& value, const QString& pattern);

/// Formats a date: "dd", "d", "mm", "m" (minutes after "hh"/"h"), "mmm", "mmmm" (Italian month
/// names), "ddd", "dddd" (day names), "yyyy", "yy", "hh", "nn", "ss". A null date gives "".
/// "dd/mm/yyyy" is the usual form and the default of an empty pattern. A pattern that is a
/// number is the host's date text of that kind (DataToStringa: "8" for the texts of the
/// references, "** INTERVENTO N° ... DEL 13/12/2026 **").
QString formatDate(const QDateTime& value, const QString& pattern);
QString formatDate(const QDate& value, const QString& pattern);

/// Formats any field value: dates with formatDate, numbers (ints, doubles, Decimal, numeric
/// texts when the pattern is a number pattern) with formatNumber, texts as they are, null as "".
QString formatValue(const QVariant& value, const QString& pattern);

/// Whether a pattern is a number pattern (it holds "0" or "#").
bool isNumberPattern(const QString& pattern);

} // namespace arv
