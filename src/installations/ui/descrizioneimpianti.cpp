/*
 * Describes the installation document for the generic editing window: a head in PAST_ImpiantiT and
 * rows in PAST_ImpiantiR, linked by KImpiantiT and ordered by NumOrdine. Small helpers take a
 * FieldDef by value, set one property and return the copy, so they nest, as in
 * inLista(solaLettura(numero(...))). campiTesta and campiRighe build the field lists in display
 * order, and conSezione is set only on the first field of each group. impiantiDescription joins
 * both lists with the table names, the search columns, the sort order and the lock name.
 * campiConsegnaMerce reads the same free-address table as the head, so the two always list the
 * same fields.
 */
#include "finestraimpianti.h"

#include "installations/impiantiservice.h"

namespace arv {

namespace {

FieldDef conSezione(FieldDef f, const char* sezione) {
    f.section = QString::fromUtf8(sezione);
    return f;
}

FieldDef inLista(FieldDef f) {
    f.inList = true;
    return f;
}

FieldDef solaLettura(FieldDef f) {
    f.readOnly = true;
    return f;
}

FieldDef nascosto(FieldDef f) {
    f.hidden = true;
    return f;
}

/// A code of another table refused with the window's own message.
FieldDef cercaIn(const char* name, const char* caption, const char* table, const char* code,
                 const char* text, const char* messaggio, bool intero = false) {
    // The lookup gets the window's message in place of a generic one; intero marks the code as an
    // integer, as for TipoRigo and IdSchema.
    FieldDef f = lookupField(name, caption, table, code, text, intero);
    f.lookup.missing = QString::fromUtf8(messaggio);
    return f;
}

// Number fields start at 0 instead of empty, so counters and distances are saved as 0 when left
// blank.
FieldDef numero(const char* name, const char* caption) {
    FieldDef f = integerField(name, caption);
    f.defaultValue = 0;
    return f;
}

// Flags also default to 0 (off), which keeps a new record's checkboxes unticked.
FieldDef flag(const char* name, const char* caption) {
    FieldDef f = flagField(name, caption);
    f.defaultValue = 0;
    return f;
}

// Field name and caption of the six free-address lines, in the key order RagioneSociale,
// DatiAggiuntivi, Indirizzo, IdCAP, Localita, IdProvincia. Both campiTesta and campiConsegnaMerce
// loop over this table, so reordering it changes both the form and the list of names.
const struct {
    const char* campo;
    const char* caption;
} kDestinazioneLibera[] = {{"DestRagioneSociale", "Ragione sociale"},
                           {"DestDatiAggiuntivi", "Dati aggiuntivi"},
                           {"DestIndirizzo", "Indirizzo"},
                           {"DestIdCAP", "CAP"},
                           {"DestLocalita", "Località"},
                           {"DestIdProvincia", "Provincia"}};

QList<FieldDef> campiTesta() {
    // The customer is looked up only among Clienti rows whose IdContoTp is CL, and has its own
    // message for a code that is not found.
    FieldDef cliente = lookupField("IdConto", "Cliente", "Clienti", "IdConto", "RagioneSociale");
    cliente.lookup.where = {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}};
    cliente.lookup.missing = QStringLiteral("Codice cliente non valido");
    cliente.inList = true;
    cliente.length = 8;
    // The hidden IdContoTp defaults to CL, so a new head's account type matches the filter of the
    // customer lookup.
    FieldDef tipoConto = nascosto(textField("IdContoTp", "Tipo conto", 2));
    tipoConto.defaultValue = QStringLiteral("CL");
    FieldDef numeroImpianto = inLista(textField("IdImpianto", "Numero", 8));
    // The linked contract's counter is read-only here (0 means none); _DsContratto, which shows
    // its details, is a calculated field and also read-only.
    FieldDef contratto = numero("KContrattiT", "Contratto");
    contratto.readOnly = true;
    FieldDef estremi = textField("_DsContratto", "Contratto collegato", 120);
    estremi.calculated = true;
    estremi.readOnly = true;
    // _Garanzia shows a row's warranty as a calculated, read-only text; it is displayed 34 wide
    // although its length is 40.
    FieldDef garanzia = textField("_Garanzia", "Garanzia del rigo", 40);
    garanzia.width = 34;
    garanzia.calculated = true;
    garanzia.readOnly = true;
    // The head starts with its counter, then year and series (read-only) and the typed number; the
    // fields shown in lists are Anno, Serie, IdImpianto, Data, IdConto, DsImpianto and
    // IdTipoImpianto.
    QList<FieldDef> f = {
        conSezione(counterField("KImpiantiT"), "Impianto"),
        inLista(solaLettura(numero("Anno", "Anno"))),
        inLista(solaLettura(numero("Serie", "Serie"))),
        numeroImpianto,
        inLista(dateField("Data", "Data")),
        tipoConto,
        cliente,
        inLista(textField("DsImpianto", "Descrizione", 50)),
        inLista(cercaIn("IdTipoImpianto", "Tipo impianto", "PAST_TipiImpianto", "IdTipoImpianto",
                        "DsTipoImpianto", "Tipo impianto non trovato")),
        textField("DsImpiantoAgg", "Descrizione aggiuntiva", 50),
        garanzia,
        conSezione(choiceField("FlTipoDest", "Destinazione",
                               {{0, QStringLiteral("Sede del cliente")},
                                {1, QStringLiteral("Destinazione del cliente")},
                                {2, QStringLiteral("Indirizzo libero")}}),
                   "Destinazione"),
        numero("IdDestinazione", "Numero destinazione"),
    };
    // The six free-address fields, each 60 long, follow the destination choice, whose value 2
    // means "Indirizzo libero".
    for (const auto& d : kDestinazioneLibera)
        f << textField(d.campo, d.caption, 60);
    // The hidden memo is where the free address is stored as text (in the format of
    // consegnaMerce), while the Dest* fields carry its six values for editing.
    f << nascosto(memoField("ConsegnaMerce", "Indirizzo libero"));
    // Both agent fields look up the same Agenti table. IdSchema is looked up as an integer code,
    // unlike the text codes of technician and agents. The "Interventi" fields are read-only.
    f << conSezione(textField("Responsabile", "Responsabile", 50), "Dati impianto")
      << numero("Distanza", "Distanza (km)")
      << cercaIn("IdTecnico", "Tecnico", "PAST_Tecnici", "IdTecnico", "DsTecnico",
                 "Codice tecnico non valido!")
      << cercaIn("IdAgente1", "Agente", "Agenti", "IdAgente", "DsAgente",
                 "Codice agente non valido!")
      << cercaIn("IdAgente2", "Secondo agente", "Agenti", "IdAgente", "DsAgente",
                 "Codice agente non valido!")
      << contratto << estremi
      << cercaIn("IdSchema", "Schema manutenzione", "PAST_SchInterventiT", "IdSchema",
                 "DsSchema", "Codice Schema Intervento non trovato!", true)
      << flag("FlSchemaRighe", "Schemi per rigo")
      << conSezione(memoField("Note", "Note"), "Note")
      << conSezione(solaLettura(dateField("DataUltIntervento", "Ultimo intervento")),
                    "Interventi")
      << solaLettura(numero("NumUltInt", "Numero ultimo intervento"))
      << solaLettura(numero("AnnoUltInt", "Anno ultimo intervento"))
      << solaLettura(dateField("DataProsIntervento", "Prossimo intervento"))
      << solaLettura(numero("NumProsInt", "Numero prossimo intervento"))
      << solaLettura(numero("AnnoProsInt", "Anno prossimo intervento"));
    // The list is returned in display order, and the window shows it in that order.
    return f;
}

QList<FieldDef> campiRighe() {
    FieldDef quantita = decimalField("Quantita", "Quantità", 3);
    // The service supplier is taken from the same Clienti table, filtered to IdContoTp FO, and has
    // no missing-code message of its own.
    FieldDef fornitore = lookupField("IdFornitore", "Fornitore assistenza", "Clienti", "IdConto",
                                     "RagioneSociale");
    fornitore.lookup.where = {{QStringLiteral("IdContoTp"), QStringLiteral("FO")}};
    fornitore.length = 8;
    // The row's contract counter is read-only, as it is on the head.
    FieldDef contratto = numero("KContrattiT", "Contratto");
    contratto.readOnly = true;
    // The row's hidden IdContoTp has no CL default. Together with the hidden IdConto and
    // IdDestinazione it holds the head's customer, which salvaImpianto writes into each row.
    FieldDef tipoConto = nascosto(textField("IdContoTp", "Tipo conto", 2));
    // Editable fields come first, then groups for details, counters and origin. KTestaDoc and
    // KRigoDoc are the sales-document counters that VESK_AggiornamentoImpianto records, and they
    // are read-only like NumOrdine, which fixes the row order.
    QList<FieldDef> f = {
        cercaIn("TipoRigo", "Tipo rigo", "TipiRigo", "TipoRigo", "DsTipoRigo",
                "Tipo rigo non valido", true),
        cercaIn("IdProdotto", "Articolo", "Articoli", "IdProdotto", "DsProdotto1",
                "Codice prodotto non valido!"),
        textField("Descrizione", "Descrizione", 60),
        quantita,
        cercaIn("IdUm", "UM", "UnitaMisura", "IdUm", "DsUm", "Unità di misura non valida"),
        textField("MatricolaProduttore", "Matricola produttore", 40),
        textField("CodInterno", "Matricola interna", 40),
        dateField("DataInstallazione", "Installato il"),
        dateField("DataScGaranzia", "Fine garanzia"),
        dateField("DataObsolescenza", "Dismesso il"),
        conSezione(textField("DsCodProdotto", "Codice articolo cliente", 22), "Dettagli rigo"),
        dateField("DataScGaranziaFb", "Fine garanzia produttore"),
        textField("Fabbricante", "Fabbricante", 30),
        fornitore,
        cercaIn("IdSchema", "Schema manutenzione", "PAST_SchInterventiT", "IdSchema", "DsSchema",
                "Codice Schema Intervento non trovato!", true),
        contratto,
        flag("FlAssistenzaHW", "Assistenza hardware"),
        flag("FlAssistenzaSW", "Assistenza software"),
        flag("FlStampaFatt", "Stampa in fattura"),
        solaLettura(textField("Documento", "Documento collegato", 50)),
        memoField("NoteRiga", "Note rigo"),
        memoField("Note01", "Descrizione aggiuntiva"),
        conSezione(numero("ContatoreBN_A", "Contatore B/N"), "Contatori"),
        dateField("ContatoreBN_AD", "Letto il (B/N)"),
        numero("ContatoreBN_P", "Contatore B/N precedente"),
        dateField("ContatoreBN_PD", "Letto il (B/N prec.)"),
        numero("ContatoreCO_A", "Contatore colore"),
        dateField("ContatoreCO_AD", "Letto il (colore)"),
        numero("ContatoreCO_P", "Contatore colore precedente"),
        dateField("ContatoreCO_PD", "Letto il (colore prec.)"),
        dateField("DataUltVF", "Ultima verifica fiscale"),
        dateField("DataUltVF_p", "Verifica fiscale precedente"),
        numero("AzzeramCRF_A", "Azzeramenti"),
        numero("AzzeramCRF_P", "Azzeramenti precedenti"),
        conSezione(solaLettura(numero("FlTipoDocumento", "Documento di origine")), "Origine"),
        solaLettura(numero("KTestaDoc", "Testa documento")),
        solaLettura(numero("KRigoDoc", "Rigo documento")),
        solaLettura(numero("NumOrdine", "Ordine")),
        solaLettura(dateField("DataUltIntervento", "Ultimo intervento")),
        solaLettura(dateField("DataProsIntervento", "Prossimo intervento")),
        nascosto(counterField("KImpiantiR")),
        nascosto(linkField("KImpiantiT")),
        tipoConto,
        nascosto(textField("IdConto", "Cliente", 8)),
        nascosto(numero("IdDestinazione", "Destinazione")),
        nascosto(numero("FlElaborata", "Elaborata")),
        nascosto(numero("NumUltInt", "Numero ultimo intervento")),
        nascosto(numero("AnnoUltInt", "Anno ultimo intervento")),
        nascosto(numero("NumProsInt", "Numero prossimo intervento")),
        nascosto(numero("AnnoProsInt", "Anno prossimo intervento")),
    };
    // The hidden fields at the end (counter, link, customer, intervention numbers) are saved with
    // the row but never shown.
    return f;
}

} // namespace

// Returns the Dest* names in the same order as the head's fields, because both loop over
// kDestinazioneLibera.
QStringList campiConsegnaMerce() {
    QStringList out;
    for (const auto& d : kDestinazioneLibera)
        out << QString::fromLatin1(d.campo);
    return out;
}

// Puts the head and the rows into one document description; the rows refer to their head through
// linkColumns.
DocumentDescription impiantiDescription() {
    DocumentDescription d;
    TableDescription& h = d.head;
    h.table = QStringLiteral("PAST_ImpiantiT");
    h.caption = QStringLiteral("Gestione Impianti");
    h.fields = campiTesta();
    // IdImpianto is the code users type and search, while KImpiantiT stays the internal counter.
    h.userCode = QStringLiteral("IdImpianto");
    h.searchColumns = {QStringLiteral("IdImpianto"), QStringLiteral("DsImpianto"),
                       QStringLiteral("IdConto")};
    // Automatic numbers are numbers: the longer one is the higher, so 10 comes after 9. Codes
    // typed by hand are texts.
    h.orderBy = numerazioneImpiantiAutomatica()
                    ? QStringLiteral("Anno DESC, Serie DESC, LENGTH(IdImpianto) DESC, "
                                     "IdImpianto DESC")
                    : QStringLiteral("Anno DESC, Serie DESC, IdImpianto DESC");
    h.emptyText = QStringLiteral("Nessun impianto: premere Nuovo");
    // The lock is named after the head table.
    h.lockName = QStringLiteral("PAST_ImpiantiT");
    TableDescription& r = d.rows;
    r.table = QStringLiteral("PAST_ImpiantiR");
    r.caption = QStringLiteral("Righe impianto");
    r.fields = campiRighe();
    // Rows belong to a head through KImpiantiT and are kept in NumOrdine order;
    // VESK_AggiornamentoImpianto appends after the highest NumOrdine plus 1024.
    d.linkColumns = {QStringLiteral("KImpiantiT")};
    d.orderColumn = QStringLiteral("NumOrdine");
    return d;
}

} // namespace arv
