/*
 * Builds the description of the work-report window: a head read from PAST_InterventiT and a grid
 * of rows read from PAST_InterventiR, linked by KInterventiT. For each table the fields start from
 * the record's own columns, with decimals chosen per column from the window settings, and
 * calculated columns are appended. descrivi then reorders them after the kTesta or kRighe table,
 * giving each listed column its caption, kind and page through applica and hiding every other
 * column. Last, a pass over the fields sets keys, defaults, list columns and widths before
 * boundDiscounts runs and the table is stored.
 */
#include "finestrainterventi.h"

#include "contracts/righecontratto.h"

namespace arv {

namespace {

/// How a column shows on the window: its caption and kind. Columns of the record not listed
/// are technical and stay hidden.
enum class Modo { Come, Flag, Scelta, Codice, SolaLettura, Ora, Memo };

// One row of kTesta or kRighe. The tables fill it by position, so the member order here is the
// order the entries are written in. To reach section, an entry must spell out every member before
// it, as the IdIntervento and FlTipoDest entries do.
struct Colonna {
    // Matched case-insensitively against the record's column names; an entry whose name is not
    // among them is skipped.
    const char* name;
    const char* caption;
    // Come keeps the type the record gave the column and only sets caption and visibility.
    Modo modo = Modo::Come;
    const char* table = nullptr; ///< Codice: the table, its code and its description
    const char* code = nullptr;
    const char* text = nullptr;
    // Codice only: copied to the lookup's integerCode; Scelta always sets integerCode to true.
    bool intero = false;
    const char* missing = nullptr; ///< Codice: the refusal of a code not found
    // Called only for Scelta, so every Scelta entry must set it; the returned list becomes the
    // lookup's fixed choices.
    QList<LookupChoice> (*scelte)() = nullptr;
    // Sticky: the section stays in force for every later entry until another entry names one.
    const char* section = nullptr; ///< opens a page (head) or a detail group (rows)
};

// Fixed choices for FlTipoDest, which opens the Destinazioni page; stored as the integer code, not
// the text.
QList<LookupChoice> tipiDestinazione() {
    return {{0, QStringLiteral("Nessuna")},
            {1, QStringLiteral("Destinazione del cliente")},
            {2, QStringLiteral("Destinazione libera")}};
}

// Fixed choices for the row's CatRiga, which opens the Dati Interv. detail group.
QList<LookupChoice> categorieRiga() {
    return {{0, QStringLiteral("Nessuna")},
            {1, QStringLiteral("Trasferta a forfait")},
            {2, QStringLiteral("Ore di viaggio")},
            {3, QStringLiteral("Ore di lavoro")},
            {4, QStringLiteral("Lavoro e viaggio")}};
}

// Fixed choices for the row's FlCopie, shown with the caption Monte.
QList<LookupChoice> monti() {
    return {{0, QStringLiteral("Nessuno")},
            {1, QStringLiteral("Eccedenza da fatturare")},
            {2, QStringLiteral("Monte a valore")},
            {3, QStringLiteral("Monte ore")},
            {4, QStringLiteral("Monte a valore")}};
}

// Choices for FlTipoDocumento; -1 is the empty choice, and interventiDescription makes -1 the
// default so a new report starts on it.
QList<LookupChoice> documenti() {
    return {{-1, QStringLiteral("Nessuno")},
            {0, QStringLiteral("Documento di trasporto")},
            {1, QStringLiteral("Fattura")},
            {4, QStringLiteral("Offerta")}};
}

// Page names of the head, passed as section on the first entry of each page in kTesta.
constexpr const char* kGenerali = "Dati Generali";
constexpr const char* kDestinazioni = "Destinazioni";
constexpr const char* kFatturazione = "Dati Fatturazione";
constexpr const char* kIntervento = "Dati Generali Intervento";

// The head, page by page, in the order a clerk types a work report.
const Colonna kTesta[] = {
    {"IdIntervento", "Numero", Modo::Come, nullptr, nullptr, nullptr, false, nullptr, nullptr,
     kGenerali},
    {"Anno", "Anno", Modo::SolaLettura},
    {"Data", "Data"},
    {"DataPrev", "Data prevista"},
    {"DataInter", "Data intervento"},
    {"IdConto", "Cliente", Modo::Codice, "Clienti", "IdConto", "RagioneSociale", false,
     "Codice cliente non valido!"},
    {"_Indirizzo", "Indirizzo", Modo::SolaLettura},
    {"_CAP", "CAP", Modo::SolaLettura},
    {"_Localita", "Località", Modo::SolaLettura},
    {"_Provincia", "Provincia", Modo::SolaLettura},
    {"_PIVA", "Partita IVA", Modo::SolaLettura},
    {"IdContatto", "Contatto"},
    {"Referente", "Referente"},
    {"IdChiamata", "Chiamata nr."},
    {"AnnoChiamata", "Anno chiamata"},
    {"FlChiamataChiusa", "Chiamata chiusa", Modo::Flag},
    {"_DsContratto", "Contratto", Modo::SolaLettura},
    {"_DsImpianto", "Impianto", Modo::SolaLettura},
    {"IdTipoIntervento", "Tipo intervento", Modo::Codice, "PAST_TipIntervT", "IdTipoIntervento",
     "DsTipoIntervento", false, "Codice Tipo Intervento non trovato!"},
    {"IdTecnico", "Tecnico", Modo::Codice, "PAST_Tecnici", "IdTecnico", "DsTecnico", false,
     "Codice Tecnico non trovato!"},
    {"IdTecnico2", "Secondo tecnico", Modo::Codice, "PAST_Tecnici", "IdTecnico", "DsTecnico",
     false, "Codice Tecnico non trovato!"},
    {"NrTecnici", "Numero tecnici"},
    {"OraIni", "Ora inizio", Modo::Ora},
    {"OraFin", "Ora fine", Modo::Ora},
    {"OraIniSec", "Ora inizio (2° turno)", Modo::Ora},
    {"OraFinSec", "Ora fine (2° turno)", Modo::Ora},
    {"DurataPausa", "Pausa"},
    {"Durata", "Durata", Modo::SolaLettura},
    {"DurataTotale", "Durata totale"},
    {"DurataPre", "Durata prevista", Modo::SolaLettura},
    {"Trasferta", "Ore trasferta"},
    {"ValoreTrasferta", "Valore trasferta"},
    {"FlFatto", "Intervento eseguito", Modo::Flag},
    {"FlConfCliente", "Confermato dal cliente", Modo::Flag},
    {"FlDaFatturare", "Da fatturare", Modo::Flag},
    {"FlFatturaSospesa", "Escludi da Fatturazione", Modo::Flag},

    {"FlTipoDest", "Destinazione", Modo::Scelta, nullptr, nullptr, nullptr, false, nullptr,
     &tipiDestinazione, kDestinazioni},
    {"IdDestinazione", "Destinazione del cliente"},
    {"_RagSocDD", "Ragione sociale", Modo::SolaLettura},
    {"_IndirizzoDD", "Indirizzo", Modo::SolaLettura},
    {"_CAPDD", "CAP", Modo::SolaLettura},
    {"_LocalitaDD", "Località", Modo::SolaLettura},
    {"_ProvinciaDD", "Provincia", Modo::SolaLettura},
    {"DestRagioneSociale", "Ragione sociale (libera)"},
    {"DestDatiAggiuntivi", "Dati aggiuntivi (libera)"},
    {"DestIndirizzo", "Indirizzo (libera)"},
    {"DestIdCAP", "CAP (libera)"},
    {"DestLocalita", "Località (libera)"},
    {"DestIdProvincia", "Provincia (libera)"},

    {"IdClienteFatt", "Cliente di fatturazione", Modo::Codice, "Clienti", "IdConto",
     "RagioneSociale", false, "Codice cliente non valido!", nullptr, kFatturazione},
    {"_IndirizzoFF", "Indirizzo fatturazione", Modo::SolaLettura},
    {"_LocalitaFF", "Località fatturazione", Modo::SolaLettura},
    {"_PIVAFF", "Partita IVA fatturazione", Modo::SolaLettura},
    {"IdDestinazioneAmm", "Destinazione amministrativa"},
    {"_RagSocDA", "Ragione sociale dest. amm.", Modo::SolaLettura},
    {"IdPagamento", "Pagamento", Modo::Codice, "Pagamenti", "IdPagamento", "DsPagamento", false,
     "Codice pagamento non valido!"},
    {"ScontoPagamento", "Sconto pagamento %"},
    {"IdContoBonifici", "C/c accredito bonifici"},
    {"IdBanca", "Banca", Modo::Codice, "Banche", "IdBanca", "DsBanca", true,
     "Codice Banca non valido!"},
    {"IdAgenzia", "Agenzia"},
    {"_DsAgenzia", "Agenzia", Modo::SolaLettura},
    {"IdDivisa", "Divisa", Modo::Codice, "Divise", "IdDivisa", "DsDivisa", false,
     "Divisa non esistente"},
    {"DataCambio", "Data cambio"},
    {"Cambio", "Cambio"},
    {"IdEsenzione", "Esenzione IVA", Modo::Codice, "Iva", "IdIva", "DsIva", false,
     "Esenzione non valida!"},
    {"KLettera", "Lettera di intento", Modo::SolaLettura},
    {"Sconto1", "Sconto % 1"},
    {"Sconto2", "Sconto % 2"},
    {"Sconto3", "Sconto % 3"},
    {"Sconto4", "Sconto % 4"},
    {"Sconto5", "Sconto % 5"},
    {"IdAgente1", "Agente", Modo::Codice, "Agenti", "IdAgente", "DsAgente", false,
     "Codice Agente non trovato"},
    {"IdAgente2", "Secondo agente", Modo::Codice, "Agenti", "IdAgente", "DsAgente", false,
     "Codice Agente non trovato"},
    {"IdZona", "Zona", Modo::Codice, "Zone", "IdZona", "DsZona", false, "Codice Zona non valida"},
    {"IdListino", "Listino", Modo::Codice, "Listini", "IdListino", "DsListino", false,
     "Codice Listino non valido!"},
    {"IdProgetto", "Progetto", Modo::Codice, "Progetti", "IdProgetto", "DsProgetto", false,
     "Codice progetto errato"},
    {"NAMIdRiferimento", "Riferimento appalto pubblico", Modo::Codice, "NAMRiferimenti",
     "IdRiferimento", "DsRiferimento"},
    {"_TotMerceLordo", "Totale merce lordo", Modo::SolaLettura},
    {"_TotSconto", "Totale sconti", Modo::SolaLettura},
    {"_TotImponibile", "Totale imponibile", Modo::SolaLettura},
    {"_TotIva", "Totale IVA", Modo::SolaLettura},
    {"_TotDocumento", "Totale documento", Modo::SolaLettura},
    {"_CvlDocumento", "Totale in moneta di conto", Modo::SolaLettura},

    {"IdTipoGuasto", "Tipo guasto", Modo::Codice, "PAST_TipiGuasto", "IdTipoGuasto",
     "DsTipoGuasto", false, "Codice Tipo Guasto non trovato!", nullptr, kIntervento},
    {"DsTipoGuasto", "Descrizione guasto"},
    {"NoteDifetto", "Note difetto", Modo::Memo},
    {"IdStatoImpInt", "Stato impianto", Modo::Codice, "PAST_StatoImpInt", "IdStatoImpInt",
     "DsStatoImpInt", false, "Stato impianto intervento non trovato !"},
    {"IdApparato", "Apparato", Modo::Codice, "PAST_Apparati", "IdApparato", "DsApparato", false,
     "Codice Apparato non valido!"},
    {"IdModello", "Modello", Modo::Codice, "PAST_Modelli", "IdModello", "DsModello", false,
     "Codice Modello non valido!"},
    {"DsMatricola", "Matricola apparato"},
    {"DsAccessorio", "Accessori"},
    {"Note", "Note intervento", Modo::Memo},
    {"NumDocLav", "Documento di lavoro nr."},
    {"DataDocLav", "Data documento di lavoro"},
    {"RifDocumento", "Riferimento documento"},
    {"RifData", "Data riferimento"},
    {"Documento", "Documento collegato", Modo::SolaLettura},
    {"IdTesto", "Testo email", Modo::Codice, "PAST_TestiEmail", "IdTesto", "DsTesto", false,
     "Codice testo email non valido"},
    {"FlTipoDocumento", "Evaso su", Modo::Scelta, nullptr, nullptr, nullptr, false, nullptr,
     &documenti},
    {"Numero", "Numero documento", Modo::SolaLettura},
    {"DataDocumento", "Data documento", Modo::SolaLettura},
    {"ProtMagazzino", "Protocollo magazzino", Modo::SolaLettura},
};

// Detail-group names of the rows; the entries before CatRiga carry no section, so they stay in the
// grid's own empty group.
constexpr const char* kDatiInterv = "Dati Interv.";
constexpr const char* kDatiContab = "Dati Contab.";

// The grid: what a clerk reads and types first; then the two detail pages.
const Colonna kRighe[] = {
    {"TipoRigo", "Tipo rigo", Modo::Codice, "TipiRigo", "TipoRigo", "DsTipoRigo", true,
     "Tipo rigo non valido!"},
    {"IdProdotto", "Articolo", Modo::Codice, "Articoli", "IdProdotto", "DsProdotto1", false,
     "Codice prodotto non valido!"},
    {"Quantita", "Quantità"},
    {"Prezzo", "Prezzo"},
    {"Sconto1", "Sc. 1 %"},
    {"Sconto2", "Sc. 2 %"},
    {"Sconto3", "Sc. 3 %"},
    {"_ImportoNetto", "Importo", Modo::SolaLettura},
    {"IdIva", "IVA", Modo::Codice, "Iva", "IdIva", "DsIva", false, "Codice Iva errato"},
    {"_Giacenza", "Giacenza", Modo::SolaLettura},
    {"Descrizione", "Descrizione riga"},
    {"IdUm", "UM", Modo::Codice, "UnitaMisura", "IdUm", "DsUm", false,
     "Unità di misura non valida!"},
    {"FlNonFatturare", "Non fatturare", Modo::Flag},

    {"CatRiga", "Categoria", Modo::Scelta, nullptr, nullptr, nullptr, false, nullptr,
     &categorieRiga, kDatiInterv},
    {"IdTecnico", "Tecnico riga", Modo::Codice, "PAST_Tecnici", "IdTecnico", "DsTecnico", false,
     "Codice Tecnico non trovato!"},
    {"OraIni", "Ora inizio riga", Modo::Ora},
    {"OraFin", "Ora fine riga", Modo::Ora},
    {"IdMagazzino", "Magazzino", Modo::Codice, "Magazzini", "IdMagazzino", "DsMagazzino", true,
     "Codice magazzino non valido"},
    {"MatricolaProduttore", "Matricola"},
    {"CodInterno", "Codice interno"},
    {"DsCodProdotto", "Codice cliente"},
    {"Note01", "Descrizione aggiuntiva fattura", Modo::Memo},
    {"Note02", "Descrizione guasto", Modo::Memo},
    {"FlCopie", "Monte", Modo::Scelta, nullptr, nullptr, nullptr, false, nullptr, &monti},
    {"QuantitaFatt", "Quantità eccedente", Modo::SolaLettura},
    {"_ImportoLordo", "Importo lordo", Modo::SolaLettura},
    {"_ImportoNN", "Importo netto sconti testata", Modo::SolaLettura},
    {"_ControValNN", "Controvalore", Modo::SolaLettura},
    {"Sconto4", "Sconto % 4"},
    {"Sconto5", "Sconto % 5"},

    {"IdTipoRicavo", "Tipo ricavo", Modo::Codice, "TipiRicavo", "IdTipoRicavo", "DsTipoRicavo",
     false, "Tipo ricavo errato", nullptr, kDatiContab},
    {"IdContoRicavo", "Conto ricavo", Modo::Codice, "PianoConti", "IdConto", "DsConto", false,
     "Conto di ricavo non valido"},
    {"IdContoCCR", "Centro di costo/ricavo", Modo::Codice, "CentriCR", "IdContoCCR",
     "DsContoCCR"},
    {"IdVoceCR", "Voce di costo/ricavo", Modo::Codice, "VociCR", "IdVoceCR", "DsVoceCR"},
    {"IdProgetto", "Progetto", Modo::Codice, "Progetti", "IdProgetto", "DsProgetto", false,
     "Codice progetto non valido"},
    {"IdCommessa", "Commessa", Modo::Codice, "Commesse", "IdCommessa", "DsCommessa"},
};

// Overrides the record-derived definition f with what the entry c asks for; untouched members keep
// the record's values.
void applica(FieldDef& f, const Colonna& c) {
    f.caption = QString::fromUtf8(c.caption);
    // Every field starts hidden in descrivi; only a listed column is made visible here.
    f.hidden = false;
    switch (c.modo) {
    case Modo::Come:
        break;
    case Modo::Flag:
        f.type = FieldType::Flag;
        // A new report starts with the flag off.
        f.defaultValue = 0;
        break;
    case Modo::Scelta:
        f.type = FieldType::Lookup;
        // Reset first so that no table or filter from the record's definition survives into the
        // lookup.
        f.lookup = LookupDef{};
        f.lookup.choices = c.scelte();
        f.lookup.integerCode = true;
        break;
    case Modo::Codice:
        f.type = FieldType::Lookup;
        // Same reset as for Scelta, then the lookup is filled from the entry's table, code and
        // text columns.
        f.lookup = LookupDef{};
        f.lookup.table = QString::fromLatin1(c.table);
        f.lookup.codeColumn = QString::fromLatin1(c.code);
        f.lookup.textColumn = QString::fromLatin1(c.text);
        f.lookup.integerCode = c.intero;
        // lookupExtraColumns is given the table name just set, so it must follow the table
        // assignment.
        f.lookup.extraColumns = lookupExtraColumns(f.lookup.table);
        // Entries without a refusal text, such as IdContoCCR or IdCommessa, leave missing as
        // LookupDef's default.
        if (c.missing)
            f.lookup.missing = QString::fromUtf8(c.missing);
        // Both customer lookups, IdConto and IdClienteFatt, are limited to rows whose IdContoTp is
        // CL, the same value given to the head's IdContoTp as its default.
        if (f.lookup.table == QLatin1String("Clienti"))
            f.lookup.where = {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}};
        // Uses the record's spelling of the name, which can differ in case from the entry's;
        // IdProgetto gets 12 characters on both head and rows, every other code box gets 8.
        f.width = f.name == QLatin1String("IdProgetto") ? 12 : 8;
        break;
    case Modo::SolaLettura:
        f.readOnly = true;
        break;
    case Modo::Ora:
        f.timeOfDay = true;
        // Times of day are held as numbers with two decimals.
        f.decimals = 2;
        break;
    case Modo::Memo:
        // A long text, edited on several lines.
        f.type = FieldType::Text;
        // Length 0 together with width 60 marks the box as a long text rather than a fixed-length
        // one.
        f.length = 0;
        f.width = 60;
        break;
    }
}

/// Captions and kinds from the table; the record's other columns hidden; each listed column
/// under the page (or detail group) of the last section named before it.
void descrivi(QList<FieldDef>& campi, const Colonna* colonne, std::size_t n) {
    // Hide everything first, so a column absent from the table stays hidden, while applica unhides
    // each column it styles.
    for (FieldDef& f : campi)
        f.hidden = true;
    QList<FieldDef> ordinati;
    QString sezione;
    for (std::size_t i = 0; i < n; ++i) {
        const Colonna& c = colonne[i];
        // The section changes even when this entry's column is not in the record, so a misspelt
        // first entry still opens its page for the entries after it.
        if (c.section)
            sezione = QString::fromUtf8(c.section);
        // Linear search for the first case-insensitive match; with m fields and n entries the cost
        // is at most n×m comparisons.
        for (int j = 0; j < campi.size(); ++j) {
            if (campi[j].name.compare(QLatin1String(c.name), Qt::CaseInsensitive) != 0)
                continue;
            // Taking the field out means a second entry with the same name finds nothing, and the
            // field cannot reappear among the leftovers.
            FieldDef f = campi.takeAt(j);
            applica(f, c);
            // Example: every head entry from FlTipoDest up to DestIdProvincia lands on
            // Destinazioni, since IdClienteFatt is the next entry naming a section.
            f.section = sezione;
            ordinati.append(f);
            break;
        }
    }
    // The technical columns after the shown ones, on the last page, hidden.
    for (FieldDef& f : campi) {
        // The leftovers keep their original relative order and inherit the last section, Dati
        // Generali Intervento for the head and Dati Contab. for the rows.
        f.section = sezione;
        ordinati.append(f);
    }
    // The caller's list is replaced, so after this call field order follows the table, not the
    // record.
    campi = ordinati;
}

// A column the window works out itself: read-only, calculated and hidden unless descrivi finds it
// in the table; its caption is its name until applica gives a real one.
FieldDef calcolato(const char* name, FieldType tipo = FieldType::Text, int decimali = 2) {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.caption = f.name;
    f.type = tipo;
    f.decimals = decimali;
    f.calculated = true;
    f.readOnly = true;
    f.hidden = true;
    return f;
}

} // namespace

// Suffixes appended to each name of campiAnagrafica; the first entry adds nothing, giving the
// plain names such as _Indirizzo and _PIVA listed on Dati Generali.
QStringList suffissiAnagrafica() {
    return {QString(), QStringLiteral("FF"), QStringLiteral("DD"), QStringLiteral("DA")};
}

// Base names of the calculated registry columns, one set per suffix of suffissiAnagrafica.
QStringList campiAnagrafica() {
    return {QStringLiteral("_RagSoc"),  QStringLiteral("_DatiAgg"),   QStringLiteral("_Indirizzo"),
            QStringLiteral("_CAP"),     QStringLiteral("_Localita"),  QStringLiteral("_Provincia"),
            QStringLiteral("_ISO"),     QStringLiteral("_PIVA"),      QStringLiteral("_IdAttivita")};
}

// The six columns of a free destination, appended to the head as plain text fields and listed on
// the Destinazioni page.
QStringList campiDestinazioneLiberaIntervento() {
    return {QStringLiteral("DestRagioneSociale"), QStringLiteral("DestDatiAggiuntivi"),
            QStringLiteral("DestIndirizzo"),      QStringLiteral("DestIdCAP"),
            QStringLiteral("DestLocalita"),       QStringLiteral("DestIdProvincia")};
}

// Names of the head totals; interventiDescription adds them with a leading underscore as
// calculated decimals.
QStringList campiTotaliIntervento() {
    return {QStringLiteral("TotMerceLordo"), QStringLiteral("TotSconto"),
            QStringLiteral("TotImponibile"), QStringLiteral("TotIva"),
            QStringLiteral("TotDocumento"),  QStringLiteral("CvlDocumento")};
}

// The settings s decide only decimals; every other choice is fixed here.
DocumentDescription interventiDescription(const ImpostazioniFinestraInterventi& s) {
    DocumentDescription d;
    TableDescription& h = d.head;
    h.table = QStringLiteral("PAST_InterventiT");
    h.caption = QStringLiteral("Gestione Interventi");
    // Discount percentages and the exchange rate follow the settings; every other head number
    // keeps two decimals.
    const auto decimaliTesta = [&s](const QString& campo) {
        if (campo.startsWith(QLatin1String("Sconto")))
            return s.decimaliPercentuali;
        if (campo == QLatin1String("Cambio"))
            return s.decimaliCambio;
        return 2;
    };
    const FieldSet base = campiDaRecord<InterventiT>(decimaliTesta);
    QList<FieldDef> testa(base.begin(), base.end());
    // Four suffixes by nine names make 36 calculated columns; for example _RagSoc with FF gives
    // _RagSocFF, while only those listed in kTesta, such as _IndirizzoFF or _RagSocDD, become
    // visible.
    for (const QString& suffisso : suffissiAnagrafica())
        for (const QString& campo : campiAnagrafica())
            testa.append(calcolato((campo + suffisso).toLatin1().constData()));
    testa.append(calcolato("_DsAgenzia"));
    testa.append(calcolato("_DsContratto"));
    testa.append(calcolato("_DsImpianto"));
    // Example: TotMerceLordo becomes _TotMerceLordo, a calculated decimal with two places shown
    // under Dati Fatturazione.
    for (const QString& campo : campiTotaliIntervento())
        testa.append(calcolato((QLatin1Char('_') + campo).toLatin1().constData(), FieldType::Decimal, 2));
    // If the record already has a column with one of these names, descrivi styles only the first
    // match and the other stays hidden among the leftovers.
    for (const QString& campo : campiDestinazioneLiberaIntervento()) {
        FieldDef f = textField(campo.toLatin1().constData(), "", 60);
        testa.append(f);
    }
    // Every per-field tweak below runs after descrivi, so it applies whatever kind the table gave
    // the column.
    descrivi(testa, kTesta, std::size(kTesta));
    for (FieldDef& f : testa) {
        // The internal key is generated by the database and never shown; IdIntervento is the
        // number the clerk sees.
        if (f.name == QLatin1String("KInterventiT")) {
            f.key = true;
            f.keyGen = KeyGen::Identity;
            f.hidden = true;
        }
        // key is set earlier in the same pass, so the identity key is left without a default while
        // other integers start at 0.
        if (f.type == FieldType::Integer && !f.defaultValue.isValid() && !f.key)
            f.defaultValue = 0;
        // The empty choice of documenti, so a new report is not linked to any document.
        if (f.name == QLatin1String("FlTipoDocumento"))
            f.defaultValue = -1;
        if (f.name == QLatin1String("IdContoTp"))
            f.defaultValue = QStringLiteral("CL");
        // These seven columns appear in the list of reports, in the order given by listOrder
        // below.
        if (f.name == QLatin1String("IdConto") || f.name == QLatin1String("IdIntervento") ||
            f.name == QLatin1String("Data") || f.name == QLatin1String("DataInter") ||
            f.name == QLatin1String("IdTipoIntervento") || f.name == QLatin1String("IdTecnico") ||
            f.name == QLatin1String("Anno"))
            f.inList = true;
        // The free destination is typed in the six boxes; the record keeps their lines.
        if (f.name == QLatin1String("DatiDestinazione"))
            f.readOnly = true;
    }
    // Runs on the final list, after captions, kinds and decimals are in place.
    boundDiscounts(testa);
    h.fields = testa;
    // The head is identified by its internal key KInterventiT, the same column used to link the
    // rows.
    h.userCode = QStringLiteral("KInterventiT");
    h.searchColumns = {QStringLiteral("IdConto"), QStringLiteral("IdTipoIntervento"),
                       QStringLiteral("IdTecnico"), QStringLiteral("Note")};
    // Newest reports first; reports of the same date from the highest number down.
    h.orderBy = QStringLiteral("Data DESC, IdIntervento DESC");
    h.emptyText = QStringLiteral("Nessun intervento: premere Nuovo");
    // Uses the table name as the name of the lock.
    h.lockName = QStringLiteral("PAST_InterventiT");
    h.listOrder = {QStringLiteral("IdIntervento"), QStringLiteral("Data"),
                   QStringLiteral("IdConto"),      QStringLiteral("IdTipoIntervento"),
                   QStringLiteral("IdTecnico"),    QStringLiteral("DataInter"),
                   QStringLiteral("Anno")};

    TableDescription& r = d.rows;
    r.table = QStringLiteral("PAST_InterventiR");
    r.caption = QStringLiteral("Dettaglio intervento");
    // Rows take every number's decimals from the settings: percentages, price and quantities each
    // have their own, and all others, amounts included, use decimaliValore.
    const auto decimaliRiga = [&s](const QString& campo) {
        if (campo.startsWith(QLatin1String("Sconto")))
            return s.decimaliPercentuali;
        if (campo == QLatin1String("Prezzo"))
            return s.decimaliPrezzo;
        if (campo == QLatin1String("Quantita") || campo == QLatin1String("QuantitaFatt") ||
            campo == QLatin1String("QuantitaSaldo") || campo == QLatin1String("FattConvProd"))
            return s.decimaliQuantita;
        return s.decimaliValore;
    };
    const FieldSet baseRighe = campiDaRecord<InterventiR>(decimaliRiga);
    QList<FieldDef> righe(baseRighe.begin(), baseRighe.end());
    // Row amounts, calculated decimals with decimaliValore places, as decimaliRiga gives the other
    // values.
    for (const char* c : {"_ImportoLordo", "_ImportoNetto", "_ImportoNN", "_ControValNN"})
        righe.append(calcolato(c, FieldType::Decimal, s.decimaliValore));
    // Stock on hand is a quantity, so it uses decimaliQuantita rather than decimaliValore.
    righe.append(calcolato("_Giacenza", FieldType::Decimal, s.decimaliQuantita));
    // Rows get their captions and groups from kRighe the same way the head does from kTesta.
    descrivi(righe, kRighe, std::size(kRighe));
    for (FieldDef& f : righe) {
        // Narrow numbers, so that amount, VAT and stock on hand are in view beside the article.
        if (f.name.startsWith(QLatin1String("Sconto")))
            f.width = 6;
        if (f.name == QLatin1String("Quantita") || f.name == QLatin1String("_Giacenza"))
            f.width = 8;
        if (f.name == QLatin1String("Prezzo") || f.name == QLatin1String("_ImportoNetto"))
            f.width = 10;
        // Unlike the head key this one is not hidden here; it is not in kRighe, so descrivi has
        // already hidden it.
        if (f.name == QLatin1String("KInterventiR")) {
            f.key = true;
            f.keyGen = KeyGen::Identity;
        }
        // Same rule as the head: key is set first, so the identity key gets no default.
        if (f.type == FieldType::Integer && !f.defaultValue.isValid() && !f.key)
            f.defaultValue = 0;
        // The row's state is the working copy's; the stored column is not the window's.
        if (f.name == QLatin1String("Stato"))
            f.calculated = true;
    }
    boundDiscounts(righe);
    r.fields = righe;
    // Rows are sorted by NumOrdine; the key orders rows that share the same NumOrdine.
    r.orderBy = QStringLiteral("NumOrdine, KInterventiR");
    // Each row belongs to the head whose KInterventiT it carries.
    d.linkColumns = {QStringLiteral("KInterventiT")};
    // NumOrdine is the column holding the row order, with 1024 as its step.
    d.orderColumn = QStringLiteral("NumOrdine");
    d.orderStep = 1024;
    return d;
}

} // namespace arv
