#pragma once

#include "masterrecord.h"
#include "masterstore.h"
#include "platform/decimal.h"

#include <QDate>
#include <QList>
#include <optional>

namespace arv {

/// One instalment of a payment term: its percentage of the total, the days from the document
/// date and its movement type.
struct RataPagamento {
    int NumRata = 0;
    int Decorrenza = 0;
    QString IdTipoMovimento;
    Decimal Percentuale;
};

/// A payment term with its instalments.
///
/// FlTrattamIva says where the VAT goes: 0 shared among the instalments by their
/// percentages, 1 all on the first instalment, 2 an instalment of its own before the others.
/// FlFineMese moves each due date to the end of its month. The movement type's
/// FlTipoPagamento names the kind: "CO" cash, "BO" bank transfer, "RB" bank receipt, "RD"
/// direct remittance.
struct Pagamento {
    QString IdPagamento;
    QString DsPagamento;
    QString IdTipoMovimento;
    int NumeroRate = 1;
    int FlTrattamIva = 0;
    bool FlFineMese = false;
    QString IdDivisa;
    Decimal ScontoPagamento;
    Decimal SpeseIncasso;
    Decimal ValoreMinimo;
    QString IdPagamentoAlt;
    QList<RataPagamento> Rate; ///< PagamentiD in instalment order (may be empty)
};

/// An instalment of a document: movement type, share, amount and due date.
struct RataDocumento {
    QString IdTipoMovimento;
    Decimal Percentuale;
    Decimal Importo;
    QDate DataScad;
    bool RataIva = false; ///< the VAT instalment of treatment 2
};

/// Payment terms, their instalments and kinds, banks and agencies.
class PaymentService {
public:
    explicit PaymentService(MasterStore& store) : m_store(store) {}

    std::optional<Pagamento> pagamento(const QString& idPagamento) const;
    /// The kind of a movement type (FlTipoPagamento); empty when unknown.
    QString TestTipoPagamento(const QString& idTipoMovimento) const;
    /// True when the payment exists and its movement type is of the kind ("CO", "BO", "RB");
    /// false for empty arguments.
    bool CheckPagamento(const QString& idPagamento, const QString& tipoPagamento) const;
    std::optional<MasterRecord> banca(int idBanca) const;
    std::optional<MasterRecord> agenzia(int idBanca, int idAgenzia) const;

    /// The instalments of a payment: movement types and percentages from its details, or, when
    /// it has none, NumeroRate even shares of the payment's movement type (each 100 / count
    /// rounded with KRound, which keeps 6 decimals, the first taking what rounding leaves);
    /// with treatment 2 an extra VAT instalment 0 at 0% comes first.
    static QList<RataDocumento> percentuali(const Pagamento& pagamento);
    /// The due dates of the instalments from the document date (days of each detail, or 30
    /// days apart without details; end of month when the payment says so).
    static QList<RataDocumento> scadenze(const Pagamento& pagamento, const QDate& dataDocumento);
    /// Splits a document total into instalments by percentage, honouring the VAT treatment;
    /// amounts rounded with KRound to `decimals`, the rounding left over going to the first
    /// instalment that holds taxable amount, so the instalments add up to taxable + VAT.
    static QList<Decimal> KRate(int flTrattamIva, int decimals, const QList<Decimal>& percentuali,
                                const Decimal& totaleIva, const Decimal& totaleImponibile);

private:
    MasterStore& m_store;
};

} // namespace arv
