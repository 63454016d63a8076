#include "fieldeditor.h"

#include "datepicker.h"
#include "lookupdialog.h"
#include "platform/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolButton>

namespace arv {

namespace {

/// Width in pixels for `chars` characters of the widget's font, with room for the frame.
int widthFor(const QWidget* w, int chars) {
    return w->fontMetrics().averageCharWidth() * chars + 16;
}

/// The fewest characters a long text field is shown with.
constexpr int kLongText = 16;

/// Lines a memo shows before it scrolls: a few sentences of notes, while a form with two memos
/// still fits a 768-pixel screen.
constexpr int kMemoLines = 6;

} // namespace

bool isMemoField(const FieldDef& field) {
    return field.type == FieldType::Text && field.length == 0 && field.width >= 60 &&
           !field.calculated;
}

FieldEditor::FieldEditor(WindowController& controller, const FieldDef& field, QWidget* parent)
    : QObject(parent), m_controller(controller), m_name(field.name) {
    m_label = new QLabel(field.caption + QLatin1Char(':'), parent);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int chars = field.displayWidth();
    if (field.type == FieldType::Flag) {
        m_check = new QCheckBox(parent);
        connect(m_check, &QCheckBox::clicked, this, [this](bool on) {
            if (!m_busy)
                m_controller.trySetText(m_name, on ? QStringLiteral("1") : QStringLiteral("0"));
            refresh();
        });
    } else if (field.type == FieldType::Lookup && !field.lookup.table.isEmpty()) {
        // A code of another table: typed, completed as it is typed, or picked from the search
        // list; its description shows beside it.
        m_box = new QWidget(parent);
        auto* row = new QHBoxLayout(m_box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        m_edit = new QLineEdit(m_box);
        m_edit->setObjectName(field.name);
        const int w = widthFor(m_edit, qMax(chars, 8));
        m_edit->setMinimumWidth(w);
        m_edit->setMaximumWidth(w);
        auto* search = new QToolButton(m_box);
        search->setText(QStringLiteral("…"));
        search->setObjectName(field.name + QStringLiteral("_cerca"));
        search->setToolTip(QStringLiteral("Cerca (F4)"));
        search->setFocusPolicy(Qt::NoFocus);
        m_description = new QLabel(m_box);
        m_description->setObjectName(field.name + QStringLiteral("_descrizione"));
        m_description->setMinimumWidth(widthFor(m_description, 8));
        row->addWidget(m_edit);
        row->addWidget(search);
        row->addWidget(m_description, 1);
        attachLookupCompleter(m_edit, controller, field.name);
        m_edit->installEventFilter(this);
        connect(search, &QToolButton::clicked, this, [this] { openSearch(); });
        connect(m_edit, &QLineEdit::editingFinished, this, [this] { commit(); });
        if (QCompleter* c = m_edit->completer())
            connect(c, qOverload<const QString&>(&QCompleter::activated), this,
                    [this](const QString&) { commit(); });
    } else if (field.type == FieldType::Lookup) {
        m_combo = new QComboBox(parent);
        // As wide as its longest choice when there is room, never narrower than ten letters.
        m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_combo->setMinimumContentsLength(10);
        connect(m_combo, &QComboBox::activated, this, [this](int) {
            if (!m_busy)
                m_controller.trySetText(m_name, m_combo->currentData().toString());
            refresh();
        });
    } else if (isMemoField(field)) {
        m_memo = new QPlainTextEdit(parent);
        // Enter starts a new line; Tab (and Ctrl+Return in a dialog) moves on.
        m_memo->setTabChangesFocus(true);
        m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        const QFontMetrics fm = m_memo->fontMetrics();
        m_memo->setMinimumHeight(fm.lineSpacing() * kMemoLines + 12);
        m_memo->setMinimumWidth(widthFor(m_memo, 40));
        m_memo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_memo->installEventFilter(this); // leaving it hands the text over
    } else {
        m_edit = new QLineEdit(parent);
        if (field.type == FieldType::Integer || field.type == FieldType::Decimal)
            m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (field.type == FieldType::Date) {
            m_edit->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
            m_edit->installEventFilter(this); // F4 or Alt+Down: the calendar
        }
        if (field.type == FieldType::Text && field.length > 0)
            m_edit->setMaxLength(field.length);
        const int w = widthFor(m_edit, chars);
        // Short fields keep their size; long texts start shorter and grow with the window, so
        // that two columns of a form fit a small screen.
        const bool code = field.type == FieldType::Text && field.length > 0 && field.length <= 24;
        m_edit->setMinimumWidth(code ? w : widthFor(m_edit, qMin(chars, kLongText)));
        if (chars <= 16)
            m_edit->setMaximumWidth(w);
        connect(m_edit, &QLineEdit::editingFinished, this, [this] { commit(); });
    }
    m_label->setBuddy(focusWidget());
    if (!m_box)
        widget()->setObjectName(field.name);
    focusWidget()->setToolTip(m_box ? QStringLiteral("%1 (F4: cerca)").arg(field.name)
                                    : field.name);
    refresh();
}

QWidget* FieldEditor::widget() const {
    if (m_box)
        return m_box;
    return focusWidget();
}

QWidget* FieldEditor::focusWidget() const {
    if (m_check)
        return m_check;
    if (m_combo)
        return m_combo;
    if (m_memo)
        return m_memo;
    return m_edit;
}

bool FieldEditor::isHidden() const {
    return m_controller.isHidden(m_name);
}

bool FieldEditor::openSearch() {
    if (!m_box || m_edit->isReadOnly())
        return false;
    const QString typed = m_edit->isModified() ? m_edit->text() : QString();
    // The field is checked once a code is picked, never under the open list.
    closeTypeAhead(m_edit);
    m_searching = true;
    const auto code = LookupDialog::pick(m_controller, m_name, typed, m_edit->window());
    m_searching = false;
    m_edit->setFocus();
    if (!code)
        return true;
    m_edit->setText(*code);
    m_edit->setModified(true);
    commit();
    m_edit->setFocus();
    return true;
}

QString FieldEditor::typedText() const {
    if (m_memo)
        return m_memo->toPlainText();
    return m_edit ? m_edit->text() : QString();
}

bool FieldEditor::hasTyped() const {
    if (m_memo)
        return m_memo->document()->isModified();
    return m_edit && m_edit->isModified();
}

void FieldEditor::setTyped(bool typed) {
    if (m_memo)
        m_memo->document()->setModified(typed);
    else if (m_edit)
        m_edit->setModified(typed);
}

bool FieldEditor::isEditReadOnly() const {
    if (m_memo)
        return m_memo->isReadOnly();
    return !m_edit || m_edit->isReadOnly();
}

void FieldEditor::refresh() {
    m_busy = true;
    const bool hidden = m_controller.isHidden(m_name);
    const bool readOnly = m_controller.isReadOnly(m_name);
    m_label->setVisible(!hidden);
    widget()->setVisible(!hidden);
    if (m_check) {
        m_check->setChecked(m_controller.value(m_name).toInt() != 0);
        m_check->setEnabled(!readOnly);
    } else if (m_combo) {
        const QVariant code = m_controller.value(m_name);
        m_combo->clear();
        m_combo->addItem(QString(), QString());
        // Fixed choices are few and named: the names show, the code is what is stored.
        for (const LookupChoice& c : m_controller.lookupChoices(m_name))
            m_combo->addItem(c.text.isEmpty() ? c.code.toString() : c.text, c.code.toString());
        m_combo->setCurrentIndex(qMax(0, m_combo->findData(code.toString())));
        m_combo->setEnabled(!readOnly);
    } else if (m_memo) {
        // A text typed and not yet handed over (or refused) stays until it is.
        if (!m_memo->document()->isModified()) {
            const QString stored = m_controller.text(m_name);
            if (m_memo->toPlainText() != stored)
                m_memo->setPlainText(stored);
            m_memo->document()->setModified(false);
        }
    } else if (!m_edit->isModified()) {
        // A text typed and not yet handed over (or refused) stays until it is.
        const bool masked = m_controller.isMasked(m_name);
        m_edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
        m_edit->setText(m_controller.text(m_name));
        m_edit->setCursorPosition(0); // a long value shows its beginning
        m_edit->setModified(false);
    }
    if (m_description)
        m_description->setText(m_controller.lookupText(m_name, m_controller.value(m_name)));
    if (m_box) {
        for (QToolButton* b : m_box->findChildren<QToolButton*>())
            b->setEnabled(!readOnly);
    }
    if (m_memo && m_memo->isReadOnly() != readOnly) {
        m_memo->setReadOnly(readOnly);
        QPalette p = m_memo->palette();
        p.setColor(QPalette::Base,
                   readOnly ? p.color(QPalette::Window) : QPalette().color(QPalette::Base));
        m_memo->setPalette(p);
    }
    if (m_edit && m_edit->isReadOnly() != readOnly) {
        // A field that cannot be typed into looks it: the window's colour behind the text.
        m_edit->setReadOnly(readOnly);
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Base,
                   readOnly ? p.color(QPalette::Window) : QPalette().color(QPalette::Base));
        m_edit->setPalette(p);
    }
    m_busy = false;
}

void FieldEditor::discard() {
    setTyped(false);
    refresh();
}

bool FieldEditor::openCalendar() {
    const FieldDef* f = m_controller.anyField(m_name);
    if (!m_edit || !f || f->type != FieldType::Date || m_edit->isReadOnly())
        return false;
    QDate start;
    try {
        start = parseFieldText(*f, m_edit->text()).toDate();
    } catch (const Error&) {
        // A date typed half-way: the calendar opens on today.
    }
    m_searching = true;
    const auto picked = pickDate(start, m_edit);
    m_searching = false;
    m_edit->setFocus();
    if (!picked)
        return true;
    m_edit->setText(formatFieldText(*f, *picked));
    m_edit->setModified(true);
    commit();
    return true;
}

bool FieldEditor::eventFilter(QObject* watched, QEvent* event) {
    if (m_memo && watched == m_memo && event->type() == QEvent::FocusOut)
        commit();
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        isSearchKey(static_cast<QKeyEvent*>(event)) && (m_box ? openSearch() : openCalendar()))
        return true;
    return QObject::eventFilter(watched, event);
}

bool FieldEditor::commit() {
    if ((!m_edit && !m_memo) || m_busy || m_searching || isEditReadOnly())
        return true;
    const QString typed = typedText();
    if (typed == m_controller.text(m_name)) {
        setTyped(false);
        return true;
    }
    m_busy = true;
    const bool ok = m_controller.trySetText(m_name, typed);
    m_busy = false;
    if (!ok) {
        focusWidget()->setFocus();
        return false;
    }
    setTyped(false);
    refresh();
    return true;
}

} // namespace arv
