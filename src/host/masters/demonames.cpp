/*
 * Fixed Italian sample data for the demo generator: towns with their codes, first names by sex,
 * surnames, streets, trade words, offices, legal forms and contact roles. Each list is a constexpr
 * array in an anonymous namespace, built at compile time with static storage. The public functions
 * only hand out read-only spans over the arrays. The generator picks entries at random through
 * m_rng and also reaches towns by position, so changing the order or the size of a list changes
 * which values the draws yield and therefore the demo data produced.
 */
#include "demonames.h"

#include <array>

namespace arv::demo {

namespace {

// Positions matter: suppliersAndProspects takes entries 12, 3 and 19 (Milano, Modena, Padova), so
// inserting a town before them moves those suppliers. agentOfZone sends EMR to A01, NOV and NES to
// A02 and any other zone to A03, so a new zone code falls to A03. In every array here the declared
// size must equal the number of entries: extra entries fail to compile, while a larger size
// compiles and leaves trailing entries of null pointers that a random pick could return.
constexpr std::array<City, 31> kCities{{
    {"Bologna", "40121", "BO", "037", "A944", "051", "EMR", 0},
    {"Casalecchio di Reno", "40033", "BO", "037", "B880", "051", "EMR", 8},
    {"Imola", "40026", "BO", "037", "E289", "0542", "EMR", 35},
    {"Modena", "41121", "MO", "036", "F257", "059", "EMR", 45},
    {"Carpi", "41012", "MO", "036", "B819", "059", "EMR", 60},
    {"Reggio Emilia", "42121", "RE", "035", "H223", "0522", "EMR", 70},
    {"Parma", "43121", "PR", "034", "G337", "0521", "EMR", 100},
    {"Ferrara", "44121", "FE", "038", "D548", "0532", "EMR", 50},
    {"Ravenna", "48121", "RA", "039", "H199", "0544", "EMR", 80},
    {"Forlì", "47121", "FC", "040", "D704", "0543", "EMR", 75},
    {"Rimini", "47921", "RN", "099", "H294", "0541", "EMR", 120},
    {"Piacenza", "29121", "PC", "033", "G535", "0523", "EMR", 160},
    {"Milano", "20121", "MI", "015", "F205", "02", "NOV", 215},
    {"Brescia", "25121", "BS", "017", "B157", "030", "NOV", 190},
    {"Bergamo", "24121", "BG", "016", "A794", "035", "NOV", 220},
    {"Mantova", "46100", "MN", "020", "E897", "0376", "NOV", 110},
    {"Torino", "10121", "TO", "001", "L219", "011", "NOV", 330},
    {"Genova", "16121", "GE", "010", "D969", "010", "NOV", 290},
    {"Verona", "37121", "VR", "023", "L781", "045", "NES", 140},
    {"Padova", "35121", "PD", "028", "G224", "049", "NES", 120},
    {"Vicenza", "36100", "VI", "024", "L840", "0444", "NES", 150},
    {"Treviso", "31100", "TV", "026", "L407", "0422", "NES", 160},
    {"Venezia", "30121", "VE", "027", "L736", "041", "NES", 155},
    {"Trento", "38122", "TN", "022", "L378", "0461", "NES", 230},
    {"Firenze", "50122", "FI", "048", "D612", "055", "CEN", 105},
    {"Prato", "59100", "PO", "100", "G999", "0574", "CEN", 100},
    {"Ancona", "60121", "AN", "042", "A271", "071", "CEN", 215},
    {"Roma", "00184", "RM", "058", "H501", "06", "CEN", 380},
    {"Napoli", "80133", "NA", "063", "F839", "081", "SUD", 580},
    {"Bari", "70121", "BA", "072", "A662", "080", "SUD", 680},
    {"Palermo", "90133", "PA", "082", "G273", "091", "SUD", 1200},
}};

// customer() draws from this list or the next with a 40% chance of a female name, contacts() with
// 50%.
constexpr std::array<const char*, 30> kMale{
    "Marco",   "Luca",     "Giuseppe", "Andrea",   "Francesco", "Alessandro", "Matteo",  "Stefano",
    "Roberto", "Paolo",    "Giovanni", "Davide",   "Simone",    "Fabio",      "Massimo", "Claudio",
    "Daniele", "Riccardo", "Alberto",  "Enrico",   "Federico",  "Lorenzo",    "Michele", "Nicola",
    "Pietro",  "Sergio",   "Tommaso",  "Vittorio", "Antonio",   "Mario"};
constexpr std::array<const char*, 30> kFemale{
    "Giulia",  "Francesca", "Chiara",   "Sara",    "Valentina",  "Elena",
    "Laura",   "Silvia",    "Federica", "Martina", "Alessandra", "Paola",
    "Anna",    "Roberta",   "Cristina", "Monica",  "Barbara",    "Elisa",
    "Giorgia", "Ilaria",    "Marta",    "Simona",  "Serena",     "Veronica",
    "Claudia", "Daniela",   "Beatrice", "Camilla", "Lucia",      "Maria"};
// Some surnames contain spaces or apostrophes; mailName drops them, so "De Luca" and "D'Angelo"
// become "deluca" and "dangelo" in mail addresses.
constexpr std::array<const char*, 60> kSurnames{
    "Rossi",     "Russo",   "Ferrari",   "Esposito",   "Bianchi",    "Romano",     "Colombo",
    "Ricci",     "Marino",  "Greco",     "Bruno",      "Gallo",      "Conti",      "De Luca",
    "Mancini",   "Costa",   "Giordano",  "Rizzo",      "Lombardi",   "Moretti",    "Barbieri",
    "Fontana",   "Santoro", "Mariani",   "Rinaldi",    "Caruso",     "Ferrara",    "Galli",
    "Martini",   "Leone",   "Longo",     "Gentile",    "Martinelli", "Vitale",     "Lombardo",
    "Serra",     "Coppola", "De Santis", "D'Angelo",   "Marchetti",  "Parisi",     "Villa",
    "Conte",     "Ferraro", "Ferri",     "Fabbri",     "Bianco",     "Marini",     "Grasso",
    "Valentini", "Messina", "Sala",      "De Angelis", "Gatti",      "Pellegrini", "Palumbo",
    "Sanna",     "Farina",  "Rizzi",     "Monti"};
// Each address joins one of these streets with a house number from 1 to 150, as in "Via Emilia
// 27".
constexpr std::array<const char*, 24> kStreets{"Via Roma",
                                               "Via Giuseppe Garibaldi",
                                               "Via Giuseppe Mazzini",
                                               "Corso Italia",
                                               "Via Vittorio Emanuele II",
                                               "Viale Europa",
                                               "Via dell'Industria",
                                               "Via Giuseppe Verdi",
                                               "Via Dante Alighieri",
                                               "Via Camillo Cavour",
                                               "Via Emilia",
                                               "Via della Repubblica",
                                               "Viale della Libertà",
                                               "Via dei Mille",
                                               "Via XX Settembre",
                                               "Via IV Novembre",
                                               "Via dell'Artigianato",
                                               "Via del Lavoro",
                                               "Via Guglielmo Marconi",
                                               "Via Alessandro Volta",
                                               "Via Antonio Gramsci",
                                               "Piazza Maggiore",
                                               "Via San Felice",
                                               "Via dei Tigli"};
// customer() puts a company whose trade is "Distribuzione" or "Informatica" on list 002 and every
// other company on 001, so renaming those two entries changes the customer's list.
constexpr std::array<const char*, 20> kCompanyTrades{
    "Meccanica",          "Studio Commerciale", "Immobiliare", "Costruzioni",    "Trasporti",
    "Logistica",          "Autoricambi",        "Arredamenti", "Tipografia",     "Elettroforniture",
    "Impianti Elettrici", "Ceramiche",          "Alimentari",  "Distribuzione",  "Informatica",
    "Consulenze",         "Assicurazioni",      "Serramenti",  "Termoidraulica", "Packaging"};
// Used both for shop customers ("Bar Rossi") and for the names of prospects.
constexpr std::array<const char*, 18> kShopTrades{
    "Bar",      "Tabaccheria", "Farmacia",      "Panificio",  "Macelleria", "Ferramenta",
    "Pizzeria", "Ristorante",  "Parrucchiere",  "Edicola",    "Fioreria",   "Gelateria",
    "Merceria", "Calzature",   "Abbigliamento", "Profumeria", "Ottica",     "Cartoleria"};
// An office customer is named from one of these plus the owner, as in "Studio Tecnico Paolo
// Greco".
constexpr std::array<const char*, 6> kOffices{"Studio Legale",   "Studio Dentistico",
                                              "Studio Notarile", "Studio Tecnico",
                                              "Studio Medico",   "Studio di Architettura"};
// Company names end with one of these forms, and the generator strips each form with its leading
// space before building a mail domain, so a form added here is stripped as well.
constexpr std::array<const char*, 4> kLegalForms{"S.r.l.", "S.p.A.", "S.n.c.", "S.a.s."};
// Owners of shops and offices are set to "Titolare" directly; other contacts draw from this list,
// so a non-owner can also be "Titolare".
constexpr std::array<const char*, 7> kRoles{
    "Titolare",        "Amministrazione", "Responsabile acquisti", "Segreteria",
    "Ufficio tecnico", "Direzione",       "Responsabile IT"};

} // namespace

// Each accessor returns a span over a static array, so the span never outlives its data and the
// caller cannot change the entries.
std::span<const City> cities() {
    return kCities;
}
std::span<const char* const> maleNames() {
    return kMale;
}
std::span<const char* const> femaleNames() {
    return kFemale;
}
std::span<const char* const> surnames() {
    return kSurnames;
}
std::span<const char* const> streets() {
    return kStreets;
}
std::span<const char* const> companyTrades() {
    return kCompanyTrades;
}
std::span<const char* const> shopTrades() {
    return kShopTrades;
}
std::span<const char* const> offices() {
    return kOffices;
}
std::span<const char* const> legalForms() {
    return kLegalForms;
}
std::span<const char* const> roles() {
    return kRoles;
}

} // namespace arv::demo
