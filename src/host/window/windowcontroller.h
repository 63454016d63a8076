#pragma once

#include "editingcopy.h"
#include "fielddef.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace arv {

class RecordList;

/// The window kinds a generic view knows how to build.
enum class WindowKind { CodeTable, Document, Batch, Dialog, Print };

/// How a window opens (the host's TTipoApertura, of which only 0 and 3 are used): a table
/// maintenance window or a document or process window.
enum class OpenMode { Table = 0, Document = 3 };
using TTipoApertura = OpenMode;

/// A window without widgets: its fields and rows (by the columns' names), its actions (by the
/// buttons' names), their rules and state. Views bind to it, `vesk` drives it headless, and a
/// later customisation hides its fields by name. Messages and questions go through KMessage.
///
/// The record (the current record of a table, the head of a document, the parameters of a run)
/// is a one-row editing copy, so it carries a `Stato` like any row.
class WindowController : public QObject {
    Q_OBJECT
public:
    explicit WindowController(QObject* parent = nullptr);
    ~WindowController() override;

    virtual WindowKind kind() const = 0;

    const QString& code() const { return m_code; }
    const QString& caption() const { return m_caption; }
    const QString& className() const { return m_className; }
    OpenMode mode() const { return m_mode; }
    /// Set by whoever opens the window: the class name keys its form variable and its remembered
    /// size; the caption is the window's title.
    void setIdentity(const QString& className, const QString& caption, OpenMode mode);
    void setCode(const QString& code) { m_code = code; }
    void setCaption(const QString& caption);

    /// Reads what the window shows when it opens. Throws UserError to refuse the opening.
    virtual void load() {}
    /// The follow-up of an opening with the text after ";" of the choice code (a record key);
    /// false when it found nothing to show.
    virtual bool initForm(const QString& keyText);
    /// A follow-up operation named by the module's choice table ("InitForm", "EseguiUI") with its
    /// arguments; the base runs "InitForm" with one key through initForm() (a key 0 or empty
    /// means none). False when it failed or the window has no such operation.
    virtual bool followUp(const QString& operation, const QVariantList& arguments);
    /// Asked before the window closes; false keeps it open.
    virtual bool canClose() { return true; }
    /// The window's state as a short Italian text ("Modifica"), empty when it has none.
    virtual QString stateText() const { return {}; }
    /// Unsaved changes.
    virtual bool isModified() const { return false; }

    // The record.
    const FieldSet& fields() const { return m_record.fields(); }
    QVariant value(const QString& field) const;
    /// The value as shown: Italian text, the mask for a masked field.
    QString text(const QString& field) const;
    /// Sets a value after the field's checks; throws UserError for an unknown or read-only field
    /// or a refused value, leaving the old value in place.
    void setValue(const QString& field, const QVariant& value);
    /// Sets a value typed as text (parseFieldText); throws UserError like setValue.
    void setText(const QString& field, const QString& text);
    /// setText showing a refusal through KMessage; false when refused.
    bool trySetText(const QString& field, const QString& text);
    virtual bool isReadOnly(const QString& field) const;
    /// A secret: views and dumps show the mask, never the value.
    virtual bool isMasked(const QString& field) const;
    bool isHidden(const QString& field) const;
    /// Field hiding by name, in the record and among the row columns; false when the window has
    /// no such field.
    bool setFieldHidden(const QString& field, bool hidden);
    bool setFieldReadOnly(const QString& field, bool readOnly);
    /// The choices of a lookup field (read again after load()).
    QList<LookupChoice> lookupChoices(const QString& field) const;
    Stato recordStato() const;

    // Rows: the rows of a document, the records of a code table, a run's selection.
    virtual const FieldSet* rowFields() const { return nullptr; }
    /// The row columns, for hiding them by name; null when the window has none of its own.
    virtual FieldSet* rowFieldsToChange() { return nullptr; }
    virtual int rowCount() const { return 0; }
    /// Loads every row of a list that is read a page at a time (before an export of the whole
    /// list); rowCount() is then the full count.
    virtual void fetchAllRows() {}

    // The list of the window's records (code tables and documents), apart from a document's
    // rows: null when the window has none.
    virtual RecordList* recordList() { return nullptr; }
    const RecordList* recordList() const {
        return const_cast<WindowController*>(this)->recordList();
    }
    /// The list row of the record shown, -1 when none (or not among the rows read).
    virtual int currentRecord() const { return -1; }
    /// Shows the record of list row `index`, after the unsaved-changes question; false when
    /// refused or out of range.
    virtual bool selectRecord(int index);
    /// Filters the list by a text typed in its search box; false when the question kept the
    /// editing.
    virtual bool filterList(const QString& text);
    /// Sorts the list by one of its columns (empty: the usual order).
    virtual bool sortList(const QString& column, bool descending);
    /// Shows every record again in a list limited to some (a run's documents); false when the
    /// question kept the editing or the list was not limited.
    virtual bool clearListLimit() { return false; }
    /// Reads the next page of the list.
    virtual void fetchMoreRecords() {}

    // Look-ups over a table are searched a page at a time, never read whole.
    /// Choices of a lookup field whose code or text contains `text`, a page at a time.
    QList<LookupChoice> searchLookup(const QString& field, const QString& text, int offset = 0,
                                     int limit = 50) const;
    /// The text of a lookup field's code ("" when blank or unknown), for the label beside the
    /// code and the grid column beside it.
    QString lookupText(const QString& field, const QVariant& code) const;
    /// The field of the record or of the rows named `field`, or null.
    const FieldDef* anyField(const QString& field) const;
    virtual QVariant rowValue(int row, const QString& field) const;
    QString rowText(int row, const QString& field) const;
    virtual Stato rowStato(int row) const;
    virtual int currentRow() const { return -1; }
    /// Makes `row` current; false when refused (unsaved changes kept) or out of range.
    virtual bool selectRow(int row);
    /// Whether rows can be added, changed and removed here.
    virtual bool rowsEditable() const { return false; }
    virtual bool isRowReadOnly(const QString& field) const;
    /// A row the grid paints in the highlight colours (a date already acted on).
    virtual bool isRowHighlighted(int row) const {
        Q_UNUSED(row);
        return false;
    }
    virtual void appendRow();
    /// Sets a value of the current row; throws UserError like setValue.
    virtual void setRowValue(const QString& field, const QVariant& value);
    void setRowText(const QString& field, const QString& text);
    bool trySetRowText(const QString& field, const QString& text);
    virtual void deleteRow();

    // Actions.
    const QList<ActionDef>& actions() const { return m_actions; }
    /// The action named `name` (without case; a leading "bt" of a button name is allowed).
    const ActionDef* findAction(const QString& name) const;
    virtual bool isActionEnabled(const QString& name) const;
    /// Gives an action (a base's "Conferma") the caption its window's users read ("Invia"); the
    /// caption finds it too. False when there is no such action.
    bool setActionCaption(const QString& name, const QString& caption);
    /// Runs an action; a refusal is shown through KMessage. False when the action is unknown,
    /// disabled or refused.
    bool trigger(const QString& name);

    /// Runs `work`, showing a refusal (UserError) or a database failure through KMessage; a
    /// refusal already shown (SilentAbort) ends it quietly. False when it did not complete.
    static bool guarded(const std::function<void()>& work);

Q_SIGNALS:
    /// Values or field states of the record changed.
    void recordChanged();
    void rowsChanged();
    /// The editing state, the enabled actions or the caption changed.
    void stateChanged();
    /// The window asks to be closed (a dialog confirmed).
    void closeRequested();
    /// The list of records was read again, filtered, sorted or moved along.
    void listChanged();
    /// A passing status text ("Salvataggio righe in corso..") for the view's status line.
    void statusMessage(const QString& text);

protected:
    void setRecordFields(const FieldSet& fields);
    EditingCopy& record() { return m_record; }
    const EditingCopy& record() const { return m_record; }
    /// Shows `values` as the record: Loaded, or New when `asNew`.
    void resetRecord(const QVariantMap& values, bool asNew);
    /// Sets a value with no read-only check (computed fields, rules between fields).
    void putValue(const QString& field, const QVariant& value);
    /// Before a value of the record changes (a data-entry window starts editing here).
    virtual void beforeValueChange(const FieldDef& field);
    /// After a value of the record changed (rules between fields, totals).
    virtual void onValueChanged(const FieldDef& field);
    /// Checks a lookup code against its choices; throws UserError when missing.
    void checkLookup(const FieldDef& field, const QVariant& value) const;
    /// Every field rule of the record (required, length); throws UserError.
    void checkRecord() const;
    /// Reads a lookup's choices; the base gives the fixed ones.
    virtual QList<LookupChoice> readLookup(const FieldDef& field) const;
    /// A page of a lookup's choices; the base searches the table on the current host's
    /// database, or the fixed choices.
    virtual QList<LookupChoice> readLookupPage(const FieldDef& field, const QString& text,
                                               int offset, int limit) const;
    /// The text of one code; nullopt when the code is not among the choices.
    virtual std::optional<QString> readLookupText(const FieldDef& field,
                                                  const QVariant& code) const;
    void clearLookupCache() {
        m_lookupCache.clear();
        m_lookupTexts.clear();
    }

    void addAction(const ActionDef& action, std::function<void()> handler);

private:
    QString m_code;
    QString m_caption;
    QString m_className;
    OpenMode m_mode = OpenMode::Table;
    EditingCopy m_record;
    QList<ActionDef> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    mutable QHash<QString, QList<LookupChoice>> m_lookupCache;
    mutable QHash<QString, QString> m_lookupTexts; ///< "field\ncode" -> text
};

} // namespace arv
