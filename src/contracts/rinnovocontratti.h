#pragma once

#include "contrattirecords.h"
#include "importicontratto.h"
#include "platform/runlog.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace arv {

class Host;
class Db;

/// The parameters of a renewal run ("Rinnovo Contratti"). Empty texts and zero numbers are
/// bounds not given.
struct ParametriRinnovo {
    QString IdTipoContratto;  ///< type range, from
    QString IdTipoContrattoA; ///< type range, to
    int AnnoDa = 0;
    int SerieDa = 0;
    QString DaContratto;
    int AnnoA = 0;
    int SerieA = 0;
    QString AContratto;
    QString IdContoDa;
    QString IdContoA;
    int FlTipoCliente = 0; ///< 0 the customer's range, 1 the invoice-to customer's
    QString IdAgente1;
    QDate Data; ///< rows ending on or before it are due
    bool FlProvvisoria = true;
    int FlDecArrIstat = 2; ///< decimals of the index price
    bool FlAggiornaSconti = false;
    bool FlRigheDesc = false;
    bool FlMeseFattura = false;
};

/// An article of a due row that is no longer sold (`FlStato` 1), with its alternative.
struct ArticoloObsoleto {
    QString IdProdotto;
    QString Descrizione;
    QString IdProdottoAlt;
    QString DsProdottoAlt;
};

/// The answers of "Articoli Obsoleti".
enum class SceltaObsoleti { Annulla = 0, Sostituisci = 1, Mantieni = 2 };

/// A record of the working table: the new row and the key of the row it renews; 0 for the
/// index adjustment row, which renews nothing.
struct RigaRinnovata {
    ContrattiR riga;
    int kRinnovata = 0;
    QString contratto; ///< the contract's reference, for the result list
    QString cliente;   ///< the customer's name, for the result list
};

/// How a run ended.
struct EsitoRinnovo {
    int contratti = 0;  ///< contracts worked on
    int righe = 0;      ///< new rows in the working table (adjustment rows included)
    bool scritto = false;
    bool interrotto = false; ///< stopped before writing (in use, cancelled, failed)
};

/// The renewal of contract rows that renew automatically: selection, new period, index
/// revaluation, adjustment row, amounts and, in a definitive run, the write of every new row in
/// one transaction with every selected contract reserved. Messages go through KMessage and the
/// run's lines to the RunLog (row errors as error lines, and the run goes on).
class RinnovoContratti {
public:
    /// Asks what to do with obsolete articles ("Articoli Obsoleti").
    using ChiediObsoleti = std::function<SceltaObsoleti(const QList<ArticoloObsoleto>&)>;

    static QString testoNessunContratto() { return QStringLiteral("Nessun contratto da rinnovare"); }
    static QString testoInUso(int serie, const QString& numero);
    static QString testoTipoRigoMancante();
    /// The menu code and lock name the run reserves contracts with.
    static QString codiceMenu() { return QStringLiteral("VESK0021F"); }
    static QString nomeLock() { return QStringLiteral("ContrattiT"); }

    explicit RinnovoContratti(Host& host);
    ~RinnovoContratti();
    RinnovoContratti(const RinnovoContratti&) = delete;
    RinnovoContratti& operator=(const RinnovoContratti&) = delete;

    /// The host's descriptive row type of invoices; throws UserError (testoTipoRigoMancante)
    /// when none is configured.
    int tipoRigoDescrittivo();
    /// The contracts with due rows, by year, series and number.
    QList<int> selezione(const ParametriRinnovo& p, int tipoDescrittivo);
    /// The whole run. A provisional run only fills the working table.
    EsitoRinnovo esegui(const ParametriRinnovo& p, RunLog& log, const ChiediObsoleti& chiedi);
    /// The working table of the last run.
    const QList<RigaRinnovata>& righeRinnovate() const { return m_righe; }
    /// The clock of the split identifiers (tests fix it).
    void setOrologio(std::function<QDateTime()> orologio) { m_orologio = std::move(orologio); }

private:
    struct RigaScadenza;
    struct Contesto;

    QList<ArticoloObsoleto> articoliObsoleti(const QList<int>& contratti,
                                             const ParametriRinnovo& p, int tipoDescrittivo);
    QList<RigaScadenza> righeInScadenza(Contesto& c, const ContrattiT& testa,
                                        const ParametriRinnovo& p);
    void rinnovaContratto(Contesto& c, const ContrattiT& testa, const ParametriRinnovo& p,
                          RunLog& log);
    /// The new period of a due row: the period after the one of the contract's duration that
    /// the row's period starts.
    std::pair<QDate, QDate> nuovoPeriodo(const ContrattiT& testa, const ContrattiR& riga) const;
    Decimal percentuale(const QString& tabella, const QDate& data);
    QString idFrazionataNuova(const ContrattiT& testa, const QString& vecchio);
    void scriviRighe(RunLog& log);

    Host& m_host;
    Db& m_db;
    QList<RigaRinnovata> m_righe;
    QHash<QString, Decimal> m_percentuali;
    QHash<QString, QString> m_idFrazionate; ///< "contract:old id" -> new id of this run
    std::function<QDateTime()> m_orologio;
};

} // namespace arv
