#pragma once

#include <span>

namespace arv::demo {

/// An Italian town the demo firm works in, with what its codes need: postal code, province,
/// the province's number (the office digits of a VAT number), the land-registry code (tax
/// codes of people born there), the telephone prefix, the sales zone and the road distance in
/// kilometres from the firm's seat in Bologna.
struct City {
    const char* name;
    const char* cap;
    const char* province;
    const char* istat;
    const char* belfiore;
    const char* prefix;
    const char* zone;
    int km;
};

std::span<const City> cities();
std::span<const char* const> maleNames();
std::span<const char* const> femaleNames();
std::span<const char* const> surnames();
std::span<const char* const> streets();
/// Trades of companies ("Meccanica", "Studio Commerciale", ...).
std::span<const char* const> companyTrades();
/// Shops and public businesses that keep a fiscal register ("Bar", "Farmacia", ...).
std::span<const char* const> shopTrades();
/// Professional offices ("Studio Legale", ...).
std::span<const char* const> offices();
std::span<const char* const> legalForms();
/// Roles of contact people.
std::span<const char* const> roles();

} // namespace arv::demo
