#include "formwidget.h"

#include <QGridLayout>
#include <QLabel>

namespace arv {

FormWidget::FormWidget(WindowController& controller, const QStringList& fields, QWidget* parent)
    : QWidget(parent) {
    QStringList names = fields;
    if (names.isEmpty()) {
        for (const FieldDef& f : controller.fields())
            if (!f.calculated)
                names << f.name;
    }
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const int visible = static_cast<int>(names.size());
    const int columns = visible > 8 ? 2 : 1;
    const int perColumn = (visible + columns - 1) / columns;
    int i = 0;
    for (const QString& name : names) {
        const FieldDef* f = controller.fields().find(name);
        if (!f)
            continue;
        auto* editor = new FieldEditor(controller, *f, this);
        m_editors << editor;
        const int col = (i / perColumn) * 3;
        const int row = i % perColumn;
        grid->addWidget(editor->label(), row, col);
        grid->addWidget(editor->widget(), row, col + 1, Qt::AlignLeft);
        ++i;
    }
    for (int c = 0; c < columns; ++c) {
        grid->setColumnStretch(c * 3 + 1, 1);
        if (c + 1 < columns)
            grid->setColumnMinimumWidth(c * 3 + 2, 24);
    }
    grid->setRowStretch(perColumn, 1);
    connect(&controller, &WindowController::recordChanged, this, &FormWidget::refresh);
    connect(&controller, &WindowController::stateChanged, this, &FormWidget::refresh);
}

void FormWidget::refresh() {
    for (FieldEditor* e : m_editors)
        e->refresh();
}

bool FormWidget::commit() {
    for (FieldEditor* e : m_editors) {
        if (!e->commit())
            return false;
    }
    return true;
}

} // namespace arv

namespace arv {

void FormWidget::discard() {
    for (FieldEditor* e : m_editors)
        e->discard();
}

} // namespace arv
