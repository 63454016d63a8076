#pragma once

#include "contrattirecords.h"
#include "host/window/editingcopy.h"
#include "importicontratto.h"

#include <QList>
#include <QVariantMap>
#include <functional>

namespace arv {

/// A record's fields as window values, by the field table's names.
template <class T> QVariantMap valoriDaRecord(const T& record) {
    QVariantMap out;
    for (const RecordField<T>& f : T::fields())
        out.insert(f.name, f.get(record));
    return out;
}

/// A record from window values; a value missing or null empties its field. Whole numbers are
/// read through Decimal, so a value typed as text or as a number of another type still counts.
template <class T> T recordDaValori(const QVariantMap& values) {
    T r;
    for (const RecordField<T>& f : T::fields()) {
        const QVariant v = values.value(f.name);
        if (!v.isValid() || v.isNull())
            f.set(r, QVariant());
        else if (f.kind == FieldKind::Integer)
            f.set(r, static_cast<int>(Decimal::fromVariant(v).toLongLong()));
        else
            f.set(r, v);
    }
    return r;
}

/// The window fields of a record's field table: texts, whole numbers, decimals and dates;
/// "_" fields are calculated (shown, never written). `decimali` gives a decimal field's
/// fractional digits by name.
template <class T> FieldSet campiDaRecord(const std::function<int(const QString&)>& decimali = {}) {
    QList<FieldDef> out;
    for (const RecordField<T>& f : T::fields()) {
        FieldDef d;
        d.name = f.name;
        d.caption = f.name;
        d.calculated = f.name.startsWith(QLatin1Char('_'));
        d.readOnly = d.calculated;
        switch (f.kind) {
        case FieldKind::Decimal:
            d.type = FieldType::Decimal;
            d.decimals = decimali ? decimali(f.name) : 2;
            break;
        case FieldKind::Date:
        case FieldKind::DateTime:
            d.type = FieldType::Date;
            break;
        case FieldKind::Text:
        case FieldKind::Char:
            d.type = FieldType::Text;
            break;
        default:
            d.type = FieldType::Integer;
            d.defaultValue = 0;
            break;
        }
        out.append(d);
    }
    return FieldSet(out);
}

/// The rows of one contract being edited: an editing copy of PAST_ContrattiR rows with their
/// `Stato`, and the window's counters: `ContaRighe`, the highest row key used (a new row takes
/// the next one as its provisional key until it is saved), and `MaxNumOrdine`.
class RigheContratto {
public:
    explicit RigheContratto(const ParametriImporti& p = {});

    /// The row fields, decimals from the host's number formats.
    static FieldSet campi(const ParametriImporti& p);

    /// Replaces the rows with stored ones (all Loaded); the counters take their highest values.
    void carica(const QList<ContrattiR>& righe);
    /// Visible rows (not deleted).
    int count() const { return m_copia.count(); }
    ContrattiR riga(int i) const;
    Stato stato(int i) const { return m_copia.stato(i); }
    /// Writes the fields that differ, so that a row given back its loaded values is Loaded again.
    void aggiorna(int i, const ContrattiR& riga);
    /// Appends a New row under the next provisional key (its `KContrattiR`); returns its index.
    int aggiungi(ContrattiR riga);
    /// Removes a row: a new one vanishes, a stored one is marked deleted.
    void elimina(int i) { m_copia.remove(i); }
    /// Every row, deleted ones included, in order (what a save writes).
    QList<ContrattiR> tutte() const;
    /// The index of the visible row with this key, -1 when none.
    int indiceDi(int kContrattiR) const;

    int contaRighe() const { return m_contaRighe; }
    int maxNumOrdine() const { return m_maxNumOrdine; }
    /// The order number of a new row: (ceil(MaxNumOrdine / 1024) + 1) x 1024, which becomes the
    /// new MaxNumOrdine (0 -> 1024, 1024 -> 2048, 1500 -> 3072).
    int nuovoNumOrdine();

    EditingCopy& copia() { return m_copia; }
    const EditingCopy& copia() const { return m_copia; }

private:
    EditingCopy m_copia;
    int m_contaRighe = 0;
    int m_maxNumOrdine = 0;
};

} // namespace arv
