#pragma once

#include "condizionicontratti.h"
#include "platform/db.h"
#include "platform/decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace arv {

/// One record of a print dataset: the columns of its query and the calculated fields ("_"
/// names), read by name without case (PostgreSQL folds unquoted names to lower case).
class RecordStampa {
public:
    QVariant value(const QString& name) const { return m_values.value(name.toLower()); }
    QString text(const QString& name) const { return value(name).toString(); }
    int integer(const QString& name) const;
    Decimal decimal(const QString& name) const;
    bool contains(const QString& name) const { return m_values.contains(name.toLower()); }
    void set(const QString& name, const QVariant& v) { m_values.insert(name.toLower(), v); }
    /// Every field, names in lower case.
    const QVariantMap& values() const { return m_values; }

private:
    QVariantMap m_values;
};

/// The label of a contract row's allowance kind (`FlCopie`).
QString descrizioneTipoRiga(int flCopie);

/// The destination block of a print's head by `FlTipoDest`: 0 none, 1 the customer's
/// destination (the joined fields `RagioneSocialeDD`, `DatiAggiuntiviDD`, `IndirizzoDD`,
/// `IdCapDD`, `LocalitaDD`, `IdProvinciaDD`), 2 the name=value lines of `DatiDestinazione`; sets
/// `_RagioneSocialeDes`, `_DatiAggiuntiviDes`, `_IndirizzoDes`, `_LocalitaDes`.
void impostaDestinazioneStampa(RecordStampa& testa);

/// The head discounts on a document's `totale`: each percentage above 0 of `Sconto1` ...
/// `Sconto5`, `ScontoPagamento` taken in order on the running total and rounded with KRound to
/// `DecPrezzo`; sets `_MerceNetto1` ... `_MerceNetto6`, `_ImpSconto1` ... `_ImpSconto5`,
/// `_ImpScontoPagamento` (negative), `_Sconto1` ... `_ScontoPagamento` (texts, empty without a
/// percentage), `_TotSconto` and `_TotaleImponibile` (the running total at the end).
void impostaScontiTesta(RecordStampa& testa, const Decimal& totale);

/// The print module of "Ristampa Contratti": from the parameters to the datasets `qMain` (the
/// contracts with customer, destination, invoice-to customer, payment, bank, currency, type and
/// category), `qRighe` (a contract's rows within the row condition), `qImpiantiT` (its
/// installations) and the calculated fields of the layouts and of the word-processor export.
class StampaContratti {
public:
    static QString nessunDocumentoText() { return QStringLiteral("Nessun documento da stampare"); }

    /// `idUtente` and `dataLavoro` are the user's (the reference date when none is given);
    /// `ditta` is the company block (bloccoDitta), copied into every head.
    StampaContratti(Db& db, int idUtente, const QDate& dataLavoro, QVariantMap ditta = {});

    /// Prepares the conditions and finds the contracts; false, after "Nessun documento da
    /// stampare" (error), when none is selected.
    bool InitForm(const ParametriStampaContratti& parametri);
    const ParametriStampaContratti& parametri() const { return m_parametri; }
    const CondizioniStampaContratti& condizioni() const { return m_condizioni; }
    /// The keys `qIndice` found.
    const QList<int>& chiavi() const { return m_chiavi; }

    /// `qMain` in the print's order, each head with its calculated fields and totals.
    QList<RecordStampa> testate();
    /// `qRighe`: the contract's rows within the row condition, with `_ResiduoCopie`,
    /// `_ResiduoValore` and `_DsTipoRiga`.
    QList<RecordStampa> righe(int kContrattiT);
    /// `qImpiantiT`: the installations linked to the contract, with `_DsImpianto`.
    QList<RecordStampa> impianti(int kContrattiT);
    /// `TotaleContratto` of `qTotale`: the sum of `ControValoreNFat` of the selected rows.
    Decimal totaleContratto(int kContrattiT);
    /// The contract totals and discount texts (`ImpostaTotali`) on a head of `qMain`.
    void ImpostaTotali(RecordStampa& testa);

    /// `qModelloWord` (flWord 1) or `qModelloDisWord` (2): the template path of the contract
    /// type for the user (the user's own over the common one), language 0; empty when none.
    QString modelloWord(int flWord, const QString& idTipoContratto);

    /// The price pattern of a head ("#,##0." and DecPrezzo zeros) and the amount pattern.
    static QString formatoPrezzo(int decPrezzo);
    static QString formatoImporto() { return QStringLiteral("#,##0.00;;#"); }
    /// "Sconto " percentage "% " " su " running total, padded as the layouts align them.
    static QString testoSconto(const Decimal& percentuale, const Decimal& base, int decValore);

    Db& db() { return m_db; }
    int idUtente() const { return m_idUtente; }
    const QVariantMap& ditta() const { return m_ditta; }

private:
    void campiCalcolati(RecordStampa& testa);

    Db& m_db;
    int m_idUtente;
    QDate m_dataLavoro;
    QVariantMap m_ditta;
    ParametriStampaContratti m_parametri;
    CondizioniStampaContratti m_condizioni;
    QList<int> m_chiavi;
};

} // namespace arv
