#pragma once

#include "recordlist.h"
#include "windowcontroller.h"

#include <memory>

namespace arv {

/// The editing state of a data-entry window.
enum class EditState { Browse, Edit, Insert };

/// Base of the data-entry windows (code tables, documents): the navigator's actions "Nuovo",
/// "Modifica", "Elimina", "Salva", "Annulla" over a current record, with the unsaved-changes
/// question before anything would lose changes. Typing into a shown record starts editing it
/// (and into an empty window starts a new one). A save that fails shows why and leaves the record
/// in editing with every value as typed.
class TFDBChild : public WindowController {
    Q_OBJECT
public:
    /// The unsaved-changes question.
    static QString unsavedQuestion() {
        return QStringLiteral("I dati sono stati modificati. Salvare le modifiche?");
    }
    /// The title of the unsaved-changes question.
    static QString unsavedCaption() { return QStringLiteral("Conferma Abbandono Modifiche"); }
    /// The status text while a document's rows are being written.
    static QString savingRowsText() { return QStringLiteral("Salvataggio righe in corso.."); }
    /// The message when a row cannot be read.
    static QString rowReadErrorText() { return QStringLiteral("Errore in lettura riga"); }
    /// The delete confirmation.
    static QString deleteQuestion() { return QStringLiteral("Eliminare il record selezionato?"); }
    /// The delete confirmation and the saving status text of this window (a window whose users
    /// know other words says them).
    virtual QString deleteQuestionText() const { return deleteQuestion(); }
    virtual QString savingText() const { return savingRowsText(); }

    EditState editState() const { return m_state; }
    bool isEditing() const { return m_state != EditState::Browse; }
    bool isModified() const override;
    QString stateText() const override;
    bool canClose() override { return confirmUnsaved(); }
    bool isReadOnly(const QString& field) const override;
    bool isActionEnabled(const QString& name) const override;

    /// Asks whether to save unsaved changes: Yes saves (a failed save keeps editing), No discards
    /// them, Cancel keeps editing. True when the caller may go on.
    bool confirmUnsaved();

    // The list of records.
    using WindowController::recordList;
    RecordList* recordList() override { return m_list.get(); }
    int currentRecord() const override { return m_currentRecord; }
    bool selectRecord(int index) override;
    bool filterList(const QString& text) override;
    bool sortList(const QString& column, bool descending) override;
    bool clearListLimit() override;
    void fetchMoreRecords() override;
    /// Shows the record whose user code is `code` ("Apri"), clearing a filter that hides it;
    /// false (after a message) when there is none.
    bool openByCode(const QString& code);

protected:
    explicit TFDBChild(QObject* parent = nullptr);
    /// Releases a reservation still held.
    ~TFDBChild() override;
    void setEditState(EditState state);

    /// A record (or document) is shown.
    virtual bool hasCurrent() const = 0;
    virtual void doNew() = 0;
    virtual void doEdit();
    /// Deletes the shown record (after the confirmation); throws UserError to refuse.
    virtual void doDelete() = 0;
    /// Checks and writes in one transaction; throws UserError to refuse, leaving the editing
    /// copy untouched.
    virtual void doSave() = 0;
    virtual void doCancel() = 0;
    /// Asked when "Annulla" is pressed, before doCancel(); false keeps the editing. The base
    /// asks nothing.
    virtual bool confirmCancel() { return true; }
    /// Changes beyond the record (document rows).
    virtual bool hasOtherChanges() const { return false; }
    /// The lock name the shown record is reserved under while it is edited, with the window's
    /// code as menu code (empty: no reservation). Another user editing it refuses the editing.
    virtual QString lockName() const { return {}; }
    /// The shown record's key for its reservation.
    virtual QVariant lockKey() const { return {}; }

    void beforeValueChange(const FieldDef& field) override;

    /// Gives the window its list of records over `source` (kept by the subclass) and the
    /// actions that move along it and open a record by its code.
    void setRecordList(const TableDescription& description, RecordSource* source);
    /// Shows the whole record of `key` (empty: no record), reading it again.
    virtual void showRecord(const QVariantMap& key) = 0;
    /// The key of the record shown (empty when none).
    virtual QVariantMap shownKey() const = 0;
    /// Reads the list again and marks the record of `key` as the current row (reading further
    /// pages until it is there); false when the filter leaves it out.
    bool refreshList(const QVariantMap& key);
    /// Whether a new filter shows the first record it leaves (code tables, documents) or keeps
    /// the record shown.
    virtual bool showFirstAfterFilter() const { return false; }
    /// Moves to list row `index` (reading pages up to it); the unsaved-changes question first.
    bool moveTo(int index);
    /// Shows list row `index` (reading pages up to it; -1 or past the end: no record) with no
    /// question: after a save or a delete, when nothing is left to lose.
    void showListRow(int index);
    /// Marks the list row of `key` as current when it is among the rows read (no reading).
    void markCurrent(const QVariantMap& key);

private:
    void reserve();
    void release();

    std::unique_ptr<RecordList> m_list;
    int m_currentRecord = -1;
    EditState m_state = EditState::Browse;
    QVariant m_reserved; ///< the key reserved while editing
};

} // namespace arv
