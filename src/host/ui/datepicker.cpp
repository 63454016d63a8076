/*
 * Shows a modal calendar dialog and returns the chosen day, or nothing when the dialog is closed
 * without a choice.
 */
#include "datepicker.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLocale>
#include <QVBoxLayout>

namespace arv {

std::optional<QDate> pickDate(const QDate& start, QWidget* anchor) {
    // The dialog's parent is the anchor's top-level window, not the anchor itself.
    QDialog box(anchor ? anchor->window() : nullptr);
    box.setObjectName(QStringLiteral("calendarDialog"));
    box.setWindowTitle(QStringLiteral("Calendario"));
    auto* layout = new QVBoxLayout(&box);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* calendar = new QCalendarWidget(&box);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    calendar->setSelectedDate(start.isValid() ? start : QDate::currentDate());
    layout->addWidget(calendar);
    // Activating a day with Enter or a double click accepts the dialog, which ends exec below.
    QObject::connect(calendar, &QCalendarWidget::activated, &box, &QDialog::accept);
    if (anchor) {
        box.adjustSize();
        // The dialog is sized first so that it opens just below the anchor's bottom-left corner.
        box.move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    }
    calendar->setFocus();
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

} // namespace arv
