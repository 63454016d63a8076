#pragma once

#include "currencies.h"
#include "host/numeric.h"
#include "masterrecord.h"
#include "masterstore.h"

#include <QDate>
#include <optional>

namespace arv {

/// VAT codes, exemptions and declarations of intent.
///
/// An exemption is a VAT code with FlEsenzione = 1 (rate zero and a nature). An exemption with
/// FlLetteraIntento = 1 rests on the customer's declaration of intent: it is valid only while
/// the customer has a declaration in force (a letter in LettereIntento or the dates kept on the
/// customer).
class VatService {
public:
    VatService(MasterStore& store, const CurrencyService& currencies)
        : m_store(store), m_currencies(currencies) {}

    std::optional<MasterRecord> codiceIva(const QString& idIva) const;
    /// The code exists, is in use and its validity covers the date (an invalid date skips it).
    bool ivaValida(const QString& idIva, const QDate& data) const;

    /// VAT of a net amount at the code's rate, rounded with KRound to the value decimals of the
    /// currency (the accounting currency when empty). Throws UserError for an unknown code or
    /// currency.
    Decimal CalcIva(const Decimal& imponibile, const QString& idIva, const QString& idDivisa) const;
    /// Net and VAT of a gross amount at the code's rate, with the same decimals.
    Scorporo ScorporaIva(const Decimal& lordo, const QString& idIva, const QString& idDivisa) const;

    /// The declaration of intent kept on a customer is in force at the date: none was
    /// registered (no protocol date), or it is neither expired nor revoked before the date.
    static bool dichiarazioneValida(const MasterRecord& cliente, const QDate& data);
    /// The account's letter of intent in force at the date (the latest begun), if any.
    std::optional<MasterRecord> letteraValida(const QString& idContoTp, const QString& idConto,
                                              const QDate& data) const;
    /// Whether an exemption may be used for the account at the date: the code is valid at the
    /// date and, when it rests on a declaration of intent, the account has one in force (a
    /// letter, or the declaration dates on the customer). An empty exemption is valid.
    bool esenzioneValida(const QString& idEsenzione, const QDate& data, const QString& idContoTp,
                         const QString& idConto) const;

    /// The VAT code a row of the given class uses for `idIva`: rows that are gifts (classes 1,
    /// 4 and 5) take the code's gift code when it has one, every other row the code itself.
    QString CodiceIvaRigo(const QString& idIva, int classeRigo) const;
    /// The same for the VAT code of an article; empty for an unknown article or one without
    /// a VAT code.
    QString CodiceIvaArticolo(const QString& idProdotto, int classeRigo) const;
    /// The host's default VAT code (fixed code "IdIvaDefault").
    QString ivaDefault() const;

private:
    int decimals(const QString& idDivisa) const;
    Decimal aliquota(const QString& idIva) const;

    MasterStore& m_store;
    const CurrencyService& m_currencies;
};

} // namespace arv
