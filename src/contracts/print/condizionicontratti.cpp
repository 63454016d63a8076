/*
 * Turns the contract-print parameters into SQL filter conditions and a sort order. daValori reads
 * the parameters from a map of loosely typed values (texts, numbers, and dates given either as
 * QDate or as text), and valori writes them back with invalid dates as nulls.
 * VESK_StampaContrattiPreparaCondizioni adds every condition on the contract head T and its rows R
 * to a Where, using `?` placeholders with bound values, and chooses the ORDER BY list.
 * VESK_StampaContrattiCondizioneRighe builds a separate Where on the rows alone, and
 * condizioniStampaContratti calls both and bundles their results.
 */
#include "condizionicontratti.h"

#include <QStringList>

namespace arv {

namespace {

// Text value of `nome` with surrounding spaces removed. A missing key gives an empty string, which
// the range helpers treat as no bound.
QString testo(const QVariantMap& v, const char* nome) {
    return v.value(QString::fromLatin1(nome)).toString().trimmed();
}

// Integer parameter. A missing, null or blank value keeps the default, as does text that does not
// parse as an integer (such as "abc"); " 12 " gives 12.
int intero(const QVariantMap& v, const char* nome, int predefinito) {
    const QVariant x = v.value(QString::fromLatin1(nome));
    if (!x.isValid() || x.isNull() || x.toString().trimmed().isEmpty())
        return predefinito;
    bool ok = false;
    const int n = x.toString().trimmed().toInt(&ok);
    return ok ? n : predefinito;
}

// Date parameter. A QDate value is taken as it is; otherwise the text is tried first as an ISO
// date, then as day/month/year with slashes. Anything else gives an invalid date, which the
// filters skip.
QDate data(const QVariantMap& v, const char* nome) {
    const QVariant x = v.value(QString::fromLatin1(nome));
    if (x.metaType().id() == QMetaType::QDate)
        return x.toDate();
    const QString s = x.toString().trimmed();
    QDate d = QDate::fromString(s, Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
    return d;
}

/// Both bounds of a text range, each only when given.
void intervallo(Where& w, const QString& colonna, const QString& da, const QString& a) {
    if (!da.isEmpty())
        w.add(colonna + QStringLiteral(" >= ?"), {da});
    if (!a.isEmpty())
        w.add(colonna + QStringLiteral(" <= ?"), {a});
}

// Date counterpart of intervallo: an invalid date leaves that side of the range open, and both
// bounds are inclusive.
void intervalloDate(Where& w, const QString& colonna, const QDate& da, const QDate& a) {
    if (da.isValid())
        w.add(colonna + QStringLiteral(" >= ?"), {da});
    if (a.isValid())
        w.add(colonna + QStringLiteral(" <= ?"), {a});
}

/// One agent column within the agent range: the condition and its values.
QPair<QString, QList<QVariant>> agente(const QString& colonna, const ParametriStampaContratti& p) {
    // The bounds that are given are joined with AND, and the values follow the order of their
    // placeholders. The caller uses this only when at least one agent bound is set, so the
    // condition is never empty there.
    QStringList parti;
    QList<QVariant> valori;
    if (!p.IdAgenteDa.isEmpty()) {
        parti << colonna + QStringLiteral(" >= ?");
        valori << p.IdAgenteDa;
    }
    if (!p.IdAgenteA.isEmpty()) {
        parti << colonna + QStringLiteral(" <= ?");
        valori << p.IdAgenteA;
    }
    return {parti.join(QStringLiteral(" AND ")), valori};
}

// FlTipoCliente 1 filters and sorts on the invoiced customer, and any other value on the account.
// colonnaRagioneSociale follows the same choice, so a sort by name matches the customer column
// being filtered. The CF or CL alias it names must be joined by the query that uses the order.
QString colonnaCliente(const ParametriStampaContratti& p) {
    return p.FlTipoCliente == 1 ? QStringLiteral("T.IdClienteFatt") : QStringLiteral("T.IdConto");
}

QString colonnaRagioneSociale(const ParametriStampaContratti& p) {
    return p.FlTipoCliente == 1 ? QStringLiteral("CF.RagioneSociale")
                                : QStringLiteral("CL.RagioneSociale");
}

} // namespace

// Integer fields keep the struct's initial value when their key is missing or unreadable, because
// intero receives the current value as its default. Text and date fields have no such default: a
// missing key gives an empty string or an invalid date.
ParametriStampaContratti ParametriStampaContratti::daValori(const QVariantMap& v) {
    ParametriStampaContratti p;
    p.DaData = data(v, "DaData");
    p.AData = data(v, "AData");
    p.FlTipoData = intero(v, "FlTipoData", p.FlTipoData);
    p.IdConto = testo(v, "IdConto");
    p.IdContoA = testo(v, "IdContoA");
    p.FlTipoCliente = intero(v, "FlTipoCliente", p.FlTipoCliente);
    p.IdTipoContratto = testo(v, "IdTipoContratto");
    p.IdTipoContrattoA = testo(v, "IdTipoContrattoA");
    p.IdCatContratto = testo(v, "IdCatContratto");
    p.IdCatContrattoA = testo(v, "IdCatContrattoA");
    p.IdContrattoDa = testo(v, "IdContrattoDa");
    p.IdContrattoA = testo(v, "IdContrattoA");
    p.SerieDa = intero(v, "SerieDa", p.SerieDa);
    p.SerieA = intero(v, "SerieA", p.SerieA);
    p.AnnoDa = intero(v, "AnnoDa", p.AnnoDa);
    p.AnnoA = intero(v, "AnnoA", p.AnnoA);
    p.DataContrattoDa = data(v, "DataContrattoDa");
    p.DataContrattoA = data(v, "DataContrattoA");
    p.Mese = intero(v, "Mese", p.Mese);
    p.Anno = intero(v, "Anno", p.Anno);
    p.FlSoloContCorso = intero(v, "FlSoloContCorso", p.FlSoloContCorso);
    p.DataRif = data(v, "DataRif");
    p.FlStato = intero(v, "FlStato", p.FlStato);
    p.FlRicevuto = intero(v, "FlRicevuto", p.FlRicevuto);
    p.FlPredisposto = intero(v, "FlPredisposto", p.FlPredisposto);
    p.IdAgenteDa = testo(v, "IdAgenteDa");
    p.IdAgenteA = testo(v, "IdAgenteA");
    p.FlOrdinamento = intero(v, "FlOrdinamento", p.FlOrdinamento);
    p.FlStampaImpianti = intero(v, "FlStampaImpianti", p.FlStampaImpianti);
    p.FlStampaFatture = intero(v, "FlStampaFatture", p.FlStampaFatture);
    p.FlWord = intero(v, "FlWord", p.FlWord);
    return p;
}

// Inverse of daValori. Invalid dates become null QVariants, which daValori reads back as invalid
// dates, so a round trip keeps them unset; integers and texts are stored as they are.
QVariantMap ParametriStampaContratti::valori() const {
    const auto d = [](const QDate& x) { return x.isValid() ? QVariant(x) : QVariant(); };
    return {{QStringLiteral("DaData"), d(DaData)},
            {QStringLiteral("AData"), d(AData)},
            {QStringLiteral("FlTipoData"), FlTipoData},
            {QStringLiteral("IdConto"), IdConto},
            {QStringLiteral("IdContoA"), IdContoA},
            {QStringLiteral("FlTipoCliente"), FlTipoCliente},
            {QStringLiteral("IdTipoContratto"), IdTipoContratto},
            {QStringLiteral("IdTipoContrattoA"), IdTipoContrattoA},
            {QStringLiteral("IdCatContratto"), IdCatContratto},
            {QStringLiteral("IdCatContrattoA"), IdCatContrattoA},
            {QStringLiteral("IdContrattoDa"), IdContrattoDa},
            {QStringLiteral("IdContrattoA"), IdContrattoA},
            {QStringLiteral("SerieDa"), SerieDa},
            {QStringLiteral("SerieA"), SerieA},
            {QStringLiteral("AnnoDa"), AnnoDa},
            {QStringLiteral("AnnoA"), AnnoA},
            {QStringLiteral("DataContrattoDa"), d(DataContrattoDa)},
            {QStringLiteral("DataContrattoA"), d(DataContrattoA)},
            {QStringLiteral("Mese"), Mese},
            {QStringLiteral("Anno"), Anno},
            {QStringLiteral("FlSoloContCorso"), FlSoloContCorso},
            {QStringLiteral("DataRif"), d(DataRif)},
            {QStringLiteral("FlStato"), FlStato},
            {QStringLiteral("FlRicevuto"), FlRicevuto},
            {QStringLiteral("FlPredisposto"), FlPredisposto},
            {QStringLiteral("IdAgenteDa"), IdAgenteDa},
            {QStringLiteral("IdAgenteA"), IdAgenteA},
            {QStringLiteral("FlOrdinamento"), FlOrdinamento},
            {QStringLiteral("FlStampaImpianti"), FlStampaImpianti},
            {QStringLiteral("FlStampaFatture"), FlStampaFatture},
            {QStringLiteral("FlWord"), FlWord}};
}

// Conditions are added to `w` in a fixed order, which also fixes the order of the bound values,
// and `ordine` is always overwritten. A text bound left empty adds no condition. The same holds
// for a negative series bound, a year bound of 0 or below, a month or year of 0, and a received or
// prepared flag of 99.
void VESK_StampaContrattiPreparaCondizioni(const ParametriStampaContratti& p, Where& w,
                                           QString& ordine) {
    const QString cliente = colonnaCliente(p);
    intervallo(w, QStringLiteral("T.IdTipoContratto"), p.IdTipoContratto, p.IdTipoContrattoA);
    intervallo(w, QStringLiteral("T.IdCatContratto"), p.IdCatContratto, p.IdCatContrattoA);
    intervallo(w, cliente, p.IdConto, p.IdContoA);
    intervallo(w, QStringLiteral("T.IdContratto"), p.IdContrattoDa, p.IdContrattoA);
    // A series bound of 0 is a bound (series 0 is the usual one): only a negative value
    // switches it off.
    if (p.SerieDa >= 0)
        w.add(QStringLiteral("T.Serie >= ?"), {p.SerieDa});
    if (p.SerieA >= 0)
        w.add(QStringLiteral("T.Serie <= ?"), {p.SerieA});
    if (p.AnnoDa > 0)
        w.add(QStringLiteral("T.Anno >= ?"), {p.AnnoDa});
    if (p.AnnoA > 0)
        w.add(QStringLiteral("T.Anno <= ?"), {p.AnnoA});
    // Status 0 keeps contracts that are neither cancelled nor suspended; 1 keeps cancelled
    // contracts only; 2 and 3 keep those with FlSospeso 1 or 2 respectively. Any other value
    // applies no status filter.
    switch (p.FlStato) {
    case 0:
        w.add(QStringLiteral("T.FlAnnullato = 0")).add(QStringLiteral("T.FlSospeso = 0"));
        break;
    case 1:
        w.add(QStringLiteral("T.FlAnnullato = 1"));
        break;
    case 2:
        w.add(QStringLiteral("T.FlSospeso = 1"));
        break;
    case 3:
        w.add(QStringLiteral("T.FlSospeso = 2"));
        break;
    default:
        break;
    }
    // 99 means any value; every other value, including 0, must match exactly.
    if (p.FlRicevuto != 99)
        w.add(QStringLiteral("T.FlRicevuto = ?"), {p.FlRicevuto});
    if (p.FlPredisposto != 99)
        w.add(QStringLiteral("T.FlPredisposto = ?"), {p.FlPredisposto});
    intervalloDate(w, QStringLiteral("T.Data"), p.DataContrattoDa, p.DataContrattoA);

    // The rows: running on the reference date, or within the period by start or by end.
    if (p.FlSoloContCorso == 1) {
        // Running mode: the rows whose period contains DataRif, further limited to rows starting
        // on or after DaData and ending on or before AData. FlTipoData is not consulted in this
        // branch.
        if (p.DataRif.isValid())
            w.add(QStringLiteral("R.DaData <= ?"), {p.DataRif})
                .add(QStringLiteral("R.AData >= ?"), {p.DataRif});
        if (p.DaData.isValid())
            w.add(QStringLiteral("R.DaData >= ?"), {p.DaData});
        if (p.AData.isValid())
            w.add(QStringLiteral("R.AData <= ?"), {p.AData});
    } else if (p.FlTipoData == 1) {
        // FlTipoData 1 filters rows by their end date, and any other value by their start date.
        intervalloDate(w, QStringLiteral("R.AData"), p.DaData, p.AData);
    } else {
        intervalloDate(w, QStringLiteral("R.DaData"), p.DaData, p.AData);
    }
    // The row's month and year apply in every mode, and 0 means any.
    if (p.Mese != 0)
        w.add(QStringLiteral("R.Mese = ?"), {p.Mese});
    if (p.Anno != 0)
        w.add(QStringLiteral("R.Anno = ?"), {p.Anno});

    // Agents: the range on the first agent or on the second.
    if (!p.IdAgenteDa.isEmpty() || !p.IdAgenteA.isEmpty()) {
        // Each agent column gets the whole range and the two are joined with OR, so a contract
        // matches when either agent falls inside it. The parentheses keep the OR from mixing with
        // the ANDs of the other conditions. The first agent's values come before the second's,
        // matching the placeholder order.
        const auto primo = agente(QStringLiteral("T.IdAgente1"), p);
        const auto secondo = agente(QStringLiteral("T.IdAgente2"), p);
        w.add(QStringLiteral("( ") + primo.first + QStringLiteral(" ) OR ( ") + secondo.first +
                  QStringLiteral(" )"),
              primo.second + secondo.second);
    }

    // Every order ends with the contract number (year, series, id), so contracts with equal
    // leading keys still come out in a fixed sequence.
    const QString numero = QStringLiteral("T.Anno, T.Serie, T.IdContratto");
    const QString ragione = colonnaRagioneSociale(p);
    // 1 sorts by customer code, 2 by type then customer, 3 by customer name, 4 by type then name,
    // 5 by first agent, and 6 and 7 by first agent then customer code or name. 0 and any other
    // value sort by number alone.
    switch (p.FlOrdinamento) {
    case 1:
        ordine = cliente + QStringLiteral(", ") + numero;
        break;
    case 2:
        ordine = QStringLiteral("T.IdTipoContratto, ") + cliente + QStringLiteral(", ") + numero;
        break;
    case 3:
        ordine = ragione + QStringLiteral(", ") + numero;
        break;
    case 4:
        ordine = QStringLiteral("T.IdTipoContratto, ") + ragione + QStringLiteral(", ") + numero;
        break;
    case 5:
        ordine = QStringLiteral("T.IdAgente1, ") + numero;
        break;
    case 6:
        ordine = QStringLiteral("T.IdAgente1, ") + cliente + QStringLiteral(", ") + numero;
        break;
    case 7:
        ordine = QStringLiteral("T.IdAgente1, ") + ragione + QStringLiteral(", ") + numero;
        break;
    default:
        ordine = numero;
        break;
    }
}

// Conditions on the rows alone. In running mode these are month, year and the rows running on
// DataRif; otherwise rows starting on or after DaData and ending on or before AData, plus month
// and year. FlTipoData is not used here, and in running mode DaData and AData are not applied.
Where VESK_StampaContrattiCondizioneRighe(const ParametriStampaContratti& p) {
    Where w;
    if (p.FlSoloContCorso == 1) {
        if (p.Mese != 0)
            w.add(QStringLiteral("R.Mese = ?"), {p.Mese});
        if (p.Anno != 0)
            w.add(QStringLiteral("R.Anno = ?"), {p.Anno});
        if (p.DataRif.isValid())
            w.add(QStringLiteral("R.DaData <= ?"), {p.DataRif})
                .add(QStringLiteral("R.AData >= ?"), {p.DataRif});
    } else {
        if (p.DaData.isValid())
            w.add(QStringLiteral("R.DaData >= ?"), {p.DaData});
        if (p.AData.isValid())
            w.add(QStringLiteral("R.AData <= ?"), {p.AData});
        if (p.Mese != 0)
            w.add(QStringLiteral("R.Mese = ?"), {p.Mese});
        if (p.Anno != 0)
            w.add(QStringLiteral("R.Anno = ?"), {p.Anno});
    }
    return w;
}

// Bundles the head conditions and order with the row-only conditions. The two Where objects are
// independent, so the row values are bound separately from the head values.
CondizioniStampaContratti condizioniStampaContratti(const ParametriStampaContratti& p) {
    CondizioniStampaContratti c;
    VESK_StampaContrattiPreparaCondizioni(p, c.testa, c.ordine);
    c.righe = VESK_StampaContrattiCondizioneRighe(p);
    return c;
}

} // namespace arv
