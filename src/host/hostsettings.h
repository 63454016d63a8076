#pragma once

#include "configstore.h"

namespace arv {

/// A whole-number setting of the configuration store: `fallback` when absent; throws UserError
/// naming the setting when the stored text is not a whole number from `min` to `max`.
int readIntSetting(const ConfigStore& config, const QString& module, const QString& section,
                   const QString& key, int fallback, int min, int max);

/// Host settings the module reads, kept in the configuration store under module "HOST" with
/// defaults for a firm that never changed them.
///
/// Number formats (section "FORMATI", keys "Decimali1".."Decimali9"): 1 whole numbers (0),
/// 2 amounts in the accounting currency (2), 3 quantities (3), 4 amounts in the document
/// currency (2), 5 prices (4), 6 exchange rates (6), 7 percentages and discounts (2),
/// 8 and 9 spare (2).
/// Discounts (section "SCONTI"): "ScontiRiga" and "ScontiTestata" in use (0..5, default 3 and
/// 2) and "Segno" (1 or -1, default -1: a discount of 10 lowers the value by 10%).
/// Stock (section "MAGAZZINO"): "IdMagazzino" the default warehouse (1).
/// Documents (section "DOCUMENTI"): "FlConfermaRegistrazione" 1 when a document's save or
/// delete asks for confirmation first (0).
class HostSettings {
public:
    static constexpr auto kModule = "HOST";

    explicit HostSettings(const ConfigStore& config) : m_config(config) {}

    /// Decimals of a number format (1..9). Throws UserError naming the setting when the stored
    /// value is not a whole number from 0 to 9.
    int decimals(int format) const;
    int rowDiscounts() const;
    int headDiscounts() const;
    int discountSign() const;
    /// The warehouse stock moves from when nothing else names one.
    int defaultWarehouse() const;
    /// Whether saving or deleting a document asks " Conferma registrazione ? " first.
    bool confirmSaves() const;

private:
    int readInt(const QString& section, const QString& key, int fallback, int min, int max) const;

    const ConfigStore& m_config;
};

} // namespace arv
