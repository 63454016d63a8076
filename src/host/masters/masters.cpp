/*
 * Builds every master service on one MasterStore and one MasterSettings, and resolves the VAT code
 * of a document row through the row-type and VAT services.
 */
#include "masters.h"

#include "host/host.h"

namespace arv {

// Members are built in declaration order: store, settings, then currencies before the VAT and
// price services that take them.
Masters::Masters(Db& db, const ConfigStore& config)
    : m_store(db), m_settings(config), m_accounts(m_store), m_articles(m_store),
      m_currencies(m_store, m_settings), m_vat(m_store, m_currencies),
      m_prices(m_store, m_currencies), m_payments(m_store), m_rowTypes(m_store),
      m_accounting(m_store, m_settings) {
}

Masters::Masters(Host& host) : Masters(host.db(), host.config()) {
}

QString Masters::CodiceIvaRigo(const QString& idIva, int tipoRigo, int tipoDocumento) {
    const auto type = m_rowTypes.TRGetTipoRigo(tipoRigo, tipoDocumento);
    // For an unknown row type, idIva is returned unchanged.
    return type ? m_vat.CodiceIvaRigo(idIva, type->FlClasseRigo) : idIva;
}

} // namespace arv
