/*
 * Builds the contract window's small dialogs. One is a notes dialog with one memo field per note.
 * The others are read-only lists (values per period, allowance situation, a row's renewal history,
 * rows in order) computed from ContrattiT and ContrattiR records. Each list factory turns the
 * records into maps of column name to value, builds read-only column fields, and passes both to
 * the TFVeskViewDElencoContratto constructor. That dialog has no fields of its own and answers
 * rowValue from the maps. The notes dialog fills its fields when constructed, and conferma copies
 * them into m_note.
 */
#include "dialoghicontratto.h"

#include "contracts/ui/finestretabellecontratti.h"
#include "core/dmivesk.h"
#include "core/modulo.h"

#include <algorithm>

namespace arv {

// Pairs of field name and title, in the order the memo fields are shown.
QList<TFVeskViewDNoteContratto::Nota> TFVeskViewDNoteContratto::noteTesta() {
    return {{"Note", "Note Contratto"}, {"NoteAnnullamento", "Motivazione annullamento"}};
}

QList<TFVeskViewDNoteContratto::Nota> TFVeskViewDNoteContratto::noteRiga() {
    return {{"Note01", "Note riga"}, {"Note02", "Note aggiuntive fatture"}};
}

namespace {

FieldSet campiNote(const QList<TFVeskViewDNoteContratto::Nota>& note) {
    QList<FieldDef> out;
    for (const auto& n : note)
        out << memoField(n.campo, n.titolo);
    return FieldSet(out);
}

} // namespace

TFVeskViewDNoteContratto::TFVeskViewDNoteContratto(const QString& titolo,
                                                   const QList<Nota>& note,
                                                   const QVariantMap& valori, QObject* parent)
    : TfdlgBase(campiNote(note), parent) {
    setCaption(titolo);
    // A note missing from valori starts as an empty string, since QVariant::toString of an invalid
    // value is empty.
    for (const auto& n : note) {
        const QString c = QString::fromLatin1(n.campo);
        putValue(c, valori.value(c).toString());
    }
}

void TFVeskViewDNoteContratto::conferma() {
    // Cleared first, so m_note holds exactly the dialog's current fields, each keyed by its field
    // name.
    m_note.clear();
    for (const FieldDef& f : fields())
        m_note.insert(f.name, value(f.name).toString());
}

TFVeskViewDElencoContratto::TFVeskViewDElencoContratto(const QString& titolo,
                                                       const FieldSet& colonne,
                                                       QList<QVariantMap> righe, QObject* parent)
    : TfdlgBase(FieldSet(), parent), m_colonne(colonne), m_righe(std::move(righe)) {
    setCaption(titolo);
}

QVariant TFVeskViewDElencoContratto::rowValue(int row, const QString& field) const {
    // A row out of range gives an invalid QVariant. The key is searched linearly and ignoring
    // case, so "dadata" finds "DaData", and the first match wins.
    if (row < 0 || row >= m_righe.size())
        return {};
    const QVariantMap& r = m_righe.at(row);
    for (auto it = r.constBegin(); it != r.constEnd(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

namespace {

QVariant importo(const Decimal& d) {
    return QVariant::fromValue(d);
}

FieldDef solaLettura(FieldDef f) {
    f.readOnly = true;
    return f;
}

} // namespace

std::unique_ptr<TFVeskViewDElencoContratto> TFVeskViewDElencoContratto::valori(
    const ContrattiT& testa, const QList<ContrattiR>& righe, int decimali) {
    // ultima is the later of the head's DataScadenza and every valid row AData. The periods stop
    // once they reach it.
    QDate ultima = testa.DataScadenza;
    for (const ContrattiR& r : righe)
        if (r.AData.isValid() && (!ultima.isValid() || r.AData > ultima))
            ultima = r.AData;
    QList<QVariantMap> out;
    QDate inizio = testa.Data;
    // At most one period per unit over a century: a wrong duration cannot loop.
    for (int n = 0; inizio.isValid() && n < 40000; ++n) {
        // With Durata 0 or less, the period runs straight to ultima, so there is a single period
        // from Data to ultima.
        QDate fine = testa.Durata > 0
                         ? DMIVESK().VESK_CalcolaScandenza(testa.FlGi_Me_An, 1, testa.Durata, inizio)
                         : ultima;
        // A missing end, or one before the start, is replaced by ultima when that is not before
        // the start, else by the start itself, giving a one-day period.
        if (!fine.isValid() || fine < inizio)
            fine = ultima.isValid() && ultima >= inizio ? ultima : inizio;
        QDate massima;
        Decimal totale;
        int quante = 0;
        // A row counts in the period that contains its DaData. Rows without a valid DaData, or
        // starting before Data or after the last period, are never counted.
        for (const ContrattiR& r : righe) {
            if (!r.DaData.isValid() || r.DaData < inizio || r.DaData > fine)
                continue;
            ++quante;
            totale += r.ControValoreNN;
            if (r.AData.isValid() && (!massima.isValid() || r.AData > massima))
                massima = r.AData;
        }
        out << QVariantMap{{QStringLiteral("DaData"), inizio},
                           {QStringLiteral("AData"), fine},
                           {QStringLiteral("MaxAData"), massima},
                           {QStringLiteral("Righe"), quante},
                           {QStringLiteral("ControValoreNN"), importo(totale)}};
        // With no valid ultima there is exactly one period. Otherwise the next one starts the day
        // after fine, so periods never overlap. An invalid Data yields no periods at all.
        if (!ultima.isValid() || fine >= ultima)
            break;
        inizio = fine.addDays(1);
    }
    const FieldSet colonne{solaLettura(dateField("DaData", "Dal")),
                           solaLettura(dateField("AData", "Al")),
                           solaLettura(dateField("MaxAData", "Fine ultima riga")),
                           solaLettura(integerField("Righe", "Righe")),
                           solaLettura(decimalField("ControValoreNN", "Valore", decimali))};
    return std::make_unique<TFVeskViewDElencoContratto>(QStringLiteral("Valori"), colonne, out);
}

std::unique_ptr<TFVeskViewDElencoContratto> TFVeskViewDElencoContratto::monte(
    const QList<ContrattiR>& righe, int decimali) {
    QList<QVariantMap> out;
    for (const ContrattiR& r : righe) {
        // Rows with FlCopie 0 carry no allowance and are left out.
        if (r.FlCopie == 0)
            continue;
        // An hours allowance counts hours, any other allowance the row's own quantity.
        const Decimal concesso = r.FlCopie == 3 ? r.QtaMonteOre : r.Quantita;
        out << QVariantMap{{QStringLiteral("NumOrdine"), r.NumOrdine},
                           {QStringLiteral("Descrizione"), r.Descrizione},
                           {QStringLiteral("DaData"), r.DaData},
                           {QStringLiteral("AData"), r.AData},
                           {QStringLiteral("FlCopie"), r.FlCopie},
                           {QStringLiteral("Concesso"), importo(concesso)},
                           {QStringLiteral("QtaCopieUt"), importo(r.QtaCopieUt)},
                           {QStringLiteral("Residuo"), importo(concesso - r.QtaCopieUt)},
                           {QStringLiteral("ValCopieUt"), importo(r.ValCopieUt)}};
    }
    const FieldSet colonne{solaLettura(integerField("NumOrdine", "Ordine")),
                           solaLettura(textField("Descrizione", "Descrizione", 60)),
                           solaLettura(dateField("DaData", "Dal")),
                           solaLettura(dateField("AData", "Al")),
                           solaLettura(integerField("FlCopie", "Tipo monte")),
                           solaLettura(decimalField("Concesso", "Concesso", 3)),
                           solaLettura(decimalField("QtaCopieUt", "Utilizzato", 3)),
                           solaLettura(decimalField("Residuo", "Residuo", 3)),
                           solaLettura(decimalField("ValCopieUt", "Valore utilizzato", decimali))};
    return std::make_unique<TFVeskViewDElencoContratto>(
        QStringLiteral("Situazione monte copie / ore"), colonne, out);
}

namespace {

// Documento stays empty when the row has no document number (Numero 0). Otherwise it is the
// reference text built from the document's type, key, number and date.
QVariantMap rigaStorico(const ContrattiR& r) {
    return {{QStringLiteral("KContrattiR"), r.KContrattiR},
            {QStringLiteral("DaData"), r.DaData},
            {QStringLiteral("AData"), r.AData},
            {QStringLiteral("Descrizione"), r.Descrizione},
            {QStringLiteral("Prezzo"), QVariant::fromValue(r.Prezzo)},
            {QStringLiteral("ControValoreNN"), QVariant::fromValue(r.ControValoreNN)},
            {QStringLiteral("DataRinnovo"), r.DataRinnovo},
            {QStringLiteral("FlRigaRicalcolata"), r.FlRigaRicalcolata},
            {QStringLiteral("Documento"),
             r.Numero == 0 ? QString()
                           : TFVeskViewContrattiManutenzione::riferimentoDocumento(
                                 r.FlTipoDoc, r.KTestaDoc, r.Numero, r.DataDocumento)}};
}

} // namespace

std::unique_ptr<TFVeskViewDElencoContratto> TFVeskViewDElencoContratto::storico(
    int kContrattiR, const QList<ContrattiR>& righe, int decimali) {
    // Both maps hold pointers into righe, which lives for the whole call. If two rows renew the
    // same row, rinnovataDa keeps the last one inserted.
    QHash<int, const ContrattiR*> perChiave;
    QHash<int, const ContrattiR*> rinnovataDa; // renewed row -> the row that renewed it
    for (const ContrattiR& r : righe) {
        perChiave.insert(r.KContrattiR, &r);
        if (r.KRigaRinnovo != 0)
            rinnovataDa.insert(r.KRigaRinnovo, &r);
    }
    QList<const ContrattiR*> catena;
    QSet<int> visti; // a damaged chain that loops is shown once
    // Walks back from the chosen row through KRigaRinnovo, the row each one renewed, prepending so
    // the oldest comes first. Example: if B renewed A and C renewed B, choosing B gives [A, B]
    // here.
    for (const ContrattiR* r = perChiave.value(kContrattiR); r && !visti.contains(r->KContrattiR);
         r = perChiave.value(r->KRigaRinnovo)) {
        visti.insert(r->KContrattiR);
        catena.prepend(r);
    }
    // Then walks forward through the rows that renewed each one, appending; the example becomes
    // [A, B, C]. visti is shared, so a row met in either walk is never added twice.
    for (const ContrattiR* r = rinnovataDa.value(kContrattiR); r && !visti.contains(r->KContrattiR);
         r = rinnovataDa.value(r->KContrattiR)) {
        visti.insert(r->KContrattiR);
        catena.append(r);
    }
    QList<QVariantMap> out;
    for (const ContrattiR* r : catena)
        out << rigaStorico(*r);
    const FieldSet colonne{solaLettura(dateField("DaData", "Dal")),
                           solaLettura(dateField("AData", "Al")),
                           solaLettura(textField("Descrizione", "Descrizione", 60)),
                           solaLettura(decimalField("Prezzo", "Prezzo", 4)),
                           solaLettura(decimalField("ControValoreNN", "Valore", decimali)),
                           solaLettura(dateField("DataRinnovo", "Rinnovata il")),
                           solaLettura(flagField("FlRigaRicalcolata", "Rinnovata")),
                           solaLettura(textField("Documento", "Documento", 40))};
    return std::make_unique<TFVeskViewDElencoContratto>(QStringLiteral("Storico riga"), colonne,
                                                        out);
}

std::unique_ptr<TFVeskViewDElencoContratto> TFVeskViewDElencoContratto::righeOrdinate(
    const QList<ContrattiR>& righe, int decimali) {
    QList<ContrattiR> ordinate = righe;
    // Sorts a copy by NumOrdine, then KContrattiR. stable_sort keeps the input order for rows
    // equal in both.
    std::stable_sort(ordinate.begin(), ordinate.end(), [](const ContrattiR& a, const ContrattiR& b) {
        return a.NumOrdine != b.NumOrdine ? a.NumOrdine < b.NumOrdine
                                          : a.KContrattiR < b.KContrattiR;
    });
    QList<QVariantMap> out;
    for (const ContrattiR& r : ordinate) {
        // Reuses the history map and adds the order and article. Keys such as Prezzo stay in the
        // map but have no column here, so they are not shown.
        QVariantMap m = rigaStorico(r);
        m.insert(QStringLiteral("NumOrdine"), r.NumOrdine);
        m.insert(QStringLiteral("IdProdotto"), r.IdProdotto);
        out << m;
    }
    const FieldSet colonne{solaLettura(integerField("NumOrdine", "Ordine")),
                           solaLettura(textField("IdProdotto", "Articolo", 20)),
                           solaLettura(textField("Descrizione", "Descrizione", 60)),
                           solaLettura(dateField("DaData", "Dal")),
                           solaLettura(dateField("AData", "Al")),
                           solaLettura(decimalField("ControValoreNN", "Valore", decimali)),
                           solaLettura(textField("Documento", "Documento", 40))};
    return std::make_unique<TFVeskViewDElencoContratto>(QStringLiteral("Righe ordinate"),
                                                        colonne, out);
}

} // namespace arv
