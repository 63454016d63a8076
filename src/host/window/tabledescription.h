#pragma once

#include "fielddef.h"
#include "platform/db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace arv {

/// A table that refers to a record: deleting the record is refused while a row of `table` holds
/// the record's `keyColumn` in `column`. `keyColumn` empty: the record's user code (a calendar is
/// referred to by `IdCalendario`, not by its counter). `message` is the refusal; "%1", when
/// present, stands for the user code.
struct ReferenceCheck {
    QString table;
    QString column;
    QString message;
    QString keyColumn = {};
};

/// A check of a record before it is written; throws UserError with the text to show.
using RecordRule = std::function<void(const QVariantMap& record)>;
/// A check that reads the database, run inside the write's transaction; throws UserError.
using DbRecordRule = std::function<void(Db& db, const QVariantMap& record)>;

/// What a code-table window is made of: the table, its fields (the key among them) with captions
/// and lookups, the checks of a save and of a delete. Table and column names are program text,
/// never input; every value is bound.
struct TableDescription {
    QString table;
    QString caption;
    QList<FieldDef> fields;
    QString orderBy;                    ///< "IdUtente"; the key columns when empty
    QStringList searchColumns;          ///< where "Cerca" looks; the text fields when empty
    QList<RecordRule> validations;      ///< before every insert and update
    QList<DbRecordRule> writeRules;     ///< inside the insert's or update's transaction
    QList<ReferenceCheck> deleteChecks; ///< inside the delete's transaction
    QList<DbRecordRule> deleteRules;    ///< further refusals of a delete
    QString duplicateMessage;           ///< a key already present; "%1" stands for the key
    QString lockName;                   ///< records are reserved under it while edited
    /// The code users know a record by ("IdCalendario"): "Apri" and `open CODE;key` take it, the
    /// list shows it first. Empty: the key, when it is one column the user types.
    QString userCode;
    /// The list's text when it has no record ("Nessun calendario: premere Nuovo").
    QString emptyText;
    /// Columns of the list that the table does not hold (fields with an `expression`).
    QList<FieldDef> listExtras;
    /// The list's columns in the order a clerk reads them (fields or list extras, by name);
    /// empty: the fields marked `inList`, then the extras.
    QStringList listOrder;

    FieldSet fieldSet() const { return FieldSet(fields); }
    /// The key columns.
    QStringList keyColumns() const;
    /// The user code's column; empty when records have none (a key of several columns).
    QString userCodeColumn() const;
    /// The columns of the list of records: `listOrder` when set, else the fields marked `inList`
    /// (else the user code, the search columns and the other short visible fields, at most
    /// eight), then the list extras.
    QList<FieldDef> listFields() const;
    /// A column of the list by name, the list extras among them; null when there is none.
    const FieldDef* listField(const QString& name) const;
    /// The text of the list without records.
    QString emptyListText() const;
    /// The key of a record as text ("12", "VESK;06;Server").
    QString keyText(const QVariantMap& record) const;
};

/// A document: a head table and a rows table whose `linkColumns` hold the head's key columns
/// (same order), with an optional order column numbered in steps of `orderStep`.
struct DocumentDescription {
    TableDescription head;
    TableDescription rows;
    QStringList linkColumns;
    QString orderColumn;
    int orderStep = 1024;
};

} // namespace arv
