#pragma once

#include "windowcontroller.h"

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

Q_SIGNALS:
    /// A passing status text for the view's status bar (and vesk's "status" line).
    void statusMessage(const QString& text);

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
    /// Changes beyond the record (document rows).
    virtual bool hasOtherChanges() const { return false; }
    /// The lock name the shown record is reserved under while it is edited, with the window's
    /// code as menu code (empty: no reservation). Another user editing it refuses the editing.
    virtual QString lockName() const { return {}; }
    /// The shown record's key for its reservation.
    virtual QVariant lockKey() const { return {}; }

    void beforeValueChange(const FieldDef& field) override;

private:
    void reserve();
    void release();

    EditState m_state = EditState::Browse;
    QVariant m_reserved; ///< the key reserved while editing
};

} // namespace arv
