/*
 * Reads payment terms from the master store and turns them into the instalments of a document.
 * pagamento loads a term with its details; percentuali gives the shares, scadenze adds due dates
 * to those shares, and KRate splits the document totals by the percentages. The static methods use
 * only their arguments, never the store; banca and agenzia are plain key lookups.
 */
#include "payments.h"

#include "host/dates.h"
#include "host/numeric.h"
#include "platform/error.h"

namespace arv {

// Blank codes return nullopt without a lookup; the details are then read by the stored IdPagamento
// and appended in the order select returns them.
std::optional<Pagamento> PaymentService::pagamento(const QString& idPagamento) const {
    if (idPagamento.trimmed().isEmpty())
        return std::nullopt;
    const auto r = m_store.find(QStringLiteral("Pagamenti"), {idPagamento.trimmed()});
    if (!r)
        return std::nullopt;
    Pagamento p{
        r->text(QStringLiteral("IdPagamento")),     r->text(QStringLiteral("DsPagamento")),
        r->text(QStringLiteral("IdTipoMovimento")), r->integer(QStringLiteral("NumeroRate")),
        r->integer(QStringLiteral("FlTrattamIva")), r->flag(QStringLiteral("FlFineMese")),
        r->text(QStringLiteral("IdDivisa")),        r->decimal(QStringLiteral("ScontoPagamento")),
        r->decimal(QStringLiteral("SpeseIncasso")), r->decimal(QStringLiteral("ValoreMinimo")),
        r->text(QStringLiteral("IdPagamentoAlt")),  {}};
    for (const MasterRecord& d : m_store.select(QStringLiteral("PagamentiD"),
                                                {{QStringLiteral("IdPagamento"), p.IdPagamento}})) {
        p.Rate.append(
            {d.integer(QStringLiteral("NumRata")), d.integer(QStringLiteral("Decorrenza")),
             d.text(QStringLiteral("IdTipoMovimento")), d.decimal(QStringLiteral("Percentuale"))});
    }
    return p;
}

QString PaymentService::TestTipoPagamento(const QString& idTipoMovimento) const {
    if (idTipoMovimento.trimmed().isEmpty())
        return {};
    const auto t = m_store.find(QStringLiteral("TipiMovimento"), {idTipoMovimento.trimmed()});
    return t ? t->text(QStringLiteral("FlTipoPagamento")) : QString();
}

// The stored kind is compared exactly as read, while the asked kind is trimmed first.
bool PaymentService::CheckPagamento(const QString& idPagamento,
                                    const QString& tipoPagamento) const {
    if (idPagamento.trimmed().isEmpty() || tipoPagamento.trimmed().isEmpty())
        return false;
    const auto p = pagamento(idPagamento);
    return p && TestTipoPagamento(p->IdTipoMovimento) == tipoPagamento.trimmed();
}

std::optional<MasterRecord> PaymentService::banca(int idBanca) const {
    return m_store.find(QStringLiteral("Banche"), {idBanca});
}

std::optional<MasterRecord> PaymentService::agenzia(int idBanca, int idAgenzia) const {
    return m_store.find(QStringLiteral("Agenzie"), {idBanca, idAgenzia});
}

// Detail percentages are taken as stored, not forced to add up to 100; KRate later gives any gap
// to the first taxable instalment.
QList<RataDocumento> PaymentService::percentuali(const Pagamento& p) {
    QList<RataDocumento> out;
    if (p.FlTrattamIva == 2)
        out.append({p.IdTipoMovimento, Decimal(), Decimal(), {}, true});
    if (!p.Rate.isEmpty()) {
        for (const RataPagamento& r : p.Rate) {
            out.append({r.IdTipoMovimento.isEmpty() ? p.IdTipoMovimento : r.IdTipoMovimento,
                        r.Percentuale,
                        Decimal(),
                        {},
                        false});
        }
        return out;
    }
    // A NumeroRate of 0 or less still yields one instalment. With 3, each share is 100/3 rounded,
    // and 100 minus three shares is added to the first, so the shares add up to exactly 100.
    const int count = std::max(1, p.NumeroRate);
    const Decimal share = KRound(Decimal(100).divide(count, 12), 10);
    for (int i = 0; i < count; ++i)
        out.append({p.IdTipoMovimento, share, Decimal(), {}, false});
    // With treatment 2 index 0 is the VAT instalment, so the rounding remainder goes to the first
    // real one.
    const int first = p.FlTrattamIva == 2 ? 1 : 0;
    out[first].Percentuale += Decimal(100) - share * count;
    return out;
}

QList<RataDocumento> PaymentService::scadenze(const Pagamento& p, const QDate& dataDocumento) {
    QList<RataDocumento> out = percentuali(p);
    // k counts only real instalments, so it indexes p.Rate in step with the order in which
    // percentuali appended them; the VAT instalment keeps 0 days, that is, the document date.
    int k = 0;
    for (RataDocumento& r : out) {
        int days = 0;
        if (!r.RataIva) {
            days = p.Rate.isEmpty() ? 30 * k : p.Rate[k].Decorrenza;
            ++k;
        }
        QDate due = dataDocumento.addDays(days);
        // The end-of-month move applies to the VAT instalment as well.
        if (p.FlFineMese)
            due = DataFineMese(due);
        r.DataScad = due;
    }
    return out;
}

QList<Decimal> PaymentService::KRate(int flTrattamIva, int decimals,
                                     const QList<Decimal>& percentuali, const Decimal& totaleIva,
                                     const Decimal& totaleImponibile) {
    if (percentuali.isEmpty())
        return {};
    if (flTrattamIva < 0 || flTrattamIva > 2)
        throw Error(QStringLiteral("Trattamento IVA non valido: %1").arg(flTrattamIva));
    // The base shared by percentage: everything (0), or the taxable alone when the VAT has a
    // place of its own (1: on the first instalment, 2: instalment 0).
    const Decimal base = flTrattamIva == 0 ? totaleImponibile + totaleIva : totaleImponibile;
    QList<Decimal> out;
    Decimal sum;
    // Stays -1 only when every instalment is the VAT one, that is, treatment 2 with a single
    // percentage; the remainder then lands on index 0.
    int firstTaxable = -1;
    for (int i = 0; i < percentuali.size(); ++i) {
        const bool vatOnly = flTrattamIva == 2 && i == 0;
        const Decimal amount =
            vatOnly ? Decimal() : KRound(base * percentuali[i].divide(100), decimals);
        if (!vatOnly && firstTaxable < 0)
            firstTaxable = i;
        out << amount;
        sum += amount;
    }
    if (firstTaxable < 0)
        firstTaxable = 0;
    // Adding base minus sum makes the instalments add up to the base whatever the rounding or the
    // percentages. Example: taxable 100, VAT 22, treatment 1, three shares near 33.3333 at 2
    // decimals: 33.33 each, sum 99.99, so the first gets 0.01 and then the VAT, ending at 55.34.
    out[firstTaxable] += base - sum;
    // For treatment 1 index 0 is the first instalment, for treatment 2 the VAT-only one.
    if (flTrattamIva != 0)
        out[0] += totaleIva;
    return out;
}

} // namespace arv
