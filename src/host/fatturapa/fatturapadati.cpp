// What an invoice's electronic file says, read from the stored invoice: the company, the
// customer, the head, the rows as lines and the summary, the instalments. The amounts are the
// totals engine's, as on the printed invoice.

#include "fatturapa.h"
#include "host/configstore.h"
#include "host/host.h"
#include "host/hostsettings.h"
#include "host/masters/masters.h"
#include "host/masters/rowtypes.h"
#include "host/numeric.h"
#include "host/print/ditta.h"
#include "host/sales/registroiva.h"
#include "host/sales/totalidocumento.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "testofpa.h"

#include <QHash>

namespace arv {

// The stamp duty amount that `riepilogo` stores in `importoBollo` when the virtual stamp applies.
Decimal importoBolloVirtuale() {
    return Decimal(2);
}

// The stamp-liable taxable amount must be strictly above this value for the stamp to be written.
// At exactly 77.47 no stamp is written; at 77.48 it is.
Decimal sogliaBolloVirtuale() {
    return Decimal::fromString(u"77.47");
}

namespace {

// One VAT code as the export needs it: rate, nature, legal reference, whether its taxable base
// counts toward the stamp, and whether its rows look up a letter of intent. A code missing from
// the table is kept as a default instance, with empty texts and both flags false.
struct CodiceIva {
    Decimal aliquota;
    QString natura, rifNormativo;
    bool bollo = false, lettera = false;
};

// Groups summary entries and matches lines to them. The key is the rate at two decimals plus the
// nature: 22 with no nature gives "22.00|", and 0 with N3.5 gives "0.00|N3.5". Different VAT codes
// with the same rate and nature therefore share one summary entry.
QString chiaveAliquota(const Decimal& aliquota, const QString& natura) {
    return aliquota.toString(2) + QLatin1Char('|') + natura;
}

/// A VAT number without the country in front ("IT01234560375" -> "01234560375").
QString senzaPaese(const QString& piva, const QString& paese) {
    // Inner spaces are removed too, so "IT 0123" also matches. The comparison ignores case. The
    // prefix is cut only if something follows it, so a bare "IT" stays "IT".
    const QString p = piva.trimmed().remove(QLatin1Char(' '));
    return p.startsWith(paese, Qt::CaseInsensitive) && p.size() > paese.size() ? p.mid(paese.size())
                                                                               : p;
}

// Fills one `DatiFatturaPA` from the stored invoice. Only a missing document throws; every other
// gap is added to `m_d.problemi` and reading goes on.
class Lettore {
public:
    Lettore(Host& host, int k) : m_host(host), m_db(host.db()), m_k(k), m_masters(host) {}
    DatiFatturaPA leggi();

private:
    void testa();
    void cedente();
    void righe(const RisultatoTotali& r);
    void riepilogo(const RisultatoTotali& r);
    void pagamento(const RisultatoTotali& r);
    const CodiceIva& codiceIva(const QString& id);
    void lettera(LineaFPA& l, const QString& idIva);
    // Passes the value through `testoFPA` together with the document's name and the problem list.
    // `m_d.documento` must therefore be set before the first call, which `testa` does before it
    // reads the order number.
    QString testo(const QString& value, const QString& campo) {
        return testoFPA(value, m_d.documento, campo, m_d.problemi);
    }

    Host& m_host;
    Db& m_db;
    int m_k;
    Masters m_masters;
    DatiFatturaPA m_d;
    // VAT codes cached by id by `codiceIva`. A reference that method returns must not be held
    // across another call, because an insert can rehash the table.
    QHash<QString, CodiceIva> m_iva;
    QString m_idClienteTp, m_idContoBonifici;
    // Zero means the invoice names no letter of intent of its own.
    int m_kLettera = 0;
    int m_segno = 1; // credit notes stored with negative amounts are written positive
};

// The order is required. `testa` sets the type, date, customer and split-payment flag that the
// later steps read. The sign is settled before `righe`, `riepilogo` and `pagamento`, which all
// multiply by it. `riepilogo` must follow `righe` because it balances the lines against the
// totals.
DatiFatturaPA Lettore::leggi() {
    m_d.kFattCliT = m_k;
    testa();
    cedente();
    TotaliDocumento engine(m_masters, m_host.config());
    const auto [t, rows] = engine.leggi(1, m_k);
    const RisultatoTotali r = engine.calcola(t, rows);
    // Only credit notes flip. A TD04 whose engine total is -122.00 gets `m_segno` -1 and is
    // written as 122.00. A TD04 stored positive stays as it is. A TD01 with a negative total is
    // written negative.
    if (m_d.tipoDocumento == QLatin1String("TD04") && r.TotaleDocumento.isNegative())
        m_segno = -1;
    m_d.totale = r.TotaleDocumento * Decimal(m_segno);
    // The head's stored total gets the same sign, so it stays comparable with `totale`.
    m_d.totaleRegistrato = m_d.totaleRegistrato * Decimal(m_segno);
    righe(r);
    riepilogo(r);
    pagamento(r);
    return m_d;
}

void Lettore::testa() {
    SqlQuery q(m_db,
               QStringLiteral(
                   "SELECT T.Anno, T.Serie, T.Numero, T.DataDocumento, T.IdDivisa, T.IdCausale, "
                   "T.IdClienteTp, T.IdCliente, T.KFatturaRif, T.KLettera, T.IdContoBonifici, "
                   "T.TotDocumento, T.OrdineAcquisto, T.DataOrdineAcquisto, T.CodiceCIG, "
                   "T.CodiceCUP, C.TipoDocumentoSdI, C.FlTipoRegistro, C.FlTipoDocumento, "
                   "R.Anno AS AnnoRif, R.Serie AS SerieRif, R.Numero AS NumeroRif, "
                   "R.DataDocumento AS DataRif "
                   "FROM FattureCliTeste T "
                   "LEFT JOIN CausaliVen C ON C.IdCausale = T.IdCausale "
                   "LEFT JOIN FattureCliTeste R ON R.KFattCliT = T.KFatturaRif "
                   "WHERE T.KFattCliT = :k"));
    q.bind(QStringLiteral(":k"), m_k).exec();
    // This is the only hard failure in reading; later missing data becomes a problem entry
    // instead.
    if (!q.next())
        throw UserError(QStringLiteral("Documento non trovato"));
    m_d.estremi = numeroDocumentoVendita(q.integer(QStringLiteral("Numero")),
                                         q.integer(QStringLiteral("Serie")),
                                         q.integer(QStringLiteral("Anno")));
    m_d.data = q.date(QStringLiteral("DataDocumento"));
    m_d.divisa = q.text(QStringLiteral("IdDivisa")).trimmed();
    // A head with no currency is written in EUR.
    if (m_d.divisa.isEmpty())
        m_d.divisa = QStringLiteral("EUR");
    // Flags 2 and 11 are compared as they stand. They only matter when the causal gives no SdI
    // type of its own, and then they choose between TD04 and TD01.
    const bool notaCredito = q.integer(QStringLiteral("FlTipoRegistro")) == 2 ||
                             q.integer(QStringLiteral("FlTipoDocumento")) == 11;
    m_d.tipoDocumento = q.text(QStringLiteral("TipoDocumentoSdI")).trimmed();
    if (m_d.tipoDocumento.isEmpty())
        m_d.tipoDocumento = notaCredito ? QStringLiteral("TD04") : QStringLiteral("TD01");
    // This label prefixes every problem message for the document.
    m_d.documento = (m_d.tipoDocumento == QLatin1String("TD04") ? QStringLiteral("Nota di credito ")
                                                                : QStringLiteral("Fattura ")) +
                    m_d.estremi;
    // The linked invoice is taken only when the key is positive and the referenced head actually
    // joined. An orphan key yields a null number and is ignored.
    if (q.integer(QStringLiteral("KFatturaRif")) > 0 && !q.isNull(QStringLiteral("NumeroRif"))) {
        m_d.fatturaCollegata = numeroDocumentoVendita(q.integer(QStringLiteral("NumeroRif")),
                                                      q.integer(QStringLiteral("SerieRif")),
                                                      q.integer(QStringLiteral("AnnoRif")));
        m_d.dataFatturaCollegata = q.date(QStringLiteral("DataRif"));
    }
    m_d.totaleRegistrato = q.decimal(QStringLiteral("TotDocumento"));
    m_d.ordineAcquisto = testo(q.text(QStringLiteral("OrdineAcquisto")), QStringLiteral("ordine"));
    m_d.dataOrdineAcquisto = q.date(QStringLiteral("DataOrdineAcquisto"));
    // CIG and CUP are only trimmed. The writer emits them inside the purchase-order block, so
    // without an order number they do not appear in the file.
    m_d.cig = q.text(QStringLiteral("CodiceCIG")).trimmed();
    m_d.cup = q.text(QStringLiteral("CodiceCUP")).trimmed();
    m_kLettera = q.integer(QStringLiteral("KLettera"));
    m_idContoBonifici = q.text(QStringLiteral("IdContoBonifici")).trimmed();
    m_idClienteTp = q.text(QStringLiteral("IdClienteTp"));
    m_d.idCliente = q.text(QStringLiteral("IdCliente"));

    SqlQuery c(m_db,
               QStringLiteral("SELECT * FROM Clienti WHERE IdContoTp = :tp AND IdConto = :c"));
    c.bind(QStringLiteral(":tp"), m_idClienteTp).bind(QStringLiteral(":c"), m_d.idCliente).exec();
    // A missing customer leaves `cessionario` empty and stops the customer part of the head. The
    // rest of the invoice is still read.
    if (!c.next()) {
        m_d.problemi
            << QStringLiteral("%1: cliente %2 non trovato").arg(m_d.documento, m_d.idCliente);
        return;
    }
    SoggettoFPA& s = m_d.cessionario;
    const QString iso = c.text(QStringLiteral("IdIso")).trimmed().toUpper();
    // An empty ISO code counts as Italian.
    m_d.clienteEstero = !iso.isEmpty() && iso != QLatin1String("IT");
    s.nazione = iso.isEmpty() ? QStringLiteral("IT") : iso;
    s.paese = s.nazione;
    s.partitaIva = senzaPaese(c.text(QStringLiteral("PartitaIVA")), s.paese).toUpper();
    // The tax code is kept only for Italian customers. A foreign customer is identified by country
    // and VAT number alone.
    s.codiceFiscale =
        m_d.clienteEstero ? QString() : c.text(QStringLiteral("CodiceFiscale")).trimmed().toUpper();
    s.denominazione = testo(c.text(QStringLiteral("RagioneSociale")),
                            QStringLiteral("ragione sociale del cliente"));
    s.indirizzo =
        testo(c.text(QStringLiteral("Indirizzo")), QStringLiteral("indirizzo del cliente"));
    s.comune = testo(c.text(QStringLiteral("Localita")), QStringLiteral("località del cliente"));
    // Foreign customers get the postcode 00000 and no province.
    if (m_d.clienteEstero) {
        s.cap = QStringLiteral("00000");
    } else {
        s.cap = c.text(QStringLiteral("IdCap")).trimmed();
        s.provincia = c.text(QStringLiteral("IdProvincia")).trimmed().toUpper();
    }
    m_d.pubblicaAmministrazione = c.integer(QStringLiteral("FlPubblicaAmm")) != 0;
    m_d.scissionePagamenti = c.integer(QStringLiteral("FlScissionePag")) != 0;
    // The format also becomes the root element's `versione` attribute.
    m_d.formato = m_d.pubblicaAmministrazione ? QStringLiteral("FPA12") : QStringLiteral("FPR12");
    m_d.riferimentoAmministrazione = testo(c.text(QStringLiteral("RifAmministrazione")),
                                           QStringLiteral("riferimento amministrazione"));
    const QString codice = c.text(QStringLiteral("CodiceDestinatario")).trimmed();
    const QString pec = c.text(QStringLiteral("EMailPec")).trimmed();
    // A foreign customer gets XXXXXXX and its PEC is ignored. A stored code is used as is, with no
    // PEC. Without a code, a private customer gets 0000000 plus the PEC (possibly empty), and a
    // public body gets an empty code and no PEC.
    if (m_d.clienteEstero) {
        m_d.codiceDestinatario = QStringLiteral("XXXXXXX");
    } else if (!codice.isEmpty()) {
        m_d.codiceDestinatario = codice;
    } else {
        // Without a code the exchange system delivers to the PEC, or to the consumer's own
        // tax drawer when there is neither; a public body always has its office's code.
        m_d.codiceDestinatario =
            m_d.pubblicaAmministrazione ? QString() : QStringLiteral("0000000");
        m_d.pecDestinatario = m_d.pubblicaAmministrazione ? QString() : pec;
    }
}

void Lettore::cedente() {
    const ConfigStore& cfg = m_host.config();
    // Company fields come from the HOST/DITTA configuration, trimmed. Only the business name comes
    // from `bloccoDitta`.
    const auto key = [&](const char* name) {
        return cfg.read(QStringLiteral("HOST"), QStringLiteral("DITTA"), QString::fromLatin1(name))
            .trimmed();
    };
    namespace k = chiavi_fatturapa;
    const QVariantMap blocco = bloccoDitta(m_host);
    SoggettoFPA& s = m_d.cedente;
    s.nazione = key("IdIso").toUpper();
    if (s.nazione.isEmpty())
        s.nazione = QStringLiteral("IT");
    s.paese = s.nazione;
    // The company's VAT number loses the company's own country prefix, not the customer's.
    s.partitaIva = senzaPaese(key("PartitaIva"), s.paese);
    s.codiceFiscale = key("CodiceFiscale").toUpper();
    s.denominazione = testo(blocco.value(QStringLiteral("_RagioneSocialeDT")).toString(),
                            QStringLiteral("ragione sociale della ditta"));
    s.indirizzo = testo(key("Indirizzo"), QStringLiteral("indirizzo della ditta"));
    s.numeroCivico = testo(key(k::kNumeroCivico), QStringLiteral("numero civico della ditta"));
    s.cap = key("IdCAP");
    s.comune = testo(key("Localita"), QStringLiteral("località della ditta"));
    s.provincia = key("IdProvincia").toUpper();
    m_d.regimeFiscale = key(k::kRegimeFiscale).toUpper();
    m_d.ufficioRea = key(k::kUfficioRea).toUpper();
    m_d.numeroRea = testo(key(k::kNumeroRea), QStringLiteral("numero REA"));
    // An empty setting means no capital is written. Otherwise the plain form is tried first and
    // the Italian one second. Text that neither accepts becomes a problem, and `CapitaleSociale`
    // is left out.
    const QString capitale = key(k::kCapitaleSociale);
    if (!capitale.isEmpty()) {
        std::optional<Decimal> v = Decimal::parse(capitale);
        if (!v)
            v = Decimal::parseItalian(capitale);
        if (v) {
            m_d.capitaleSociale = *v;
            m_d.conCapitaleSociale = true;
        } else {
            m_d.problemi << QStringLiteral("%1: capitale sociale della ditta non valido: %2")
                                .arg(m_d.documento, capitale);
        }
    }
    m_d.socioUnico = key(k::kSocioUnico).toUpper();
    m_d.statoLiquidazione = key(k::kStatoLiquidazione).toUpper();
    if (m_d.statoLiquidazione.isEmpty())
        m_d.statoLiquidazione = QStringLiteral("LN");
    m_d.paeseTrasmittente = key(k::kPaeseTrasmittente).toUpper();
    m_d.codiceTrasmittente = key(k::kCodiceTrasmittente).toUpper();
    // Without a configured transmitter code, the company itself transmits with its country and VAT
    // number. A code with no country defaults the country to IT.
    if (m_d.codiceTrasmittente.isEmpty()) {
        m_d.paeseTrasmittente = s.paese;
        m_d.codiceTrasmittente = s.partitaIva;
    } else if (m_d.paeseTrasmittente.isEmpty()) {
        m_d.paeseTrasmittente = QStringLiteral("IT");
    }
}

// Each id is queried at most once per invoice, including ids that are not found. Those are cached
// as the default entry and never looked up again.
const CodiceIva& Lettore::codiceIva(const QString& id) {
    auto it = m_iva.find(id);
    if (it == m_iva.end()) {
        CodiceIva c;
        SqlQuery q(m_db, QStringLiteral("SELECT Aliquota, Natura, RifNormativo, FlBollo, "
                                        "FlLetteraIntento FROM Iva WHERE IdIva = :id"));
        q.bind(QStringLiteral(":id"), id).exec();
        if (q.next()) {
            c.aliquota = q.decimal(QStringLiteral("Aliquota"));
            c.natura = q.text(QStringLiteral("Natura")).trimmed();
            c.rifNormativo = q.text(QStringLiteral("RifNormativo")).trimmed();
            c.bollo = q.integer(QStringLiteral("FlBollo")) != 0;
            c.lettera = q.integer(QStringLiteral("FlLetteraIntento")) != 0;
        }
        it = m_iva.insert(id, c);
    }
    return *it;
}

/// The letter of intent a row billed under an exemption refers to: the invoice's own letter,
/// else the customer's letter for that code in force at the invoice date.
void Lettore::lettera(LineaFPA& l, const QString& idIva) {
    // Gets the invoice's own letter by key, or any letter the customer holds for this exemption
    // code, in ascending key order. With `m_kLettera` 0, the first condition can only match a
    // letter whose key is 0, and such a letter still does not count as the invoice's own.
    SqlQuery q(m_db, QStringLiteral("SELECT KLettera, NumProtocollo, DataProtocollo, DataInizio, "
                                    "DataFine, DataRevoca FROM LettereIntento "
                                    "WHERE KLettera = :k OR (IdContoTp = :tp AND IdConto = :c "
                                    "AND IdEsenzione = :e) ORDER BY KLettera"));
    q.bind(QStringLiteral(":k"), m_kLettera)
        .bind(QStringLiteral(":tp"), m_idClienteTp)
        .bind(QStringLiteral(":c"), m_d.idCliente)
        .bind(QStringLiteral(":e"), idIva)
        .exec();
    while (q.next()) {
        const QDate da = q.date(QStringLiteral("DataInizio"));
        const QDate a = q.date(QStringLiteral("DataFine"));
        const QDate revoca = q.date(QStringLiteral("DataRevoca"));
        const bool propria = m_kLettera != 0 && q.integer(QStringLiteral("KLettera")) == m_kLettera;
        // Start and end dates are inclusive, and missing dates leave that side open. A revocation
        // takes effect on its own day, so an invoice dated on the revocation day is not covered.
        const bool inVigore = (!da.isValid() || da <= m_d.data) &&
                              (!a.isValid() || m_d.data <= a) &&
                              (!revoca.isValid() || m_d.data < revoca);
        // The invoice's own letter wins and ends the scan, even if it is not in force. Otherwise
        // the first letter in force is kept, because the protocol is then no longer empty. If that
        // letter's trimmed protocol is empty, a later letter in force can still replace it.
        if (propria || (l.intentoProtocollo.isEmpty() && inVigore)) {
            l.intentoProtocollo = q.text(QStringLiteral("NumProtocollo")).trimmed();
            l.intentoData = q.date(QStringLiteral("DataProtocollo"));
            if (propria)
                return;
        }
    }
}

void Lettore::righe(const RisultatoTotali& r) {
    // Row types are resolved for the same table set (1) that `leggi` passes to the totals engine.
    const int kind = tabelleTotali(1)->tipoDocumentoRighe;
    // The setting multiplies the stored percentages, and a positive product is a markup. With a
    // setting of -1, a stored 10 gives -10 and is written as SC 10.00; a stored -5 gives 5 and is
    // written as MG 5.00.
    const int segnoSconti = HostSettings(m_host.config()).discountSign();
    const Decimal segno(m_segno);
    SqlQuery q(m_db, QStringLiteral("SELECT NumOrdine, TipoRigo, IdIva, Descrizione, Note01, "
                                    "Note02, IdUM, Quantita, Prezzo, Sconto1, Sconto2, Sconto3, "
                                    "Sconto4, Sconto5, ImportoNetto FROM FattureCliRighe "
                                    "WHERE KFattCliT = :k ORDER BY NumOrdine"));
    q.bind(QStringLiteral(":k"), m_k).exec();
    // Rows are collected first and emitted in a second pass, because lines without value need a
    // rate that may only be known from a later row.
    struct Letta {
        LineaFPA linea;
        bool valorizzata;
        QString resto; // the text past the line's length
    };
    QList<Letta> lette;
    int primaValorizzata = -1;
    while (q.next()) {
        const int tipoRigo = q.integer(QStringLiteral("TipoRigo"));
        const auto tipo = m_masters.rowTypes().TRGetTipoRigo(tipoRigo, kind);
        // The row is dropped from the lines, and the refusal goes into the problem list.
        if (tipo && tipo->omaggio()) {
            m_d.problemi << QStringLiteral("%1: il rigo %2 è un omaggio; le fatture con "
                                           "omaggi non si esportano in questa versione")
                                .arg(m_d.documento)
                                .arg(q.integer(QStringLiteral("NumOrdine")));
            continue;
        }
        // The description and any non-empty notes are joined by single spaces, with inner
        // whitespace collapsed.
        QStringList parti{q.text(QStringLiteral("Descrizione")).simplified()};
        for (const char* n : {"Note01", "Note02"}) {
            const QString nota = q.text(QString::fromLatin1(n)).simplified();
            if (!nota.isEmpty())
                parti << nota;
        }
        const QString intero =
            testo(parti.join(QLatin1Char(' ')).trimmed(), QStringLiteral("descrizione di un rigo"));
        Letta l;
        // The first `kLunghezzaDescrizione` characters go on the row's own line; the remainder
        // becomes follow-up lines in the second pass. An empty description becomes "." so the
        // element always has text.
        l.linea.descrizione = intero.left(kLunghezzaDescrizione);
        l.resto = intero.mid(kLunghezzaDescrizione);
        if (l.linea.descrizione.isEmpty())
            l.linea.descrizione = QStringLiteral(".");
        // A row type that cannot be resolved makes the row a text-only line with no amounts.
        l.valorizzata = tipo && tipo->valorizzato() && !tipo->IgnoraImporto;
        if (l.valorizzata) {
            LineaFPA& x = l.linea;
            const QString idIva = q.text(QStringLiteral("IdIva"));
            const CodiceIva& iva = codiceIva(idIva);
            x.aliquota = iva.aliquota;
            // A nature is written only with a zero rate; a code with a rate drops any stored
            // nature.
            x.natura = iva.aliquota.isZero() ? iva.natura : QString();
            if (iva.lettera || x.natura == QLatin1String("N3.5"))
                lettera(x, idIva);
            // The line total is the stored net amount as saved, not a recomputation.
            x.prezzoTotale = q.decimal(QStringLiteral("ImportoNetto")) * segno;
            x.unitaMisura = q.text(QStringLiteral("IdUM")).trimmed();
            const Decimal quantita = q.decimal(QStringLiteral("Quantita"));
            const Decimal prezzo = q.decimal(QStringLiteral("Prezzo")) * segno;
            if (quantita.isZero()) {
                // An amount without quantity (an expense recovery): the amount is the price.
                x.prezzoUnitario = x.prezzoTotale;
                x.unitaMisura.clear();
            } else {
                x.conQuantita = true;
                x.quantita = quantita;
                std::array<Decimal, 5> perc{};
                for (int i = 0; i < 5; ++i) {
                    // Each percentage is rounded to two decimals. Zero percentages are not
                    // written, but all five still go through the discount chain below.
                    perc[i] = q.decimal(QStringLiteral("Sconto%1").arg(i + 1)).rounded(2);
                    const Decimal e = perc[i] * Decimal(segnoSconti);
                    if (!e.isZero())
                        x.sconti.append({e > Decimal(), e.abs()});
                }
                // The stored price, quantity and discounts are cross-checked against the stored
                // net, with a tolerance of one cent. Say the chain gives 27.00 for quantity 3: a
                // stored 27.00 keeps the price and discounts, while a stored 26.50 drops the
                // discounts and sets the unit price to 26.50 / 3 = 8.83333333.
                const Decimal calcolato =
                    KRound(applyDiscountChain(prezzo * quantita, perc, segnoSconti), 2);
                x.prezzoUnitario = prezzo;
                // An amount edited by hand: the unit price net of discounts keeps the line
                // consistent with its total.
                if ((calcolato - x.prezzoTotale).abs() > Decimal::fromString(u"0.01")) {
                    x.sconti.clear();
                    x.prezzoUnitario = x.prezzoTotale.divide(quantita, 8);
                }
            }
            // This is an index into `lette`, not into the final lines, which also include
            // follow-ups.
            if (primaValorizzata < 0)
                primaValorizzata = int(lette.size());
        }
        lette.append(l);
    }
    // Lines without value take the rate (or nature) of the first valued row, else of the
    // summary's first entry.
    Decimal aliquota;
    QString natura;
    if (primaValorizzata >= 0) {
        aliquota = lette[primaValorizzata].linea.aliquota;
        natura = lette[primaValorizzata].linea.natura;
    } else if (!r.Iva.isEmpty()) {
        const CodiceIva& iva = codiceIva(r.Iva.first().IdIva);
        aliquota = iva.aliquota;
        natura = iva.aliquota.isZero() ? iva.natura : QString();
    }
    for (const Letta& l : lette) {
        LineaFPA linea = l.linea;
        if (!l.valorizzata) {
            linea.aliquota = aliquota;
            linea.natura = natura;
        }
        m_d.linee.append(linea);
        // Follow-ups carry the parent's rate and nature but no amounts, so they add nothing to the
        // per-rate sums in `riepilogo`. A text 2.5 times the length gives the line plus two
        // follow-ups.
        for (QString resto = l.resto; !resto.isEmpty(); resto = resto.mid(kLunghezzaDescrizione)) {
            LineaFPA seguito;
            seguito.descrizione = resto.left(kLunghezzaDescrizione);
            seguito.aliquota = linea.aliquota;
            seguito.natura = linea.natura;
            m_d.linee.append(seguito);
        }
    }
}

// Merges the engine's VAT entries into one summary per rate and nature. It then adds expense lines
// and one balancing line per summary, so the lines match the totals.
void Lettore::riepilogo(const RisultatoTotali& r) {
    const Decimal segno(m_segno);
    QHash<QString, int> indice;
    Decimal soggettoBollo;
    int principale = -1;
    for (int i = 0; i < r.Iva.size(); ++i) {
        const IvaTotali& e = r.Iva.at(i);
        // The main entry is the one with the largest taxable amount, skipping entries with
        // `FlOmaggio` 2. On a tie the earlier entry stays.
        if (e.FlOmaggio != 2 && (principale < 0 || e.Imponibile > r.Iva.at(principale).Imponibile))
            principale = i;
        const CodiceIva& iva = codiceIva(e.IdIva);
        // The stamp base adds up the taxable amounts of every code flagged for the stamp, whatever
        // its rate.
        if (iva.bollo)
            soggettoBollo += e.Imponibile;
        const QString natura = iva.aliquota.isZero() ? iva.natura : QString();
        const QString chiave = chiaveAliquota(iva.aliquota, natura);
        if (!indice.contains(chiave)) {
            RiepilogoFPA n;
            n.aliquota = iva.aliquota;
            n.natura = natura;
            if (!iva.aliquota.isZero())
                n.esigibilita = m_d.scissionePagamenti ? QStringLiteral("S") : QStringLiteral("I");
            indice.insert(chiave, int(m_d.riepilogo.size()));
            m_d.riepilogo.append(n);
        }
        RiepilogoFPA& x = m_d.riepilogo[indice.value(chiave)];
        x.imponibile += e.Imponibile * segno;
        x.imposta += e.ImportoIva * segno;
        // The group's legal reference is taken from the first code in the group that has a nature.
        if (x.riferimentoNormativo.isEmpty() && !natura.isEmpty())
            x.riferimentoNormativo =
                testo(iva.rifNormativo, QStringLiteral("riferimento normativo"));
    }
    // The sign is applied first, so a credit note stored negative is compared by its positive
    // base.
    if ((soggettoBollo * segno) > sogliaBolloVirtuale()) {
        m_d.bollo = true;
        m_d.importoBollo = importoBolloVirtuale();
    }
    // The head's expenses are lines of their own, on the entry the engine charged them to.
    static const char* const spese[] = {"Spese di trasporto", "Spese di imballo",
                                        "Spese varie e d'incasso"};
    // Each non-zero head expense becomes a line at the main entry's rate and nature. With no main
    // entry, the expenses are left out.
    for (int i = 0; i < 3; ++i) {
        if (r.Spese[i].isZero() || principale < 0)
            continue;
        const CodiceIva& iva = codiceIva(r.Iva.at(principale).IdIva);
        LineaFPA l;
        l.descrizione = QString::fromUtf8(spese[i]);
        l.prezzoUnitario = l.prezzoTotale = r.Spese[i] * segno;
        l.aliquota = iva.aliquota;
        l.natura = iva.aliquota.isZero() ? iva.natura : QString();
        m_d.linee.append(l);
    }
    // Head discounts: one line per rate and nature, so that each rate's lines add up to the
    // taxable amount of the totals to the cent (spreading them would round every line).
    for (const RiepilogoFPA& x : m_d.riepilogo) {
        // This runs after the row lines and expense lines exist, so both count toward the sum. For
        // example, a 22% summary with taxable 90.00 against lines totalling 100.00 gets a -10.00
        // "Sconto in testata" line.
        Decimal righe;
        for (const LineaFPA& l : m_d.linee) {
            if (chiaveAliquota(l.aliquota, l.natura) == chiaveAliquota(x.aliquota, x.natura))
                righe += l.prezzoTotale;
        }
        const Decimal differenza = x.imponibile - righe;
        if (differenza.isZero())
            continue;
        LineaFPA l;
        l.descrizione = differenza.isNegative() ? QStringLiteral("Sconto in testata")
                                                : QStringLiteral("Maggiorazione in testata");
        l.prezzoUnitario = l.prezzoTotale = differenza;
        l.aliquota = x.aliquota;
        l.natura = x.natura;
        m_d.linee.append(l);
    }
}

void Lettore::pagamento(const RisultatoTotali& r) {
    // With no instalments, no payment data is produced at all.
    if (r.Rate.isEmpty())
        return;
    const Decimal segno(m_segno);
    // A single instalment gives TP02; two or more give TP01.
    m_d.condizioniPagamento = r.Rate.size() == 1 ? QStringLiteral("TP02") : QStringLiteral("TP01");
    QString iban;
    // The IBAN is read from the chart-of-accounts entry of type SC named on the head. It is
    // written only on MP05 instalments.
    if (!m_idContoBonifici.isEmpty()) {
        SqlQuery c(m_db, QStringLiteral("SELECT Iban FROM PianoConti "
                                        "WHERE IdContoTp = 'SC' AND IdConto = :c"));
        c.bind(QStringLiteral(":c"), m_idContoBonifici).exec();
        if (c.next())
            iban = c.text(QStringLiteral("Iban")).remove(QLatin1Char(' ')).toUpper();
    }
    // With split payment the public body pays the VAT to the treasury: the instalments are the
    // taxable part, shared as the whole instalments are, the last taking the rounding.
    const Decimal imponibile = r.TotaleImponibile;
    Decimal assegnato;
    for (int i = 0; i < r.Rate.size(); ++i) {
        const RataTotali& rt = r.Rate.at(i);
        RataFPA x;
        SqlQuery t(m_db, QStringLiteral("SELECT FlTipoPagamento, ModalitaPagamento FROM "
                                        "TipiMovimento WHERE IdTipoMovimento = :t"));
        t.bind(QStringLiteral(":t"), rt.IdTipoMovimento).exec();
        QString tipo;
        if (t.next()) {
            x.modalita = t.text(QStringLiteral("ModalitaPagamento")).trimmed().toUpper();
            tipo = t.text(QStringLiteral("FlTipoPagamento")).trimmed().toUpper();
        }
        // When the movement type sets no modality, one is derived from its payment flag: CO gives
        // MP01, RB gives MP12, anything else or a missing type gives MP05.
        if (x.modalita.isEmpty()) {
            x.modalita = tipo == QLatin1String("CO")   ? QStringLiteral("MP01")
                         : tipo == QLatin1String("RB") ? QStringLiteral("MP12")
                                                       : QStringLiteral("MP05");
        }
        if (x.modalita == QLatin1String("MP05"))
            x.iban = iban;
        x.scadenza = rt.DataScad;
        Decimal importo = rt.Rata;
        // Each instalment is scaled by taxable/total, and the last takes the remainder. With total
        // 122, taxable 100 and instalments 40.67, 40.67, 40.66, the result is 33.34, 33.34 and 100
        // - 66.68 = 33.32. A zero total skips the scaling and avoids dividing by zero.
        if (m_d.scissionePagamenti && !r.TotaleDocumento.isZero()) {
            importo = i + 1 == r.Rate.size()
                          ? imponibile - assegnato
                          : KRound((rt.Rata * imponibile).divide(r.TotaleDocumento, 12), 2);
            assegnato += importo;
        }
        // The sign is applied after the split, so the remainder arithmetic is done on the stored
        // amounts.
        x.importo = importo * segno;
        m_d.rate.append(x);
    }
}

} // namespace

// Each call builds a fresh reader, so caches and problems never carry over from one invoice to the
// next.
DatiFatturaPA leggiFatturaPA(Host& host, int kFattCliT) {
    Lettore l(host, kFattCliT);
    return l.leggi();
}

} // namespace arv
