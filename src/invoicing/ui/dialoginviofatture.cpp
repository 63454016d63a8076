/*
 * Dialog listing a run's invoices for sending by e-mail, with a subject and a text the user can
 * change. Rows are built from the given FatturaDaInviare list in the same order and kept beside it
 * in m_fatture, so row i describes m_fatture[i]. Only the selection tick is editable, one row at a
 * time through setRowValue or all rows through the two actions. scelte maps the ticked rows back
 * to invoices, and conferma checks and confirms that choice.
 */
#include "dialoginviofatture.h"

#include "host/kmessage.h"
#include "platform/error.h"

namespace arv {

namespace {

// Name of the only editable column, shared by column setup, row building and edits.
const QString kSel = QStringLiteral("FlSeleziona");

FieldSet campi() {
    FieldDef oggetto = textField("Oggetto", "Oggetto", 200, true);
    oggetto.width = 60;
    FieldDef testo = memoField("Testo", "Testo");
    // Default text and subject carry the placeholders [Cliente], [Numero] and [Data]; the user may
    // change both before confirming.
    testo.defaultValue = QStringLiteral("Spett.le [Cliente], in allegato la fattura [Numero] del "
                                        "[Data]. Cordiali saluti.");
    oggetto.defaultValue = QStringLiteral("Fattura [Numero] - [Cliente]");
    return {oggetto, testo};
}

FieldSet colonne() {
    FieldSet s{flagField("FlSeleziona", "Sel."),
               textField("Fattura", "Fattura", 12),
               dateField("DataDocumento", "Data"),
               textField("IdCliente", "Cliente", 8),
               textField("RagioneSociale", "Ragione Sociale", 26),
               textField("Indirizzo", "Indirizzo", 34),
               textField("EMail", "E-mail", 26),
               decimalField("TotDocumento", "Totale"),
               textField("UltimoInvio", "Ultimo invio", 16)};
    FieldSet out;
    for (FieldDef f : s) {
        // Every column but the tick is read-only.
        f.readOnly = f.name != kSel;
        out.append(f);
    }
    return out;
}

} // namespace

TFVeskViewDInvioFatture::TFVeskViewDInvioFatture(const QList<FatturaDaInviare>& fatture,
                                                 QObject* parent)
    : TfdlgBase(campi(), parent), m_fatture(fatture), m_righe(colonne()) {
    setCaption(QStringLiteral("Invio fatture per e-mail"));
    QList<QVariantMap> righe;
    for (const FatturaDaInviare& f : fatture) {
        // An invoice never sent (invalid ultimoInvio) starts ticked. One already sent starts
        // unticked, with its last sending shown as dd/MM/yyyy HH:mm; for unsent invoices that
        // column is blank.
        righe.append({{kSel, f.ultimoInvio.isValid() ? 0 : 1},
                      {QStringLiteral("Fattura"), f.numero},
                      {QStringLiteral("DataDocumento"), f.data},
                      {QStringLiteral("IdCliente"), f.idCliente},
                      {QStringLiteral("RagioneSociale"), f.cliente},
                      {QStringLiteral("Indirizzo"), f.indirizzo},
                      {QStringLiteral("EMail"), f.email},
                      {QStringLiteral("TotDocumento"), f.totale.toVariant()},
                      {QStringLiteral("UltimoInvio"),
                       f.ultimoInvio.isValid()
                           ? f.ultimoInvio.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                           : QString()}});
    }
    m_righe.load(righe);
    // The first row is current when there is any, else -1, which setRowValue refuses.
    m_corrente = righe.isEmpty() ? -1 : 0;
    const QString rows = QStringLiteral("rows");
    addAction({QStringLiteral("SelTutti"), QStringLiteral("Sel. Tutti"), rows},
              [this] { selezionaTutte(true); });
    addAction({QStringLiteral("DeselTutti"), QStringLiteral("Desel. Tutti"), rows},
              [this] { selezionaTutte(false); });
}

QVariant TFVeskViewDInvioFatture::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TFVeskViewDInvioFatture::selectRow(int row) {
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    Q_EMIT rowsChanged();
    return true;
}

bool TFVeskViewDInvioFatture::isRowReadOnly(const QString& field) const {
    return field.compare(kSel, Qt::CaseInsensitive) != 0;
}

// Only the tick passes isRowReadOnly, so the value always lands on the tick of the current row,
// normalised so that any nonzero value ticks and zero unticks.
void TFVeskViewDInvioFatture::setRowValue(const QString& field, const QVariant& value) {
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    if (isRowReadOnly(field))
        throw UserError(QStringLiteral("Il campo \"%1\" non è modificabile").arg(field));
    m_righe.setValue(m_corrente, kSel, value.toInt() != 0 ? 1 : 0);
    Q_EMIT rowsChanged();
}

void TFVeskViewDInvioFatture::selezionaTutte(bool on) {
    for (int i = 0; i < m_righe.count(); ++i)
        m_righe.setValue(i, kSel, on ? 1 : 0);
    Q_EMIT rowsChanged();
}

QList<FatturaDaInviare> TFVeskViewDInvioFatture::scelte() const {
    QList<FatturaDaInviare> out;
    // Bounded by both lists; since the rows were built one per invoice in order, index i picks the
    // same invoice in both.
    for (int i = 0; i < m_righe.count() && i < m_fatture.size(); ++i)
        if (m_righe.value(i, kSel).toInt() != 0)
            out << m_fatture.at(i);
    return out;
}

// Refuses an empty choice. Then, if any chosen invoice was mailed before, lists them with their
// last sending and asks whether to resend, and finally asks for the count. A No at either question
// throws SilentAbort, so confirmation does not complete. With 3 chosen and one sent before, the
// user sees the resend question, then "Inviare 3 fatture?".
void TFVeskViewDInvioFatture::conferma() {
    const QList<FatturaDaInviare> scelte = this->scelte();
    if (scelte.isEmpty())
        throw UserError(QStringLiteral("Nessuna fattura selezionata"));
    QStringList giaInviate;
    for (const FatturaDaInviare& f : scelte)
        if (f.ultimoInvio.isValid())
            giaInviate << QStringLiteral("%1 (%2)").arg(
                f.numero, f.ultimoInvio.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    if (!giaInviate.isEmpty() &&
        KMessage(QStringLiteral("Fatture già inviate:\n%1\nInviarle di nuovo?")
                     .arg(giaInviate.join(QLatin1Char('\n'))),
                 MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    if (KMessage(QStringLiteral("Inviare %1 fatture?").arg(scelte.size()), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
}

} // namespace arv
