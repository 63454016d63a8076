/*
 * Resolves what a row type means in a document kind: the base row from TipiRigo is overlaid by the
 * matching TipiRigoCfg row, which settings() picks from the causal's rows or else the kind's own.
 * TRGetTipoRigoDefault relies on TRGetTipoRigo to choose a type for a role. ruoloDaContenuto and
 * TRImpostaCampo are static rules that read no store.
 */
#include "rowtypes.h"

namespace arv {

QList<MasterRecord> RowTypeService::settings(int tipoDocumento, const QString& idCausale) const {
    // The causal is trimmed before matching. A blank causal, or one with no rows of its own, falls
    // back to the kind's rows stored with an empty causal.
    if (!idCausale.trimmed().isEmpty()) {
        const auto own = m_store.select(QStringLiteral("TipiRigoCfg"),
                                        {{QStringLiteral("FlTipoDocumento"), tipoDocumento},
                                         {QStringLiteral("IdCausale"), idCausale.trimmed()}});
        if (!own.isEmpty())
            return own;
    }
    return m_store.select(QStringLiteral("TipiRigoCfg"),
                          {{QStringLiteral("FlTipoDocumento"), tipoDocumento},
                           {QStringLiteral("IdCausale"), QString()}});
}

std::optional<TipoRigoInfo> RowTypeService::TRGetTipoRigo(int tipoRigo, int tipoDocumento,
                                                          const QString& idCausale) const {
    const auto base = m_store.find(QStringLiteral("TipiRigo"), {tipoRigo});
    // A type with FlUtilizzo set is unavailable, whatever the settings say.
    if (!base || base->flag(QStringLiteral("FlUtilizzo")))
        return std::nullopt;
    TipoRigoInfo info;
    info.TipoRigo = tipoRigo;
    info.DsTipoRigo = base->text(QStringLiteral("DsTipoRigo"));
    info.FlClasseRigo = base->integer(QStringLiteral("FlClasseRigo"));
    info.Prodotto = base->flag(QStringLiteral("FlProdotto"));
    info.Provvigioni = base->flag(QStringLiteral("FlProvvigioni"));
    info.IgnoraImporto = base->flag(QStringLiteral("FlIgnoraImporto"));
    info.RichiediUm = base->flag(QStringLiteral("FlRichiediUm"));
    info.QtaUnitaria = base->flag(QStringLiteral("FlQtaUnitaria"));
    info.MovMag = base->flag(QStringLiteral("FlMovMag"));
    const QList<MasterRecord> cfg = settings(tipoDocumento, idCausale);
    // When the kind has no settings, every available type passes with its base class, EsportaFat
    // left true and role Nessuno.
    if (cfg.isEmpty())
        return info;
    for (const MasterRecord& r : cfg) {
        if (r.integer(QStringLiteral("TipoRigo")) != tipoRigo)
            continue;
        info.FlClasseRigo = r.integer(QStringLiteral("FlClasseRigo"));
        info.EsportaFat = r.flag(QStringLiteral("FlEsportaFat"));
        info.Ruolo = static_cast<RuoloTipoRigo>(r.integer(QStringLiteral("FlTipoDefault")));
        return info;
    }
    // Settings exist but none names this type, so the kind does not accept it: with settings for
    // types 10 and 20 only, type 30 gives nullopt.
    return std::nullopt;
}

std::optional<int> RowTypeService::TRGetTipoRigoDefault(int tipoDocumento, RuoloTipoRigo ruolo,
                                                        const QString& idCausale) const {
    for (const MasterRecord& r : settings(tipoDocumento, idCausale)) {
        // The first settings row with the role wins, in the store's order, but only if its type
        // resolves. A type with FlUtilizzo set is skipped and the scan goes on.
        if (r.integer(QStringLiteral("FlTipoDefault")) == static_cast<int>(ruolo) &&
            TRGetTipoRigo(r.integer(QStringLiteral("TipoRigo")), tipoDocumento, idCausale))
            return r.integer(QStringLiteral("TipoRigo"));
    }
    return std::nullopt;
}

RuoloTipoRigo RowTypeService::ruoloDaContenuto(bool articolo, const Decimal& quantita,
                                               const Decimal& prezzo) {
    if (!articolo) {
        // For example, no article, quantity 0 and price 5 gives RecuperoSpese, while all zero
        // gives Descrittivo.
        if (quantita.isZero())
            return prezzo.isZero() ? RuoloTipoRigo::Descrittivo : RuoloTipoRigo::RecuperoSpese;
        return prezzo.isZero() ? RuoloTipoRigo::Nessuno : RuoloTipoRigo::DescrizioneProdotto;
    }
    if (quantita.isZero())
        return RuoloTipoRigo::Nessuno;
    return prezzo.isZero() ? RuoloTipoRigo::Omaggio : RuoloTipoRigo::Prodotto;
}

bool RowTypeService::TRImpostaCampo(const TipoRigoInfo& tipo, const QString& campo) {
    const auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (campo.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    if (is({"TipoRigo", "Descrizione", "Note01", "Note02"}))
        return true;
    // Class 2 rows refuse every field other than the four texts above, including fields not listed
    // below.
    if (tipo.descrittivo())
        return false;
    if (is({"IdProdotto", "DsCodProdotto", "IdMagazzino"}))
        return tipo.Prodotto;
    if (is({"IdUm"}))
        return tipo.Prodotto || tipo.RichiediUm;
    if (is({"Quantita"}))
        return !tipo.QtaUnitaria;
    // Class 2 has already returned, so only class 3 gets false here: Prezzo on a class 3 row is
    // refused.
    if (is({"Prezzo", "Sconto1", "Sconto2", "Sconto3", "Sconto4", "Sconto5", "IdIva",
            "IdTipoRicavo", "IdContoRicavo", "IdContoCCR", "IdVoceCR", "IdCommessa"}))
        return tipo.valorizzato();
    return true;
}

} // namespace arv
