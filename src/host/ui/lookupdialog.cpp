/*
 * Lets the user pick a code for a field's look-up in two ways: a modal dialog with a filter box
 * over a paged table, and a type-ahead list under a line edit. Both take their choices from the
 * controller's searchLookup, given a filter text, a start offset and a count. The dialog's
 * LookupModel reloads its first page at each filter change and fetches further pages as the view
 * asks. A short single-shot timer holds back each search until typing pauses, in both. Event
 * filters keep the cursor in the text box while arrows, Enter, F4 and Alt+Down act on the list or
 * the editor.
 */
#include "lookupdialog.h"

#include <QAbstractTableModel>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace arv {

/// The choices of a look-up, read a page at a time as the view scrolls.
class LookupModel : public QAbstractTableModel {
public:
    // Rows asked of searchLookup at a time; a page shorter than this marks the list complete.
    static constexpr int kPage = 100;

    LookupModel(const WindowController& controller, QString field, QObject* parent)
        : QAbstractTableModel(parent), m_controller(controller), m_field(std::move(field)) {
        // A field the controller does not know gets no extra columns, only code and description.
        if (const FieldDef* f = controller.anyField(m_field))
            m_extra = f->lookup.extraColumns;
    }

    // Always starts over at offset 0: 100 rows back leaves the list open for fetchMore, 37 rows
    // close it.
    void setFilter(const QString& text) {
        beginResetModel();
        m_filter = text;
        m_rows = m_controller.searchLookup(m_field, m_filter, 0, kPage);
        m_complete = m_rows.size() < kPage;
        endResetModel();
    }
    const LookupChoice* choice(int row) const {
        return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        // Code, description, then one column per extra: a field with two extras gives four
        // columns.
        return parent.isValid() ? 0 : 2 + static_cast<int>(m_extra.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const LookupChoice* c = choice(index.row());
        if (!c || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        if (index.column() >= 2)
            return c->extra.value(index.column() - 2);
        return index.column() == 0 ? c->code.toString() : c->text;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        if (section >= 2)
            return m_extra.value(section - 2).caption;
        return section == 0 ? QStringLiteral("Codice") : QStringLiteral("Descrizione");
    }
    // Only the top level has rows; fetching stops once a page came back short.
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && !m_complete;
    }
    void fetchMore(const QModelIndex& parent) override {
        if (parent.isValid() || m_complete)
            return;
        // The offset is the number of rows already loaded: after two full pages the call asks from
        // row 200.
        const auto more = m_controller.searchLookup(m_field, m_filter,
                                                    static_cast<int>(m_rows.size()), kPage);
        // Set before the empty check, so an empty page also ends the fetching.
        m_complete = more.size() < kPage;
        if (more.isEmpty())
            return;
        const int first = static_cast<int>(m_rows.size());
        // Announces exactly the new rows: 100 more after 200 are inserted as rows 200 to 299.
        beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
        m_rows += more;
        endInsertRows();
    }

private:
    const WindowController& m_controller;
    QString m_field;
    QString m_filter;
    QList<LookupChoice> m_rows;
    QList<LookupColumn> m_extra;
    // Starts true so the view fetches nothing before setFilter has loaded the first page.
    bool m_complete = true;
};

LookupDialog::LookupDialog(const WindowController& controller, const QString& field,
                           const QString& filter, QWidget* parent)
    : QDialog(parent), m_model(new LookupModel(controller, field, this)) {
    const FieldDef* f = controller.anyField(field);
    setWindowTitle(QStringLiteral("Ricerca: %1").arg(f ? f->caption : field));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Cerca (codice o descrizione):"), this);
    m_filter = new QLineEdit(filter, this);
    m_filter->setObjectName(QStringLiteral("lookupFilter"));
    m_filter->setClearButtonEnabled(true);
    label->setBuddy(m_filter);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("lookupList"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Widths are counted in average characters: the code 16, and with extra columns the
    // description 40 and each extra 20; the last column stretches anyway.
    const int ch = fontMetrics().averageCharWidth();
    m_view->setColumnWidth(0, ch * 16);
    if (m_model->columnCount() > 2) {
        m_view->setColumnWidth(1, ch * 40);
        for (int c = 2; c < m_model->columnCount(); ++c)
            m_view->setColumnWidth(c, ch * 20);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Scegli"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    layout->addWidget(label);
    layout->addWidget(m_filter);
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);
    // The dialog starts wider when there are extra columns to show.
    resize(m_model->columnCount() > 2 ? 860 : 560, 420);

    // Each edit restarts the 150 ms timer, so the search runs once, when typing pauses rather than
    // at each key.
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(150);
    connect(m_debounce, &QTimer::timeout, this, &LookupDialog::applyFilter);
    connect(m_filter, &QLineEdit::textEdited, m_debounce, qOverload<>(&QTimer::start));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_view, &QTableView::doubleClicked, this, &QDialog::accept);
    m_filter->installEventFilter(this);
    // textEdited does not fire for the text given to the constructor, so the first search is run
    // here directly.
    applyFilter();
}

LookupDialog::~LookupDialog() = default;

void LookupDialog::applyFilter() {
    m_model->setFilter(m_filter->text());
    // The first row becomes current so that Enter or "Scegli" picks it without an arrow press.
    if (m_model->rowCount() > 0)
        m_view->setCurrentIndex(m_model->index(0, 0));
}

QString LookupDialog::pickedCode() const {
    // Goes by the current index, not the selection; with none the row is -1, choice gives null and
    // the code is empty.
    const LookupChoice* c = m_model->choice(m_view->currentIndex().row());
    return c ? c->code.toString() : QString();
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* event) {
    // The arrows and page keys move along the list while the cursor stays in the filter box.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The key goes to the view as it is and is consumed, so the line edit does not move
            // its own cursor.
            QCoreApplication::sendEvent(m_view, event);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter typed before the timer fires runs the pending search first, so the pick
            // matches the text shown; with no current row Enter is consumed and the dialog stays
            // open.
            if (m_debounce->isActive()) {
                m_debounce->stop();
                applyFilter();
            }
            if (m_view->currentIndex().isValid())
                accept();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> LookupDialog::pick(const WindowController& controller, const QString& field,
                                          const QString& filter, QWidget* parent) {
    LookupDialog dialog(controller, field, filter, parent);
    // A choice with an empty code counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.pickedCode().isEmpty())
        return std::nullopt;
    return dialog.pickedCode();
}

namespace {

/// F4 or Alt+Down typed while the type-ahead list is open go to the editor (its search list),
/// as the list would otherwise keep them.
class SearchKeyToEditor : public QObject {
public:
    // Parented to the popup, so it goes with it; the QPointer turns null if the editor goes first.
    SearchKeyToEditor(QLineEdit* edit, QWidget* popup) : QObject(popup), m_edit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !isSearchKey(static_cast<QKeyEvent*>(event)))
            return QObject::eventFilter(watched, event);
        // Hides the list before the key reaches the editor, and consumes it so the list does not
        // handle it as well.
        static_cast<QWidget*>(parent())->hide();
        if (m_edit)
            QCoreApplication::sendEvent(m_edit, event);
        return true;
    }

private:
    QPointer<QLineEdit> m_edit;
};

} // namespace

void closeTypeAhead(QLineEdit* edit) {
    // The timer is found by its object name; stopping it keeps a pending search from opening the
    // list again after it was closed.
    if (auto* timer = edit->findChild<QTimer*>(QStringLiteral("typeAhead"),
                                               Qt::FindDirectChildrenOnly))
        timer->stop();
    if (QCompleter* c = edit->completer(); c && c->popup())
        c->popup()->hide();
}

bool isSearchKey(const QKeyEvent* event) {
    // The keypad flag is dropped, so F4 from any keyboard counts; any other modifier on F4, or
    // anything but Alt alone on Down, does not.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
           (event->key() == Qt::Key_Down && mods == Qt::AltModifier);
}

void attachLookupCompleter(QLineEdit* edit, const WindowController& controller,
                           const QString& field) {
    auto* model = new QStandardItemModel(edit);
    auto* completer = new QCompleter(model, edit);
    // The controller's search has already filtered, so the completer shows the model as it is
    // instead of filtering it again.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setMaxVisibleItems(kTypeAheadRows);
    auto* popup = new QTreeView;
    popup->setObjectName(QStringLiteral("typeAheadList"));
    popup->setHeaderHidden(true);
    popup->setRootIsDecorated(false);
    popup->setUniformRowHeights(true);
    popup->setAllColumnsShowFocus(true);
    completer->setPopup(popup);
    popup->installEventFilter(new SearchKeyToEditor(edit, popup));
    completer->setCompletionColumn(0);
    edit->setCompleter(completer);
    auto* timer = new QTimer(edit);
    timer->setObjectName(QStringLiteral("typeAhead"));
    timer->setSingleShot(true);
    timer->setInterval(120);
    const WindowController* c = &controller;
    QObject::connect(timer, &QTimer::timeout, edit, [edit, c, field, model, completer, popup] {
        const QString text = edit->text().trimmed();
        // Old choices go first; an empty text leaves the list empty, and a search gives at most 15
        // choices.
        model->clear();
        if (text.isEmpty())
            return;
        for (const LookupChoice& choice : c->searchLookup(field, text, 0, 15)) {
            QList<QStandardItem*> row{new QStandardItem(choice.code.toString()),
                                      new QStandardItem(choice.text)};
            for (const QString& x : choice.extra)
                row << new QStandardItem(x);
            model->appendRow(row);
        }
        if (model->rowCount() == 0)
            return;
        // Code, description and the extra columns side by side, wide enough to read them
        // whatever the width of the field the list opens from.
        int width = 8;
        // Each column gets its content width plus 12, at most 360: columns of 80 and 200 become 92
        // and 212, so width is 8 + 92 + 212 = 312, then the scroll bar is added, with
        // kTypeAheadWidth as the least.
        for (int col = 0; col < model->columnCount(); ++col) {
            popup->resizeColumnToContents(col);
            popup->setColumnWidth(col, qMin(popup->columnWidth(col) + 12, 360));
            width += popup->columnWidth(col);
        }
        width = qMax(width + popup->verticalScrollBar()->sizeHint().width(), kTypeAheadWidth);
        // Opens the list with that width, below the editor, and fills it from the model just
        // built.
        completer->complete(QRect(0, 0, width, edit->height()));
    });
    // Each typed change restarts the 120 ms timer; a text set by code does not start a search.
    QObject::connect(edit, &QLineEdit::textEdited, timer, qOverload<>(&QTimer::start));
}

} // namespace arv
