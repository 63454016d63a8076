/*
 * Defines the sales documents as master tables, together with the VAT register, the causals and
 * the warehouses. Every document kind is built from shared helpers. documentHead adds an identity
 * counter and the common head columns. documentRows adds a row counter, the head's counter and the
 * common row columns. totalsTable adds per-document totals keyed by head counter, record type and
 * progressive. The Tables functions return definitions; the Statements functions turn them into
 * statements through createStatements, then append step column additions or index changes where a
 * kind needs them.
 */
#include "masterrecord.h"
#include "mastertables.h"
#include "platform/error.h"

namespace arv {

namespace {

/// The columns every sales document head carries, after its counter: number, causal, customer,
/// destination, payment, agents, currency, discounts, expenses, flags and references.
MasterTable& headColumns(MasterTable& t) {
    // IdClienteTp and IdCliente are the customer and are looked up in Clienti below. IdContoTp and
    // IdConto here form a separate accounting account with no lookup. The three totals at the end
    // are decimals like the other amounts.
    t.small(QStringLiteral("Anno"), QStringLiteral("Anno"))
        .small(QStringLiteral("Serie"), QStringLiteral("Serie"))
        .integer(QStringLiteral("Numero"), QStringLiteral("Numero"))
        .text(QStringLiteral("IdCausale"), 3, QStringLiteral("Causale"))
        .date(QStringLiteral("DataDocumento"), QStringLiteral("Data documento"))
        .small(QStringLiteral("Mese"), QStringLiteral("Mese"))
        .code(QStringLiteral("IdClienteTp"), 2, QStringLiteral("Tipo conto"))
        .code(QStringLiteral("IdCliente"), 8, QStringLiteral("Cliente"))
        .text(QStringLiteral("IdClienteFattTp"), 2, QStringLiteral("Tipo cliente fatturazione"))
        .text(QStringLiteral("IdClienteFatt"), 8, QStringLiteral("Cliente di fatturazione"))
        .integer(QStringLiteral("IdDestinazione"), QStringLiteral("Destinazione"))
        .integer(QStringLiteral("IdDestinazioneAmm"), QStringLiteral("Destinazione amministrativa"))
        .small(QStringLiteral("FlTipoDest"), QStringLiteral("Tipo destinazione"))
        .memo(QStringLiteral("ConsegnaMerce"), QStringLiteral("Consegna merce"))
        .text(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto contabile"))
        .text(QStringLiteral("IdConto"), 8, QStringLiteral("Conto contabile"))
        .text(QStringLiteral("IdEsenzione"), 3, QStringLiteral("Esenzione"))
        .integer(QStringLiteral("KLettera"), QStringLiteral("Dichiarazione d'intento"))
        .section(QStringLiteral("Pagamento"))
        .text(QStringLiteral("IdPagamento"), 3, QStringLiteral("Pagamento"))
        .date(QStringLiteral("DataPagamento"), QStringLiteral("Decorrenza pagamento"))
        .text(QStringLiteral("IdContoBonifici"), 8, QStringLiteral("C/c bonifici"))
        .integer(QStringLiteral("IdBanca"), QStringLiteral("Banca"))
        .integer(QStringLiteral("IdAgenzia"), QStringLiteral("Agenzia"))
        .flag(QStringLiteral("FlScadVariate"), QStringLiteral("Scadenze variate"))
        .text(QStringLiteral("IdAgente1"), 3, QStringLiteral("Agente 1"))
        .text(QStringLiteral("IdAgente2"), 3, QStringLiteral("Agente 2"))
        .decimal(QStringLiteral("Provvigione1"), QStringLiteral("Provvigione 1"))
        .decimal(QStringLiteral("Provvigione2"), QStringLiteral("Provvigione 2"))
        .text(QStringLiteral("IdDivisa"), 3, QStringLiteral("Divisa"))
        .date(QStringLiteral("DataCambio"), QStringLiteral("Data cambio"))
        .decimal(QStringLiteral("Cambio"), QStringLiteral("Cambio"), 6)
        .text(QStringLiteral("IdListino"), 3, QStringLiteral("Listino"))
        .discounts()
        .decimal(QStringLiteral("ScontoPagamento"), QStringLiteral("Sconto pagamento"))
        .section(QStringLiteral("Spese"))
        .decimal(QStringLiteral("SpeseTrasporto"), QStringLiteral("Spese di trasporto"))
        .decimal(QStringLiteral("SpeseImballo"), QStringLiteral("Spese di imballo"))
        .decimal(QStringLiteral("SpeseVarie"), QStringLiteral("Spese varie"))
        .decimal(QStringLiteral("SpeseIncasso"), QStringLiteral("Spese di incasso"))
        .decimal(QStringLiteral("Acconto"), QStringLiteral("Acconto"))
        .decimal(QStringLiteral("Abbuono"), QStringLiteral("Abbuono"))
        .flag(QStringLiteral("FlSpeseBolli"), QStringLiteral("Addebito bolli"))
        .flag(QStringLiteral("FlSpeseIncasso"), QStringLiteral("Addebito spese di incasso"))
        .flag(QStringLiteral("FlSpeseBolliEse"), QStringLiteral("Bolli su esenzione"))
        .section(QStringLiteral("Riferimenti"))
        .flag(QStringLiteral("FlStampa"), QStringLiteral("Stampato"))
        .flag(QStringLiteral("FlContab"), QStringLiteral("Contabilizzato"))
        .flag(QStringLiteral("FlGenFattura"), QStringLiteral("Generato da procedura"))
        .small(QStringLiteral("FlTipoDoc"), QStringLiteral("Tipo documento fiscale"))
        .integer(QStringLiteral("ProtMagazzino"), QStringLiteral("Protocollo di magazzino"))
        .text(QStringLiteral("IdProgetto"), 15, QStringLiteral("Progetto"))
        .flag(QStringLiteral("FlSaldoProgetto"), QStringLiteral("Saldo progetto"))
        .small(QStringLiteral("IdLingua"), QStringLiteral("Lingua"))
        .picks(languagePick())
        .small(QStringLiteral("IdStagione"), QStringLiteral("Stagione"))
        .integer(QStringLiteral("IdOperatore"), QStringLiteral("Operatore"))
        .text(QStringLiteral("NAMIdRiferimento"), 15, QStringLiteral("Riferimento NAM"))
        .date(QStringLiteral("DataInizioComp"), QStringLiteral("Inizio competenza"))
        .date(QStringLiteral("DataFineComp"), QStringLiteral("Fine competenza"))
        .text(QStringLiteral("RifOrdine"), 60, QStringLiteral("Riferimento ordine"))
        .text(QStringLiteral("Referente"), 60, QStringLiteral("Referente"))
        .memo(QStringLiteral("Note"), QStringLiteral("Note"))
        // The totals as the engine last wrote them, so that lists filter and sort on them.
        .decimal(QStringLiteral("TotImponibile"), QStringLiteral("Imponibile"))
        .decimal(QStringLiteral("TotIva"), QStringLiteral("IVA"))
        .decimal(QStringLiteral("TotDocumento"), QStringLiteral("Totale documento"));
    // The true flag makes this index unique: no two heads of one table share Anno, Serie and
    // Numero. provisionalSalesStatements replaces this rule for provisional invoices. The customer
    // lookup maps IdClienteTp and IdCliente onto Clienti's IdContoTp and IdConto, position by
    // position.
    t.index({QStringLiteral("Anno"), QStringLiteral("Serie"), QStringLiteral("Numero")}, true)
        .index({QStringLiteral("IdClienteTp"), QStringLiteral("IdCliente")})
        .index({QStringLiteral("DataDocumento")})
        .lookup({{QStringLiteral("IdClienteTp"), QStringLiteral("IdCliente")},
                 QStringLiteral("Clienti"),
                 {QStringLiteral("IdContoTp"), QStringLiteral("IdConto")},
                 QStringLiteral("Codice cliente non valido: %1")})
        .lookup({{QStringLiteral("IdPagamento")},
                 QStringLiteral("Pagamenti"),
                 {QStringLiteral("IdPagamento")},
                 QStringLiteral("Codice pagamento non valido: %1")})
        .lookup({{QStringLiteral("IdDivisa")},
                 QStringLiteral("Divise"),
                 {QStringLiteral("IdDivisa")},
                 QStringLiteral("Codice divisa non valido: %1")})
        .lookup({{QStringLiteral("IdEsenzione")},
                 QStringLiteral("Iva"),
                 {QStringLiteral("IdIva")},
                 QStringLiteral("Tipo esenzione non valido: %1")})
        .validator([](const MasterRecord& r, MasterStore&) {
            // Checks run in this order and the first failure throws. Anno must lie in 1980..2100
            // inclusive, so an unset year of 0 fails first. Numero must be positive. DataDocumento
            // must be a valid date.
            const int anno = r.integer(QStringLiteral("Anno"));
            if (anno < 1980 || anno > 2100)
                throw UserError(QStringLiteral("Anno documento non valido: %1").arg(anno));
            if (r.integer(QStringLiteral("Numero")) <= 0)
                throw UserError(QStringLiteral("Numero documento non valido"));
            if (!r.date(QStringLiteral("DataDocumento")).isValid())
                throw UserError(QStringLiteral("Indicare la data del documento"));
        });
    return t;
}

/// The columns every sales document row carries after its two counters.
MasterTable& rowColumns(MasterTable& t) {
    // Quantita has 3 decimals and Prezzo 4; the amount columns set no precision. The K…R integers
    // hold row counters of order, packing list, offer and picking rows.
    t.integer(QStringLiteral("NumOrdine"), QStringLiteral("Ordine"))
        .small(QStringLiteral("TipoRigo"), QStringLiteral("Tipo rigo"))
        .text(QStringLiteral("IdProdotto"), 22, QStringLiteral("Articolo"))
        .text(QStringLiteral("DsCodProdotto"), 22, QStringLiteral("Codice stampato"))
        .text(QStringLiteral("Descrizione"), 80, QStringLiteral("Descrizione"))
        .memo(QStringLiteral("Note01"), QStringLiteral("Note 1"))
        .memo(QStringLiteral("Note02"), QStringLiteral("Note 2"))
        .date(QStringLiteral("DataDocumento"), QStringLiteral("Data documento"))
        .text(QStringLiteral("IdClienteTp"), 2, QStringLiteral("Tipo conto"))
        .text(QStringLiteral("IdCliente"), 8, QStringLiteral("Cliente"))
        .integer(QStringLiteral("IdDestinazione"), QStringLiteral("Destinazione"))
        .text(QStringLiteral("IdAgente1"), 3, QStringLiteral("Agente 1"))
        .text(QStringLiteral("IdAgente2"), 3, QStringLiteral("Agente 2"))
        .decimal(QStringLiteral("Provvigione1"), QStringLiteral("Provvigione 1"))
        .decimal(QStringLiteral("Provvigione2"), QStringLiteral("Provvigione 2"))
        .text(QStringLiteral("IdUM"), 3, QStringLiteral("Unità di misura"))
        .integer(QStringLiteral("IdMagazzino"), QStringLiteral("Magazzino"))
        .decimal(QStringLiteral("Quantita"), QStringLiteral("Quantità"), 3)
        .decimal(QStringLiteral("Prezzo"), QStringLiteral("Prezzo"), 4)
        .discounts()
        .decimal(QStringLiteral("ImportoLordo"), QStringLiteral("Importo lordo"))
        .decimal(QStringLiteral("ImportoNetto"), QStringLiteral("Importo netto"))
        .decimal(QStringLiteral("ImportoNN"), QStringLiteral("Importo netto netto"))
        .decimal(QStringLiteral("ControValoreL"), QStringLiteral("Controvalore lordo"))
        .decimal(QStringLiteral("ControValoreN"), QStringLiteral("Controvalore netto"))
        .decimal(QStringLiteral("ControValoreNN"), QStringLiteral("Controvalore netto netto"))
        .text(QStringLiteral("IdIva"), 3, QStringLiteral("Codice IVA"))
        .text(QStringLiteral("IdTipoRicavo"), 3, QStringLiteral("Tipo ricavo"))
        .text(QStringLiteral("IdContoTp"), 2, QStringLiteral("Tipo conto ricavo"))
        .text(QStringLiteral("IdConto"), 8, QStringLiteral("Conto ricavo"))
        .text(QStringLiteral("IdContoCCR"), 15, QStringLiteral("Centro di costo"))
        .text(QStringLiteral("IdVoceCR"), 15, QStringLiteral("Voce di costo"))
        .text(QStringLiteral("IdCommessa"), 15, QStringLiteral("Commessa"))
        .text(QStringLiteral("IdProgetto"), 15, QStringLiteral("Progetto"))
        .flag(QStringLiteral("FlGenFattura"), QStringLiteral("Generato da procedura"))
        .small(QStringLiteral("FlTipoPrezzoBase"), QStringLiteral("Tipo prezzo base"))
        .integer(QStringLiteral("KOrdineR"), QStringLiteral("Rigo ordine"))
        .integer(QStringLiteral("KPackingR"), QStringLiteral("Rigo packing list"))
        .integer(QStringLiteral("KOffertaR"), QStringLiteral("Rigo offerta"))
        .integer(QStringLiteral("KPrelieviR"), QStringLiteral("Rigo prelievo"))
        .small(QStringLiteral("AnnoCompetenza"), QStringLiteral("Anno competenza"))
        .small(QStringLiteral("MeseCompetenza"), QStringLiteral("Mese competenza"))
        .date(QStringLiteral("DataCompetenza"), QStringLiteral("Data competenza"))
        .date(QStringLiteral("DataInizioComp"), QStringLiteral("Inizio competenza"))
        .date(QStringLiteral("DataFineComp"), QStringLiteral("Fine competenza"))
        // Installation links of the service module and the serial numbers they carry.
        .integer(QStringLiteral("UT_KImpiantiT"), QStringLiteral("Impianto"))
        .integer(QStringLiteral("UT_KImpiantiR"), QStringLiteral("Rigo impianto"))
        .text(QStringLiteral("UT_MatricolaProduttore"), 30, QStringLiteral("Matricola produttore"))
        .text(QStringLiteral("UT_CodInterno"), 30, QStringLiteral("Matricola interna"));
    // Returned for chaining; documentRows ignores the result and keeps using t.
    return t;
}

// identity is called before headColumns, so the counter precedes every shared head column.
// userCode is given Numero, as clienti gives it IdConto. listed names six columns, TotDocumento
// among them.
MasterTable documentHead(const QString& name, const QString& description, const QString& key) {
    MasterTable t(name, description);
    t.identity(key);
    headColumns(t);
    return t.userCode(QStringLiteral("Numero"))
        .listed({QStringLiteral("Anno"), QStringLiteral("Serie"), QStringLiteral("Numero"),
                 QStringLiteral("DataDocumento"), QStringLiteral("IdCliente"),
                 QStringLiteral("TotDocumento")});
}

// The head's counter is a plain integer column here. The index on (head counter, NumOrdine) covers
// reading one document's rows by their order number.
MasterTable documentRows(const QString& name, const QString& description, const QString& key,
                         const QString& headKey) {
    MasterTable t(name, description);
    t.identity(key).integer(headKey, QStringLiteral("Documento"));
    rowColumns(t);
    return t.index({headKey, QStringLiteral("NumOrdine")});
}

/// The totals records of a document (TVD, TML, ..., IVA, PNC, COM), rewritten by the totals
/// engine: only the records whose values changed.
MasterTable totalsTable(const QString& name, const QString& description, const QString& headKey) {
    // No identity column: the key is the head counter, the three-character record type and a
    // progressive. One document can therefore hold several records of one type, for example two
    // IVA records told apart by Progressivo 1 and 2.
    return MasterTable(name, description)
        .integer(headKey, QStringLiteral("Documento"))
        .code(QStringLiteral("TipoRecord"), 3, QStringLiteral("Tipo record"))
        .integer(QStringLiteral("Progressivo"), QStringLiteral("Progressivo"))
        .small(QStringLiteral("FlTipoDocumento"), QStringLiteral("Tipo documento"))
        .text(QStringLiteral("Codice"), 22, QStringLiteral("Codice"))
        .decimal(QStringLiteral("Importo1"), QStringLiteral("Importo 1"))
        .decimal(QStringLiteral("Importo2"), QStringLiteral("Importo 2"))
        .decimal(QStringLiteral("Importo3"), QStringLiteral("Importo 3"))
        .decimal(QStringLiteral("Controvalore1"), QStringLiteral("Controvalore 1"))
        .decimal(QStringLiteral("Controvalore2"), QStringLiteral("Controvalore 2"))
        .decimal(QStringLiteral("Controvalore3"), QStringLiteral("Controvalore 3"))
        .date(QStringLiteral("Data"), QStringLiteral("Data"))
        .integer(QStringLiteral("NumRata"), QStringLiteral("Rata"))
        .date(QStringLiteral("DataInizio"), QStringLiteral("Inizio competenza"))
        .date(QStringLiteral("DataFine"), QStringLiteral("Fine competenza"))
        .key({headKey, QStringLiteral("TipoRecord"), QStringLiteral("Progressivo")});
}

// Final and provisional invoices both get the KFattCliT counter and these five integer columns.
// Only the RifBolle memo carries a step, kPassoFattureInterventi.
MasterTable invoiceHead(const QString& name, const QString& description) {
    MasterTable t = documentHead(name, description, QStringLiteral("KFattCliT"));
    return t.integer(QStringLiteral("KMovConAcconto"), QStringLiteral("Movimento acconto"))
        .integer(QStringLiteral("KMovConAbbuono"), QStringLiteral("Movimento abbuono"))
        .integer(QStringLiteral("KFatturaRif"), QStringLiteral("Fattura di riferimento"))
        .small(QStringLiteral("AnnoCompIVA"), QStringLiteral("Anno competenza IVA"))
        .small(QStringLiteral("MeseCompIVA"), QStringLiteral("Mese competenza IVA"))
        // The documents an invoice gathers (interventions merged into its rows), one a line.
        .memo(QStringLiteral("RifBolle"), QStringLiteral("Riferimenti documenti"))
        .since(kPassoFattureInterventi);
}

/// The VAT register: per year and series the last number and date of each register type
/// (1 sales invoices, 2 credit notes, 3 receipts and takings).
MasterTable protIva() {
    // Keyed on year and series, one row per register.
    return MasterTable(QStringLiteral("ProtIVA"), QStringLiteral("Protocolli IVA"))
        .small(QStringLiteral("Anno"), QStringLiteral("Anno"))
        .small(QStringLiteral("Serie"), QStringLiteral("Serie"))
        .text(QStringLiteral("DsRegistro"), 60, QStringLiteral("Descrizione"))
        .integer(QStringLiteral("NumUltFatturaV"), QStringLiteral("Ultima fattura"))
        .date(QStringLiteral("DataUltFatturaV"), QStringLiteral("Data ultima fattura"))
        .integer(QStringLiteral("NUltFTRegistroV"), QStringLiteral("Ultimo numero di registro"))
        .integer(QStringLiteral("NumUltFatturaC"), QStringLiteral("Ultima nota di credito"))
        .date(QStringLiteral("DataUltFatturaS"), QStringLiteral("Data ultima nota di credito"))
        .integer(QStringLiteral("NumUltFatturaCR"), QStringLiteral("Ultimo corrispettivo"))
        .date(QStringLiteral("DataUltFatturaCR"), QStringLiteral("Data ultimo corrispettivo"))
        .integer(QStringLiteral("NumUltCorr"), QStringLiteral("Ultimo numero corrispettivi"))
        .key({QStringLiteral("Anno"), QStringLiteral("Serie")})
        .validator([](const MasterRecord& r, MasterStore&) {
            const int anno = r.integer(QStringLiteral("Anno"));
            if (anno < 1980 || anno > 2100)
                throw UserError(QStringLiteral("Anno non valido: %1").arg(anno));
            // Only the three last-document numbers are checked. Zero passes, while -1 throws
            // "Numero non valido: -1".
            for (const QString& c :
                 {QStringLiteral("NumUltFatturaV"), QStringLiteral("NumUltFatturaC"),
                  QStringLiteral("NumUltFatturaCR")}) {
                if (r.integer(c) < 0)
                    throw UserError(QStringLiteral("Numero non valido: %1").arg(r.integer(c)));
            }
        });
}

} // namespace

QList<MasterTable> salesTables() {
    QList<MasterTable> out;
    // The VAT register comes first, then the causals. Each document head is followed by its rows
    // and totals.
    out << protIva();
    out << MasterTable(QStringLiteral("CausaliOffCli"), QStringLiteral("Causali delle offerte"))
               .code(QStringLiteral("IdCausale"), 3, QStringLiteral("Causale"))
               .text(QStringLiteral("DsCausale"), 60, QStringLiteral("Descrizione"))
               .small(QStringLiteral("SerieRegistro"), QStringLiteral("Serie"))
               .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
               .key({QStringLiteral("IdCausale")});
    // The public body's order the invoice answers (its electronic file names it).
    out << invoiceHead(QStringLiteral("FattureCliTeste"), QStringLiteral("Fatture di vendita"))
               .section(QStringLiteral("Ordine pubblico"))
               .text(QStringLiteral("OrdineAcquisto"), 20, QStringLiteral("Ordine n."))
               .since(kPassoFatturaPA)
               .date(QStringLiteral("DataOrdineAcquisto"), QStringLiteral("Data ordine"))
               .since(kPassoFatturaPA)
               .text(QStringLiteral("CodiceCIG"), 15, QStringLiteral("CIG"))
               .since(kPassoFatturaPA)
               .text(QStringLiteral("CodiceCUP"), 15, QStringLiteral("CUP"))
               .since(kPassoFatturaPA);
    // The provisional copy of a contract invoicing run: the same head, its own counters.
    out << invoiceHead(QStringLiteral("FattureCliTProv"),
                       QStringLiteral("Fatture di vendita provvisorie"));
    // Final invoice rows and totals name their head through KFattCliT, the counter invoiceHead
    // declares.
    out << documentRows(QStringLiteral("FattureCliRighe"), QStringLiteral("Righe delle fatture"),
                        QStringLiteral("KFattCliR"), QStringLiteral("KFattCliT"));
    out << totalsTable(QStringLiteral("FattureCliTot"), QStringLiteral("Totali delle fatture"),
                       QStringLiteral("KFattCliT"));
    // KFattCliT on the transport head, and KFattCliR on its rows below, record the invoice and the
    // invoice row the transport document went into. Each carriage column carries the step
    // kPassoTrasporto.
    out << documentHead(QStringLiteral("BolleCliTeste"), QStringLiteral("Documenti di trasporto"),
                        QStringLiteral("KBolleCliT"))
               .text(QStringLiteral("IdCausaleTrasp"), 3, QStringLiteral("Causale del trasporto"))
               .integer(QStringLiteral("NumeroColli"), QStringLiteral("Colli"))
               .decimal(QStringLiteral("PesoLordo"), QStringLiteral("Peso lordo"), 3)
               .decimal(QStringLiteral("PesoNetto"), QStringLiteral("Peso netto"), 3)
               .integer(QStringLiteral("KFattCliT"), QStringLiteral("Fattura"))
               // What the transport document must say of the carriage.
               .text(QStringLiteral("Porto"), 30, QStringLiteral("Porto"))
               .since(kPassoTrasporto)
               .text(QStringLiteral("Vettore"), 80, QStringLiteral("Vettore"))
               .since(kPassoTrasporto)
               .date(QStringLiteral("DataInizioTrasp"), QStringLiteral("Inizio trasporto"))
               .since(kPassoTrasporto)
               .text(QStringLiteral("OraInizioTrasp"), 5, QStringLiteral("Ora inizio trasporto"))
               .since(kPassoTrasporto);
    // Adds the invoice-row link after the shared row columns.
    out << documentRows(QStringLiteral("BolleCliRighe"),
                        QStringLiteral("Righe dei documenti di trasporto"),
                        QStringLiteral("KBolleCliR"), QStringLiteral("KBolleCliT"))
               .integer(QStringLiteral("KFattCliR"), QStringLiteral("Rigo fattura"));
    // Keyed on KBolleCliT, the transport head's counter.
    out << totalsTable(QStringLiteral("BolleCliTot"),
                       QStringLiteral("Totali dei documenti di trasporto"),
                       QStringLiteral("KBolleCliT"));
    // FlStato takes 0, 1 or 2, for open, partly filled and filled, on the head here and on each
    // row below.
    out << documentHead(QStringLiteral("OfferteCliTeste"), QStringLiteral("Offerte a clienti"),
                        QStringLiteral("KOfferteCliT"))
               .choice(QStringLiteral("FlStato"), QStringLiteral("Stato"),
                       {{0, QStringLiteral("Inevasa")},
                        {1, QStringLiteral("Parzialmente evasa")},
                        {2, QStringLiteral("Evasa")}})
               .date(QStringLiteral("DataValidita"), QStringLiteral("Valida fino al"))
               .date(QStringLiteral("DataConsegna"), QStringLiteral("Data consegna"))
               .date(QStringLiteral("DataRichiesta"), QStringLiteral("Data richiesta"))
               .date(QStringLiteral("DataProduzione"), QStringLiteral("Data produzione"));
    // Offered, filled and settled quantities use 3 decimals, like Quantita.
    out << documentRows(QStringLiteral("OfferteCliRighe"), QStringLiteral("Righe delle offerte"),
                        QStringLiteral("KOfferteCliR"), QStringLiteral("KOfferteCliT"))
               .decimal(QStringLiteral("QuantitaOrd"), QStringLiteral("Quantità offerta"), 3)
               .decimal(QStringLiteral("QuantitaSpe"), QStringLiteral("Quantità evasa"), 3)
               .decimal(QStringLiteral("QuantitaSal"), QStringLiteral("Quantità saldata"), 3)
               .decimal(QStringLiteral("ImportoSpedito"), QStringLiteral("Importo evaso"))
               .choice(QStringLiteral("FlStato"), QStringLiteral("Stato"),
                       {{0, QStringLiteral("Inevaso")},
                        {1, QStringLiteral("Parzialmente evaso")},
                        {2, QStringLiteral("Evaso")}})
               .date(QStringLiteral("DataValidita"), QStringLiteral("Valida fino al"))
               .date(QStringLiteral("DataConsegna"), QStringLiteral("Data consegna"))
               .date(QStringLiteral("DataRichiesta"), QStringLiteral("Data richiesta"))
               .date(QStringLiteral("DataProduzione"), QStringLiteral("Data produzione"))
               .small(QStringLiteral("AnnoConsegna"), QStringLiteral("Anno consegna"))
               .small(QStringLiteral("MeseConsegna"), QStringLiteral("Mese consegna"))
               .memo(QStringLiteral("NoteVarie"), QStringLiteral("Note varie"))
               .memo(QStringLiteral("NoteOrdine"), QStringLiteral("Note d'ordine"));
    // Keyed on KOfferteCliT.
    out << totalsTable(QStringLiteral("OfferteCliTot"), QStringLiteral("Totali delle offerte"),
                       QStringLiteral("KOfferteCliT"));
    // Quantity details (lots, variants, groups) and serial numbers of any document's rows,
    // named by the document kind and the head and row counters.
    out << MasterTable(QStringLiteral("DettQtaDoc"), QStringLiteral("Dettaglio quantità"))
               .identity(QStringLiteral("KDettQtaDoc"))
               .small(QStringLiteral("FlTipoDocumento"), QStringLiteral("Tipo documento"))
               .integer(QStringLiteral("KTestaDoc"), QStringLiteral("Documento"))
               .integer(QStringLiteral("KRigoDoc"), QStringLiteral("Rigo"))
               .decimal(QStringLiteral("Quantita"), QStringLiteral("Quantità"), 3)
               .text(QStringLiteral("IdLotto"), 20, QStringLiteral("Lotto"))
               .text(QStringLiteral("IdVariante"), 20, QStringLiteral("Variante"))
               .text(QStringLiteral("Gruppo"), 20, QStringLiteral("Gruppo"))
               .index({QStringLiteral("FlTipoDocumento"), QStringLiteral("KTestaDoc"),
                       QStringLiteral("KRigoDoc")});
    // Rows of any document kind share these two tables, so the document kind leads the index,
    // ahead of the head and row counters.
    out << MasterTable(QStringLiteral("MATDettMatricole"), QStringLiteral("Matricole dei documenti"))
               .identity(QStringLiteral("KMatricola"))
               .small(QStringLiteral("FlTipoDocumento"), QStringLiteral("Tipo documento"))
               .integer(QStringLiteral("KTestaDoc"), QStringLiteral("Documento"))
               .integer(QStringLiteral("KRigoDoc"), QStringLiteral("Rigo"))
               .text(QStringLiteral("IdProdotto"), 22, QStringLiteral("Articolo"))
               .text(QStringLiteral("Matricola"), 40, QStringLiteral("Matricola"))
               .index({QStringLiteral("FlTipoDocumento"), QStringLiteral("KTestaDoc"),
                       QStringLiteral("KRigoDoc")});
    return out;
}

// A single code table keyed on the three-character transport causal.
QList<MasterTable> transportTables() {
    return {MasterTable(QStringLiteral("CausaliTrasporto"), QStringLiteral("Causali del trasporto"))
                .code(QStringLiteral("IdCausaleTrasp"), 3, QStringLiteral("Causale"))
                .text(QStringLiteral("DsCausaleTrasp"), 60, QStringLiteral("Descrizione"))
                .key({QStringLiteral("IdCausaleTrasp")})};
}

// The created table comes first, then the additions of step kPassoTrasporto, the step tagged on
// BolleCliTeste's carriage columns.
QStringList transportStatements(const Dialect& d) {
    QStringList out;
    for (const MasterTable& t : transportTables())
        out << t.createStatements(d);
    return out + masterColumnsAdded(d, kPassoTrasporto);
}

QList<MasterTable> warehouseTables() {
    // The warehouse code is a positive integer key; the validator refuses zero and below.
    MasterTable t(QStringLiteral("Magazzini"), QStringLiteral("Magazzini"));
    t.integer(QStringLiteral("IdMagazzino"), QStringLiteral("Magazzino"))
        .text(QStringLiteral("DsMagazzino"), 60, QStringLiteral("Descrizione"))
        .flag(QStringLiteral("FlUtilizzo"), QStringLiteral("Non più in uso"))
        .key({QStringLiteral("IdMagazzino")})
        .validator([](const MasterRecord& r, MasterStore&) {
            if (r.integer(QStringLiteral("IdMagazzino")) <= 0)
                throw UserError(
                    QStringLiteral("Il codice del magazzino deve essere maggiore di zero"));
        });
    // Stock is taken from a warehouse named by these records: removing it would leave them
    // pointing nowhere.
    const struct {
        const char* table;
        const char* what;
    } users[] = {{"Articoli", "dagli articoli"},
                 {"CausaliVen", "dalle causali di vendita"},
                 {"PAST_Tecnici", "dai tecnici"},
                 {"PAST_TipIntervT", "dai tipi di intervento"},
                 {"PAST_InterventiR", "dalle righe degli interventi"}};
    // Each referring table names the warehouse in IdMagazzino. The message joins the fixed opening
    // with the table's phrase, for example "Il magazzino %1 è usato dai tecnici".
    for (const auto& u : users)
        t.usedBy(QString::fromLatin1(u.table), {QStringLiteral("IdMagazzino")},
                 QStringLiteral("Il magazzino %1 è usato ") + QString::fromLatin1(u.what));
    // MovMagazzino keeps the warehouse in IdMagazzino1, so it stays outside the loop.
    t.usedBy(QStringLiteral("MovMagazzino"), {QStringLiteral("IdMagazzino1")},
             QStringLiteral("Il magazzino %1 è usato dai movimenti di magazzino"));
    return {t};
}

// Only creation statements: this table has no step column additions.
QStringList warehouseStatements(const Dialect& d) {
    QStringList out;
    for (const MasterTable& t : warehouseTables())
        out << t.createStatements(d);
    return out;
}

// Rows and totals reuse the final invoice's counter names, KFattCliR and KFattCliT. The quantity
// table's index leaves out FlTipoDocumento, unlike DettQtaDoc.
QList<MasterTable> provisionalSalesTables() {
    QList<MasterTable> out;
    // The rows, totals and quantity details of the provisional invoices (FattureCliTProv):
    // each operator reviews a run of his own, so every table follows its head's operator.
    out << documentRows(QStringLiteral("FattureCliRProv"),
                        QStringLiteral("Righe delle fatture provvisorie"),
                        QStringLiteral("KFattCliR"), QStringLiteral("KFattCliT"));
    out << totalsTable(QStringLiteral("FattureCliTotProv"),
                       QStringLiteral("Totali delle fatture provvisorie"),
                       QStringLiteral("KFattCliT"));
    out << MasterTable(QStringLiteral("DettQtaDocProv"),
                       QStringLiteral("Dettaglio quantità delle fatture provvisorie"))
               .identity(QStringLiteral("KDettQtaDoc"))
               .small(QStringLiteral("FlTipoDocumento"), QStringLiteral("Tipo documento"))
               .integer(QStringLiteral("KTestaDoc"), QStringLiteral("Documento"))
               .integer(QStringLiteral("KRigoDoc"), QStringLiteral("Rigo"))
               .decimal(QStringLiteral("Quantita"), QStringLiteral("Quantità"), 3)
               .text(QStringLiteral("IdLotto"), 20, QStringLiteral("Lotto"))
               .text(QStringLiteral("IdVariante"), 20, QStringLiteral("Variante"))
               .text(QStringLiteral("Gruppo"), 20, QStringLiteral("Gruppo"))
               .index({QStringLiteral("KTestaDoc"), QStringLiteral("KRigoDoc")});
    return out;
}

QStringList provisionalSalesStatements(const Dialect& d) {
    QStringList out;
    // FattureCliTProv is declared in salesTables, not here, so this DROP relies on its index
    // FattureCliTProv_1 already existing when these statements run.
    for (const MasterTable& t : provisionalSalesTables())
        out << t.createStatements(d);
    // Two operators' provisional runs number from the same register: the numbers are unique
    // per operator only.
    out << QStringLiteral("DROP INDEX FattureCliTProv_1")
        << QStringLiteral("CREATE UNIQUE INDEX FattureCliTProv_Operatore ON FattureCliTProv "
                          "(IdOperatore, Anno, Serie, Numero)");
    // The returned list holds the create statements first, then the DROP, then the new unique
    // index.
    return out;
}

} // namespace arv
