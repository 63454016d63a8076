/*
 * Two dialogs over the accounting data of the source rows of invoicing. One lists the rows of an
 * intervention, or the still-to-invoice rows of a contract, all read-only. The other edits the VAT
 * code, the revenue account and, for interventions, the row type of one such row. The list keeps
 * each row's key in a "Chiave" value taken from KInterventiR or KContrattiR. Its action opens the
 * edit dialog with that key and reloads the list in the dialog's callback; the edit dialog loads
 * the stored values when built and writes them back in conferma through scriviDatiContabiliRiga.
 */
#include "dialogdaticontabili.h"

#include "host/host.h"
#include "host/masters/masters.h"
#include "host/window/windowregistry.h"
#include "invoicing/daticontabiliriga.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// The edit dialog's three lookup fields, each with the message shown when a typed code is not
// found in its table; VAT code and account are required.
FieldSet campi() {
    FieldDef iva = lookupField("IdIva", "Codice", "Iva", "IdIva", "DsIva");
    iva.length = 3;
    iva.required = true;
    iva.lookup.missing = QStringLiteral("Codice iva non trovato");
    FieldDef conto =
        lookupField("IdContoRicavo", "Conto di ricavo", "PianoConti", "IdConto", "DsConto");
    conto.length = 8;
    conto.required = true;
    // Only PianoConti accounts of type SC are offered and accepted, the same filter
    // assegnaContoBonificiRun uses for the transfers account.
    conto.lookup.where.insert(QStringLiteral("IdContoTp"), QStringLiteral("SC"));
    conto.lookup.missing = QStringLiteral("Codice conto non trovato");
    FieldDef tipo =
        lookupField("TipoRigo", "Tipo rigo:", "TipiRigo", "TipoRigo", "DsTipoRigo", true);
    tipo.lookup.missing = QStringLiteral("Codice Tipo Rigo non trovato");
    return {iva, conto, tipo};
}

// List columns: every field is forced read-only, so the list can only be browsed and changes go
// through the row dialog.
FieldSet colonne() {
    FieldSet s{integerField("TipoRigo", "TR"),
               textField("IdProdotto", "Prodotto", 22),
               textField("Descrizione", "Descrizione ", 80),
               decimalField("Quantita", "Quantità", 3),
               decimalField("Prezzo", "Prezzo Un.", 4),
               decimalField("ImportoNetto", "Imp. Netto"),
               textField("IdIva", "C.Iva", 3),
               textField("IdContoRicavo", "C.to Ricavo", 8),
               flagField("FlNonFatturare", "da non fatt.")};
    FieldSet out;
    for (FieldDef f : s) {
        f.readOnly = true;
        out.append(f);
    }
    return out;
}

} // namespace

// Values come from the stored row at once, so the dialog opens showing what is saved. TipoRigo is
// loaded only for an intervention; for a contract it stays at its default and isReadOnly locks it.
TFVeskViewDManuDatiContabRiga::TFVeskViewDManuDatiContabRiga(TNVESK_TipoDoc origine, int chiave,
                                                             QObject* parent)
    : TfdlgBase(campi(), parent), m_origine(origine), m_chiave(chiave) {
    setCaption(QStringLiteral("Gestione Dati Contabili Riga"));
    const DatiContabiliRiga d = leggiDatiContabiliRiga(Host::current().db(), origine, chiave);
    setValue(QStringLiteral("IdIva"), d.IdIva);
    setValue(QStringLiteral("IdContoRicavo"), d.IdContoRicavo);
    if (origine == TNVESK_TipoDoc::tnIntervento)
        setValue(QStringLiteral("TipoRigo"), d.TipoRigo);
}

bool TFVeskViewDManuDatiContabRiga::isReadOnly(const QString& field) const {
    // A contract row keeps its type: the field is not offered.
    if (field.compare(QLatin1String("TipoRigo"), Qt::CaseInsensitive) == 0)
        return m_origine != TNVESK_TipoDoc::tnIntervento;
    return TfdlgBase::isReadOnly(field);
}

// Collects the three values as shown, TipoRigo included even for a contract, and hands them with
// the origin and key to scriviDatiContabiliRiga, together with a Masters built on the current
// host.
void TFVeskViewDManuDatiContabRiga::conferma() {
    DatiContabiliRiga d;
    d.IdIva = value(QStringLiteral("IdIva")).toString();
    d.IdContoRicavo = value(QStringLiteral("IdContoRicavo")).toString();
    d.TipoRigo = value(QStringLiteral("TipoRigo")).toInt();
    Host& host = Host::current();
    Masters masters(host);
    scriviDatiContabiliRiga(host.db(), masters, m_origine, m_chiave, d);
}

// Rows are loaded in the constructor, so the list is filled before it is first shown.
TFVeskViewDRigheFatturazione::TFVeskViewDRigheFatturazione(TNVESK_TipoDoc origine, int kTesta,
                                                           QObject* parent)
    : TfdlgBase({}, parent), m_origine(origine), m_kTesta(kTesta), m_righe(colonne()) {
    setCaption(origine == TNVESK_TipoDoc::tnContratto ? QStringLiteral("Righe contratto")
                                                      : QStringLiteral("Righe intervento"));
    addAction({QStringLiteral("ModificaIvaRicavo"), QStringLiteral("Modifica Iva/Ricavo"),
               QStringLiteral("rows")},
              [this] { modifica(); });
    carica();
}

void TFVeskViewDRigheFatturazione::carica() {
    // Both queries alias the row key to Chiave and order by NumOrdine, so rows map the same way
    // for either document. The contract query keeps only rows with KTestaDoc 0 and FlDaFatturare
    // 0.
    const bool contratto = m_origine == TNVESK_TipoDoc::tnContratto;
    // A contract shows the rows still to invoice; "da non fatt." is always off for them.
    SqlQuery q(Host::current().db(),
               contratto ? QStringLiteral("SELECT R.IdProdotto, R.Descrizione, R.Quantita, "
                                          "R.Prezzo, R.ImportoNetto, R.IdIva, R.IdContoRicavo, "
                                          "R.KContrattiR AS Chiave, R.TipoRigo, 0 AS "
                                          "FlNonFatturare FROM PAST_ContrattiR R WHERE "
                                          "R.KContrattiT = :k AND R.KTestaDoc = 0 AND "
                                          "R.FlDaFatturare = 0 ORDER BY NumOrdine")
                         : QStringLiteral("SELECT R.IdProdotto, R.Descrizione, R.Quantita, "
                                          "R.Prezzo, R.ImportoNetto, R.IdIva, R.IdContoRicavo, "
                                          "R.KInterventiR AS Chiave, R.TipoRigo, "
                                          "R.FlNonFatturare FROM PAST_InterventiR R WHERE "
                                          "R.KInterventiT = :k ORDER BY NumOrdine"));
    q.bind(QStringLiteral(":k"), m_kTesta).exec();
    // Each row map is filled by type: product, description, VAT code and account as text; type,
    // flag and key as integers; quantity, price and amount as decimals turned into variants.
    QList<QVariantMap> righe;
    while (q.next()) {
        QVariantMap r;
        for (const char* c : {"IdProdotto", "Descrizione", "IdIva", "IdContoRicavo"})
            r.insert(QString::fromLatin1(c), q.text(QString::fromLatin1(c)));
        for (const char* c : {"TipoRigo", "FlNonFatturare", "Chiave"})
            r.insert(QString::fromLatin1(c), q.integer(QString::fromLatin1(c)));
        for (const char* c : {"Quantita", "Prezzo", "ImportoNetto"})
            r.insert(QString::fromLatin1(c), q.decimal(QString::fromLatin1(c)).toVariant());
        righe.append(r);
    }
    m_righe.load(righe);
    // A reload keeps the current row while it still exists; otherwise it falls back to the first
    // row, or to -1 when the list is empty. For example, if row 4 was current and 3 rows come
    // back, the current row becomes 0.
    if (m_corrente >= m_righe.count() || m_corrente < 0)
        m_corrente = m_righe.count() > 0 ? 0 : -1;
    Q_EMIT rowsChanged();
}

QVariant TFVeskViewDRigheFatturazione::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TFVeskViewDRigheFatturazione::selectRow(int row) {
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    Q_EMIT rowsChanged();
    return true;
}

// For a contract the query always yields FlNonFatturare 0, so only intervention rows can be
// highlighted.
bool TFVeskViewDRigheFatturazione::isRowHighlighted(int row) const {
    return m_righe.value(row, QStringLiteral("FlNonFatturare")).toInt() == 1;
}

// Needs a current row; Chiave holds that row's KContrattiR or KInterventiR, as aliased in carica.
void TFVeskViewDRigheFatturazione::modifica() {
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    const int k = m_righe.values(m_corrente).value(QStringLiteral("Chiave")).toInt();
    auto dialogo = std::make_unique<TFVeskViewDManuDatiContabRiga>(m_origine, k);
    dialogo->setIdentity(QStringLiteral("TFVeskViewDManuDatiContabRiga"), dialogo->caption(),
                         OpenMode::Document);
    // The callback reloads the list, so the VAT code and account just written show at once.
    presentaDialogo(std::move(dialogo), [this](TfdlgBase&) { carica(); });
}

} // namespace arv
