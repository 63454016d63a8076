/*
 * Dialog for typing the invoice number and date of the contract window's current row. The
 * constructor prefills both from that row and refuses when no row is current or when the row has a
 * stored document head (KTestaDoc above 0); conferma checks the values and hands them to the
 * window's forzaRiferimento.
 */
#include "forzariferimentocontroller.h"

#include "contracts/ui/finestracontratti.h"
#include "platform/error.h"

namespace arv {

TFVeskViewDForzaRiferimento::TFVeskViewDForzaRiferimento(TFVeskViewContratti& finestra,
                                                         QObject* parent)
    : TfdlgBase({integerField("Numero", "Numero Fattura:"), dateField("DataDocumento",
                                                                      "Data Fattura:")},
                parent),
      m_finestra(finestra) {
    setCaption(QStringLiteral("Forza Rif. Documento"));
    const int riga = finestra.currentRow();
    if (riga < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    // The reference of a stored invoice is the invoice's: typing over it would lose the link.
    if (finestra.rowValue(riga, QStringLiteral("KTestaDoc")).toInt() > 0)
        throw UserError(QStringLiteral("La riga è già fatturata: riferimento non modificabile"));
    putValue(QStringLiteral("Numero"), finestra.rowValue(riga, QStringLiteral("Numero")).toInt());
    putValue(QStringLiteral("DataDocumento"),
             finestra.rowValue(riga, QStringLiteral("DataDocumento")).toDate());
}

void TFVeskViewDForzaRiferimento::conferma() {
    const int numero = value(QStringLiteral("Numero")).toInt();
    const QDate data = value(QStringLiteral("DataDocumento")).toDate();
    // Negative numbers are refused; 0 needs no date, so number 0 with an empty date passes.
    if (numero < 0)
        throw UserError(QStringLiteral("Numero Fattura non valido"));
    if (numero != 0 && !data.isValid())
        throw UserError(QStringLiteral("Inserire la data della fattura!"));
    m_finestra.forzaRiferimento(numero, data);
}

} // namespace arv
