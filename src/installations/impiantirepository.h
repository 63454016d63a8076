#pragma once

#include "platform/db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace arv {

/// An installation type: its numbering series and the days of warning before a warranty ends.
struct TipoImpianto {
    QString IdTipoImpianto;
    QString DsTipoImpianto;
    int GiorniAvviso = 0;
    int SerieImpianto = 0;
};

/// The SQL of installations (PAST_ImpiantiT head, PAST_ImpiantiR rows). Heads and rows travel
/// as maps by column name; columns not of the table are ignored, so a window's calculated
/// fields may ride along. Every write runs in the caller's transaction.
class ImpiantiRepository {
public:
    explicit ImpiantiRepository(Db& db) : m_db(db) {}

    static const QStringList& colonneTesta();
    static const QStringList& colonneRighe();

    std::optional<QVariantMap> testa(int kImpiantiT);
    /// The rows in order; with `attiveAl` valid only those in service that day (no
    /// obsolescence before it, installed not after it).
    QList<QVariantMap> righe(int kImpiantiT, const QDate& attiveAl = {});
    std::optional<QVariantMap> riga(int kImpiantiR);
    int maxNumOrdine(int kImpiantiT);
    std::optional<TipoImpianto> tipo(const QString& idTipoImpianto);
    /// Whether another installation than `escludi` has this year, series and number.
    bool numeroUsato(int anno, int serie, const QString& idImpianto, int escludi = 0);
    /// Inserts the head inside a savepoint; false (nothing written) when its number is taken.
    bool inserisciTestaSeLibera(QVariantMap& testa);
    /// Inserts the head: with `automatica` a taken number moves on to the next, up to 100
    /// times; otherwise, or past the attempts, UserError. Returns the number stored.
    QString inserisciTesta(QVariantMap& testa, bool automatica);
    void aggiornaTesta(const QVariantMap& testa);
    /// Inserts a row and writes its new counter into `riga`.
    int inserisciRiga(QVariantMap& riga);
    void aggiornaRiga(const QVariantMap& riga);
    void eliminaRiga(int kImpiantiR);
    /// Rows and head.
    void eliminaImpianto(int kImpiantiT);
    /// The customer's latest installation of a type at a destination (by year, then date).
    std::optional<int> ultimoImpianto(const QString& idContoTp, const QString& idConto,
                                      int idDestinazione, const QString& idTipoImpianto);

    /// "Type-Number/Series  DEL: date - description" of a contract; empty for 0 or not found.
    QString estremiContratto(int kContrattiT);

    /// Text of a number already used by another installation.
    static QString testoNumeroEsistente();

private:
    Db& m_db;
};

} // namespace arv
