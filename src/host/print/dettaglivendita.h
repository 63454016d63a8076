#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace arv {

class Db;
struct TabelleTotali;

/// What a sales document's print says beside its amounts, read with the documents' own values
/// (never the raw texts of a query): the rows' texts and discounts, the VAT codes' whole
/// exemption texts, the bank account of a transfer and the payment modes in words.
namespace dettagli_vendita {

/// The rows of documents of a kind get `_Testo` (the description followed by the row's notes,
/// `Note01` and `Note02`) and `_Sconti` (the row discounts as typed, "10+5"; empty when none).
void completaRighe(Db& db, const TabelleTotali& t, QList<QVariantMap>& righe);

/// The whole text of a VAT code for the summary: its description, its legal reference for an
/// exemption and, for a code given by a letter of intent, the letter's protocol and date
/// ("Vs. dichiarazione d'intento prot. N del dd/MM/yyyy"): the document's own letter
/// (`KLettera`), else the customer's letter for that code valid at the document date.
QString testoIva(Db& db, const QString& idIva, int kLettera, const QString& idContoTp,
                 const QString& idConto, const QDate& data);

/// "Bonifico su IBAN IT60X0542811101000000123456 - Banca del Reno c/c" when the document's
/// payment is a bank transfer and names the company's account (`IdContoBonifici`) with an IBAN;
/// empty otherwise.
QString bonifico(Db& db, const QString& idPagamento, const QString& idContoBonifici);

/// The payment mode of an instalment in words ("Ricevuta bancaria"), its code when unnamed.
QString modalita(Db& db, const QString& idTipoMovimento);

/// A transport causal in words ("Vendita"), its code when unnamed.
QString causaleTrasporto(Db& db, const QString& idCausaleTrasp);

} // namespace dettagli_vendita

} // namespace arv
