#pragma once

#include <QDate>
#include <optional>

class QWidget;

namespace arv {

/// The calendar of a date field (F4 or Alt+Down): opens below `anchor` on `start` (today when
/// invalid); Enter or a double click picks the day, Esc gives up.
std::optional<QDate> pickDate(const QDate& start, QWidget* anchor);

} // namespace arv
