/*
 * Looks up articles by trimmed code and answers questions about one article record: its units,
 * whether it is obsolete and whether it moves stock. Most of these methods are static and work on
 * a record that has already been fetched. prodottoValido combines articolo, obsoleto and
 * messaggioObsoleto into the single check a document row needs, and reports failure by throwing
 * UserError.
 */
#include "articles.h"

#include "platform/error.h"

namespace arv {

std::optional<MasterRecord> ArticleService::articolo(const QString& idProdotto) const {
    if (idProdotto.trimmed().isEmpty())
        return std::nullopt;
    return m_store.find(QStringLiteral("Articoli"), {idProdotto.trimmed()});
}

QList<UnitaArticolo> ArticleService::unita(const MasterRecord& articolo) {
    // The base unit is always first with factor 1. A further unit is added only when both its code
    // and its factor are set. Example: IdUM1 RS, IdUM2 CF with FattConv2 5 and no third unit gives
    // [RS 1, CF 5].
    QList<UnitaArticolo> out{{articolo.text(QStringLiteral("IdUM1")), Decimal(1)}};
    for (int n : {2, 3}) {
        const QString um = articolo.text(QStringLiteral("IdUM%1").arg(n));
        const Decimal factor = articolo.decimal(QStringLiteral("FattConv%1").arg(n));
        if (!um.isEmpty() && !factor.isZero())
            out.append({um, factor});
    }
    return out;
}

std::optional<Decimal> ArticleService::fattoreConversione(const MasterRecord& articolo,
                                                          const QString& idUm) {
    if (idUm.trimmed().isEmpty())
        return Decimal(1);
    for (const UnitaArticolo& u : unita(articolo)) {
        // Matching ignores case and surrounding spaces, so "cf" finds CF and returns 5; a unit
        // such as PZ that is not in the list gives nullopt.
        if (u.IdUm.compare(idUm.trimmed(), Qt::CaseInsensitive) == 0)
            return u.FattConv;
    }
    return std::nullopt;
}

bool ArticleService::unitaModificabile(const MasterRecord& articolo) {
    return unita(articolo).size() > 1;
}

bool ArticleService::obsoleto(const MasterRecord& articolo, const QDate& data) {
    if (articolo.integer(QStringLiteral("FlStato")) != 1)
        return false;
    const QDate from = articolo.date(QStringLiteral("DataCambioStato"));
    // An invalid document date also counts as obsolete. Example: DataCambioStato 30/06 makes the
    // article obsolete for a date of 30/06 or later, but not for 29/06.
    return !from.isValid() || !data.isValid() || from <= data;
}

QString ArticleService::messaggioObsoleto(const MasterRecord& articolo) {
    QString text = QStringLiteral("Il prodotto risulta obsoleto <%1>")
                       .arg(articolo.text(QStringLiteral("IdProdotto")));
    const QString alt = articolo.text(QStringLiteral("IdProdottoAlt"));
    if (!alt.isEmpty())
        text += QStringLiteral("\nUtilizzare codice alternativo: ") + alt;
    return text;
}

bool ArticleService::muoveMagazzino(const MasterRecord& articolo) {
    const int kind = articolo.integer(QStringLiteral("FlTipoCarico"));
    // Kinds below 10 or above 13 move stock, so kind 0 does and kind 11 does not.
    return kind < 10 || kind > 13;
}

MasterRecord ArticleService::prodottoValido(const QString& idProdotto, const QDate& data) const {
    const auto art = articolo(idProdotto);
    if (!art)
        throw UserError(QStringLiteral("Codice prodotto non valido!"));
    if (obsoleto(*art, data))
        throw UserError(messaggioObsoleto(*art));
    return *art;
}

std::optional<MasterRecord> ArticleService::codiceConto(const QString& idProdotto,
                                                        const QString& idContoTp,
                                                        const QString& idConto) const {
    const auto code =
        m_store.find(QStringLiteral("ArticoliCliFor"), {idProdotto, idContoTp, idConto});
    // A code whose FlUtilizzo is set is treated as not in use and is not returned.
    if (!code || code->flag(QStringLiteral("FlUtilizzo")))
        return std::nullopt;
    return code;
}

} // namespace arv
