/*
 * Describes the contract window's fields: the row grid and the head form. Static Colonna tables
 * give each field its caption and mode and, where needed, a look-up table with its code and
 * description columns, a required flag, an error message, a choice list, and a tab name that
 * starts at that entry. applicaColonna copies one entry onto a FieldDef. descriviRigheContratto
 * reorders the row fields so the listed ones come first in table order. descriviTestaContratto
 * keeps the head's own order, gives each listed field the tab last named above its entry, then
 * narrows look-up boxes and takes the free-flag captions from the module configuration.
 */
#include "campicontratti.h"

#include "core/configurazione.h"
#include "host/window/colonne.h"

namespace arv {

namespace {

using Modo = ModoColonna;

// The texts of FlTipoDoc. -1 is the state of a row whose invoice was deleted.
QList<LookupChoice> statiFatturazione() {
    return {{0, QStringLiteral("Da fatturare")},
            {1, QStringLiteral("Fatturata")},
            {-1, QStringLiteral("Fattura eliminata")}};
}

// The texts of FlCopie. Only these five values get a text; the numbers jump from 3 to 13.
QList<LookupChoice> gestioniMonte() {
    return {{0, QStringLiteral("Nessuna")},
            {1, QStringLiteral("Costo copie")},
            {2, QStringLiteral("Monte a scalare")},
            {3, QStringLiteral("Monte ore")},
            {13, QStringLiteral("Monte senza quantità")}};
}

// The texts of FlNoleggio: 0 means no rental, and 1 to 3 choose how the rental is counted.
QList<LookupChoice> tipiNoleggio() {
    return {{0, QStringLiteral("No")},
            {1, QStringLiteral("Giorni di calendario")},
            {2, QStringLiteral("Giorni lavorativi")},
            {3, QStringLiteral("Prezzo giornaliero")}};
}

// The texts of FlTipoDest: the customer's address, one of the customer's destinations, or a
// destination typed freely.
QList<LookupChoice> tipiDestinazione() {
    return {{0, QStringLiteral("Sede del cliente")},
            {1, QStringLiteral("Destinazione del cliente")},
            {2, QStringLiteral("Destinazione libera")}};
}

// The texts of FlGi_Me_An, the unit that Durata is counted in.
QList<LookupChoice> unitaDurata() {
    return {{0, QStringLiteral("Giorni")}, {1, QStringLiteral("Mesi")}, {2, QStringLiteral("Anni")}};
}

// The name of the grid tab that starts at NumOrdine.
constexpr const char* kDettagli = "Dettagli riga";

// The grid's order: what a clerk reads and types first, then the details by subject.
const Colonna kRighe[] = {
    {"TipoRigo", "Tipo rigo", Modo::Codice, "TipiRigo", "TipoRigo", "DsTipoRigo", true,
     "Tipo rigo non valido!"},
    {"IdProdotto", "Articolo", Modo::Codice, "Articoli", "IdProdotto", "DsProdotto1", false,
     "Codice prodotto non valido!"},
    {"Descrizione", "Descrizione riga"},
    {"DaData", "Dal"},
    {"AData", "Al"},
    {"Quantita", "Quantità"},
    {"IdUm", "UM", Modo::Codice, "UnitaMisura", "IdUm", "DsUm"},
    {"Prezzo", "Prezzo unitario"},
    {"Sconto1", "Sconto % 1"},
    {"Sconto2", "Sconto % 2"},
    {"ImportoNetto", "Importo"},
    {"IdIva", "IVA", Modo::Codice, "Iva", "IdIva", "DsIva"},
    {"ControValoreNNFat", "Fatturabile"},
    {"Numero", "Fattura n."},
    {"DataDocumento", "Data fattura"},

    {"NumOrdine", "Ordine", Modo::Come, nullptr, nullptr, nullptr, false, nullptr, nullptr,
     kDettagli},
    {"DsCodProdotto", "Codice stampato"},
    {"Note01", "Note riga"},
    {"Note02", "Note fattura"},
    {"Sconto3", "Sconto % 3"},
    {"Sconto4", "Sconto % 4"},
    {"Sconto5", "Sconto % 5"},
    {"ImportoLordo", "Importo lordo"},
    {"ImportoNN", "Importo netto sconti testata"},
    {"IdDivisa", "Divisa", Modo::Codice, "Divise", "IdDivisa", "DsDivisa"},
    {"DataCambio", "Data cambio"},
    {"Cambio", "Cambio valuta"},
    {"ControValoreL", "Controvalore lordo"},
    {"ControValoreN", "Controvalore netto"},
    {"ControValoreNN", "Controvalore netto sconti testata"},
    {"FlNoleggio", "Noleggio", Modo::Scelta, nullptr, nullptr, nullptr, false, nullptr,
     &tipiNoleggio},
    {"DataDisdNoleggio", "Disdetta noleggio"},
    {"FlNoleggioRic", "Noleggio ricalcolato", Modo::Flag},
    {"IdSchema", "Schema manutenzione", Modo::Codice, "PAST_SchInterventiT", "IdSchema",
     "DsSchema", true},

    {"IdTipoRicavo", "Tipo ricavo", Modo::Codice, "TipiRicavo", "IdTipoRicavo", "DsTipoRicavo",
     false, nullptr, nullptr, "Contabilità"},
    {"IdContoRicavoTp", "Tipo conto ricavo", Modo::Nascosto},
    {"IdContoRicavo", "Conto ricavo", Modo::Codice, "PianoConti", "IdConto", "DsConto", false,
     "Conto di ricavo non valido"},
    {"IdContoCCR", "Centro di costo/ricavo", Modo::Codice, "CentriCR", "IdContoCCR",
     "DsContoCCR"},
    {"IdVoceCR", "Voce di costo/ricavo", Modo::Codice, "VociCR", "IdVoceCR", "DsVoceCR"},
    {"IdProgetto", "Progetto", Modo::Codice, "Progetti", "IdProgetto", "DsProgetto"},
    {"IdCommessa", "Commessa", Modo::Codice, "Commesse", "IdCommessa", "DsCommessa"},
    {"IdAgente1", "Agente", Modo::Codice, "Agenti", "IdAgente", "DsAgente"},
    {"IdAgente2", "Secondo agente", Modo::Codice, "Agenti", "IdAgente", "DsAgente"},

    {"FlDaFatturare", "Esclusa dalla fatturazione", Modo::Flag, nullptr, nullptr, nullptr,
     false, nullptr, nullptr, "Fatturazione"},
    {"ControValoreLFat", "Controvalore fatturabile"},
    {"ControValoreNFat", "Netto fatturabile"},
    {"Mese", "Mese fatturazione"},
    {"Anno", "Anno fatturazione"},
    {"AnnoCompetenza", "Anno competenza"},
    {"FlTipoDoc", "Stato fatturazione", Modo::Scelta, nullptr, nullptr, nullptr, false, nullptr,
     &statiFatturazione},
    {"Serie", "Serie fattura"},
    {"KTestaDoc", "Rif. testata fattura"},
    {"KRigoDoc", "Rif. riga fattura"},

    {"Periodi", "Rate", Modo::Come, nullptr, nullptr, nullptr, false, nullptr, nullptr,
     "Rate e rinnovo"},
    {"FlFrazionata", "Rata di riga frazionata", Modo::Flag},
    {"IdRigaFrazionata", "Frazionamento"},
    {"NrRataFrazionata", "Nr. rata"},
    {"DaRiga", "Derivata dalla riga"},
    {"FlRinnovoAutomatico", "Rinnovo automatico", Modo::Flag},
    {"FlRigaRicalcolata", "Già rinnovata", Modo::Flag},
    {"KRigaRinnovo", "Rinnova la riga"},
    {"DataRinnovo", "Data rinnovo"},
    {"FlAdeguamento", "Adeguamento ISTAT", Modo::Flag},
    {"FlRigaAdeguamento", "Riga di adeguamento", Modo::Flag},
    {"PrezzoIstat", "Prezzo prima dell'adeguamento"},
    {"ImportoIstat", "Importo adeguamento"},
    {"ImportoIstatN", "Importo adeguamento netto"},
    {"ControValoreIstat", "Controvalore adeguamento"},
    {"ControValoreIstatN", "Controvalore adeguamento netto"},

    {"FlCopie", "Gestione monte", Modo::Scelta, nullptr, nullptr, nullptr, false, nullptr,
     &gestioniMonte, "Monte e contatori"},
    {"QtaMonteOre", "Ore del monte"},
    {"QtaCopieUt", "Quantità utilizzata"},
    {"ValCopieUt", "Valore utilizzato"},
    {"FattConvProd", "Fattore di conversione"},
    {"IdTipoContatore", "Tipo contatore", Modo::Codice, "PAST_TipoContatoriContr",
     "IdTipoContatore", "DsTipoContatore", true, "Codice Tipo Contatore non trovato"},
    {"PrezzoContatore", "Prezzo eccedenze"},
    {"ContatoreBN_P", "Contatore B/N precedente"},
    {"ContatoreBN_PD", "Lettura B/N precedente"},
    {"ContatoreBN_A", "Contatore B/N attuale"},
    {"ContatoreBN_AD", "Lettura B/N attuale"},
    {"ContatoreCO_P", "Contatore colore precedente"},
    {"ContatoreCO_PD", "Lettura colore precedente"},
    {"ContatoreCO_A", "Contatore colore attuale"},
    {"ContatoreCO_AD", "Lettura colore attuale"},

    {"MatricolaProduttore", "Matricola", Modo::Come, nullptr, nullptr, nullptr, false, nullptr,
     nullptr, "Impianto"},
    {"CodInterno", "Codice interno"},
    {"DataUltVF", "Ultima verifica fiscale"},
    {"DataUltVF_p", "Verifica fiscale precedente"},
    {"AzzeramCRF_P", "Azzeramenti RF precedenti"},
    {"AzzeramCRF_A", "Azzeramenti RF attuali"},
    {"FlStatoTrf", "Stato trasferimento"},
    {"kTrasferimento", "Rif. trasferimento"},
    {"kPostIN", "Rif. importazione"},

    // The amounts as the window computes them while the row is typed.
    {"_ImportoLordo", "Lordo calcolato"},
    {"_ImportoNetto", "Netto calcolato"},
    {"_ControValNN", "Controvalore netto calcolato"},
    {"_ControValoreNFat", "Fatturabile netto calcolato"},
    {"_ControValoreNNFat", "Fatturabile calcolato"},

    // The keys and the head's own values are the window's business, not the grid's.
    {"KContrattiR", "Riga", Modo::Nascosto},
    {"KContrattiT", "Contratto", Modo::Nascosto},
    {"IdContoTp", "Tipo conto", Modo::Nascosto},
    {"IdConto", "Cliente", Modo::Nascosto},
    {"IdDestinazione", "Destinazione", Modo::Nascosto},
};

/// Puts the described fields first, in the table's order, and describes each.
void descrivi(QList<FieldDef>& fields, const Colonna* begin, const Colonna* end) {
    // Walks the table in its own order. Each entry looks for a field with the same name, ignoring
    // case, and moves it into the ordered list. Entries with no matching field are skipped.
    // Example: fields [Anno, IdProdotto, TipoRigo, Foo] become [TipoRigo, IdProdotto, Anno, Foo].
    QList<FieldDef> ordinati;
    for (const Colonna* c = begin; c != end; ++c) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields.at(i).name.compare(QLatin1String(c->name), Qt::CaseInsensitive) != 0)
                continue;
            // takeAt removes the field, so a later entry can never match it again. The break means
            // only the first field with that name is described.
            FieldDef f = fields.takeAt(i);
            applicaColonna(f, *c);
            ordinati << f;
            break;
        }
    }
    // Fields that no entry names follow the described ones, in the order they arrived.
    fields = ordinati + fields;
}

} // namespace

// The texts of FlSospeso. Declared outside the anonymous namespace so that other code can use them
// as well.
QList<LookupChoice> statiSospensione() {
    return {{0, QStringLiteral("No")},
            {1, QStringLiteral("Sospeso")},
            {2, QStringLiteral("Bloccato")}};
}

// The list passed in is reordered in place.
void descriviRigheContratto(QList<FieldDef>& righe) {
    descrivi(righe, std::begin(kRighe), std::end(kRighe));
}

namespace {

// The head in tabs of at most a dozen fields, two columns each. Fields the window describes
// with a rule of its own (look-ups with their messages) keep it; only their tab is set here.
const Colonna kTesta[] = {
    {"KContrattiT", "Contatore archivio", Modo::Nascosto, nullptr, nullptr, nullptr, false,
     nullptr, nullptr, "Contratto"},
    {"Anno", "Anno contratto"},
    {"Serie", "Serie contratto"},
    {"IdContratto", "Numero contratto"},
    {"DsContratto", "Descrizione contratto"},
    {"DsContrattoAgg", "Descrizione aggiuntiva"},
    {"IdContoTp", "Tipo conto", Modo::Nascosto},
    {"IdConto", "Cliente"},
    {"IdTipoContratto", "Tipo contratto"},
    {"IdCatContratto", "Categoria"},
    {"Data", "Data inizio"},
    {"DataStipula", "Data stipula"},
    {"IdTecnico", "Tecnico"},
    {"FlSospeso", "Sospeso", Modo::Scelta, nullptr, nullptr, nullptr, false, nullptr,
     &statiSospensione},
    {"ProtocolloContratto", "Protocollo"},

    {"FlTipoDest", "Destinazione", Modo::Scelta, nullptr, nullptr, nullptr, false, nullptr,
     &tipiDestinazione, "Destinazione"},
    {"IdDestinazione", "Numero destinazione"},
    {"IdDestinazioneAmm", "Destinazione amministrativa"},
    {"IdClienteFattTp", "Tipo conto fatturazione", Modo::Nascosto},
    {"IdClienteFatt", "Cliente di fatturazione", Modo::Codice, "Clienti", "IdConto",
     "RagioneSociale", false, "Codice cliente di fatturazione errato"},
    {"DatiDestinazione", "Dati destinazione", Modo::Nascosto},

    {"IdPagamento", "Pagamento", Modo::Come, nullptr, nullptr, nullptr, false, nullptr, nullptr,
     "Condizioni"},
    {"IdBanca", "Banca"},
    {"IdAgenzia", "Agenzia"},
    {"IdContoBonifici", "C/c accredito bonifici"},
    {"IdDivisa", "Divisa"},
    {"IdListino", "Listino"},
    {"IdCausaleFat", "Causale fattura"},
    {"IdEsclusione", "Codice esenzione IVA", Modo::Codice, "Iva", "IdIva", "DsIva"},
    {"KLettera", "Dichiarazione d'intento"},

    {"Sconto1", "Sconto % 1", Modo::Come, nullptr, nullptr, nullptr, false, nullptr, nullptr,
     "Sconti e agenti"},
    {"Sconto2", "Sconto % 2"},
    {"Sconto3", "Sconto % 3"},
    {"Sconto4", "Sconto % 4"},
    {"Sconto5", "Sconto % 5"},
    {"ScontoPagamento", "Sconto pagamento %"},
    {"IdAgente1", "Agente"},
    {"IdAgente2", "Secondo agente"},

    {"FlGi_Me_An", "Unità durata", Modo::Scelta, nullptr, nullptr, nullptr, false, nullptr,
     &unitaDurata, "Durata e disdetta"},
    {"Durata", "Durata contratto"},
    {"DataScadenza", "Data scadenza"},
    {"IdTbRicPrezzo", "Tabella ricalcolo prezzi"},
    {"FlDisdire", "Da disdire", Modo::Flag},
    {"NumGiorniAntiDisdire", "Giorni di preavviso"},
    {"DataInvioDisdetta", "Disdetta inviata il"},

    {"FlAnnullato", "Annullato", Modo::Flag, nullptr, nullptr, nullptr, false, nullptr, nullptr,
     "Stato e note"},
    {"FlAnnullatoCliente", "Annullato dal cliente", Modo::Flag},
    {"DataAnnullamento", "Data annullamento"},
    {"NoteAnnullamento", "Motivazione annullamento"},
    {"FlRicevuto", "Ricevuto firmato", Modo::Flag},
    {"FlPredisposto", "Predisposto", Modo::Flag},
    {"FlLibero1", "Indicatore libero 1", Modo::Flag},
    {"FlLibero2", "Indicatore libero 2", Modo::Flag},
    {"Note", "Note contratto"},
    {"ConsegnaMerce", "Note consegna merce"},

    {"CostoContratto", "Costo contratto", Modo::Come, nullptr, nullptr, nullptr, false, nullptr,
     nullptr, "Costi e riferimenti"},
    {"CostoContrattoInt", "Costo interno"},
    {"CostoAltri", "Altri costi"},
    {"IdProgetto", "Progetto", Modo::Codice, "Progetti", "IdProgetto", "DsProgetto"},
    {"NAMIdRiferimento", "Riferimento appalto pubblico", Modo::Codice, "NAMRiferimenti",
     "IdRiferimento", "DsRiferimento"},
};

} // namespace

// Unlike descrivi, this keeps the head fields in the record's order. Only the descriptions and
// tabs change.
void descriviTestaContratto(QList<FieldDef>& testa) {
    for (const Colonna& c : kTesta) {
        for (FieldDef& f : testa) {
            if (f.name.compare(QLatin1String(c.name), Qt::CaseInsensitive) != 0)
                continue;
            // A field that is already a look-up, whose entry is Modo::Come, keeps the window's own
            // rule and message; only its caption and tab are taken from the entry.
            if (f.type == FieldType::Lookup && c.modo == Modo::Come) {
                f.caption = QString::fromUtf8(c.caption); // a look-up of the window's own
                // An entry with no tab of its own clears the field's tab here; the next pass fills
                // it in.
                f.section = c.section ? QString::fromUtf8(c.section) : QString();
            } else {
                applicaColonna(f, c);
            }
            break;
        }
    }
    // Every head field names its tab, so that a field of the record's order that belongs to an
    // earlier tab goes back to it.
    QString tab;
    // The tab carries forward down the table. For example, IdConto has no tab of its own and gets
    // "Contratto" from KContrattiT, while IdBanca gets "Condizioni" from IdPagamento.
    for (const Colonna& c : kTesta) {
        if (c.section)
            tab = QString::fromUtf8(c.section);
        for (FieldDef& f : testa)
            if (f.name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                f.section = tab;
    }
    // The two free flags are named in the module's configuration; the codes are short, so
    // their boxes are too, and the description beside them has the room.
    for (FieldDef& f : testa) {
        // Applies to every look-up field with a table, including those not listed in kTesta.
        // Project and public-contract reference boxes are 12 wide, every other look-up box is 8.
        if (f.type == FieldType::Lookup && !f.lookup.table.isEmpty())
            f.width = f.name == QLatin1String("IdProgetto") ||
                              f.name == QLatin1String("NAMIdRiferimento")
                          ? 12
                          : 8;
        // The configured text is trimmed. A blank setting keeps the caption set from kTesta,
        // "Indicatore libero 1" or "2".
        if (f.name == QLatin1String("FlLibero1") && !VESK_CfgModulo.lbConFlag1T.trimmed().isEmpty())
            f.caption = VESK_CfgModulo.lbConFlag1T.trimmed();
        if (f.name == QLatin1String("FlLibero2") && !VESK_CfgModulo.lbConFlag2T.trimmed().isEmpty())
            f.caption = VESK_CfgModulo.lbConFlag2T.trimmed();
    }
}

} // namespace arv
