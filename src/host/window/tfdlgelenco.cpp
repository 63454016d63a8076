/*
 * Offers a read-only pick list in a dialog. The constructor turns the given columns into a
 * read-only field set with the key column hidden. caricaQuery reads an executed query into it and
 * makes the first row current, and selectRow moves the current row. rigaCorrente returns the
 * current row's values, or refuses with a UserError when there is none.
 */
#include "tfdlgelenco.h"

#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

FieldSet colonneSolaLettura(const QList<FieldDef>& colonne, const QString& chiave) {
    FieldSet out;
    for (FieldDef f : colonne) {
        f.readOnly = true;
        // The key column is matched by exact, case-sensitive name.
        f.hidden = f.name == chiave;
        out.append(f);
    }
    return out;
}

} // namespace

TfdlgElenco::TfdlgElenco(const QList<FieldDef>& colonne, const QString& chiave, QObject* parent)
    : TfdlgBase(FieldSet{}, parent), m_righe(colonneSolaLettura(colonne, chiave)) {}

QVariant TfdlgElenco::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TfdlgElenco::selectRow(int row) {
    // A row out of range leaves the current one unchanged and emits nothing.
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    Q_EMIT rowsChanged();
    return true;
}

void TfdlgElenco::caricaQuery(SqlQuery& q) {
    QList<QVariantMap> righe;
    while (q.next()) {
        QVariantMap r;
        for (const FieldDef& f : m_righe.fields()) {
            // Integer, Date and Decimal columns use their typed readers; every other type is read
            // as text.
            switch (f.type) {
            case FieldType::Integer:
                r.insert(f.name, q.integer(f.name));
                break;
            case FieldType::Date:
                r.insert(f.name, q.date(f.name));
                break;
            case FieldType::Decimal:
                r.insert(f.name, QVariant::fromValue(q.decimal(f.name)));
                break;
            default:
                r.insert(f.name, q.text(f.name));
                break;
            }
        }
        righe.append(r);
    }
    m_righe.load(righe);
    // An empty result leaves no current row, so rigaCorrente refuses.
    m_corrente = righe.isEmpty() ? -1 : 0;
    Q_EMIT rowsChanged();
}

QVariantMap TfdlgElenco::rigaCorrente(const QString& nessuna) const {
    if (m_corrente < 0)
        throw UserError(nessuna);
    return m_righe.values(m_corrente);
}

} // namespace arv
