#pragma once

#include "condizioniinterventi.h"
#include "contracts/print/stampacontratti.h"
#include "platform/db.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace arv {

/// The print module of "Stampa Interventi" (TFvesk0017S): from the parameters to the datasets of
/// the work report: `qMain` (the interventions with customer, destination, invoice-to customer,
/// payment, bank, currency, contract, installation, call, technicians, type, site data and zone,
/// with their calculated fields and totals), `qRighe` and `qRigheSpe` (work and material rows,
/// expense rows), `qChiamateT` (the call), `qStoricoInt` (the installation's other
/// interventions) and the totals lines.
class StampaInterventi {
public:
    static QString nessunDocumentoText() { return QStringLiteral("Nessun documento da stampare"); }

    /// `ditta` is the company block (bloccoDitta), copied into every head but its logo;
    /// `flTecnici` and `flOrdStaInt` are the module's settings.
    StampaInterventi(Db& db, QVariantMap ditta, int flTecnici, int flOrdStaInt);

    /// Prepares the conditions and finds the interventions; false, after "Nessun documento da
    /// stampare" (error), when none is selected.
    bool InitForm(const ParametriStampaInterventi& parametri);
    const ParametriStampaInterventi& parametri() const { return m_parametri; }
    const CondizioniStampaInterventi& condizioni() const { return m_condizioni; }
    /// The keys found, in the print's order.
    const QList<int>& chiavi() const { return m_chiavi; }

    /// The layout of the parameters: "vesk0017S_S" (summary, FlTipoStampa 0), else by
    /// FlTipoStampaInt "vesk0017S_SI" (2), "vesk0017S_TE" (3) or "vesk0017S".
    static QString nomeLayout(int flTipoStampa, int flTipoStampaInt);
    QString nomeLayout() const {
        return nomeLayout(m_parametri.FlTipoStampa, m_parametri.FlTipoStampaInt);
    }

    /// `qMain` in the print's order, each head with its calculated fields and totals.
    QList<RecordStampa> testate();
    /// `qRighe` (`spese` false: every row but expenses) or `qRigheSpe` (expense rows, `TipoRigo`
    /// 12) of an intervention, in the rows' order, with the installation row's and the
    /// article's columns.
    QList<QVariantMap> righe(int kInterventiT, bool spese);
    /// `qChiamateT`: the call of an intervention (none for 0 or a call not found).
    QList<QVariantMap> chiamata(int kChiamateT);
    /// `qStoricoInt`: the rows of the installation's other interventions, ordered by the date
    /// carried out; none without an installation.
    QList<QVariantMap> storico(int kImpiantiT, int kInterventiT);
    /// The lines of the totals band of a head: the net of the billable rows, each head discount
    /// with its text, the taxable amount, VAT and the document total; none unless
    /// FlTipoStampaInt is 0.
    QList<QVariantMap> righeTotali(const QVariantMap& testa) const;

    /// The amount pattern of a currency's value decimals, zero printed empty
    /// ("#,##0.00;;#"), and the price pattern of its price decimals ("#,##0.0000").
    static QString formatoImporto(int decValore);
    static QString formatoPrezzo(int decPrezzo);

private:
    /// Net of the billable rows and quantities by row category of every selected intervention.
    struct SommeRighe {
        Decimal totale;
        bool conRighe = false;
        Decimal quantita[5];
    };
    QHash<int, SommeRighe> sommeRighe();
    /// "TII" and "TDC" (progressive 1) of every selected intervention: key -> record -> values.
    QHash<int, QHash<QString, QPair<Decimal, Decimal>>> totali();
    void campiCalcolati(RecordStampa& t);
    QString sqlSelezionati() const;

    Db& m_db;
    QVariantMap m_ditta;
    int m_flTecnici;
    int m_flOrdStaInt;
    ParametriStampaInterventi m_parametri;
    CondizioniStampaInterventi m_condizioni;
    QList<int> m_chiavi;
};

} // namespace arv
