#pragma once

#include "platform/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace arv {

class Host;

/// The keys of the company record (configuration "HOST", section "DITTA") the electronic
/// invoice reads beside the print's company block: the tax regime (RF01..RF19), the office's
/// house number, the registry of companies (office, number, share capital, sole or several
/// shareholders, liquidation), the folder of the files and an optional transmitter.
namespace chiavi_fatturapa {
inline constexpr auto kRegimeFiscale = "RegimeFiscale";
inline constexpr auto kNumeroCivico = "NumeroCivico";
inline constexpr auto kUfficioRea = "UfficioREA";
inline constexpr auto kNumeroRea = "NumeroREA";
inline constexpr auto kCapitaleSociale = "CapitaleSociale";
inline constexpr auto kSocioUnico = "SocioUnico";               ///< SU sole, SM several
inline constexpr auto kStatoLiquidazione = "StatoLiquidazione"; ///< LN not, LS in liquidation
inline constexpr auto kCartella = "CartellaFatturePA";
inline constexpr auto kPaeseTrasmittente = "IdPaeseTrasmittente";
inline constexpr auto kCodiceTrasmittente = "IdCodiceTrasmittente";
} // namespace chiavi_fatturapa

/// A party of the file: the company (CedentePrestatore) or the customer (CessionarioCommittente).
struct SoggettoFPA {
    QString paese;      ///< of the VAT number (IT)
    QString partitaIva; ///< without the country
    QString codiceFiscale;
    QString denominazione;
    QString indirizzo, numeroCivico, cap, comune, provincia, nazione;
};

/// A row discount (ScontoMaggiorazione): a discount or a surcharge in percent.
struct ScontoFPA {
    bool maggiorazione = false;
    Decimal percentuale;
};

/// A line of the file (DettaglioLinee). A line without value (a description, the rest of a
/// long text) has no quantity and zero amounts.
struct LineaFPA {
    QString descrizione;
    bool conQuantita = false;
    Decimal quantita;
    QString unitaMisura;
    Decimal prezzoUnitario;
    QList<ScontoFPA> sconti;
    Decimal prezzoTotale;
    Decimal aliquota;
    QString natura; ///< only at rate 0
    /// A row under a letter of intent: its protocol and date (AltriDatiGestionali "INTENTO").
    QString intentoProtocollo;
    QDate intentoData;
};

/// A summary entry (DatiRiepilogo): one per rate and nature.
struct RiepilogoFPA {
    Decimal aliquota;
    QString natura;
    Decimal imponibile, imposta;
    QString esigibilita; ///< I, or S with split payment; empty at rate 0
    QString riferimentoNormativo;
};

/// An instalment (DettaglioPagamento).
struct RataFPA {
    QString modalita; ///< MP01..MP23
    QDate scadenza;
    Decimal importo;
    QString iban;
};

/// Everything the electronic file of one invoice or credit note says, read from the stored
/// invoice through the totals engine the invoice print uses. `problemi` holds what was found
/// while reading and forbids a file (gift rows, a foreign currency); controllaFatturaPA adds the
/// rest.
struct DatiFatturaPA {
    int kFattCliT = 0;
    QString estremi;   ///< the number as the print shows it, "12/2026"
    QString documento; ///< how messages name it: "Fattura 12/2026", "Nota di credito 3/2026"
    QString formato;   ///< FPR12, FPA12 for a public body
    QString codiceDestinatario, pecDestinatario;
    bool clienteEstero = false, pubblicaAmministrazione = false, scissionePagamenti = false;
    QString idCliente;

    SoggettoFPA cedente;
    QString regimeFiscale;
    QString ufficioRea, numeroRea, socioUnico, statoLiquidazione;
    Decimal capitaleSociale;
    bool conCapitaleSociale = false;
    QString paeseTrasmittente, codiceTrasmittente;
    QString riferimentoAmministrazione;

    SoggettoFPA cessionario;

    QString tipoDocumento; ///< TD01, TD04, ...
    QString divisa;
    QDate data;
    Decimal totale;
    Decimal totaleRegistrato; ///< the head's stored total (the totals records)
    bool bollo = false;
    Decimal importoBollo;
    QString fatturaCollegata; ///< the corrected invoice's number, for a credit note
    QDate dataFatturaCollegata;
    QString ordineAcquisto, cig, cup;
    QDate dataOrdineAcquisto;

    QList<LineaFPA> linee;
    QList<RiepilogoFPA> riepilogo;
    QString condizioniPagamento; ///< TP01 more instalments, TP02 one; empty: no payment data
    QList<RataFPA> rate;

    QStringList problemi;
};

/// Longest description of a line; a longer text continues on further lines.
inline constexpr int kLunghezzaDescrizione = 1000;
/// A virtual stamp of this amount is due when the amounts at VAT codes subject to stamp duty
/// exceed the threshold.
Decimal importoBolloVirtuale();
Decimal sogliaBolloVirtuale();

/// Reads invoice `kFattCliT` (FattureCliTeste) into what its file says. Throws UserError
/// "Documento non trovato" for an unknown key.
DatiFatturaPA leggiFatturaPA(Host& host, int kFattCliT);

/// The checks before writing: each problem is an Italian message naming the invoice and what to
/// fix ("Fattura 12/2026: cliente C00012 senza partita IVA né codice fiscale"). Texts are
/// brought into the format's character set (typographic quotes, apostrophes and dashes become
/// plain ones, "€" becomes "EUR"); any other character outside it is a problem. Empty: the file
/// may be written.
QStringList controllaFatturaPA(DatiFatturaPA& dati);

/// The file's XML (UTF-8) with `progressivo` as ProgressivoInvio. The data must have passed
/// controllaFatturaPA.
QByteArray xmlFatturaPA(const DatiFatturaPA& dati, const QString& progressivo);

/// The five characters of a progressive: "00001" to "99999", then codes that begin with a
/// letter, "A0000" onwards (letter, then four digits or capital letters). Throws Error past the
/// last one.
QString codiceProgressivoFPA(qint64 numero);

} // namespace arv
