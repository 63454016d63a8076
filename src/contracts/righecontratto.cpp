/*
 * Keeps a contract's rows as an editable copy: the fields come from the ContrattiR record with
 * decimals by kind, text lengths and key flags. carica loads the rows and records the highest
 * KContrattiR and NumOrdine. aggiungi numbers new rows from that counter, and nuovoNumOrdine hands
 * out order numbers in steps of 1024 above the highest seen. riga and tutte turn the copy's values
 * back into records.
 */
#include "righecontratto.h"

namespace arv {

namespace {

/// Number format of a decimal row field, by the kind of number it holds.
int formatoDi(const QString& name) {
    // A leading underscore is dropped, so display fields format like stored ones: "_PrezzoNetto"
    // is read as a price.
    const QString n = name.startsWith(QLatin1Char('_')) ? name.mid(1) : name;
    if (n.startsWith(QLatin1String("ControVal")))
        return formato::kValoreConto;
    if (n.startsWith(QLatin1String("Importo")))
        return formato::kImporto;
    if (n.startsWith(QLatin1String("Prezzo")) || n == QLatin1String("ValCopieUt"))
        return formato::kPrezzo;
    if (n.startsWith(QLatin1String("Sconto")))
        return formato::kPercentuale;
    if (n == QLatin1String("Cambio"))
        return 6;
    return formato::kQuantita;
}

} // namespace

RigheContratto::RigheContratto(const ParametriImporti& p) : m_copia(campi(p)) {
}

FieldSet RigheContratto::campi(const ParametriImporti& p) {
    // Each decimal field's decimals come from the amount parameters, by the kind formatoDi picks
    // from its name.
    FieldSet fields = campiDaRecord<ContrattiR>(
        [&p](const QString& name) { return p.GetDecimali(formatoDi(name)); });
    // The texts' sizes, as the table declares them, so that a typed value too long is refused
    // with a message rather than by the database.
    const struct {
        const char* name;
        int length;
    } lengths[] = {{"IdContoTp", 2},
                   {"IdConto", 8},
                   {"IdProdotto", 22},
                   {"DsCodProdotto", 22},
                   {"Descrizione", 60},
                   {"IdUm", 3},
                   {"IdDivisa", 3},
                   {"IdIva", 3},
                   {"IdTipoRicavo", 3},
                   {"IdContoRicavoTp", 2},
                   {"IdContoRicavo", 8},
                   {"IdContoCCR", 15},
                   {"IdVoceCR", 15},
                   {"IdAgente1", 3},
                   {"IdAgente2", 3},
                   {"IdProgetto", 15},
                   {"IdCommessa", 15},
                   {"IdRigaFrazionata", 30},
                   {"MatricolaProduttore", 40},
                   {"CodInterno", 40}};
    // Names absent from the record's fields are skipped.
    for (const auto& l : lengths)
        if (FieldDef* f = fields.find(QString::fromLatin1(l.name)))
            f->length = l.length;
    for (const char* key : {"KContrattiR", "KContrattiT"}) {
        if (FieldDef* f = fields.find(QString::fromLatin1(key))) {
            // Both counters are read-only, but only KContrattiR is the row's key.
            f->key = QLatin1String(key) == QLatin1String("KContrattiR");
            f->readOnly = true;
        }
    }
    return fields;
}

void RigheContratto::carica(const QList<ContrattiR>& righe) {
    QList<QVariantMap> values;
    m_contaRighe = 0;
    m_maxNumOrdine = 0;
    for (const ContrattiR& r : righe) {
        values.append(valoriDaRecord(r));
        // Tracks the highest KContrattiR, not the row count, so added rows get numbers above every
        // loaded one; with no rows the first added row gets 1.
        m_contaRighe = qMax(m_contaRighe, r.KContrattiR);
        m_maxNumOrdine = qMax(m_maxNumOrdine, r.NumOrdine);
    }
    m_copia.load(values);
}

ContrattiR RigheContratto::riga(int i) const {
    return recordDaValori<ContrattiR>(m_copia.values(i));
}

void RigheContratto::aggiorna(int i, const ContrattiR& riga) {
    const QVariantMap now = m_copia.values(i);
    const QVariantMap next = valoriDaRecord(riga);
    // Only fields whose value differs by sameFieldValue are set; unchanged ones are left
    // untouched.
    for (const FieldDef& f : m_copia.fields()) {
        const QVariant v = next.value(f.name);
        if (!sameFieldValue(f, now.value(f.name), v))
            m_copia.setValue(i, f.name, v);
    }
}

int RigheContratto::aggiungi(ContrattiR riga) {
    riga.KContrattiR = ++m_contaRighe;
    m_maxNumOrdine = qMax(m_maxNumOrdine, riga.NumOrdine);
    return m_copia.append(valoriDaRecord(riga));
}

QList<ContrattiR> RigheContratto::tutte() const {
    QList<ContrattiR> out;
    for (const EditingCopy::Row& r : m_copia.allRows())
        out.append(recordDaValori<ContrattiR>(r.values));
    return out;
}

// A linear scan returning -1 when no row has that key. The value is read through Decimal because
// the copy may hold it as a decimal.
int RigheContratto::indiceDi(int kContrattiR) const {
    for (int i = 0; i < count(); ++i)
        if (Decimal::fromVariant(m_copia.value(i, QStringLiteral("KContrattiR"))).toLongLong() ==
            kContrattiR)
            return i;
    return -1;
}

int RigheContratto::nuovoNumOrdine() {
    // Integer ceiling of a non-negative number: (x + 1023) / 1024.
    const int blocchi = (qMax(0, m_maxNumOrdine) + 1023) / 1024;
    m_maxNumOrdine = (blocchi + 1) * 1024;
    return m_maxNumOrdine;
}

} // namespace arv
