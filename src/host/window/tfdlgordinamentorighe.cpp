/*
 * Implements the row-ordering dialog: the rows sit in a list whose order is the working order, and
 * m_corrente is the index of the current row in that list. Four actions in the "rows" group move
 * the current row by calling sposta with a direction code, and isActionEnabled greys them out at
 * the ends of the list. conferma saves the ids into m_ordine, and ordinaRighe wraps the dialog in
 * presentaDialogo so that the callback receives those ids. The dialog's own record has no fields;
 * only the row columns, made read-only, are shown.
 */
#include "tfdlgordinamentorighe.h"

#include "platform/error.h"

namespace arv {

namespace {

// Each column becomes read-only and not required, so the grid cannot edit a cell and no required
// rule can refuse a row that is only being moved.
FieldSet soloLettura(const FieldSet& colonne) {
    FieldSet out;
    for (FieldDef f : colonne) {
        f.readOnly = true;
        f.required = false;
        out.append(f);
    }
    return out;
}

/// Text columns from their names and captions; a description gets room, a code does not.
FieldSet colonneDiTesto(const QString& colonne, const QStringList& didascalie) {
    // Empty segments are skipped, so "A;;B" gives two columns and the captions pair with the names
    // that remain. A missing caption comes back empty from value(i), and the name then stands in
    // for it. For example, "IdProdotto;Descrizione" gives widths 14 and 50.
    FieldSet out;
    const QStringList nomi = colonne.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < nomi.size(); ++i) {
        const QString nome = nomi.at(i).trimmed();
        const QString didascalia = didascalie.value(i).trimmed();
        const bool descrizione = nome.startsWith(QLatin1String("Descr"), Qt::CaseInsensitive) ||
                                 nome.startsWith(QLatin1String("Ds"), Qt::CaseInsensitive);
        out.append(FieldDef{.name = nome,
                            .caption = didascalia.isEmpty() ? nome : didascalia,
                            .width = descrizione ? 50 : 14});
    }
    return out;
}

} // namespace

// The base gets an empty FieldSet because everything shows through the row overrides. An empty
// list starts with m_corrente at -1, which disables every move.
TfdlgOrdinamentoRighe::TfdlgOrdinamentoRighe(const FieldSet& colonne, QList<RigaDaOrdinare> righe,
                                             QObject* parent)
    : TfdlgBase(FieldSet(), parent), m_colonne(soloLettura(colonne)), m_righe(std::move(righe)) {
    setCaption(QStringLiteral("Ordinamento righe"));
    m_corrente = m_righe.isEmpty() ? -1 : 0;
    aggiungiAzioni();
}

TfdlgOrdinamentoRighe::TfdlgOrdinamentoRighe(const QString& colonne, const QStringList& didascalie,
                                             QList<RigaDaOrdinare> righe, QObject* parent)
    : TfdlgOrdinamentoRighe(colonneDiTesto(colonne, didascalie), std::move(righe), parent) {
}

// The direction codes are -2 and 2 for top and bottom, and -1 and 1 for one step, as sposta reads
// them. verso is copied into each lambda so that each action keeps its own direction.
void TfdlgOrdinamentoRighe::aggiungiAzioni() {
    const QString rows = QStringLiteral("rows");
    const struct {
        const char* nome;
        const char* tasti;
        const char* icona;
        int verso;
    } azioni[] = {{"Primo", "Ctrl+Home", "first", -2},
                  {"Su", "Ctrl+Up", "up", -1},
                  {"Giu", "Ctrl+Down", "down", 1},
                  {"Ultimo", "Ctrl+End", "last", 2}};
    for (const auto& a : azioni) {
        const int verso = a.verso;
        addAction({QString::fromLatin1(a.nome), QString::fromLatin1(a.nome), rows,
                   QString::fromLatin1(a.tasti), QString::fromLatin1(a.icona)},
                  [this, verso] { sposta(verso); });
    }
}

// Column names are matched without case by a linear scan. An out-of-range row or an unknown column
// gives an invalid QVariant.
QVariant TfdlgOrdinamentoRighe::rowValue(int row, const QString& field) const {
    if (row < 0 || row >= m_righe.size())
        return {};
    const QVariantMap& r = m_righe.at(row).valori;
    for (auto it = r.constBegin(); it != r.constEnd(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

bool TfdlgOrdinamentoRighe::selectRow(int row) {
    if (row < 0 || row >= m_righe.size())
        return false;
    m_corrente = row;
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
    return true;
}

bool TfdlgOrdinamentoRighe::isActionEnabled(const QString& name) const {
    const ActionDef* a = findAction(name);
    if (a && a->group == QLatin1String("rows")) {
        // Nothing moves up from the top or down from the bottom.
        const bool suVersoAlto =
            a->name == QLatin1String("Primo") || a->name == QLatin1String("Su");
        if (m_corrente < 0)
            return false;
        // For example, with 3 rows and the current row at 2, "Primo" and "Su" are enabled (2 > 0)
        // while "Giu" and "Ultimo" are not (2 < 2 is false).
        return suVersoAlto ? m_corrente > 0 : m_corrente < m_righe.size() - 1;
    }
    return TfdlgBase::isActionEnabled(name);
}

void TfdlgOrdinamentoRighe::sposta(int verso) {
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    const int ultimo = static_cast<int>(m_righe.size()) - 1;
    // For example, with 5 rows (ultimo 4) and the current row at 3: verso 1 gives qBound(0, 4, 4)
    // = 4, -1 gives 2, -2 gives 0 and 2 gives 4. QList::move shifts the rows in between, so the
    // moved row stays current at dove.
    const int dove = verso == -2 ? 0 : verso == 2 ? ultimo : qBound(0, m_corrente + verso, ultimo);
    // No move means no signals, so views do not refresh for nothing.
    if (dove == m_corrente)
        return;
    m_righe.move(m_corrente, dove);
    m_corrente = dove;
    Q_EMIT rowsChanged();
    Q_EMIT stateChanged();
}

QVariantList TfdlgOrdinamentoRighe::ordineAttuale() const {
    QVariantList out;
    for (const RigaDaOrdinare& r : m_righe)
        out << r.id;
    return out;
}

// A snapshot taken at confirmation; ordine() hands it out only once the dialog is accepted.
void TfdlgOrdinamentoRighe::conferma() {
    m_ordine = ordineAttuale();
}

void ordinaRighe(const QString& colonne, const QStringList& didascalie, QList<RigaDaOrdinare> righe,
                 std::function<void(const QVariantList& ordine)> confermato) {
    presentaDialogo(std::make_unique<TfdlgOrdinamentoRighe>(colonne, didascalie, std::move(righe)),
                    [confermato = std::move(confermato)](TfdlgBase& d) {
                        // The callback may be an empty std::function, so it is tested first. The
                        // cast holds because the dialog handed to presentaDialogo is a
                        // TfdlgOrdinamentoRighe.
                        if (confermato)
                            confermato(static_cast<TfdlgOrdinamentoRighe&>(d).ordine());
                    });
}

} // namespace arv
