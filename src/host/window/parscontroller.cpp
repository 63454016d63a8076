/*
 * Implements the run cycle of the parameter-and-batch windows and of their two-page variant.
 * TFDBChildPars registers "Esegui" and "Interrompi"; runGuarded runs the work against the shared
 * RunLog, turns SilentAbort and Error into error lines, and signals stateChanged before and after.
 * TFDBChildParsPage keeps the second page in an EditingCopy whose first column is the FlSeleziona
 * flag. Its "Avanti" fills that copy through loadSelection, and its isActionEnabled ties every
 * action to the current page and to whether a run is going on.
 */
#include "parscontroller.h"

#include "platform/decimal.h"
#include "platform/error.h"

namespace arv {

TFDBChildPars::TFDBChildPars(const FieldSet& parameters, QObject* parent)
    : WindowController(parent) {
    setRecordFields(parameters);
    const QString run = QStringLiteral("run");
    addAction({QStringLiteral("Esegui"), QStringLiteral("Esegui"), run, QStringLiteral("F9"),
               QStringLiteral("run")},
              [this] { runBatch(); });
    addAction({QStringLiteral("Interrompi"), QStringLiteral("Interrompi"), run,
               QStringLiteral("Ctrl+Break"), QStringLiteral("stop")},
              [this] { cancelRun(); });
}

bool TFDBChildPars::isActionEnabled(const QString& name) const {
    const ActionDef* a = findAction(name);
    if (!a)
        return false;
    // "Interrompi" is the one action enabled during a run; all the others, "Esegui" included, only
    // when idle.
    if (a->name == QLatin1String("Interrompi"))
        return m_running;
    if (a->name == QLatin1String("Esegui"))
        return !m_running;
    return !m_running;
}

QString TFDBChildPars::stateText() const {
    if (m_running)
        return QStringLiteral("Elaborazione in corso");
    if (!m_ran)
        return QStringLiteral("Pronto");
    // For example, "Elaborazione terminata: 12 risultati, 1 errori", with ", 2 avvisi" appended
    // only when there are warnings.
    QString testo = QStringLiteral("Elaborazione terminata: %1 risultati, %2 errori")
                        .arg(m_log.results().size())
                        .arg(m_log.errorCount());
    if (m_log.warningCount() > 0)
        testo += QStringLiteral(", %1 avvisi").arg(m_log.warningCount());
    return testo;
}

void TFDBChildPars::runBatch() {
    // These checks run outside runGuarded, so what they throw reaches the caller instead of the
    // log, and the previous run's lines stay untouched.
    checkRecord();
    validateParameters();
    // The log is cleared only here, so a new run shows only its own lines; runFurther appends to
    // them instead.
    m_log.clear();
    runGuarded([this](RunLog& log) { esegui(log); });
}

void TFDBChildPars::runFurther(const std::function<void(RunLog&)>& work) {
    if (m_running)
        throw UserError(QStringLiteral("Elaborazione in corso"));
    // Clears a stop asked during the earlier run, so it does not end this step at once.
    m_log.clearCancel();
    runGuarded(work);
}

void TFDBChildPars::runGuarded(const std::function<void(RunLog&)>& work) {
    m_running = true;
    // m_ran is set before the work, so a run that fails still counts as a run for stateText and
    // lastRunFailed.
    m_ran = true;
    Q_EMIT stateChanged();
    try {
        work(m_log);
    } catch (const SilentAbort&) {
        m_log.error(stoppedText());
    } catch (const Error& e) {
        m_log.error(e.text());
    }
    // A stop noticed without SilentAbort still gets the stop line, but never twice, because a
    // SilentAbort has already added it.
    if (m_log.cancelRequested() && !m_log.errors().contains(stoppedText()))
        m_log.error(stoppedText());
    // Reset and signalled last, so views re-reading isActionEnabled see "Esegui" enabled again.
    m_running = false;
    Q_EMIT stateChanged();
}

TFDBChildParsPage::TFDBChildParsPage(const FieldSet& parameters, const FieldSet& selection,
                                     QObject* parent)
    : TFDBChildPars(parameters, parent) {
    // The flag column goes first with default 1, so every loaded item starts ticked.
    FieldSet cols{FieldDef{.name = QStringLiteral("FlSeleziona"),
                           .caption = QStringLiteral("Sel."),
                           .type = FieldType::Flag,
                           .defaultValue = 1}};
    for (const FieldDef& f : selection)
        cols.append(f);
    m_selection = EditingCopy(cols);
    const QString rows = QStringLiteral("rows");
    addAction({QStringLiteral("SelTutti"), QStringLiteral("Sel. Tutti"), rows},
              [this] { selectAll(true); });
    addAction({QStringLiteral("DeselTutti"), QStringLiteral("Desel. Tutti"), rows},
              [this] { selectAll(false); });
    const QString pages = QStringLiteral("pages");
    addAction({QStringLiteral("Indietro"), QStringLiteral("Indietro"), pages,
               QStringLiteral("Alt+Left"), QStringLiteral("previous")},
              [this] {
                  // Going back keeps the loaded selection; "Avanti" reloads it anyway from the
                  // current parameters.
                  m_page = 0;
                  Q_EMIT recordChanged();
              });
    addAction({QStringLiteral("Avanti"), QStringLiteral("Avanti"), pages,
               QStringLiteral("Alt+Right"), QStringLiteral("next")},
              [this] {
                  checkRecord();
                  validateParameters();
                  // The item list is rebuilt on each "Avanti": items that lack the flag get it
                  // ticked, and the current row is the first item, or -1 when there are none.
                  QList<QVariantMap> items = loadSelection();
                  for (QVariantMap& item : items)
                      if (!item.contains(QStringLiteral("FlSeleziona")))
                          item.insert(QStringLiteral("FlSeleziona"), 1);
                  m_selection.load(items);
                  m_currentRow = m_selection.count() > 0 ? 0 : -1;
                  m_page = 1;
                  Q_EMIT rowsChanged();
                  Q_EMIT recordChanged();
              });
}

bool TFDBChildParsPage::isActionEnabled(const QString& name) const {
    const ActionDef* a = findAction(name);
    if (!a)
        return false;
    // "Esegui" needs the second page as well as an idle window, so a run always follows a loaded
    // selection.
    if (a->name == QLatin1String("Esegui"))
        return m_page == 1 && TFDBChildPars::isActionEnabled(name);
    if (a->name == QLatin1String("Avanti"))
        return m_page == 0 && !isRunning();
    if (a->name == QLatin1String("Indietro"))
        return m_page == 1 && !isRunning();
    // "Sel. Tutti" and "Desel. Tutti" also need at least one item on the page.
    if (a->group == QLatin1String("rows"))
        return m_page == 1 && !isRunning() && m_selection.count() > 0;
    return TFDBChildPars::isActionEnabled(name);
}

QVariant TFDBChildParsPage::rowValue(int row, const QString& field) const {
    return m_selection.value(row, field);
}

bool TFDBChildParsPage::selectRow(int row) {
    if (row < 0 || row >= m_selection.count())
        return false;
    m_currentRow = row;
    Q_EMIT rowsChanged();
    return true;
}

bool TFDBChildParsPage::isRowReadOnly(const QString& field) const {
    // Only the flag column is editable; its name is matched without case.
    return field.compare(QLatin1String("FlSeleziona"), Qt::CaseInsensitive) != 0;
}

void TFDBChildParsPage::setRowValue(const QString& field, const QVariant& value) {
    if (m_currentRow < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    if (isRowReadOnly(field))
        throw UserError(QStringLiteral("Il campo \"%1\" non è modificabile").arg(field));
    m_selection.setValue(m_currentRow, field, value);
    Q_EMIT rowsChanged();
}

void TFDBChildParsPage::selectAll(bool on) {
    // One change signal for the whole page, not one per item.
    for (int i = 0; i < m_selection.count(); ++i)
        m_selection.setValue(i, QStringLiteral("FlSeleziona"), on ? 1 : 0);
    Q_EMIT rowsChanged();
}

void TFDBChildParsPage::setSelectionNames(const QString& one, const QString& many,
                                          const QString& amountField) {
    m_one = one;
    m_many = many;
    m_amountField = amountField;
}

QString TFDBChildParsPage::selectionSummary() const {
    int n = 0;
    Decimal total;
    for (int i = 0; i < m_selection.count(); ++i) {
        // Only ticked rows count. With the default names, one ticked row reads "1 riga
        // selezionata"; the amount is appended only when setSelectionNames gave an amount field.
        if (m_selection.value(i, QStringLiteral("FlSeleziona")).toInt() == 0)
            continue;
        ++n;
        if (!m_amountField.isEmpty())
            total += Decimal::fromVariant(m_selection.value(i, m_amountField));
    }
    QString text = QStringLiteral("%1 %2").arg(n).arg(n == 1 ? m_one : m_many);
    if (!m_amountField.isEmpty())
        text += QStringLiteral(", € ") + total.toItalian(2);
    return text;
}

QList<QVariantMap> TFDBChildParsPage::selectedRows() const {
    QList<QVariantMap> out;
    for (int i = 0; i < m_selection.count(); ++i)
        if (m_selection.value(i, QStringLiteral("FlSeleziona")).toInt() != 0)
            out << m_selection.values(i);
    return out;
}

} // namespace arv
