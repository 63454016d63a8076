#include "testirighe.h"

#include "masterstore.h"

namespace arv {

namespace {

/// The row of `table` with the one-column key `code`; a code longer than the key column can
/// hold names no row (the store would refuse it as a value to write).
std::optional<MasterRecord> findByCode(Db& db, const QString& table, const QString& code) {
    const QString c = code.trimmed();
    const MasterTable& def = MasterStore::table(table);
    if (c.isEmpty() || c.size() > def.column(def.keyColumns().first())->length)
        return std::nullopt;
    return MasterStore(db).find(table, {c});
}

} // namespace

std::optional<QString> leggiTestoFisso(Db& db, const QString& idTesto) {
    const auto r = findByCode(db, QStringLiteral("TestiFissi"), idTesto);
    if (!r)
        return std::nullopt;
    return r->text(QStringLiteral("Testo"));
}

std::optional<QVariantMap> leggiVoceRecupero(Db& db, const QString& idVoceRecupero) {
    const auto r = findByCode(db, QStringLiteral("VociRecupero"), idVoceRecupero);
    if (!r)
        return std::nullopt;
    QVariantMap out{{QStringLiteral("Descrizione"), r->text(QStringLiteral("DsVoceRecupero"))}};
    for (const char* c :
         {"IdIva", "IdTipoRicavo", "IdConto", "IdContoCCR", "IdVoceCR", "IdCommessa"}) {
        const QString column = QString::fromLatin1(c);
        out.insert(column, r->text(column));
    }
    return out;
}

} // namespace arv
