/*
 * Writes two small sets of demo master data: fixed texts into TestiFissi and recovery items into
 * VociRecupero. Both come from the constant arrays below, and each entry becomes one Row passed to
 * add(). The store's checks are on while these rows are added, so each row must name codes that
 * earlier generator steps have already written.
 */
#include "demogenerator.h"

namespace arv::demo {

namespace {

// One fixed text: its code, a short caption and the full text, which may span lines through
// embedded newlines.
struct TestoFisso {
    const char* codice;
    const char* descrizione;
    const char* testo;
};

constexpr TestoFisso kTesti[] = {
    {"GARANZIA", "Intervento in garanzia",
     "Intervento eseguito in garanzia: nessun addebito per manodopera e ricambi.\n"
     "La garanzia non copre i materiali di consumo."},
    {"PULIZIA", "Pulizia e controllo generale",
     "Pulizia interna, controllo dei gruppi di trascinamento carta e dei rulli,\n"
     "verifica delle impostazioni di rete e prova di stampa e scansione."},
    {"RITIRO", "Ritiro apparecchio in laboratorio",
     "Apparecchio ritirato per riparazione in laboratorio.\n"
     "Il preventivo sarà inviato entro tre giorni lavorativi."},
    {"SICUREZZA", "Verifica di sicurezza elettrica",
     "Eseguita verifica di sicurezza elettrica secondo CEI EN 62368-1: esito positivo."},
};

// One recovery item. The last four fields are codes that must already exist when checks are on.
struct VoceRecupero {
    const char* codice;
    const char* descrizione;
    const char* tipoRicavo;
    const char* conto;
    const char* centro;
    const char* voce;
};

// An empty string leaves that code blank for the item, as in the SMALT row.
constexpr VoceRecupero kVoci[] = {
    {"DIRITTO", "Diritto di chiamata", "ASS", "58010003", "ASS", "RIC"},
    {"TRASF", "Rimborso spese di trasferta", "ASS", "58010003", "ASS", "ACC"},
    {"SMALT", "Smaltimento materiali di consumo esausti", "", "58010005", "", "ACC"},
    {"SPEDIZ", "Spese di spedizione ricambi", "", "58010005", "VEN", "ACC"},
};

} // namespace

void Generator::rowTexts() {
    // Written with every check, as the maintenance windows write them: the codes they name
    // (VAT, revenue types, accounts, centres) were made by finance() and accounting().
    m_store.setChecks(true);
    // Rows are added in array order, so fixed texts come before recovery items.
    for (const TestoFisso& t : kTesti)
        add(Row("TestiFissi")
                .set("IdTesto", t.codice)
                .set("DsTesto", t.descrizione)
                .set("Testo", t.testo));
    for (const VoceRecupero& v : kVoci)
        add(Row("VociRecupero")
                .set("IdVoceRecupero", v.codice)
                .set("DsVoceRecupero", v.descrizione)
                .set("IdIva", "22")
                .set("IdTipoRicavo", v.tipoRicavo)
                .set("IdConto", v.conto)
                .set("IdContoCCR", v.centro)
                .set("IdVoceCR", v.voce));
    // Checks end up switched off whatever they were before, so rows added later go in unchecked.
    m_store.setChecks(false);
}

} // namespace arv::demo
