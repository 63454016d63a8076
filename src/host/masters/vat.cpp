/*
 * Reads VAT codes, letters of intent and customers through MasterStore, and validates them against
 * a date. Rate and currency-decimal lookups feed the free CalcIva and ScorporaIva helpers, and
 * either lookup throws UserError on an unknown code. esenzioneValida combines the code's own
 * validity with, when the code requires it, a letter of intent in force or the declaration dates
 * kept on the customer. within is the date-range test shared by codes and letters.
 */
#include "vat.h"

#include "platform/error.h"

namespace arv {

namespace {

// Returns true for an invalid date, and an empty bound leaves that side open. For example, a start
// of 1 Jan with no end covers 5 Mar. Both bounds are inclusive.
bool within(const MasterRecord& r, const QString& from, const QString& to, const QDate& date) {
    if (!date.isValid())
        return true;
    const QDate a = r.date(from);
    const QDate b = r.date(to);
    return (!a.isValid() || a <= date) && (!b.isValid() || b >= date);
}

} // namespace

// A blank code returns nullopt without querying the store. Otherwise the trimmed code is the
// lookup key.
std::optional<MasterRecord> VatService::codiceIva(const QString& idIva) const {
    if (idIva.trimmed().isEmpty())
        return std::nullopt;
    return m_store.find(QStringLiteral("Iva"), {idIva.trimmed()});
}

bool VatService::ivaValida(const QString& idIva, const QDate& data) const {
    const auto iva = codiceIva(idIva);
    // A code marked with FlUtilizzo counts as not in use, whatever its dates.
    return iva && !iva->flag(QStringLiteral("FlUtilizzo")) &&
           within(*iva, QStringLiteral("DataInizio"), QStringLiteral("DataFine"), data);
}

int VatService::decimals(const QString& idDivisa) const {
    const auto d = m_currencies.LeggiDecimaliDivisa(idDivisa);
    if (!d)
        throw UserError(QStringLiteral("Codice divisa non valido: %1").arg(idDivisa));
    return d->DecValore;
}

Decimal VatService::aliquota(const QString& idIva) const {
    const auto iva = codiceIva(idIva);
    if (!iva)
        throw UserError(QStringLiteral("Codice iva non trovato: %1").arg(idIva));
    return iva->decimal(QStringLiteral("Aliquota"));
}

Decimal VatService::CalcIva(const Decimal& imponibile, const QString& idIva,
                            const QString& idDivisa) const {
    // Both the rate and the currency decimals are looked up before any arithmetic, and either
    // lookup throws UserError for an unknown code.
    return arv::CalcIva(imponibile, aliquota(idIva), decimals(idDivisa));
}

Scorporo VatService::ScorporaIva(const Decimal& lordo, const QString& idIva,
                                 const QString& idDivisa) const {
    return arv::ScorporaIva(lordo, aliquota(idIva), decimals(idDivisa));
}

// Without a protocol date, this returns true. An expiry or revocation on the date itself still
// counts as in force, because only a date strictly earlier than data fails.
bool VatService::dichiarazioneValida(const MasterRecord& cliente, const QDate& data) {
    if (!cliente.date(QStringLiteral("DataProtIntento")).isValid())
        return true;
    const QDate expiry = cliente.date(QStringLiteral("DataScadIntento"));
    const QDate revoked = cliente.date(QStringLiteral("DataRevIntento"));
    return !(expiry.isValid() && expiry < data) && !(revoked.isValid() && revoked < data);
}

std::optional<MasterRecord> VatService::letteraValida(const QString& idContoTp,
                                                      const QString& idConto,
                                                      const QDate& data) const {
    // Letters are sorted by the latest DataInizio first, with KLettera breaking ties, so the first
    // one in force is the most recently begun.
    const auto letters = m_store.select(
        QStringLiteral("LettereIntento"),
        {{QStringLiteral("IdContoTp"), idContoTp}, {QStringLiteral("IdConto"), idConto}},
        {QStringLiteral("DataInizio DESC"), QStringLiteral("KLettera DESC")});
    for (const MasterRecord& l : letters) {
        const QDate revoked = l.date(QStringLiteral("DataRevoca"));
        if (within(l, QStringLiteral("DataInizio"), QStringLiteral("DataFine"), data) &&
            !(revoked.isValid() && revoked < data))
            return l;
    }
    return std::nullopt;
}

bool VatService::esenzioneValida(const QString& idEsenzione, const QDate& data,
                                 const QString& idContoTp, const QString& idConto) const {
    if (idEsenzione.trimmed().isEmpty())
        return true;
    const auto iva = codiceIva(idEsenzione);
    // An unknown code, or one that is out of use or outside its dates, fails before letters are
    // considered.
    if (!iva || !ivaValida(idEsenzione, data))
        return false;
    if (!iva->flag(QStringLiteral("FlLetteraIntento")))
        return true;
    if (letteraValida(idContoTp, idConto, data))
        return true;
    // Without a letter, the declaration registered on the customer.
    const auto cliente = m_store.find(QStringLiteral("Clienti"), {idContoTp, idConto});
    return cliente && cliente->date(QStringLiteral("DataProtIntento")).isValid() &&
           dichiarazioneValida(*cliente, data);
}

QString VatService::CodiceIvaRigo(const QString& idIva, int classeRigo) const {
    // Only classes 1, 4 and 5 switch to the gift code, and every other class keeps idIva.
    const bool gift = classeRigo == 1 || classeRigo == 4 || classeRigo == 5;
    if (!gift)
        return idIva;
    const auto iva = codiceIva(idIva);
    // Falls back to idIva when the code is unknown or has no gift code.
    const QString giftCode = iva ? iva->text(QStringLiteral("IdIvaOmaggio")) : QString();
    return giftCode.isEmpty() ? idIva : giftCode;
}

QString VatService::CodiceIvaArticolo(const QString& idProdotto, int classeRigo) const {
    const auto art = m_store.find(QStringLiteral("Articoli"), {idProdotto});
    if (!art || art->text(QStringLiteral("IdIva")).isEmpty())
        return {};
    return CodiceIvaRigo(art->text(QStringLiteral("IdIva")), classeRigo);
}

QString VatService::ivaDefault() const {
    // Reads the fixed-code row keyed by "IdIvaDefault" and an empty second part. If that row is
    // missing, the result is an empty string.
    const auto r =
        m_store.find(QStringLiteral("ContiFissi"), {QStringLiteral("IdIvaDefault"), QString()});
    return r ? r->text(QStringLiteral("Valore")) : QString();
}

} // namespace arv
