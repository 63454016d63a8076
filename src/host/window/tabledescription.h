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
/// its key in `column`. `message` is the refusal; "%1" stands for the key.
struct ReferenceCheck {
    QString table;
    QString column;
    QString message;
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

    FieldSet fieldSet() const { return FieldSet(fields); }
    /// The key columns.
    QStringList keyColumns() const;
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
