#include "lookupdialog.h"

#include <QAbstractTableModel>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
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
    static constexpr int kPage = 100;

    LookupModel(const WindowController& controller, QString field, QObject* parent)
        : QAbstractTableModel(parent), m_controller(controller), m_field(std::move(field)) {}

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
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        const LookupChoice* c = choice(index.row());
        if (!c || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return index.column() == 0 ? c->code.toString() : c->text;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("Codice") : QStringLiteral("Descrizione");
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && !m_complete;
    }
    void fetchMore(const QModelIndex& parent) override {
        if (parent.isValid() || m_complete)
            return;
        const auto more = m_controller.searchLookup(m_field, m_filter,
                                                    static_cast<int>(m_rows.size()), kPage);
        m_complete = more.size() < kPage;
        if (more.isEmpty())
            return;
        const int first = static_cast<int>(m_rows.size());
        beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
        m_rows += more;
        endInsertRows();
    }

private:
    const WindowController& m_controller;
    QString m_field;
    QString m_filter;
    QList<LookupChoice> m_rows;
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
    m_view->setColumnWidth(0, fontMetrics().averageCharWidth() * 16);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Scegli"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    layout->addWidget(label);
    layout->addWidget(m_filter);
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);
    resize(560, 420);

    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(150);
    connect(m_debounce, &QTimer::timeout, this, &LookupDialog::applyFilter);
    connect(m_filter, &QLineEdit::textEdited, m_debounce, qOverload<>(&QTimer::start));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_view, &QTableView::doubleClicked, this, &QDialog::accept);
    m_filter->installEventFilter(this);
    applyFilter();
}

LookupDialog::~LookupDialog() = default;

void LookupDialog::applyFilter() {
    m_model->setFilter(m_filter->text());
    if (m_model->rowCount() > 0)
        m_view->setCurrentIndex(m_model->index(0, 0));
}

QString LookupDialog::pickedCode() const {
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
            QCoreApplication::sendEvent(m_view, event);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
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
    if (dialog.exec() != QDialog::Accepted || dialog.pickedCode().isEmpty())
        return std::nullopt;
    return dialog.pickedCode();
}

void attachLookupCompleter(QLineEdit* edit, const WindowController& controller,
                           const QString& field) {
    auto* model = new QStandardItemModel(edit);
    auto* completer = new QCompleter(model, edit);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    auto* popup = new QTreeView;
    popup->setHeaderHidden(true);
    popup->setRootIsDecorated(false);
    popup->setUniformRowHeights(true);
    completer->setPopup(popup);
    completer->setCompletionColumn(0);
    edit->setCompleter(completer);
    auto* timer = new QTimer(edit);
    timer->setSingleShot(true);
    timer->setInterval(120);
    const WindowController* c = &controller;
    QObject::connect(timer, &QTimer::timeout, edit, [edit, c, field, model, completer, popup] {
        const QString text = edit->text().trimmed();
        model->clear();
        if (text.isEmpty())
            return;
        for (const LookupChoice& choice : c->searchLookup(field, text, 0, 15))
            model->appendRow({new QStandardItem(choice.code.toString()),
                              new QStandardItem(choice.text)});
        if (model->rowCount() == 0)
            return;
        popup->resizeColumnToContents(0);
        completer->complete();
    });
    QObject::connect(edit, &QLineEdit::textEdited, timer, qOverload<>(&QTimer::start));
}

} // namespace arv
