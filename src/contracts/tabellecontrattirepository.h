#pragma once

#include "contrattirecords.h"
#include "platform/db.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace arv {

/// The small master tables of contracts: types, categories, price-index tables with their
/// values, meter counter types; and the holiday dates the rental days are checked against.
/// A code already present is refused with UserError "Codice già utilizzato!".
class TabelleContrattiRepository {
public:
    explicit TabelleContrattiRepository(Db& db) : m_db(db) {}

    std::optional<TipiContratto> tipoContratto(const QString& id);
    QList<TipiContratto> tipiContratto();
    void inserisciTipoContratto(const TipiContratto& tipo);
    bool aggiornaTipoContratto(const TipiContratto& tipo);
    void eliminaTipoContratto(const QString& id);

    /// Whether an intervention type (PAST_TipIntervT) has this code.
    bool tipoInterventoEsiste(const QString& id);

    std::optional<CatContratti> categoria(const QString& id);
    QList<CatContratti> categorie();
    void inserisciCategoria(const CatContratti& categoria);
    bool aggiornaCategoria(const CatContratti& categoria);
    void eliminaCategoria(const QString& id);

    std::optional<IndRicPrezziT> tabellaIndici(const QString& id);
    QList<IndRicPrezziT> tabelleIndici();
    void inserisciTabellaIndici(const IndRicPrezziT& tabella);
    bool aggiornaTabellaIndici(const IndRicPrezziT& tabella);
    /// Deletes the table with its values.
    void eliminaTabellaIndici(const QString& id);
    /// The values of a table by validity date.
    QList<IndRicPrezziR> valoriIndice(const QString& id);
    /// Appends a value; a `ContaRighe` of 0 takes the table's next row number.
    void inserisciValoreIndice(IndRicPrezziR& valore);
    bool aggiornaValoreIndice(const IndRicPrezziR& valore);
    void eliminaValoreIndice(const QString& id, int contaRighe);

    std::optional<TipoContatoriContr> tipoContatore(int id);
    QList<TipoContatoriContr> tipiContatore();
    void inserisciTipoContatore(const TipoContatoriContr& tipo);
    bool aggiornaTipoContatore(const TipoContatoriContr& tipo);
    void eliminaTipoContatore(int id);

    /// The holiday dates of the contracts (PAST_DateFestivita).
    QSet<QDate> dateFestivita();
    /// Adds a holiday date; false when the date is already listed.
    bool aggiungiDataFestivita(const QDate& data, const QString& descrizione);

private:
    template <class T> void inserisciCodice(const T& record);

    Db& m_db;
};

} // namespace arv
