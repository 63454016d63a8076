// The column chooser of RowsGrid: which row fields a grid shows, kept per window and user.

#include "rowsgrid.h"

#include "host/host.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>

namespace arv {

// Builds the settings key for this grid's column choice from the controller's class name, else its
// code, else its caption, plus the current user's id (0 when no host is current), so each window
// and each user keeps a separate list.
QString RowsGrid::columnsKey() const {
    QString window = m_controller.className();
    if (window.isEmpty())
        window = m_controller.code().isEmpty() ? m_controller.caption() : m_controller.code();
    const int user = Host::hasCurrent() ? Host::current().user().IdUtente : 0;
    return QStringLiteral("griglie/%1/utente%2/colonne").arg(window).arg(user);
}

// With nothing stored, every column the model does not mark as detail is shown; otherwise only the
// columns whose field name is in m_shown, compared without case.
void RowsGrid::applyColumns() {
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const FieldDef* f = m_model->fieldAt(c);
        const bool shown = m_shown.isEmpty() ? !m_model->isDetail(c)
                                             : m_shown.contains(f->name, Qt::CaseInsensitive);
        setColumnHidden(c, !shown);
    }
}

// Description columns are skipped, so the answer is about the field's own column; a name with no
// such column counts as not shown.
bool RowsGrid::isFieldShown(const QString& field) const {
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_model->isDescription(c) &&
            m_model->fieldAt(c)->name.compare(field, Qt::CaseInsensitive) == 0)
            return !isColumnHidden(c);
    return false;
}

void RowsGrid::setFieldShown(const QString& field, bool shown) {
    if (m_shown.isEmpty()) {
        // The first choice starts from what the grid shows now.
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (!m_model->isDescription(c) && !isColumnHidden(c))
                m_shown << m_model->fieldAt(c)->name;
    }
    // Removing before adding keeps a name from being listed twice when it is turned on again.
    m_shown.removeAll(field);
    if (shown)
        m_shown << field;
    if (m_shown.isEmpty())
        m_shown << QStringLiteral("-"); // every column hidden is a choice too
    // The list is stored before it is applied, so the next installColumnChooser reads the same
    // choice back.
    QSettings().setValue(columnsKey(), m_shown);
    applyColumns();
}

// Clearing both the list and the stored key puts the grid back on the model's defaults, every
// column but the detail ones.
void RowsGrid::resetColumns() {
    m_shown.clear();
    QSettings().remove(columnsKey());
    applyColumns();
}

void RowsGrid::chooseColumns(const QPoint& where) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menuColonne"));
    bool detail = false;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->isDescription(c))
            continue;
        const FieldDef* f = m_model->fieldAt(c);
        // A section heading goes before the first detail column and again before any detail column
        // that names its own section; detail columns without a section fall under "Dettagli".
        if (m_model->isDetail(c) && (!detail || f->section.size() > 0)) {
            menu.addSection(f->section.isEmpty() ? QStringLiteral("Dettagli") : f->section);
            detail = true;
        }
        QAction* a = menu.addAction(f->caption);
        a->setCheckable(true);
        a->setChecked(!isColumnHidden(c));
        const QString name = f->name;
        // The name is copied into the lambda so that each action toggles its own field.
        connect(a, &QAction::toggled, this, [this, name](bool on) { setFieldShown(name, on); });
    }
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("Colonne predefinite")), &QAction::triggered, this,
            [this] { resetColumns(); });
    menu.exec(where);
}

void RowsGrid::installColumnChooser() {
    // Reads the stored choice before the first applyColumns, which walks the model's columns, so
    // the model must already be set.
    m_shown = QSettings().value(columnsKey()).toStringList();
    applyColumns();
    auto* choose = new QAction(QStringLiteral("Colonne..."), this);
    choose->setObjectName(QStringLiteral("actColonne"));
    connect(choose, &QAction::triggered, this, [this] {
        // From the action, the menu opens under the current cell; a right-click on the header
        // opens it at the click.
        chooseColumns(viewport()->mapToGlobal(visualRect(currentIndex()).bottomLeft()));
    });
    addAction(choose);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { chooseColumns(horizontalHeader()->mapToGlobal(p)); });
}

} // namespace arv
