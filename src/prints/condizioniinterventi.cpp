/*
 * Turns the window's parameter record into typed parameters, and the parameters into the print's
 * condition and orders. daValori reads each value leniently through the helpers below and keeps
 * the struct's default whenever a value is missing or unreadable. condizioniStampaInterventi then
 * adds one bound condition for each parameter that is set, so a zero, empty or invalid parameter
 * imposes nothing. It also chooses the ORDER BY of the heads and the one of the rows. The date
 * kind picks the column that both the year and the date range test.
 */
#include "condizioniinterventi.h"

namespace arv {

namespace {

// A missing key gives an invalid QVariant, whose text is empty, so absent values read as "".
QString testo(const QVariantMap& v, const char* nome) {
    return v.value(QString::fromLatin1(nome)).toString().trimmed();
}

// Falls back to predefinito for a missing, null, blank or non-numeric value: " 12 " gives 12,
// "abc" gives the default.
int intero(const QVariantMap& v, const char* nome, int predefinito) {
    const QVariant x = v.value(QString::fromLatin1(nome));
    if (!x.isValid() || x.isNull() || x.toString().trimmed().isEmpty())
        return predefinito;
    bool ok = false;
    const int n = x.toString().trimmed().toInt(&ok);
    return ok ? n : predefinito;
}

// A QDate value is taken as it is; text is tried as ISO ("2026-03-05"), then as "05/03/2026";
// anything else gives an invalid date, which condizioniStampaInterventi treats as not set.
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

// The bounds are independent and are compared as text: only da gives col >= da, only a gives col
// <= a, and neither adds nothing.
void intervallo(Where& w, const QString& colonna, const QString& da, const QString& a) {
    if (!da.isEmpty())
        w.add(colonna + QStringLiteral(" >= ?"), {da});
    if (!a.isEmpty())
        w.add(colonna + QStringLiteral(" <= ?"), {a});
}

/// A technician column within the range. Without a lower bound an empty column (no second
/// technician) is not "within" it: '' sorts before every code.
Where tecnico(const QString& colonna, const QString& da, const QString& a) {
    // Example: da "" and a "T05" give "col <> ''" and "col <= 'T05'".
    Where w;
    if (da.isEmpty())
        w.add(colonna + QStringLiteral(" <> ''"));
    intervallo(w, colonna, da, a);
    return w;
}

} // namespace

// Each numeric field passes its own initial value as the fallback, so a key absent from the map
// leaves the struct's default; text fields become empty.
ParametriStampaInterventi ParametriStampaInterventi::daValori(const QVariantMap& v) {
    ParametriStampaInterventi p;
    p.AnnoDa = intero(v, "AnnoDa", p.AnnoDa);
    p.AnnoA = intero(v, "AnnoA", p.AnnoA);
    p.DaIntervento = intero(v, "DaIntervento", p.DaIntervento);
    p.AIntervento = intero(v, "AIntervento", p.AIntervento);
    p.IdConto = testo(v, "IdConto");
    p.IdContoA = testo(v, "IdContoA");
    p.IdDestinazione = intero(v, "IdDestinazione", p.IdDestinazione);
    p.KImpiantiT = intero(v, "KImpiantiT", p.KImpiantiT);
    p.IdTipoGuasto = testo(v, "IdTipoGuasto");
    p.IdTipoGuastoA = testo(v, "IdTipoGuastoA");
    p.IdTecnico = testo(v, "IdTecnico");
    p.IdTecnicoA = testo(v, "IdTecnicoA");
    p.MatricolaProduttore = testo(v, "MatricolaProduttore");
    p.CodInterno = testo(v, "CodInterno");
    p.DaData = data(v, "DaData");
    p.AData = data(v, "AData");
    p.FlTipoData = intero(v, "FlTipoData", p.FlTipoData);
    p.IdTipoChiamata = testo(v, "IdTipoChiamata");
    p.IdTipoChiamataA = testo(v, "IdTipoChiamataA");
    p.IdTipoIntervento = testo(v, "IdTipoIntervento");
    p.IdTipoInterventoA = testo(v, "IdTipoInterventoA");
    p.IdTipoContratto = testo(v, "IdTipoContratto");
    p.IdTipoContrattoA = testo(v, "IdTipoContrattoA");
    p.IdZona = testo(v, "IdZona");
    p.FlFatturati = intero(v, "FlFatturati", p.FlFatturati);
    p.FlFatto = intero(v, "FlFatto", p.FlFatto);
    p.FlOrdinamento = intero(v, "FlOrdinamento", p.FlOrdinamento);
    p.FlTipoStampa = intero(v, "FlTipoStampa", p.FlTipoStampa);
    p.FlTipoStampaInt = intero(v, "FlTipoStampaInt", p.FlTipoStampaInt);
    p.KInterventiT = intero(v, "KInterventiT", p.KInterventiT);
    return p;
}

// Any value other than 1 or 2 falls back to T.Data.
QString colonnaDataInterventi(int flTipoData) {
    switch (flTipoData) {
    case 1:
        return QStringLiteral("T.DataPrev");
    case 2:
        return QStringLiteral("T.DataInter");
    default:
        return QStringLiteral("T.Data");
    }
}

CondizioniStampaInterventi condizioniStampaInterventi(const ParametriStampaInterventi& p,
                                                      int flTecnici, int flOrdStaInt) {
    CondizioniStampaInterventi c;
    Where& w = c.testa;
    const QString colonnaData = colonnaDataInterventi(p.FlTipoData);
    // A key set here narrows the print to one head; the other conditions still apply alongside it.
    if (p.KInterventiT != 0)
        w.add(QStringLiteral("T.KInterventiT = ?"), {p.KInterventiT});
    // The year as a date range on the kind's column: the same interventions as the year of the
    // date on both databases, and the column's index serves it. The upper bound is the next
    // 1 January excluded, so a value stored with a time of day on 31 December still counts.
    if (p.AnnoDa > 0)
        w.add(colonnaData + QStringLiteral(" >= ? AND ") + colonnaData + QStringLiteral(" < ?"),
              {QDate(p.AnnoDa, 1, 1), QDate(p.AnnoDa + 1, 1, 1)});
    // Numbers are bound as numbers: as text 10 would sort before 9.
    if (p.DaIntervento != 0)
        w.add(QStringLiteral("T.IdIntervento >= ?"), {p.DaIntervento});
    if (p.AIntervento != 0)
        w.add(QStringLiteral("T.IdIntervento <= ?"), {p.AIntervento});
    intervallo(w, QStringLiteral("T.IdConto"), p.IdConto, p.IdContoA);
    if (p.IdDestinazione != 0)
        w.add(QStringLiteral("T.IdDestinazione = ?"), {p.IdDestinazione});
    if (p.KImpiantiT != 0)
        w.add(QStringLiteral("T.KImpiantiT = ?"), {p.KImpiantiT});
    intervallo(w, QStringLiteral("T.IdTipoGuasto"), p.IdTipoGuasto, p.IdTipoGuastoA);

    // The technician filter applies when either bound is set.
    if (!p.IdTecnico.isEmpty() || !p.IdTecnicoA.isEmpty()) {
        // With only the lower bound the range is one code: "T05" alone gives T05..T05.
        const QString a = p.IdTecnicoA.isEmpty() ? p.IdTecnico : p.IdTecnicoA;
        // In row mode a head is kept when any of its rows has a technician in range.
        if (flTecnici == 1) {
            QString sotto = QStringLiteral("T.KInterventiT IN (SELECT R.KInterventiT FROM "
                                           "PAST_InterventiR R WHERE ");
            // Values are appended in the order their "?" appear, as add requires.
            QList<QVariant> valori;
            if (p.IdTecnico.isEmpty()) {
                sotto += QStringLiteral("R.IdTecnico <> ''");
            } else {
                sotto += QStringLiteral("R.IdTecnico >= ?");
                valori << p.IdTecnico;
            }
            sotto += QStringLiteral(" AND R.IdTecnico <= ?)");
            valori << a;
            w.add(sotto, valori);
        } else {
            // In head mode a head is kept when its main or its second technician is in range; each
            // side carries its own bindings.
            w.anyOf({tecnico(QStringLiteral("T.IdTecnico"), p.IdTecnico, a),
                     tecnico(QStringLiteral("T.IdTecnico2"), p.IdTecnico, a)});
        }
    }

    // Serial number and internal code are two conditions: a row with each, not one row with both.
    if (!p.MatricolaProduttore.isEmpty())
        w.add(QStringLiteral("T.KInterventiT IN (SELECT R.KInterventiT FROM PAST_InterventiR R "
                             "WHERE R.MatricolaProduttore = ?)"),
              {p.MatricolaProduttore});
    if (!p.CodInterno.isEmpty())
        w.add(QStringLiteral("T.KInterventiT IN (SELECT R.KInterventiT FROM PAST_InterventiR R "
                             "WHERE R.CodInterno = ?)"),
              {p.CodInterno});

    if (p.DaData.isValid())
        w.add(colonnaData + QStringLiteral(" >= ?"), {p.DaData});
    // The upper date is excluded at the following day, so any time on AData still counts: AData
    // 31/03 gives "< 01/04".
    if (p.AData.isValid())
        w.add(colonnaData + QStringLiteral(" < ?"), {p.AData.addDays(1)});

    // TCH and C come from left joins, so a head without a call or a contract has NULL there and
    // fails any range set on those columns.
    intervallo(w, QStringLiteral("TCH.IdTipoChiamata"), p.IdTipoChiamata, p.IdTipoChiamataA);
    intervallo(w, QStringLiteral("T.IdTipoIntervento"), p.IdTipoIntervento, p.IdTipoInterventoA);
    intervallo(w, QStringLiteral("C.IdTipoContratto"), p.IdTipoContratto, p.IdTipoContrattoA);
    if (!p.IdZona.isEmpty())
        w.add(QStringLiteral("T.IdZona = ?"), {p.IdZona});

    // FlFatturati -1, the default, and any other value add nothing.
    switch (p.FlFatturati) {
    case 0:
        w.add(QStringLiteral("T.FlDaFatturare = 1 AND T.KTestaDoc <> 0"));
        break;
    case 1:
        w.add(QStringLiteral("T.FlDaFatturare = 1 AND T.KTestaDoc = 0"));
        break;
    case 2:
        w.add(QStringLiteral("T.FlDaFatturare = 1"));
        break;
    case 3:
        w.add(QStringLiteral("T.FlDaFatturare = 0"));
        break;
    default:
        break;
    }
    // The flag is bound as a number; -1 and any other value keep both states.
    if (p.FlFatto == 0 || p.FlFatto == 1)
        w.add(QStringLiteral("T.FlFatto = ?"), {p.FlFatto});

    // Columns of joined tables are missing for some heads: '' and 0 in their place, so that
    // both databases (NULLs first on one, last on the other) print in one order.
    switch (p.FlOrdinamento) {
    // The CASE puts NULL dates first explicitly, so the order is the same on both databases.
    case 1:
        c.ordine = QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END, %1").arg(colonnaData);
        break;
    case 2:
        c.ordine = QStringLiteral("T.IdConto");
        break;
    case 3:
        // The head names its installation by key: the order is the installation's number.
        c.ordine = QStringLiteral("COALESCE(I.IdImpianto, '')");
        break;
    case 4:
        c.ordine = QStringLiteral("T.IdTecnico");
        break;
    case 5:
        c.ordine = QStringLiteral("T.IdTipoGuasto");
        break;
    case 6:
        c.ordine = QStringLiteral("COALESCE(C.Anno, 0), COALESCE(C.Serie, 0), "
                                  "COALESCE(C.IdContratto, '')");
        break;
    case 7:
        c.ordine = QStringLiteral("T.IdTipoIntervento");
        break;
    case 8:
        c.ordine = QStringLiteral("COALESCE(C.IdTipoContratto, '')");
        break;
    case 9:
        c.ordine = QStringLiteral("COALESCE(TCH.IdTipoChiamata, '')");
        break;
    case 10:
        c.ordine = QStringLiteral("T.IdConto, T.IdDestinazione");
        break;
    default:
        c.ordine = QStringLiteral("T.IdIntervento");
        break;
    }
    c.ordine += QStringLiteral(", T.KInterventiT");
    // Both orders begin with the head key, so the rows of one intervention stay together; with
    // flOrdStaInt 1, RifProgRiga and ProgRiga come before NumOrdine.
    c.ordineRighe = flOrdStaInt == 1
                        ? QStringLiteral("R.KInterventiT, R.RifProgRiga, R.ProgRiga, R.NumOrdine, "
                                         "R.KInterventiR")
                        : QStringLiteral("R.KInterventiT, R.NumOrdine, R.KInterventiR");
    return c;
}

} // namespace arv
