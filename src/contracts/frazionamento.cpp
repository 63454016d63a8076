/*
 * Builds, checks and applies the instalments that a contract row is split into. `mesiDaFrazionare`
 * measures the row's period; `rateUguali` or `rateRipartizione` produce a list of `RataFrazionata`
 * that share one split identifier from `nuovoIdRigaFrazionata`. `applicaRate` checks the list with
 * `controllaRate`, rewrites the original row as instalment 1 and appends the others. Every applied
 * row gets its amounts recomputed through `VESK_CalcolaImportiRigoContratto`.
 */
#include "frazionamento.h"

#include "core/orari.h"
#include "host/numeric.h"
#include "platform/error.h"

namespace arv {

namespace {

QString testoPeriodoNonValido() {
    return QStringLiteral("Periodo della riga non valido! - impossibile frazionare la riga");
}

// Unit 0 adds days and unit 2 adds years; every other value, including an unknown one, adds
// months.
QDate aggiungiUnita(const QDate& data, int unita, int quante) {
    switch (static_cast<UnitaDurata>(unita)) {
    case UnitaDurata::Giorni:
        return data.addDays(quante);
    case UnitaDurata::Anni:
        return data.addYears(quante);
    default:
        return data.addMonths(quante);
    }
}

/// Instalment i (from 0) of periods of `passo` units from `inizio`. The end is the next
/// instalment's start less a day, both counted from the row's start, so that a start on the
/// 29th-31st leaves no day uncovered when a month is shorter.
RataFrazionata rataPeriodo(const QDate& inizio, int unita, int passo, int i) {
    RataFrazionata r;
    // From 31 Jan 2024 in steps of one month: instalment 1 ends on 28 Feb, because adding one
    // month clamps to 29 Feb and then one day is taken off. Instalment 2 starts on 29 Feb and ends
    // on 30 Mar, and instalment 3 starts on 31 Mar.
    r.DataInizio = aggiungiUnita(inizio, unita, passo * i);
    r.DataFine = aggiungiUnita(inizio, unita, passo * (i + 1)).addDays(-1);
    r.Mese = r.DataInizio.month();
    r.Anno = r.DataInizio.year();
    r.NrRataFrazionata = i + 1;
    r.FlFrazionata = 1;
    return r;
}

// Zero is returned without dividing. Callers have already rejected counts below 1. With 2
// decimals, 100 / 3 gives 33.33, and three instalments then total 99.99.
Decimal diviso(const Decimal& v, int n, int decimali) {
    return v.isZero() ? Decimal() : KRound(v.divide(n), decimali);
}

} // namespace

const RecordFields<RataFrazionata>& RataFrazionata::fields() {
    using R = RataFrazionata;
    static const RecordFields<R> f = {
        field("DataInizio", &R::DataInizio),
        field("DataFine", &R::DataFine),
        field("Quantita", &R::Quantita),
        field("Prezzo", &R::Prezzo),
        field("FlFrazionata", &R::FlFrazionata),
        field("Periodi", &R::Periodi),
        field("FlCopie", &R::FlCopie),
        field("Mese", &R::Mese),
        field("Anno", &R::Anno),
        field("QtaMonteOre", &R::QtaMonteOre),
        field("IdRigaFrazionata", &R::IdRigaFrazionata),
        field("NrRataFrazionata", &R::NrRataFrazionata),
    };
    return f;
}

QString nuovoIdRigaFrazionata(const QDateTime& adesso,
                              const std::function<bool(const QString&)>& usato) {
    QDateTime t = adesso;
    QString id = t.toString(QStringLiteral("yyyyMMddHHmmss"));
    // Without a `usato` callback the first timestamp is taken as it is. If 14:30:05 is taken,
    // 14:30:06 is tried, and so on.
    while (usato && usato(id)) {
        t = t.addSecs(1);
        id = t.toString(QStringLiteral("yyyyMMddHHmmss"));
    }
    return id;
}

int mesiDaFrazionare(const ContrattiR& riga, const ContrattiT& testa) {
    // Without a duration the whole-duration test below would divide by zero.
    if (testa.Durata == 0)
        throw UserError(QStringLiteral("Durata del contratto non impostata! - impossibile "
                                       "frazionare la riga"));
    if (!riga.DaData.isValid() || !riga.AData.isValid() || riga.AData < riga.DaData)
        throw UserError(testoPeriodoNonValido());
    // Suppose the contract lasts 12 months and `CalcolaMesi` yields 7 for 15 Jan to 14 Jul. The
    // start is not on the 1st, and 7 is neither 12 nor a multiple of it, so 6 months are split.
    int m = CalcolaMesi(riga.AData, riga.DaData);
    if (m > 1 && riga.DaData.day() != 1 && m != testa.Durata && m % testa.Durata != 0)
        --m;
    return m;
}

QString testoMesiNonUguali(int mesi, int periodi) {
    // Shown the way the user reads numbers: decimal comma, no trailing zeros (2,4).
    const QString p =
        Decimal(mesi).divide(periodi).toString().replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("Impossibile frazionare il contratto in ") + p +
           QStringLiteral(" mesi uguali. Mesi del periodo ") + QString::number(mesi) +
           QStringLiteral("! - modificare periodi");
}

QList<RataFrazionata> rateUguali(const ContrattiR& riga, int mesi, int periodi, bool frazionaMonte,
                                 const QString& idRigaFrazionata, const ParametriImporti& p) {
    if (periodi < 1)
        throw UserError(QStringLiteral("Il numero di periodi deve essere almeno 1!"));
    // With 6 months and 4 periods the message shows 1,5 and nothing is built.
    if (mesi % periodi != 0)
        throw UserError(testoMesiNonUguali(mesi, periodi));
    const int passo = mesi / periodi;
    const Decimal prezzo = diviso(riga.Prezzo, periodi, p.GetDecimali(formato::kPrezzo));
    const Decimal monte = diviso(riga.QtaMonteOre, periodi, p.GetDecimali(formato::kPercentuale));
    QList<RataFrazionata> out;
    for (int i = 0; i < periodi; ++i) {
        RataFrazionata r = rataPeriodo(riga.DaData, static_cast<int>(UnitaDurata::Mesi), passo, i);
        // The quantity is not divided, and the divided prices are not adjusted: n times the
        // instalment price may differ from the row's price by the rounding.
        r.Quantita = riga.Quantita;
        r.Prezzo = prezzo;
        r.Periodi = periodi;
        r.FlCopie = frazionaMonte ? riga.FlCopie : 0;
        r.QtaMonteOre = frazionaMonte ? monte : Decimal();
        r.IdRigaFrazionata = idRigaFrazionata;
        out.append(r);
    }
    return out;
}

QList<RataFrazionata> rateRipartizione(const ContrattiR& riga, int numeroRate, int valore,
                                       int unita, bool frazionaMonte,
                                       const QString& idRigaFrazionata, const ParametriImporti& p) {
    if (numeroRate <= 0 || valore <= 0)
        throw UserError(QStringLiteral("Numero rate o periodicita non impostate !"));
    if (!riga.DaData.isValid())
        throw UserError(testoPeriodoNonValido());
    // A quantity of 1 or less is treated as a single item, so its price is spread; a larger
    // quantity is spread instead and the price kept.
    const bool dividePrezzo = riga.Quantita <= Decimal(1);
    const Decimal prezzo = dividePrezzo
                               ? diviso(riga.Prezzo, numeroRate, p.GetDecimali(formato::kQuantita))
                               : riga.Prezzo;
    const Decimal quantita =
        dividePrezzo ? riga.Quantita
                     : diviso(riga.Quantita, numeroRate, p.GetDecimali(formato::kPercentuale));
    const Decimal monte =
        diviso(riga.QtaMonteOre, numeroRate, p.GetDecimali(formato::kPercentuale));
    QList<RataFrazionata> out;
    for (int i = 0; i < numeroRate; ++i) {
        RataFrazionata r = rataPeriodo(riga.DaData, unita, valore, i);
        r.Prezzo = prezzo;
        r.Quantita = quantita;
        r.Periodi = numeroRate;
        r.FlCopie = frazionaMonte ? riga.FlCopie : 0;
        r.QtaMonteOre = frazionaMonte ? monte : Decimal();
        r.IdRigaFrazionata = idRigaFrazionata;
        out.append(r);
    }
    return out;
}

void controllaRate(const QList<RataFrazionata>& rate) {
    for (int i = 0; i < rate.size(); ++i) {
        const RataFrazionata& r = rate.at(i);
        const QString rata = QStringLiteral("Rata %1: ").arg(i + 1);
        if (!r.DataInizio.isValid() || !r.DataFine.isValid() || r.DataFine < r.DataInizio)
            throw UserError(rata + QStringLiteral("periodo non valido!"));
        if (r.Periodi < 1)
            throw UserError(rata + QStringLiteral("numero di periodi non valido!"));
    }
}

void applicaRate(const QList<RataFrazionata>& rate, const QString& idRigaFrazionata,
                 const ContrattiT& testa, int numOrdine, RigheContratto& righe, int riga,
                 const ParametriImporti& p) {
    // The check runs before the empty test, and an empty list changes nothing.
    controllaRate(rate);
    if (rate.isEmpty())
        return;
    const ContrattiR modello = righe.riga(riga);

    // Every row is built before the copy changes, so a failure leaves it as it was.
    QList<ContrattiR> nuove;
    // The first instalment keeps the row's own start date, month, year, order number and scheme;
    // only its end and the values copied from instalment 1 change.
    ContrattiR prima = modello;
    const RataFrazionata& r0 = rate.first();
    prima.FlFrazionata = 1;
    prima.AData = r0.DataFine;
    prima.Quantita = r0.Quantita;
    prima.Prezzo = r0.Prezzo;
    prima.Periodi = r0.Periodi;
    prima.FlCopie = r0.FlCopie;
    prima.QtaMonteOre = r0.QtaMonteOre;
    prima.QtaCopieUt = Decimal();
    prima.ValCopieUt = Decimal();
    prima.IdRigaFrazionata = idRigaFrazionata;
    prima.NrRataFrazionata = r0.NrRataFrazionata;
    VESK_CalcolaImportiRigoContratto(testa, prima, false, p);
    // Further instalments start from the original row, not from the rewritten first one, so they
    // inherit its untouched fields.
    for (int i = 1; i < rate.size(); ++i) {
        const RataFrazionata& r = rate.at(i);
        ContrattiR n = modello;
        n.FlFrazionata = 1;
        n.NumOrdine = numOrdine;
        n.DaData = r.DataInizio;
        n.AData = r.DataFine;
        n.Mese = r.Mese;
        n.Anno = r.Anno;
        n.AnnoCompetenza = r.DataInizio.year();
        n.Quantita = r.Quantita;
        n.Prezzo = r.Prezzo;
        n.Periodi = r.Periodi;
        n.NrRataFrazionata = r.NrRataFrazionata;
        n.IdSchema = 0;
        n.FlCopie = r.FlCopie;
        n.QtaMonteOre = r.QtaMonteOre;
        n.QtaCopieUt = Decimal();
        n.ValCopieUt = Decimal();
        n.IdRigaFrazionata = idRigaFrazionata;
        VESK_CalcolaImportiRigoContratto(testa, n, false, p);
        nuove.append(n);
    }
    // The working copy is written only after every row has been built and recalculated.
    righe.aggiorna(riga, prima);
    for (const ContrattiR& n : nuove)
        righe.aggiungi(n);
}

} // namespace arv
