/*
 * Describes the calls document: the head table PAST_ChiamateT in four sections and the row table
 * PAST_ChiamateR linked to it by KChiamateT. It says which fields show in the list and which are
 * read-only, hidden or computed, and which codes are checked against their tables, each with its
 * own refusal message. The small helpers take a FieldDef by value, set one property and return it,
 * so they nest, e.g. inLista(solaLettura(numero(...))). chiamateDescription puts both tables
 * together with their ordering, search, lock and row-order settings.
 */
#include "finestrachiamate.h"

namespace arv {

namespace {

// Set only on the first field of each group below: KChiamateT, IdGruppo, FlPrenIntervento and
// IdArgome.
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

/// A code of a call table, refused as typed with the window's own message.
FieldDef codice(const char* name, const char* caption, const char* table, const char* code,
                const char* text, const char* messaggio, bool intero = false) {
    // intero is passed on to lookupField; below it is set only for the call state and the row
    // type.
    FieldDef f = lookupField(name, caption, table, code, text, intero);
    f.lookup.missing = QString::fromUtf8(messaggio);
    return f;
}

// Numbers and flags start at 0 rather than empty, so a new record already holds 0 in them and the
// window's checks of the form "!= 0" or "== 1" read a definite value.
FieldDef numero(const char* name, const char* caption) {
    FieldDef f = integerField(name, caption);
    f.defaultValue = 0;
    return f;
}

FieldDef flag(const char* name, const char* caption) {
    FieldDef f = flagField(name, caption);
    f.defaultValue = 0;
    return f;
}

// A computed field is also read-only, since its value is written by the window (computeTotals
// fills _Anagrafica) and not typed.
FieldDef calcolato(FieldDef f) {
    f.calculated = true;
    f.readOnly = true;
    return f;
}

QList<FieldDef> campiTesta() {
    // The look-up starts on customers (CL); the window switches its table and filter whenever
    // TipoCl changes.
    FieldDef conto = codice("IdConto", "Cliente / Fornitore", "Clienti", "IdConto", "RagioneSociale",
                            "Codice Cliente / Fornitore non valido");
    conto.lookup.where = {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}};
    // The account's own rules check it (by kind, state and date) with their messages.
    conto.lookup.anyCode = true;
    conto.inList = true;
    conto.length = 8;
    // Hidden because the kind is chosen through TipoCl; the window keeps it in step, CL for 0, CP
    // for 1 and FO for 2.
    FieldDef tipoConto = nascosto(textField("IdContoTp", "Tipo conto", 2));
    tipoConto.defaultValue = QStringLiteral("CL");
    FieldDef ora = textField("OraInizio", "Ora chiamata", 5);
    ora.inList = true;
    // Read-only: 0 open, 1 closed. A value of 1 also makes the account, the call type and the
    // initial technician read-only in the window, and enables the closing mails.
    FieldDef stato = solaLettura(choiceField("FlChiusa", "Stato",
                                             {{0, QStringLiteral("Aperta")}, {1, QStringLiteral("Chiusa")}}));
    stato.defaultValue = 0;
    stato.inList = true;
    // The three choices match by position the account types CL, CP and FO the window writes into
    // IdContoTp.
    FieldDef tipoCl = choiceField("TipoCl", "Tipo anagrafica",
                                  {{0, QStringLiteral("Cliente")},
                                   {1, QStringLiteral("Cliente provvisorio")},
                                   {2, QStringLiteral("Fornitore")}});
    tipoCl.defaultValue = 0;
    // Filled by the window with the account's address lines joined by newlines, recomputed as the
    // account or destination changes.
    FieldDef anagrafica = calcolato(memoField("_Anagrafica", "Indirizzo"));
    return {
        conSezione(counterField("KChiamateT"), "Chiamata"),
        inLista(solaLettura(numero("Anno", "Anno"))),
        inLista(numero("IdChiamata", "Numero")),
        inLista(dateField("Data", "Data chiamata")),
        ora,
        tipoCl,
        tipoConto,
        conto,
        numero("IdDestinazione", "Destinazione"),
        numero("IdContatto", "Contatto"),
        textField("RifCliente", "Riferimento cliente", 200),
        anagrafica,
        inLista(codice("IdTipoChiamata", "Tipo chiamata", "PAST_TipiChiamata", "IdTipoChiamata",
                       "DsTipoChiamata", "Tipo Chiamata non valido")),
        codice("IdTipoMez", "Mezzo di comunicazione", "PAST_TipoMez", "IdTipoMez", "DsTipoMez",
               "Codice non trovato"),
        inLista(codice("IdOggetto", "Oggetto", "PAST_Oggetti", "IdOggetto", "DsOggetto",
                       "Codice Oggetto non trovato")),
        textField("DsOggetto1", "Descrizione oggetto", 50),
        textField("DsOggetto2", "Descrizione aggiuntiva", 50),
        memoField("NoteChiamata", "Note chiamata"),
        conSezione(codice("IdGruppo", "Gruppo operatori", "PAST_Gruppi", "IdGruppo", "DsGruppo",
                          "Codice Gruppo non trovato"),
                   "Tecnici e stato"),
        codice("IdTecnicoRic", "Tecnico richiedente", "PAST_Tecnici", "IdTecnico", "DsTecnico",
               "Codice Tecnico non trovato"),
        codice("IdTecnico", "Tecnico iniziale", "PAST_Tecnici", "IdTecnico", "DsTecnico",
               "Codice Tecnico non trovato"),
        inLista(codice("IdTecnicoAtt", "Tecnico attuale", "PAST_Tecnici", "IdTecnico", "DsTecnico",
                       "Codice Tecnico non trovato")),
        stato,
        solaLettura(codice("IdStatoChi", "Stato chiamata", "PAST_StatoChi", "IdStatoChi",
                           "DsStatoChi", "Codice non valido", true)),
        solaLettura(dateField("DataChi", "Data chiusura")),
        dateField("DataScad", "Scadenza"),
        textField("OraFine", "Ora scadenza", 5),
        conSezione(flag("FlPrenIntervento", "Prenota intervento"), "Intervento"),
        codice("IdTipoIntervento", "Tipo intervento", "PAST_TipIntervT", "IdTipoIntervento",
               "DsTipoIntervento", "Codice tipo intervento non trovato"),
        codice("IdTipoGuasto", "Tipo guasto", "PAST_TipiGuasto", "IdTipoGuasto", "DsTipoGuasto",
               "Tipo guasto non trovato"),
        codice("IdUbicazione", "Ubicazione", "PAST_Ubicazioni", "IdUbicazione", "DsUbicazione",
               "Codice non valido"),
        dateField("DataPrev", "Data prevista"),
        memoField("NoteIntervento", "Note per l'intervento"),
        solaLettura(dateField("DataIntervento", "Data intervento")),
        solaLettura(numero("IdIntervento", "Numero intervento")),
        solaLettura(numero("KImpiantiT", "Impianto collegato")),
        solaLettura(numero("KContrattiT", "Contratto collegato")),
        conSezione(codice("IdArgome", "Argomento", "PAST_ArgomeK", "IdArgome", "DsArgome",
                          "Codice non valido"),
                   "Knowledge"),
        codice("IdSottoArg", "Sotto argomento", "PAST_SottoArgK", "IdSottoArg", "DsSottoK",
               "Codice non valido"),
        memoField("NoteKnowledge", "Note knowledge"),
        textField("IdProgetto", "Progetto", 15),
        nascosto(numero("FlTipoChiamata", "Origine chiamata")),
        nascosto(numero("FlSollecito", "Sollecito")),
        nascosto(numero("FlRichiamare", "Da richiamare")),
        nascosto(textField("OraChi", "Ora chiusura", 5)),
        nascosto(numero("KMovimentiColl", "Movimento collegato")),
        nascosto(numero("KChiamateTColl", "Chiamata collegata")),
        nascosto(numero("KInterventiT", "Intervento collegato")),
        nascosto(dateField("DataInter", "Data esecuzione")),
        nascosto(decimalField("DurataPre", "Durata prevista")),
        nascosto(memoField("DatiDestinazione", "Dati destinazione")),
        nascosto(textField("IdUtente", "Utente", 20)),
    };
}

// KChiamateR counts the rows and KChiamateT links each to its head. TipoRigo is an integer code
// starting at 0; on a new row the window puts the default product row type in it when one is
// configured.
QList<FieldDef> campiRighe() {
    FieldDef prodotto = codice("IdProdotto", "Prodotto", "Articoli", "IdProdotto", "DsProdotto1",
                               "Codice prodotto non valido!");
    FieldDef tipo = codice("TipoRigo", "Tipo rigo", "TipiRigo", "TipoRigo", "DsTipoRigo",
                           "Tipo rigo non valido!", true);
    tipo.defaultValue = 0;
    return {
        counterField("KChiamateR"),
        linkField("KChiamateT"),
        nascosto(numero("NumOrdine", "Ordine")),
        tipo,
        prodotto,
        textField("DsCodProdotto", "Codice cliente", 22),
        textField("Descrizione", "Descrizione", 60),
        textField("MatricolaProduttore", "Matricola", 40),
        textField("CodInterno", "Codice interno", 40),
        memoField("DescrizioneGuasto", "Descrizione guasto"),
        flag("FlIntervento", "In intervento"),
        memoField("Note01", "Note"),
        solaLettura(numero("KImpiantiR", "Rigo impianto")),
        solaLettura(numero("KContrattiR", "Rigo contratto")),
    };
}

} // namespace

// Called both for the window and for its store, so each gets its own copy of the same description.
DocumentDescription chiamateDescription() {
    DocumentDescription d;
    d.head.table = QStringLiteral("PAST_ChiamateT");
    d.head.caption = QStringLiteral("Gestione Chiamate");
    d.head.fields = campiTesta();
    // Newest calls first: by year, then by number within the year.
    d.head.orderBy = QStringLiteral("Anno DESC, IdChiamata DESC");
    d.head.searchColumns = {QStringLiteral("IdConto"), QStringLiteral("IdOggetto"),
                            QStringLiteral("DsOggetto1")};
    d.head.lockName = QStringLiteral("PAST_ChiamateT");
    d.head.userCode = QStringLiteral("KChiamateT");
    d.head.emptyText = QStringLiteral("Nessuna chiamata: premere Nuovo");
    // Number, date and customer first: what a call-taker looks for in a narrow list (the year
    // is in the date).
    d.head.listOrder = {QStringLiteral("IdChiamata"),   QStringLiteral("Data"),
                        QStringLiteral("IdConto"),      QStringLiteral("OraInizio"),
                        QStringLiteral("IdOggetto"),    QStringLiteral("IdTipoChiamata"),
                        QStringLiteral("IdTecnicoAtt"), QStringLiteral("FlChiusa"),
                        QStringLiteral("Anno")};
    d.rows.table = QStringLiteral("PAST_ChiamateR");
    d.rows.caption = QStringLiteral("Righe chiamata");
    d.rows.fields = campiRighe();
    d.rows.orderBy = QStringLiteral("NumOrdine, KChiamateR");
    // Joins the rows to the head on KChiamateT, the same column the rows declare with linkField.
    d.linkColumns = {QStringLiteral("KChiamateT")};
    // Rows are shown by NumOrdine and, when two share a value, by their counter; orderStep sets
    // the spacing the document uses for that column.
    d.orderColumn = QStringLiteral("NumOrdine");
    d.orderStep = 1024;
    return d;
}

} // namespace arv
