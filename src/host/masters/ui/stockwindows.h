#pragma once

namespace arv {

/// Registers the stock windows: "Movimenti di magazzino" (HOSTMOVMAG, loads, unloads,
/// adjustments and transfers as head and rows) and "Giacenze di magazzino" (HOSTGIACENZE, the
/// stock on hand by article and warehouse at a date). The stock years are a master table
/// (HOSTESERCIZIMAG).
void registerStockWindows();

} // namespace arv
