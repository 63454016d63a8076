// The checks before an electronic invoice is written: what the exchange system would refuse,
// said in words that name the document and the datum to fix.

#include "fatturapa.h"
#include "host/masters/mastertables.h"
#include "host/masters/taxcodes.h"

#include <QHash>
#include <QRegularExpression>

namespace arv {

namespace {

// Anchors the whole pattern and wraps it in a non-capturing group, so an alternation such as "A|B"
// must still cover the full value. A new QRegularExpression is built on each call.
bool corrisponde(const QString& pattern, const QString& value) {
    return QRegularExpression(QStringLiteral("^(?:") + pattern + QStringLiteral(")$"))
        .match(value)
        .hasMatch();
}

// Collects the problems of one invoice. It starts from those found while reading, then esegui runs
// the company, customer, document and line checks in that order and returns them all. No check
// stops at the first problem.
class Controlli {
public:
    // m_problemi copies the reading problems, so they come first in the list returned.
    explicit Controlli(const DatiFatturaPA& d) : m_d(d), m_problemi(d.problemi) {}

    QStringList esegui();

private:
    // Every message is prefixed with the document's name, e.g. "Fattura 12/2026: manca la data del
    // documento".
    void problema(const QString& testo) {
        m_problemi << m_d.documento + QStringLiteral(": ") + testo;
    }
    // Compares the QString size. A 61-character address against 60 gives "indirizzo della ditta
    // troppo lungo (61 caratteri, al massimo 60)". Empty values always pass, since presence is
    // checked separately.
    void lunghezza(const QString& valore, int massimo, const QString& campo) {
        if (valore.size() > massimo)
            problema(QStringLiteral("%1 troppo lungo (%2 caratteri, al massimo %3)")
                         .arg(campo)
                         .arg(valore.size())
                         .arg(massimo));
    }
    void sede(const SoggettoFPA& s, const QString& di);
    void ditta();
    void cliente();
    void documento();
    void linee();

    const DatiFatturaPA& m_d;
    QStringList m_problemi;
};

QStringList Controlli::esegui() {
    ditta();
    cliente();
    documento();
    linee();
    return m_problemi;
}

// Used for both company and customer; `di` completes each message ("della ditta", "del cliente
// C00012"). The country must be two capital letters. CAP and province are checked only for IT, and
// an empty province passes.
void Controlli::sede(const SoggettoFPA& s, const QString& di) {
    if (s.indirizzo.isEmpty())
        problema(QStringLiteral("manca l'indirizzo %1").arg(di));
    lunghezza(s.indirizzo, 60, QStringLiteral("indirizzo %1").arg(di));
    lunghezza(s.numeroCivico, 8, QStringLiteral("numero civico %1").arg(di));
    if (s.comune.isEmpty())
        problema(QStringLiteral("manca la località %1").arg(di));
    lunghezza(s.comune, 60, QStringLiteral("località %1").arg(di));
    if (!corrisponde(QStringLiteral("[A-Z]{2}"), s.nazione))
        problema(QStringLiteral("nazione %1 non valida: «%2» (codice ISO di 2 lettere)")
                     .arg(di, s.nazione));
    if (s.nazione == QLatin1String("IT")) {
        if (!corrisponde(QStringLiteral("[0-9]{5}"), s.cap))
            problema(QStringLiteral("CAP %1 non valido: «%2» (5 cifre)").arg(di, s.cap));
        if (!s.provincia.isEmpty() && !corrisponde(QStringLiteral("[A-Z]{2}"), s.provincia))
            problema(
                QStringLiteral("provincia %1 non valida: «%2» (2 lettere)").arg(di, s.provincia));
    }
}

void Controlli::ditta() {
    const SoggettoFPA& s = m_d.cedente;
    const QString di = QStringLiteral("della ditta");
    // The VAT number goes through isValidPartitaIva only when its country is IT; a foreign one
    // only has to be present.
    if (s.partitaIva.isEmpty())
        problema(QStringLiteral("manca la partita IVA della ditta"));
    else if (s.paese == QLatin1String("IT") && !isValidPartitaIva(s.partitaIva))
        problema(QStringLiteral("partita IVA della ditta non valida: %1").arg(s.partitaIva));
    // The fiscal code, when given, must be 11 to 16 capital letters or digits.
    if (!s.codiceFiscale.isEmpty() &&
        !corrisponde(QStringLiteral("[A-Z0-9]{11,16}"), s.codiceFiscale))
        problema(QStringLiteral("codice fiscale della ditta non valido: %1").arg(s.codiceFiscale));
    if (s.denominazione.isEmpty())
        problema(QStringLiteral("manca la ragione sociale della ditta"));
    lunghezza(s.denominazione, 80, QStringLiteral("ragione sociale della ditta"));
    // Accepts RF01..RF19 and then rejects RF03 alone: "RF03" and "RF20" fail, while "RF19" passes.
    static const QRegularExpression regime(QStringLiteral("^RF(0[1-9]|1[0-9])$"));
    if (m_d.regimeFiscale.isEmpty())
        problema(QStringLiteral("manca il regime fiscale della ditta (RF01..RF19)"));
    else if (!regime.match(m_d.regimeFiscale).hasMatch() ||
             m_d.regimeFiscale == QLatin1String("RF03"))
        problema(
            QStringLiteral("regime fiscale della ditta non valido: %1").arg(m_d.regimeFiscale));
    sede(s, di);
    // REA data are checked only when the office or the number is given. Then the liquidation state
    // must be LS or LN, so an empty one fails, while an empty sole-shareholder field passes.
    if (!m_d.ufficioRea.isEmpty() || !m_d.numeroRea.isEmpty()) {
        if (!corrisponde(QStringLiteral("[A-Z]{2}"), m_d.ufficioRea))
            problema(QStringLiteral("ufficio REA della ditta non valido: «%1» (sigla della "
                                    "provincia)")
                         .arg(m_d.ufficioRea));
        if (m_d.numeroRea.isEmpty())
            problema(QStringLiteral("manca il numero REA della ditta"));
        lunghezza(m_d.numeroRea, 20, QStringLiteral("numero REA della ditta"));
        if (!m_d.socioUnico.isEmpty() && m_d.socioUnico != QLatin1String("SU") &&
            m_d.socioUnico != QLatin1String("SM"))
            problema(QStringLiteral("socio unico della ditta non valido: %1 (SU o SM)")
                         .arg(m_d.socioUnico));
        if (m_d.statoLiquidazione != QLatin1String("LS") &&
            m_d.statoLiquidazione != QLatin1String("LN"))
            problema(QStringLiteral("stato di liquidazione della ditta non valido: %1 (LS o LN)")
                         .arg(m_d.statoLiquidazione));
    }
    // Always checked: the country must be two capital letters and the code 1..28 letters or
    // digits. The message shows them joined, e.g. "IT01234567890".
    if (!corrisponde(QStringLiteral("[A-Z]{2}"), m_d.paeseTrasmittente) ||
        !corrisponde(QStringLiteral("[A-Za-z0-9]{1,28}"), m_d.codiceTrasmittente))
        problema(QStringLiteral("trasmittente non valido: %1%2")
                     .arg(m_d.paeseTrasmittente, m_d.codiceTrasmittente));
}

void Controlli::cliente() {
    const SoggettoFPA& s = m_d.cessionario;
    const QString cliente = QStringLiteral("cliente %1").arg(m_d.idCliente);
    if (s.denominazione.isEmpty() && s.nazione.isEmpty())
        return; // not found: said while reading
    // Either identifier is enough.
    if (s.partitaIva.isEmpty() && s.codiceFiscale.isEmpty())
        problema(QStringLiteral("%1 senza partita IVA né codice fiscale").arg(cliente));
    if (!s.partitaIva.isEmpty() && s.paese == QLatin1String("IT") &&
        !isValidPartitaIva(s.partitaIva))
        problema(QStringLiteral("partita IVA del %1 non valida: %2").arg(cliente, s.partitaIva));
    lunghezza(s.partitaIva, 28, QStringLiteral("partita IVA del %1").arg(cliente));
    if (!s.codiceFiscale.isEmpty() &&
        !corrisponde(QStringLiteral("[A-Z0-9]{11,16}"), s.codiceFiscale))
        problema(
            QStringLiteral("codice fiscale del %1 non valido: %2").arg(cliente, s.codiceFiscale));
    if (s.denominazione.isEmpty())
        problema(QStringLiteral("manca la ragione sociale del %1").arg(cliente));
    lunghezza(s.denominazione, 80, QStringLiteral("ragione sociale del %1").arg(cliente));
    sede(s, QStringLiteral("del %1").arg(cliente));
    const QString& codice = m_d.codiceDestinatario;
    // A public body needs a six-character office code and any other customer a seven-character
    // one, so an empty code fails in both cases.
    if (m_d.pubblicaAmministrazione) {
        if (codice.isEmpty())
            problema(QStringLiteral("il %1 è una pubblica amministrazione senza codice univoco "
                                    "dell'ufficio (codice destinatario SdI)")
                         .arg(cliente));
        else if (!corrisponde(QStringLiteral("[A-Z0-9]{6}"), codice))
            problema(QStringLiteral("codice destinatario SdI del %1 non valido: «%2» (6 lettere "
                                    "maiuscole e cifre per una pubblica amministrazione)")
                         .arg(cliente, codice));
    } else if (!corrisponde(QStringLiteral("[A-Z0-9]{7}"), codice)) {
        problema(QStringLiteral("codice destinatario SdI del %1 non valido: «%2» (7 lettere "
                                "maiuscole e cifre)")
                     .arg(cliente, codice));
    }
    // The PEC is optional. When given, it must be a valid address of at most 256 characters.
    if (!m_d.pecDestinatario.isEmpty() &&
        (!isValidEmail(m_d.pecDestinatario) || m_d.pecDestinatario.size() > 256))
        problema(QStringLiteral("PEC del %1 non valida: %2").arg(cliente, m_d.pecDestinatario));
    lunghezza(m_d.riferimentoAmministrazione, 20,
              QStringLiteral("riferimento amministrazione del %1").arg(cliente));
}

void Controlli::documento() {
    // The currency is compared exactly, so an empty one is refused too, with an empty name in the
    // message.
    if (m_d.divisa != QLatin1String("EUR"))
        problema(
            QStringLiteral("la fattura è in %1: si esportano solo fatture in EUR").arg(m_d.divisa));
    if (!m_d.data.isValid())
        problema(QStringLiteral("manca la data del documento"));
    lunghezza(m_d.estremi, 20, QStringLiteral("numero del documento"));
    lunghezza(m_d.ordineAcquisto, 20, QStringLiteral("numero dell'ordine"));
    const bool ordine = !m_d.ordineAcquisto.isEmpty();
    // CIG, CUP and order date all depend on the order number. Any of them without it gives a
    // single problem.
    if (!ordine && (!m_d.cig.isEmpty() || !m_d.cup.isEmpty() || m_d.dataOrdineAcquisto.isValid()))
        problema(QStringLiteral("CIG, CUP e data dell'ordine richiedono il numero dell'ordine"));
    if (!m_d.cig.isEmpty() && !corrisponde(QStringLiteral("[A-Za-z0-9]{1,15}"), m_d.cig))
        problema(
            QStringLiteral("CIG non valido: «%1» (al massimo 15 lettere e cifre)").arg(m_d.cig));
    if (!m_d.cup.isEmpty() && !corrisponde(QStringLiteral("[A-Za-z0-9]{1,15}"), m_d.cup))
        problema(
            QStringLiteral("CUP non valido: «%1» (al massimo 15 lettere e cifre)").arg(m_d.cup));
    // Exact Decimal comparison: one cent apart (122,00 against 122,01) already refuses the file.
    if (m_d.totale != m_d.totaleRegistrato)
        problema(QStringLiteral("il totale calcolato (%1) non corrisponde al totale registrato "
                                "(%2): salvare di nuovo la fattura")
                     .arg(m_d.totale.toItalian(2), m_d.totaleRegistrato.toItalian(2)));
    // Only IBANs that are present are checked: two letters, two digits, then 11 to 30 letters or
    // digits.
    for (const RataFPA& r : m_d.rate) {
        if (r.modalita == QLatin1String("MP05") && r.iban.isEmpty())
            continue; // a transfer may leave the bank to the customer's own instructions
        if (!r.iban.isEmpty() &&
            !corrisponde(QStringLiteral("[a-zA-Z]{2}[0-9]{2}[a-zA-Z0-9]{11,30}"), r.iban))
            problema(QStringLiteral("IBAN del conto bonifici non valido: %1").arg(r.iban));
    }
}

void Controlli::linee() {
    // Execution continues with no rows, so the summary checks below can add further problems.
    if (m_d.linee.isEmpty())
        problema(QStringLiteral("la fattura non ha righe"));
    // Line amounts are summed by rate and nature. The key is the rate's two-decimal text, '|',
    // then the nature: a 22% line gives "22.00|" and a zero-rate N2.2 line gives "0.00|N2.2".
    QHash<QString, Decimal> perAliquota;
    QStringList natureSegnalate;
    for (int i = 0; i < m_d.linee.size(); ++i) {
        const LineaFPA& l = m_d.linee.at(i);
        const QString chiave = l.aliquota.toString(2) + QLatin1Char('|') + l.natura;
        perAliquota[chiave] += l.prezzoTotale;
        if (l.aliquota.isZero()) {
            QString errore;
            if (l.natura.isEmpty())
                errore = QStringLiteral("una riga ad aliquota 0 senza natura: indicarla nel "
                                        "codice IVA");
            else if (!naturaAmmessa(l.natura))
                errore = QStringLiteral("natura %1 non più ammessa: indicare il sottocodice nel "
                                        "codice IVA (N2.2, N3.5, N6.1...)")
                             .arg(l.natura);
            // natureSegnalate keeps each nature message once per invoice, so twenty rate-0 lines
            // without nature give one problem.
            if (!errore.isEmpty() && !natureSegnalate.contains(errore)) {
                natureSegnalate << errore;
                problema(errore);
            }
        }
        // Row numbers in messages count from 1.
        if (l.conQuantita && l.quantita.isNegative())
            problema(QStringLiteral("riga %1 con quantità negativa: indicare la quantità "
                                    "positiva e il prezzo negativo")
                         .arg(i + 1));
        lunghezza(l.unitaMisura, 10, QStringLiteral("unità di misura della riga %1").arg(i + 1));
        lunghezza(l.intentoProtocollo, 60,
                  QStringLiteral("protocollo della dichiarazione d'intento"));
    }
    Decimal totale;
    // Each summary entry is compared with the lines of its key, and then the key is removed. The
    // same loop adds taxable plus tax for the total check below.
    for (const RiepilogoFPA& r : m_d.riepilogo) {
        const QString chiave = r.aliquota.toString(2) + QLatin1Char('|') + r.natura;
        // A key with no lines meets the default-constructed Decimal. So does a second summary
        // entry whose key was already removed.
        if (perAliquota.value(chiave) != r.imponibile)
            problema(QStringLiteral("le righe ad aliquota %1%2 sommano %3, il riepilogo %4")
                         .arg(r.aliquota.toItalian(2),
                              r.natura.isEmpty() ? QString() : QLatin1Char(' ') + r.natura,
                              perAliquota.value(chiave).toItalian(2), r.imponibile.toItalian(2)));
        perAliquota.remove(chiave);
        totale += r.imponibile + r.imposta;
        lunghezza(r.riferimentoNormativo, 100, QStringLiteral("riferimento normativo"));
    }
    // Keys left over have no summary entry. Those that sum to zero, such as description lines, are
    // tolerated.
    for (auto it = perAliquota.cbegin(); it != perAliquota.cend(); ++it) {
        if (!it.value().isZero())
            problema(QStringLiteral("righe ad aliquota %1 senza riepilogo").arg(it.key()));
    }
    // Summary taxable plus tax must equal the document total exactly: lines of 100,00 at 22% need
    // a total of 122,00.
    if (totale != m_d.totale)
        problema(QStringLiteral("il riepilogo IVA somma %1, il totale del documento è %2")
                     .arg(totale.toItalian(2), m_d.totale.toItalian(2)));
}

} // namespace

// Only reads the data; the problems are returned and not stored back in `dati`.
QStringList controllaFatturaPA(DatiFatturaPA& dati) {
    return Controlli(dati).esegui();
}

} // namespace arv
