#pragma once

#include "host/kmessage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace arv {

/// How a menu choice is compared with a row's code: exactly, or on its first 9 / 11 characters
/// (so that "VESK0002F;1234" matches "VESK0002F"). Always case-sensitive.
enum class ChoiceMatch { Exact, Prefix9, Prefix11 };
/// What follows ";" in a choice: nothing used, a whole number (0 when not one), or a text.
enum class ChoiceKey { None, Integer, Text };
/// Extra condition for a row to open its window.
enum class ChoiceCondition { None, FlDocImpianti, LetturaContratti };

/// The operation called on a window after it opened, with its arguments.
struct FollowUpCall {
    QString operation; ///< "InitForm" or "EseguiUI"
    QVariantList arguments;
};

/// Where a code of a row appears in the main menu.
struct ChoiceMenuEntry {
    QString code;     ///< the code the entry runs
    QString area;     ///< the menu area ("Contratti" ... "Servizi"); empty: listed, not in the menu
    int position = 0; ///< its place in the menu, ascending
    QString caption;  ///< empty: the row's caption
};

/// One row of the module's choice table.
struct ChoiceRow {
    int numero = 0;
    QStringList codes;
    ChoiceMatch match = ChoiceMatch::Exact;
    QString windowClass;
    QString variable; ///< the window's form variable: one open window per variable
    QString caption;
    int mode = 0; ///< 0 table-maintenance window, 3 document or process window
    QString singleMessage; ///< not empty: single instance, this is shown when already open
    MsgType singleIcon = MsgType::Warning;
    ChoiceKey key = ChoiceKey::None;
    ChoiceCondition condition = ChoiceCondition::None;
    bool closeIfFalse = false;
    /// Its window is not ready yet even where a class of that name is registered: the menu shows
    /// it disabled and the choice answers "Funzione non ancora disponibile".
    bool unbuilt = false;
    /// The main menu's entries of the row's codes (one per code a user picks).
    QList<ChoiceMenuEntry> menu;
    /// The follow-up for a choice that matched (given the choice, its integer key and its text
    /// after ";"); nullopt when the window is only opened.
    std::function<std::optional<FollowUpCall>(const QString& choice, int key, const QString& text)> followUp;

    /// Whether `choice` selects this row.
    bool matches(const QString& choice) const;
};

/// The module's choice table, in the order its rows are tested.
const QList<ChoiceRow>& choiceTable();

/// The integer after the first ";" of a choice: 0 when there is none or it is not a 32-bit
/// whole number.
int choiceKey(const QString& choice);
/// The text after the first ";" of a choice; empty when there is no ";".
QString choiceText(const QString& choice);

} // namespace arv
