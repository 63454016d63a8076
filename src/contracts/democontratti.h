#pragma once

#include "importicontratto.h"
#include "platform/db.h"

namespace arv {

/// What the demo data added.
struct EsitoDemoContratti {
    int tipi = 0;
    int categorie = 0;
    int contratti = 0;
    int righe = 0;
    int righeFrazionate = 0;
};

/// What a demo contract row takes from a host article, as the contract window proposes it:
/// its first unit, VAT code, revenue type and the revenue type's accounts (else the article's
/// own revenue account).
struct ArticoloContratto {
    QString id;
    QString um = QStringLiteral("NR");
    QString iva = QStringLiteral("22");
    QString tipoRicavo, conto, centro, voce;

    /// Fills the row's article, unit, VAT code, revenue type and accounts.
    void assegna(ContrattiR& riga) const;
};

/// The host's articles with serial numbers (the machines contracts are about), or the one
/// article `id` when given; empty when the host has none.
QList<ArticoloContratto> articoliContratto(Db& db, const QString& id = {});

/// Adds demo contracts to a company database, the same ones for the same seed and database:
/// contract types (fees, rentals, copy and hours allowances, contracts in days and in years),
/// categories, a price-index table with yearly values, counter types, the national holidays and
/// `contratti` contracts dated 2024-2025 with rows of every kind: fees, rentals of the three
/// kinds, copy and hours allowances, meter counters with readings, rows excluded from invoicing
/// and rows split into instalments. Customers come from the host's `Clienti` and articles from
/// its machines when it has any, otherwise invented codes are used. Codes already present are kept; contract numbers
/// continue the numbering of each year and series. One transaction; amounts with `p`.
EsitoDemoContratti creaContrattiDemo(Db& db, quint32 seme, int contratti = 300,
                                     const ParametriImporti& p = {});

} // namespace arv
