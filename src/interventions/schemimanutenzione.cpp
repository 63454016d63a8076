/*
 * Computes the dates of maintenance schedules and keeps one contract's schedule copies and planned
 * dates in memory. SMC_GeneroSchema copies a template's jobs onto a contract row. Through
 * ricalcolaDateSchema it derives each copy's interval start and first date from the row's start:
 * SMC_DataInizioIntervento, then SMC_DataPrimoIntervento. SMC_GeneraSchemaD then plans a copy's
 * dates, stepping from the first with SMC_DataInterventi until the count, the job's end or a step
 * that does not move. Copies in m_schemi and dates in m_date are linked by GUID and both carry the
 * contract row key. Renaming, renewing and removing a row therefore update the two lists together.
 */
#include "schemimanutenzione.h"

#include "host/dates.h"
#include "host/kmessage.h"
#include "platform/error.h"

#include <QUuid>

#include <algorithm>

namespace arv {

// Built once on first use and returned by reference; each entry pairs a column name with its
// member.
const RecordFields<SchInterventiR>& SchInterventiR::fields() {
    using R = SchInterventiR;
    static const RecordFields<R> f = {
        field("KSchemaR", &R::KSchemaR),
        field("KSchemaT", &R::KSchemaT),
        field("NumOrdine", &R::NumOrdine),
        field("IdTipoIntervento", &R::IdTipoIntervento),
        field("IdTecnico", &R::IdTecnico),
        field("FlTipoDataIniziale", &R::FlTipoDataIniziale),
        field("FlGi_Me_An", &R::FlGi_Me_An),
        field("Ritardo", &R::Ritardo),
        field("Periodicita", &R::Periodicita),
        field("FlTipoPeriodicita", &R::FlTipoPeriodicita),
        field("NrInterventi", &R::NrInterventi),
        field("GGInizio", &R::GGInizio),
        field("MMInizio", &R::MMInizio),
        field("GGFine", &R::GGFine),
        field("MMFine", &R::MMFine),
        field("FlTipoDataFinale", &R::FlTipoDataFinale),
        field("_DsTecnico", &R::_DsTecnico),
        field("_DsTipoIntervento", &R::_DsTipoIntervento),
    };
    return f;
}

namespace {

/// `data` moved by `n` units ("A" years, "M" months, "G" days); nullopt for another unit.
std::optional<QDate> sposta(const QDate& data, int n, const QString& unita) {
    // The unit is compared trimmed and uppercased, so " m" means months; n of 0 returns the same
    // date, which stops the planning loop in SMC_GeneraSchemaD.
    const QString u = unita.trimmed().toUpper();
    if (u == QLatin1String("A"))
        return data.addYears(n);
    if (u == QLatin1String("M"))
        return data.addMonths(n);
    if (u == QLatin1String("G"))
        return data.addDays(n);
    return std::nullopt;
}

// For year 2023, month 2, day 30 the text is "il giorno 30/02/2023 non esiste".
QString dataNonValida(int anno, int mese, int giorno) {
    return QStringLiteral("il giorno %1/%2/%3 non esiste")
        .arg(giorno, 2, 10, QLatin1Char('0'))
        .arg(mese, 2, 10, QLatin1Char('0'))
        .arg(anno);
}

/// Day `giorno` of `mese` in `anno`, the month's last day when the month is shorter.
QDate giornoNelMese(int anno, int mese, int giorno) {
    // Callers pass a month from 1 to 12; day 31 of month 2 gives day 28, or 29 in a leap year.
    const QDate primo(anno, mese, 1);
    return QDate(anno, mese, std::min(giorno, primo.daysInMonth()));
}

} // namespace

QString nuovaChiaveSchema(const QDate& oggi) {
    // The eight-digit day comes first, so keys made on different days sort by that day.
    return oggi.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QDateTime SMC_DataInizioIntervento(TRVESK_ManProContrattiDataInizio& p, const QDate& oggi) {
    const QDate inizio = p.DataInizioContratto.date();
    QDate risultato = oggi;
    // Kind 0 takes the contract start even when it is missing; the empty result then gives no
    // first date, and SMC_GeneraSchemaD refuses to plan.
    if (p.FlTipoDataIniziale == 0) {
        risultato = inizio;
    } else if (p.FlTipoDataIniziale == 1 && inizio.isValid() && p.GGInizio != 0 &&
               p.MMInizio != 0) {
        const QDate d(inizio.year(), p.MMInizio, p.GGInizio);
        // On a day that does not exist the result stays the working date after the message.
        if (!d.isValid()) {
            KMessage(QStringLiteral("Errore in assegnazione data inizio primo intervento <") +
                         DataToStringa(inizio, DateText::Short) + QStringLiteral("> ") +
                         dataNonValida(inizio.year(), p.MMInizio, p.GGInizio),
                     MsgType::Error);
        } else {
            // With a start in month 9 and GGInizio 1, MMInizio 3, day 1 of month 3 is before the
            // start and moves to the next year; a day equal to the start is kept.
            risultato = d < inizio ? d.addYears(1) : d;
        }
    }
    p.DataInizio = risultato.isValid() ? QDateTime(risultato, QTime(0, 0)) : QDateTime();
    return p.DataInizio;
}

QDateTime SMC_DataPrimoIntervento(const TRVESK_ManProContrattiDataInizio& p) {
    if (!p.DataInizio.isValid())
        return {};
    // Ritardo 2 with "M" gives two months after DataInizio; an unknown unit keeps DataInizio.
    const auto d = sposta(p.DataInizio.date(), p.Ritardo, p.FlGi_me_an);
    return QDateTime(d.value_or(p.DataInizio.date()), QTime(0, 0));
}

QDate SMC_DataInterventi(const ContrattiRSchema& schema, const QDate& data) {
    // The date is returned unchanged, so in SMC_GeneraSchemaD the next date equals the last and
    // the schedule ends.
    if (!data.isValid()) {
        KMessage(QStringLiteral("Errore in assegnazione data intervento ") +
                     QStringLiteral("data precedente mancante"),
                 MsgType::Error);
        return data;
    }
    const auto d = sposta(data, schema.Periodicita, schema.FlTipoPeriodicita);
    // An unknown unit gives the same date back without a message.
    if (!d)
        return data;
    if (!d->isValid()) {
        KMessage(QStringLiteral("Errore in assegnazione data intervento ") +
                     QStringLiteral("data fuori dal calendario"),
                 MsgType::Error);
        return data;
    }
    return *d;
}

std::optional<QDate> limiteFineSchema(const ContrattiRSchema& schema) {
    // No limit unless the end kind is 1, day and month are positive with a month up to 12, and
    // there is a first date.
    if (schema.FlTipoDataFinale != 1 || schema.GGFine <= 0 || schema.MMFine <= 0 ||
        schema.MMFine > 12 || !schema.DataPrimo.isValid())
        return std::nullopt;
    const int anno = schema.DataPrimo.year();
    QDate limite = giornoNelMese(anno, schema.MMFine, schema.GGFine);
    // With a first date on day 15 of month 6 and an end of day 30 of month 4, the limit moves to
    // the next year; a first date equal to the limit moves it too.
    if (schema.DataPrimo >= limite)
        limite = giornoNelMese(anno + 1, schema.MMFine, schema.GGFine);
    return limite;
}

// Only the job's date parameters and the contract start are carried over.
void ricalcolaDateSchema(ContrattiRSchema& schema, const QDate& daData, const QDate& oggi) {
    TRVESK_ManProContrattiDataInizio p;
    p.FlTipoDataIniziale = schema.FlTipoDataIniziale;
    p.FlGi_me_an = schema.FlGi_Me_An;
    p.GGInizio = schema.GGInizio;
    p.MMInizio = schema.MMInizio;
    p.Ritardo = schema.Ritardo;
    p.DataInizioContratto = daData.isValid() ? QDateTime(daData, QTime(0, 0)) : QDateTime();
    // Must run first: it sets p.DataInizio, which SMC_DataPrimoIntervento reads.
    schema.DataInizio = SMC_DataInizioIntervento(p, oggi).date();
    schema.DataPrimo = SMC_DataPrimoIntervento(p).date();
}

QList<ContrattiRSchema> SchemiContratto::schemiRiga(int kContrattiR) const {
    QList<ContrattiRSchema> out;
    for (const ContrattiRSchema& s : m_schemi)
        if (s.KContrattiR == kContrattiR)
            out << s;
    // A stable sort keeps copies with equal NumOrdine in the order they were added.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.NumOrdine < b.NumOrdine;
    });
    return out;
}

QList<ContrattiRSchemaD> SchemiContratto::dateSchema(const QString& guid) const {
    QList<ContrattiRSchemaD> out;
    for (const ContrattiRSchemaD& d : m_date)
        if (d.GUID == guid)
            out << d;
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.DataIntervento < b.DataIntervento;
    });
    return out;
}

bool SchemiContratto::haDate(const QString& guid) const {
    return std::any_of(m_date.begin(), m_date.end(),
                       [&](const ContrattiRSchemaD& d) { return d.GUID == guid; });
}

// Position in m_schemi, or -1 when no copy has that GUID.
int SchemiContratto::indiceSchema(const QString& guid) const {
    for (int i = 0; i < m_schemi.size(); ++i)
        if (m_schemi.at(i).GUID == guid)
            return i;
    return -1;
}

bool SchemiContratto::SMC_GeneroSchema(const ContrattiR& riga, const QList<SchInterventiR>& lavori,
                                       const QString& tecnico) {
    try {
        // Copies collect in a local list and join m_schemi only after the loop, so an error part
        // way adds none of them.
        QList<ContrattiRSchema> nuovi;
        for (const SchInterventiR& l : lavori) {
            if (l.NrInterventi == 0)
                continue;
            ContrattiRSchema s;
            s.GUID = nuovaChiaveSchema(m_oggi);
            s.KContrattiR = riga.KContrattiR;
            s.KContrattiT = riga.KContrattiT;
            s.KSchemaR = l.KSchemaR;
            s.NumOrdine = l.NumOrdine;
            s.IdTipoIntervento = l.IdTipoIntervento;
            // A technician of only spaces keeps the job's own.
            s.IdTecnico = tecnico.trimmed().isEmpty() ? l.IdTecnico : tecnico;
            s.FlTipoDataIniziale = l.FlTipoDataIniziale;
            s.FlGi_Me_An = l.FlGi_Me_An;
            s.GGInizio = l.GGInizio;
            s.MMInizio = l.MMInizio;
            s.Ritardo = l.Ritardo;
            s.NrInterventi = l.NrInterventi;
            s.Periodicita = l.Periodicita;
            s.FlTipoPeriodicita = l.FlTipoPeriodicita;
            s.GGFine = l.GGFine;
            s.MMFine = l.MMFine;
            s.FlTipoDataFinale = l.FlTipoDataFinale;
            ricalcolaDateSchema(s, riga.DaData, m_oggi);
            nuovi << s;
        }
        m_schemi << nuovi;
        return true;
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Error);
        return false;
    }
}

bool SchemiContratto::SMC_GeneraSchemaD(const ContrattiR& riga, const ContrattiRSchema& schema,
                                        bool quiet, bool silent, QList<ContrattiRSchemaD>* nuove) {
    // This check comes before the count check, so a copy with dates reports "già presente" even
    // with NrInterventi 0.
    if (haDate(schema.GUID)) {
        if (!silent)
            KMessage(QStringLiteral("Schema Interventi già presente"), MsgType::Information);
        return true;
    }
    if (schema.NrInterventi < 1) {
        if (!silent)
            KMessage(QStringLiteral("Nessun intervento da generare"), MsgType::Information);
        return true;
    }
    // silent hides only the informational messages above, and quiet hides only this error.
    if (!schema.DataPrimo.isValid()) {
        if (!quiet)
            KMessage(QStringLiteral("Errore in assegnazione data intervento ") +
                         QStringLiteral("data primo intervento mancante"),
                     MsgType::Error);
        return false;
    }
    const std::optional<QDate> limite = limiteFineSchema(schema);
    QList<ContrattiRSchemaD> fatte;
    QDate data = schema.DataPrimo;
    for (int i = 1; i <= schema.NrInterventi; ++i) {
        if (i > 1) {
            // Each step starts from the previous planned date, so month-end clipping carries
            // forward: day 31 plus one month gives day 28 or 29, and the next step stays on that
            // day.
            const QDate prossima = SMC_DataInterventi(schema, fatte.last().DataIntervento);
            // An interval that does not move (unknown unit, interval 0) would plan the same day
            // again and again: the schedule ends instead.
            if (prossima <= fatte.last().DataIntervento)
                break;
            data = prossima;
        }
        // Each date follows the one before it, so past the end every later one is too.
        if (limite && data > *limite)
            break;
        ContrattiRSchemaD d;
        d.GUIDD = nuovaChiaveSchema(m_oggi);
        d.GUID = schema.GUID;
        // The row's key when it has one, else the copy's.
        d.KContrattiR = riga.KContrattiR != 0 ? riga.KContrattiR : schema.KContrattiR;
        d.DataIntervento = data;
        d.IdTecnico = schema.IdTecnico;
        // A key of 0 marks the date as still open, as aggiornaTecnicoDateAperte reads it.
        d.KInterventiT = 0;
        d.DataGenerazione = m_oggi;
        d.IdOperatore = m_operatore;
        fatte << d;
    }
    // When even the first date is past the end, nothing is added and true is returned; haDate then
    // stays false, so a later call plans again.
    m_date << fatte;
    if (nuove)
        *nuove << fatte;
    return true;
}

int SchemiContratto::aggiornaTecnicoDateAperte(const QString& tecnico) {
    int n = 0;
    for (ContrattiRSchemaD& d : m_date) {
        // Dates with that technician already are not counted, so a second call with the same
        // technician returns 0.
        if (d.KInterventiT == 0 && d.IdTecnico != tecnico) {
            d.IdTecnico = tecnico;
            ++n;
        }
    }
    return n;
}

void SchemiContratto::SMC_AggiornaContatoreSchema(int kProvvisoria, int kContrattiR) {
    // Copies and dates are moved together, so schemiRiga and rimuoviRiga keep finding them under
    // the stored key.
    for (ContrattiRSchema& s : m_schemi)
        if (s.KContrattiR == kProvvisoria)
            s.KContrattiR = kContrattiR;
    for (ContrattiRSchemaD& d : m_date)
        if (d.KContrattiR == kProvvisoria)
            d.KContrattiR = kContrattiR;
}

void SchemiContratto::SMC_SchemaNewRecord(int da, const ContrattiR& nuova) {
    // The loop runs over the list schemiRiga returned, so the copies appended to m_schemi are not
    // visited again.
    for (ContrattiRSchema s : schemiRiga(da)) {
        s.GUID = nuovaChiaveSchema(m_oggi);
        s.KContrattiR = nuova.KContrattiR;
        s.KContrattiT = nuova.KContrattiT;
        ricalcolaDateSchema(s, nuova.DaData, m_oggi);
        m_schemi << s;
    }
}

void SchemiContratto::rimuoviRiga(int kContrattiR) {
    // Copies and dates of the row go together, leaving no dates behind for a removed copy.
    m_schemi.removeIf([&](const ContrattiRSchema& s) { return s.KContrattiR == kContrattiR; });
    m_date.removeIf([&](const ContrattiRSchemaD& d) { return d.KContrattiR == kContrattiR; });
}

} // namespace arv
