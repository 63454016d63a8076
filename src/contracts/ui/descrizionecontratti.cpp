/*
 * Builds the description of the contract document: the head table PAST_ContrattiT with its fields,
 * list columns, sort order and texts, and the row table PAST_ContrattiR, linked by KContrattiT and
 * ordered by NumOrdine. The head fields start from those derived from the ContrattiT record. Each
 * field defined here then replaces the one of the same name or is appended. descriviTestaContratto
 * adjusts that list, and only after it come the six free-destination text fields and a calculated
 * total. The same destination table drives campiDestinazioneLibera and VESK_DatiDestinazione, so
 * field names and stored keys stay in one order.
 */
#include "finestracontratti.h"

#include "campicontratti.h"
#include "contracts/righecontratto.h"

namespace arv {

namespace {

/// The free destination's lines and the head fields that hold them while editing.
const struct {
    // chiave is the key written before '=' in the stored destination text, campo the head field
    // that holds the line while editing, and caption that field's caption.
    const char* chiave;
    const char* campo;
    const char* caption;
} kRigheDestinazione[] = {{"RagioneSociale", "DestRagioneSociale", "Ragione sociale"},
                          {"DatiAggiuntivi", "DestDatiAggiuntivi", "Dati aggiuntivi"},
                          {"Indirizzo", "DestIndirizzo", "Indirizzo"},
                          {"IdCAP", "DestIdCAP", "CAP"},
                          {"Localita", "DestLocalita", "Località"},
                          {"IdProvincia", "DestIdProvincia", "Provincia"}};

// Looks for a field of the same name, ignoring case, and overwrites only the first match in place,
// so its position in the list is kept. For example, a base field "anno" is replaced by the "Anno"
// defined here rather than duplicated. With no match the field goes to the end.
void metti(QList<FieldDef>& fields, const FieldDef& f) {
    for (FieldDef& g : fields)
        if (g.name.compare(f.name, Qt::CaseInsensitive) == 0) {
            g = f;
            return;
        }
    fields.append(f);
}

// Takes the field by value and returns the changed copy, so it can be nested inside a metti call.
FieldDef conSezione(FieldDef f, const char* sezione) {
    f.section = QString::fromUtf8(sezione);
    return f;
}

/// A code of another table refused with the window's own message.
FieldDef cercaIn(const char* name, const char* caption, const char* table, const char* code,
                 const char* text, const char* messaggio, bool intero = false) {
    // The lookup is built by lookupField, with intero passed through. Only lookup.missing is then
    // set to the given message.
    FieldDef f = lookupField(name, caption, table, code, text, intero);
    f.lookup.missing = QString::fromUtf8(messaggio);
    return f;
}

FieldDef inLista(FieldDef f) {
    f.inList = true;
    return f;
}

} // namespace

// Gives the names in the order of kRigheDestinazione, the same order in which
// VESK_DatiDestinazione writes their values.
QStringList campiDestinazioneLibera() {
    QStringList out;
    for (const auto& r : kRigheDestinazione)
        out << QString::fromLatin1(r.campo);
    return out;
}

QString VESK_DatiDestinazione(const QString& ragioneSociale, const QString& datiAggiuntivi,
                              const QString& indirizzo, const QString& cap,
                              const QString& localita, const QString& provincia) {
    // The arguments are matched to the table by index, so this array must keep the table's order.
    // With ragioneSociale "A" and the rest empty, the text starts
    // "RagioneSociale=A\r\nDatiAggiuntivi=\r\n" and always has six lines ending in CR LF,
    // including those with empty values.
    const QString valori[] = {ragioneSociale, datiAggiuntivi, indirizzo, cap, localita, provincia};
    QString out;
    for (std::size_t i = 0; i < std::size(kRigheDestinazione); ++i)
        out += QString::fromLatin1(kRigheDestinazione[i].chiave) + QLatin1Char('=') + valori[i] +
               QStringLiteral("\r\n");
    return out;
}

DocumentDescription contrattiDescription(const ParametriImporti& p) {
    DocumentDescription d;
    TableDescription& h = d.head;
    h.table = QStringLiteral("PAST_ContrattiT");
    h.caption = QStringLiteral("Gestione Contratti");
    // The lambda ignores the field name, so every percentage field read from the record gets the
    // same decimals from p.
    const FieldSet base = campiDaRecord<ContrattiT>(
        [&p](const QString&) { return p.GetDecimali(formato::kPercentuale); });
    // Copied into a list so that metti can replace fields by name.
    QList<FieldDef> f(base.begin(), base.end());
    metti(f, conSezione(counterField("KContrattiT"), "Contratto"));
    metti(f, inLista(integerField("Anno", "Anno")));
    metti(f, inLista(integerField("Serie", "Serie")));
    metti(f, inLista(textField("IdContratto", "Numero", 8)));
    metti(f, inLista(textField("DsContratto", "Descrizione", 50)));
    metti(f, textField("DsContrattoAgg", "Descrizione aggiuntiva", 50));
    metti(f, textField("IdContoTp", "Tipo conto", 2));
    FieldDef cliente = lookupField("IdConto", "Cliente", "Clienti", "IdConto", "RagioneSociale");
    // Limits the customer search to accounts whose IdContoTp is "CL".
    cliente.lookup.where = {{QStringLiteral("IdContoTp"), QStringLiteral("CL")}};
    cliente.inList = true;
    metti(f, cliente);
    metti(f, cercaIn("IdTipoContratto", "Tipo contratto", "PAST_TipiContratto",
                     "IdTipoContratto", "DsTipoContratto", "Tipo contratto non trovato"));
    metti(f, inLista(dateField("Data", "Data inizio")));
    metti(f, dateField("DataStipula", "Data stipula"));
    metti(f, conSezione(choiceField("FlTipoDest", "Destinazione",
                                    {{0, QStringLiteral("Sede del cliente")},
                                     {1, QStringLiteral("Destinazione del cliente")},
                                     {2, QStringLiteral("Destinazione libera")}}),
                        "Destinazione"));
    metti(f, integerField("IdDestinazione", "Numero destinazione"));
    FieldDef dati = memoField("DatiDestinazione", "Dati destinazione");
    dati.readOnly = true; // written from the free destination's fields
    metti(f, dati);
    metti(f, conSezione(cercaIn("IdPagamento", "Pagamento", "Pagamenti", "IdPagamento",
                                "DsPagamento", "Codice pagamento non valido!"),
                        "Condizioni"));
    metti(f, cercaIn("IdBanca", "Banca", "Banche", "IdBanca", "DsBanca",
                     "Codice Banca non valido!", true));
    // The agency is a code within its bank: checked by the window.
    metti(f, integerField("IdAgenzia", "Agenzia"));
    metti(f, textField("IdContoBonifici", "C/c accredito bonifici", 8));
    metti(f, cercaIn("IdDivisa", "Divisa", "Divise", "IdDivisa", "DsDivisa",
                     "Codice Divisa non valido!"));
    metti(f, cercaIn("IdListino", "Listino", "Listini", "IdListino", "DsListino",
                     "Codice Listino non valido!"));
    metti(f, cercaIn("IdTbRicPrezzo", "Tabella ricalcolo prezzi", "PAST_IndRicPrezziT",
                     "IdTbRicPrezzo", "DsTbRicPrezzo",
                     "Codice Tabella Ricalcolo Prezzi non valido!"));
    metti(f, cercaIn("IdAgente1", "Agente", "Agenti", "IdAgente", "DsAgente",
                     "Codice Agente non trovato"));
    metti(f, cercaIn("IdAgente2", "Secondo agente", "Agenti", "IdAgente", "DsAgente",
                     "Codice Agente non trovato"));
    metti(f, cercaIn("IdCatContratto", "Categoria", "PAST_CatContratti", "IdCatContratto",
                     "DsCatContratto", "Codice categoria contratto non valida"));
    metti(f, cercaIn("IdTecnico", "Tecnico", "PAST_Tecnici", "IdTecnico", "DsTecnico",
                     "Codice Tecnico non trovato!"));
    metti(f, cercaIn("IdCausaleFat", "Causale fattura", "CausaliVen", "IdCausale", "DsCausale",
                     "Codice causale non trovata!"));
    metti(f, conSezione(choiceField("FlGi_Me_An", "Unità durata",
                                    {{0, QStringLiteral("Giorni")},
                                     {1, QStringLiteral("Mesi")},
                                     {2, QStringLiteral("Anni")}}),
                        "Durata"));
    FieldDef scadenza = dateField("DataScadenza", "Data scadenza");
    scadenza.readOnly = true;
    metti(f, scadenza);
    // Runs on the merged list before the destination fields and the total are appended, so it does
    // not see them.
    descriviTestaContratto(f);
    // Appended directly rather than merged by name, always in the "Destinazione" section with
    // length 60.
    for (const auto& r : kRigheDestinazione) {
        FieldDef g = textField(r.campo, r.caption, 60);
        g.section = QStringLiteral("Destinazione");
        f.append(g);
    }
    FieldDef totale = decimalField("_TotValAtt", "Tot.Val.Att.", p.GetDecimali(2));
    totale.calculated = true;
    totale.readOnly = true;
    f.append(totale);
    // Every integer field without a default that is not a key starts at 0 instead of empty. This
    // also covers the destination and appended fields.
    for (FieldDef& g : f)
        if (g.type == FieldType::Integer && !g.defaultValue.isValid() && !g.key)
            g.defaultValue = 0;
    // Runs on the final list, so it also sees the appended fields.
    boundDiscounts(f);
    h.fields = f;
    h.userCode = QStringLiteral("IdContratto");
    h.searchColumns = {QStringLiteral("IdContratto"), QStringLiteral("DsContratto"),
                       QStringLiteral("IdConto")};
    // Numbers are stored as text: the longer number is the higher one, so that 22 comes
    // before 8 as a clerk expects.
    h.orderBy = QStringLiteral(
        "Anno DESC, Serie DESC, LENGTH(IdContratto) DESC, IdContratto DESC");
    h.emptyText = QStringLiteral("Nessun contratto: premere Nuovo");
    h.lockName = QStringLiteral("VESK_ContrattiT");
    // The list answers what a clerk asks first: which contract, from when, for whom, how much.
    FieldDef valore = decimalField("_Valore", "Valore", p.GetDecimali(2));
    valore.calculated = true;
    valore.expression = QStringLiteral(
        "SELECT COALESCE(SUM(r.ControValoreNNFat), 0) FROM PAST_ContrattiR r "
        "WHERE r.KContrattiT = PAST_ContrattiT.KContrattiT");
    // The number under a short caption, so that the list keeps room for the customer.
    FieldDef numero = textField("_Numero", "Numero", 8);
    numero.calculated = true;
    numero.expression = QStringLiteral("IdContratto");
    h.listExtras = {numero, valore};
    // Orders the list by field name, mixing the two calculated extras with ordinary head fields.
    h.listOrder = {QStringLiteral("_Numero"), QStringLiteral("Data"), QStringLiteral("IdConto"),
                   QStringLiteral("_Valore"),     QStringLiteral("DsContratto"),
                   QStringLiteral("Anno"),        QStringLiteral("Serie")};

    // The rows take their fields from RigheContratto::campi and then pass through the same
    // adjustment and discount bounding as the head.
    TableDescription& r = d.rows;
    r.table = QStringLiteral("PAST_ContrattiR");
    r.caption = QStringLiteral("Righe contratto");
    const FieldSet righe = RigheContratto::campi(p);
    r.fields = QList<FieldDef>(righe.begin(), righe.end());
    descriviRigheContratto(r.fields);
    boundDiscounts(r.fields);
    d.linkColumns = {QStringLiteral("KContrattiT")};
    d.orderColumn = QStringLiteral("NumOrdine");
    return d;
}

} // namespace arv
