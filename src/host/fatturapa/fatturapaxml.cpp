// The electronic invoice's XML, written by Qt's stream writer (which escapes every text). Only
// the root element is in the format's namespace: the schema's local elements are unqualified.

#include "fatturapa.h"
#include "platform/error.h"

#include <QXmlStreamWriter>

namespace arv {

namespace {

// Declared with the prefix "p" and used only for the root element; all children are written
// without a namespace.
const QString kNamespace =
    QStringLiteral("http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2");

/// A number with a decimal point and from `minimo` to `massimo` decimals (trailing zeros past
/// `minimo` dropped): "1.50", "12.3456".
QString numero(const Decimal& d, int minimo, int massimo) {
    // Relies on `Decimal::toString` using a point as the separator. With limits (2, 8), 1.5 prints
    // as "1.50000000" and is trimmed to "1.50"; 12.3456 becomes "12.3456". A result with no point
    // is returned untouched.
    QString s = d.toString(massimo);
    const int punto = int(s.indexOf(QLatin1Char('.')));
    if (punto < 0)
        return s;
    int fine = int(s.size());
    while (fine - punto - 1 > minimo && s.at(fine - 1) == QLatin1Char('0'))
        --fine;
    return s.left(fine);
}

// Totals, taxable amounts, tax and instalments always use exactly two decimals.
QString importo(const Decimal& d) {
    return d.toString(2);
}

// An invalid date gives an empty string. Optional dates are therefore checked with `isValid`
// before they are written; the document date is not checked.
QString data(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Writes into the caller's byte array with indentation. Every `apri` must be matched by a
// `chiudi`, since the nesting comes only from the order of calls.
class Scrittore {
public:
    explicit Scrittore(QByteArray* out) : w(out) { w.setAutoFormatting(true); }

    void campo(const QString& nome, const QString& valore) { w.writeTextElement(nome, valore); }
    // `campo` writes even an empty value as an empty element; `campoSe` leaves the element out.
    void campoSe(const QString& nome, const QString& valore) {
        if (!valore.isEmpty())
            w.writeTextElement(nome, valore);
    }
    void apri(const QString& nome) { w.writeStartElement(nome); }
    void chiudi() { w.writeEndElement(); }

    void idFiscale(const QString& paese, const QString& codice) {
        apri(QStringLiteral("IdFiscaleIVA"));
        campo(QStringLiteral("IdPaese"), paese);
        campo(QStringLiteral("IdCodice"), codice);
        chiudi();
    }
    // The street number and the province are optional. The address, postcode, town and country are
    // always written, even when empty.
    void sede(const SoggettoFPA& s) {
        apri(QStringLiteral("Sede"));
        campo(QStringLiteral("Indirizzo"), s.indirizzo);
        campoSe(QStringLiteral("NumeroCivico"), s.numeroCivico);
        campo(QStringLiteral("CAP"), s.cap);
        campo(QStringLiteral("Comune"), s.comune);
        campoSe(QStringLiteral("Provincia"), s.provincia);
        campo(QStringLiteral("Nazione"), s.nazione);
        chiudi();
    }

    QXmlStreamWriter w;
};

void testata(Scrittore& x, const DatiFatturaPA& d, const QString& progressivo) {
    x.apri(QStringLiteral("FatturaElettronicaHeader"));
    x.apri(QStringLiteral("DatiTrasmissione"));
    x.apri(QStringLiteral("IdTrasmittente"));
    x.campo(QStringLiteral("IdPaese"), d.paeseTrasmittente);
    x.campo(QStringLiteral("IdCodice"), d.codiceTrasmittente);
    x.chiudi();
    x.campo(QStringLiteral("ProgressivoInvio"), progressivo);
    x.campo(QStringLiteral("FormatoTrasmissione"), d.formato);
    x.campo(QStringLiteral("CodiceDestinatario"), d.codiceDestinatario);
    x.campoSe(QStringLiteral("PECDestinatario"), d.pecDestinatario);
    x.chiudi();

    const SoggettoFPA& c = d.cedente;
    x.apri(QStringLiteral("CedentePrestatore"));
    x.apri(QStringLiteral("DatiAnagrafici"));
    // The company's fiscal id is always written. The customer's is written only when it has a VAT
    // number.
    x.idFiscale(c.paese, c.partitaIva);
    x.campoSe(QStringLiteral("CodiceFiscale"), c.codiceFiscale);
    x.apri(QStringLiteral("Anagrafica"));
    x.campo(QStringLiteral("Denominazione"), c.denominazione);
    x.chiudi();
    x.campo(QStringLiteral("RegimeFiscale"), d.regimeFiscale);
    x.chiudi();
    x.sede(c);
    // The REA block exists only when an office is configured. Inside it, the capital is written
    // only if it parsed, and the liquidation state always has a value.
    if (!d.ufficioRea.isEmpty()) {
        x.apri(QStringLiteral("IscrizioneREA"));
        x.campo(QStringLiteral("Ufficio"), d.ufficioRea);
        x.campo(QStringLiteral("NumeroREA"), d.numeroRea);
        if (d.conCapitaleSociale)
            x.campo(QStringLiteral("CapitaleSociale"), importo(d.capitaleSociale));
        x.campoSe(QStringLiteral("SocioUnico"), d.socioUnico);
        x.campo(QStringLiteral("StatoLiquidazione"), d.statoLiquidazione);
        x.chiudi();
    }
    x.campoSe(QStringLiteral("RiferimentoAmministrazione"), d.riferimentoAmministrazione);
    x.chiudi();

    const SoggettoFPA& k = d.cessionario;
    x.apri(QStringLiteral("CessionarioCommittente"));
    x.apri(QStringLiteral("DatiAnagrafici"));
    if (!k.partitaIva.isEmpty())
        x.idFiscale(k.paese, k.partitaIva);
    x.campoSe(QStringLiteral("CodiceFiscale"), k.codiceFiscale);
    x.apri(QStringLiteral("Anagrafica"));
    x.campo(QStringLiteral("Denominazione"), k.denominazione);
    x.chiudi();
    x.chiudi();
    x.sede(k);
    x.chiudi();
    x.chiudi();
}

void datiGenerali(Scrittore& x, const DatiFatturaPA& d) {
    x.apri(QStringLiteral("DatiGenerali"));
    x.apri(QStringLiteral("DatiGeneraliDocumento"));
    x.campo(QStringLiteral("TipoDocumento"), d.tipoDocumento);
    x.campo(QStringLiteral("Divisa"), d.divisa);
    x.campo(QStringLiteral("Data"), data(d.data));
    x.campo(QStringLiteral("Numero"), d.estremi);
    // The stamp block appears only when `riepilogo` found the stamp base above the threshold.
    if (d.bollo) {
        x.apri(QStringLiteral("DatiBollo"));
        x.campo(QStringLiteral("BolloVirtuale"), QStringLiteral("SI"));
        x.campo(QStringLiteral("ImportoBollo"), importo(d.importoBollo));
        x.chiudi();
    }
    x.campo(QStringLiteral("ImportoTotaleDocumento"), importo(d.totale));
    x.chiudi();
    // CUP and CIG are written only inside the order block, so they need an order number.
    if (!d.ordineAcquisto.isEmpty()) {
        x.apri(QStringLiteral("DatiOrdineAcquisto"));
        x.campo(QStringLiteral("IdDocumento"), d.ordineAcquisto);
        if (d.dataOrdineAcquisto.isValid())
            x.campo(QStringLiteral("Data"), data(d.dataOrdineAcquisto));
        x.campoSe(QStringLiteral("CodiceCUP"), d.cup);
        x.campoSe(QStringLiteral("CodiceCIG"), d.cig);
        x.chiudi();
    }
    if (!d.fatturaCollegata.isEmpty()) {
        x.apri(QStringLiteral("DatiFattureCollegate"));
        x.campo(QStringLiteral("IdDocumento"), d.fatturaCollegata);
        if (d.dataFatturaCollegata.isValid())
            x.campo(QStringLiteral("Data"), data(d.dataFatturaCollegata));
        x.chiudi();
    }
    x.chiudi();
}

void beniServizi(Scrittore& x, const DatiFatturaPA& d) {
    x.apri(QStringLiteral("DatiBeniServizi"));
    // Line numbers come from list position, starting at 1. Lines added by `riepilogo` (expenses
    // and head adjustments) therefore follow the row lines.
    for (int i = 0; i < d.linee.size(); ++i) {
        const LineaFPA& l = d.linee.at(i);
        x.apri(QStringLiteral("DettaglioLinee"));
        x.campo(QStringLiteral("NumeroLinea"), QString::number(i + 1));
        x.campo(QStringLiteral("Descrizione"), l.descrizione);
        // Quantity and unit of measure appear only on lines with a quantity. The unit price is
        // always written, as the amount itself for lines without a quantity.
        if (l.conQuantita) {
            x.campo(QStringLiteral("Quantita"), numero(l.quantita, 2, 8));
            x.campoSe(QStringLiteral("UnitaMisura"), l.unitaMisura);
        }
        x.campo(QStringLiteral("PrezzoUnitario"), numero(l.prezzoUnitario, 2, 8));
        for (const ScontoFPA& s : l.sconti) {
            x.apri(QStringLiteral("ScontoMaggiorazione"));
            x.campo(QStringLiteral("Tipo"),
                    s.maggiorazione ? QStringLiteral("MG") : QStringLiteral("SC"));
            // Percentages and rates use two decimals; unit prices and totals use two to eight.
            x.campo(QStringLiteral("Percentuale"), s.percentuale.toString(2));
            x.chiudi();
        }
        x.campo(QStringLiteral("PrezzoTotale"), numero(l.prezzoTotale, 2, 8));
        x.campo(QStringLiteral("AliquotaIVA"), l.aliquota.toString(2));
        x.campoSe(QStringLiteral("Natura"), l.natura);
        // A letter of intent goes out as an INTENTO entry carrying its protocol and, if valid, its
        // date.
        if (!l.intentoProtocollo.isEmpty()) {
            x.apri(QStringLiteral("AltriDatiGestionali"));
            x.campo(QStringLiteral("TipoDato"), QStringLiteral("INTENTO"));
            x.campo(QStringLiteral("RiferimentoTesto"), l.intentoProtocollo);
            if (l.intentoData.isValid())
                x.campo(QStringLiteral("RiferimentoData"), data(l.intentoData));
            x.chiudi();
        }
        x.chiudi();
    }
    for (const RiepilogoFPA& r : d.riepilogo) {
        x.apri(QStringLiteral("DatiRiepilogo"));
        x.campo(QStringLiteral("AliquotaIVA"), r.aliquota.toString(2));
        x.campoSe(QStringLiteral("Natura"), r.natura);
        x.campo(QStringLiteral("ImponibileImporto"), importo(r.imponibile));
        x.campo(QStringLiteral("Imposta"), importo(r.imposta));
        x.campoSe(QStringLiteral("EsigibilitaIVA"), r.esigibilita);
        x.campoSe(QStringLiteral("RiferimentoNormativo"), r.riferimentoNormativo);
        x.chiudi();
    }
    x.chiudi();
}

void pagamento(Scrittore& x, const DatiFatturaPA& d) {
    // With no instalments, the whole `DatiPagamento` block is left out.
    if (d.rate.isEmpty())
        return;
    x.apri(QStringLiteral("DatiPagamento"));
    x.campo(QStringLiteral("CondizioniPagamento"), d.condizioniPagamento);
    for (const RataFPA& r : d.rate) {
        x.apri(QStringLiteral("DettaglioPagamento"));
        x.campo(QStringLiteral("ModalitaPagamento"), r.modalita);
        if (r.scadenza.isValid())
            x.campo(QStringLiteral("DataScadenzaPagamento"), data(r.scadenza));
        x.campo(QStringLiteral("ImportoPagamento"), importo(r.importo));
        x.campoSe(QStringLiteral("IBAN"), r.iban);
        x.chiudi();
    }
    x.chiudi();
}

} // namespace

// Writes the header and then the body in a fixed order: general data, goods and services, then
// payment. The last two `chiudi` calls close the body and the root element.
QByteArray xmlFatturaPA(const DatiFatturaPA& d, const QString& progressivo) {
    QByteArray out;
    Scrittore x(&out);
    x.w.writeStartDocument(QStringLiteral("1.0"));
    x.w.writeNamespace(kNamespace, QStringLiteral("p"));
    x.w.writeStartElement(kNamespace, QStringLiteral("FatturaElettronica"));
    x.w.writeAttribute(QStringLiteral("versione"), d.formato);
    testata(x, d, progressivo);
    x.apri(QStringLiteral("FatturaElettronicaBody"));
    datiGenerali(x, d);
    beniServizi(x, d);
    pagamento(x, d);
    x.chiudi();
    x.chiudi();
    x.w.writeEndDocument();
    return out;
}

QString codiceProgressivoFPA(qint64 n) {
    static const QString cifre = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Numbers 1 to 99999 become five zero-padded digits, so 42 gives "00042".
    if (n >= 1 && n <= 99999)
        return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
    // Past 99999: a letter, then four characters of 36, so the codes never meet the numbers.
    qint64 k = n - 100000;
    // 26 letters times 36^4 gives 43,670,016 codes past 99999. Zero, negative values and anything
    // beyond that range throw.
    const qint64 perLettera = 36LL * 36 * 36 * 36;
    if (n < 1 || k >= 26 * perLettera)
        throw Error(QStringLiteral("Progressivo dei file delle fatture elettroniche esaurito"));
    QString out(5, QLatin1Char('0'));
    // Counting starts at 100000, which is k = 0 and gives "A0000". 100036 gives "A0010", and
    // 100000 + 36^4 gives "B0000". The four trailing characters are base-36 digits filled from the
    // right.
    out[0] = QChar(u'A' + char16_t(k / perLettera));
    k %= perLettera;
    for (int i = 4; i >= 1; --i) {
        out[i] = cifre.at(int(k % 36));
        k /= 36;
    }
    return out;
}

} // namespace arv
