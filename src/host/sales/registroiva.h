#pragma once

#include "platform/db.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>

namespace arv {

class AccountingService;

/// A sales document's number as every place shows it (window, print, mail, run lines): "12/2026",
/// or "12-2/2026" for a series past the first (0 and 1 are the usual ones).
QString numeroDocumentoVendita(int numero, int serie, int anno);
/// The same number in a file name: "12_2026", "12-2_2026".
QString numeroDocumentoVenditaFile(int numero, int serie, int anno);

/// Register types of the VAT register ProtIVA: each keeps its own last number and date per
/// year and series.
enum class TipoRegistroIva { Vendite = 1, NoteCredito = 2, Corrispettivi = 3 };

/// Sales document numbers from the VAT register (ProtIVA, one row per year and series).
///
/// A number is taken inside the caller's transaction: the register row stays locked until the
/// transaction ends, so a second process waits and then sees the number taken, and a
/// transaction that fails gives its number back. The document's unique index (Anno, Serie,
/// Numero) is the last guard: a number already used by a document (typed by hand, or taken by
/// another register type of the same series) makes the insert move on to the next one.
class RegistroIva {
public:
    RegistroIva(Db& db, const AccountingService& accounting) : m_db(db), m_accounting(accounting) {}

    /// The next number of the register, without taking it. Throws UserError "Tabella
    /// protocolli Iva non trovata" when the year and series have no register row.
    int prossimoNumero(int anno, int serie, TipoRegistroIva tipo);
    /// Takes the next number (register + 1) and raises the register's last date to `data`.
    /// Must run inside a transaction (Error otherwise).
    int CalcolaNumeroFattura(int anno, int serie, TipoRegistroIva tipo, const QDate& data);
    /// Records a number a document now uses: the register is raised to it when lower, and the
    /// last date to `data` when later.
    void registraNumero(int anno, int serie, TipoRegistroIva tipo, int numero, const QDate& data);
    /// A deleted document's number goes back to the register when it was the last one given.
    void restituisciNumero(int anno, int serie, TipoRegistroIva tipo, int numero);

    /// The date order of a document numbered `numero` in a head table (FattureCliTeste, ...):
    /// the nearest lower number must not be dated after `data`, the nearest higher not before.
    /// Throws UserError with the document concerned.
    void ControllaDataDocumento(const QString& tabellaTeste, int anno, int serie, int numero,
                                const QDate& data);
    /// The accounting-period check: the date lies in a fiscal year that is not closed. A
    /// company that keeps no fiscal years passes. Throws UserError.
    void ControllaEsercizio(const QDate& data);

    /// Numbers and writes a new document head in the open transaction: checks the period,
    /// locks the register, and calls `insert(numero)` inside a savepoint from the register's next
    /// number on, moving to the next while the number is already used (at most 100 times);
    /// checks the date order of the number used and records it. Returns the number.
    int numeraDocumento(const QString& tabellaTeste, int anno, int serie, TipoRegistroIva tipo,
                        const QDate& data, const std::function<void(int numero)>& insert);

private:
    struct Colonne {
        QString numero;
        QString data;
    };
    static Colonne colonne(TipoRegistroIva tipo);
    /// Locks the register row for the rest of the transaction and reads its number and date.
    std::pair<int, QDate> leggiBloccando(int anno, int serie, TipoRegistroIva tipo);
    void scrivi(int anno, int serie, TipoRegistroIva tipo, int numero, const QDate& data);

    Db& m_db;
    const AccountingService& m_accounting;
};

/// The numbers of a provisional run: a counter per year, series and register type that starts
/// from the register and never writes it.
class NumerazioneProvvisoria {
public:
    explicit NumerazioneProvvisoria(RegistroIva& registro) : m_registro(registro) {}

    int prossimo(int anno, int serie, TipoRegistroIva tipo);

private:
    RegistroIva& m_registro;
    QHash<QString, int> m_progressivi;
};

/// Marks an invoice (KFattCliT of FattureCliTeste) issued, `FlStampa` 1, in its own
/// transaction: printed on paper or to PDF, mailed or exported. An issued invoice receives no
/// more rows from an invoicing run, which makes a new one instead. Marking it again changes
/// nothing. Throws UserError "Documento non trovato" for a key that names no invoice.
void segnaFatturaEmessa(Db& db, int kFattCliT);

} // namespace arv
