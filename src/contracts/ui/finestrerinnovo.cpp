/*
 * Runs the renewal of contracts and registers the renewal, price-index and bulk-update windows.
 * The renewal window collects a contract range, a due date and options into ParametriRinnovo, then
 * runs RinnovoContratti after confirmation. It keeps the renewed rows and the run log so the
 * result can be previewed, printed to PDF or written as HTML. Obsolete articles met during the run
 * are settled through TFVeskViewDArticoliObsoleti::chiedi. The static hooks mostra() and
 * chiediFile() may be filled by the hosting shell; when they are empty, a message box or an input
 * box is used instead.
 */
#include "finestrerinnovo.h"

#include "contracts/aggiornacontratti.h"
#include "contracts/print/stamparinnovo.h"
#include "core/configurazione.h"
#include "host/dates.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/window/windowregistry.h"
#include "platform/error.h"

#include <QFileInfo>
#include <QSaveFile>

namespace arv {

namespace {

// A bound of a contract-type range: three characters, looked up in PAST_TipiContratto.
FieldDef limiteTipo(const char* name, const char* caption) {
    return rangeField(name, caption, 3, "PAST_TipiContratto", "IdTipoContratto", "DsTipoContratto");
}

// An integer field six characters wide whose default is 0 unless given; FlDecArrIstat passes 2.
FieldDef numero(const char* name, const char* caption, int predefinito = 0) {
    FieldDef f = integerField(name, caption);
    f.width = 6;
    f.defaultValue = predefinito;
    return f;
}

// A flag with an optional default; FlMeseFattura takes its default from
// VESK_CfgModulo.FlMeseFattura (ticked only when that is 1).
FieldDef spunta(const char* name, const char* caption, int predefinito = 0) {
    FieldDef f = flagField(name, caption);
    f.defaultValue = predefinito;
    return f;
}

// 0 reads the customer range on the customer, 1 on the invoicing customer.
FieldDef tipoCliente() {
    FieldDef f = choiceField("FlTipoCliente", "Intervallo clienti su",
                             {{0, QStringLiteral("Cliente")},
                              {1, QStringLiteral("Cliente fatturazione")}});
    f.defaultValue = 0;
    return f;
}

QString testo(const WindowController& w, const char* field) {
    return w.value(QString::fromLatin1(field)).toString().trimmed();
}

// An empty or non-numeric field reads as 0.
int intero(const WindowController& w, const char* field) {
    return w.value(QString::fromLatin1(field)).toInt();
}

// The due date defaults to the user's working date at the moment the fields are built, that is,
// when the window is constructed. The result file field is optional; when it is filled, esegui
// saves the result there after the run.
FieldSet parametriRinnovo() {
    FieldDef data = dateField("Data", "In scadenza entro il", true);
    data.defaultValue = Host::current().user().DataLavoro;
    FieldDef tipo = choiceField("FlProvvisoria", "Tipo elaborazione",
                                {{1, QStringLiteral("Provvisoria")},
                                 {0, QStringLiteral("Definitiva")}});
    tipo.defaultValue = 1; // nothing is written unless asked for
    FieldDef file = textField("FileRisultato", "Salva risultato in (.html o .pdf)", 255);
    return {limiteTipo("IdTipoContratto", "Da tipo contratto"),
            limiteTipo("IdTipoContrattoA", "A tipo contratto"),
            numero("AnnoDa", "Da anno"),
            numero("SerieDa", "Da serie"),
            textField("DaContratto", "Da contratto", 15),
            numero("AnnoA", "Ad anno"),
            numero("SerieA", "A serie"),
            textField("AContratto", "A contratto", 15),
            customerRangeField("IdContoDa", "Da cliente"),
            customerRangeField("IdContoA", "A cliente"),
            tipoCliente(),
            rangeField("IdAgente1", "Agente", 3, "Agenti", "IdAgente", "DsAgente"),
            data,
            tipo,
            numero("FlDecArrIstat", "Decimali arrotondamento indice", 2),
            spunta("FlAggiornaSconti", "Aggiorna scontistica righe rinnovate"),
            spunta("FlRigheDesc", "Riporta righe descrittive"),
            spunta("FlMeseFattura", "Mantieni Mese di fatturazione",
                   VESK_CfgModulo.FlMeseFattura == 1 ? 1 : 0),
            file};
}

// Formats with the given number of decimals and turns every '.' into ',', so a value rendered as
// 12.50 is shown as 12,50.
QString numeroTesto(const Decimal& d, int decimali) {
    return d.toString(decimali).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Writes one table row per renewed row, followed by the run's results and errors under
// "Segnalazioni", with errors in bold. Every text is HTML-escaped before insertion, and line
// breaks inside messages become <br>.
QString listaRigheRinnovateHtml(const QList<RigaRinnovata>& righe, const QStringList& risultati,
                                const QStringList& errori) {
    const auto e = [](const QString& t) { return t.toHtmlEscaped(); };
    QString h = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Rinnovo Contratti"
                               "</title></head><body><h2>Rinnovo Contratti</h2>");
    h += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Contratto"
                        "</th><th>Dal</th><th>Al</th><th>Articolo</th><th>Descrizione</th>"
                        "<th>Quantità</th><th>Prezzo</th><th>Prezzo ISTAT</th><th>Importo</th></tr>");
    // A row whose kRinnovata is 0 shows its description in italics. Quantity, price, index price
    // and amount are written with 2 decimals.
    for (const RigaRinnovata& r : righe) {
        const ContrattiR& n = r.riga;
        h += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td>"
                            "<td align=\"right\">%6</td><td align=\"right\">%7</td>"
                            "<td align=\"right\">%8</td><td align=\"right\">%9</td></tr>")
                 .arg(e(r.contratto), DataToStringa(n.DaData), DataToStringa(n.AData),
                      e(n.IdProdotto),
                      r.kRinnovata == 0 ? QStringLiteral("<i>%1</i>").arg(e(n.Descrizione))
                                        : e(n.Descrizione),
                      numeroTesto(n.Quantita, 2), numeroTesto(n.Prezzo, 2), numeroTesto(n.PrezzoIstat, 2),
                      numeroTesto(n.ImportoNN, 2));
    }
    h += QStringLiteral("</table><h3>Segnalazioni</h3><p>");
    for (const QString& t : risultati)
        h += e(t).replace(QLatin1Char('\n'), QStringLiteral("<br>")) + QStringLiteral("<br>");
    for (const QString& t : errori)
        h += QStringLiteral("<b>") + e(t).replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
             QStringLiteral("</b><br>");
    return h + QStringLiteral("</p></body></html>");
}

// A function-local static shared by every instance; it stays empty until a shell assigns it, and
// chiedi then falls back to a message box.
TFVeskViewDArticoliObsoleti::Mostra& TFVeskViewDArticoliObsoleti::mostra() {
    static Mostra m;
    return m;
}

// A dialog with no record fields, showing the obsolete articles as four read-only columns. Each of
// its three actions records a choice and asks to be closed; "Annulla" is also bound to Esc.
TFVeskViewDArticoliObsoleti::TFVeskViewDArticoliObsoleti(const QList<ArticoloObsoleto>& articoli,
                                                         QObject* parent)
    : WindowController(parent), m_articoli(articoli) {
    setCaption(QStringLiteral("Articoli Obsoleti"));
    setRecordFields({});
    for (FieldDef f : {textField("IdProdotto", "Articolo", 25),
                       textField("Descrizione", "Descrizione", 60),
                       textField("IdProdottoAlt", "Articolo alternativo", 25),
                       textField("DsProdottoAlt", "Descrizione alternativo", 60)}) {
        f.readOnly = true;
        m_colonne.append(f);
    }
    const QString g = QStringLiteral("dialog");
    // Returns a closure per choice, so each action stores its own SceltaObsoleti in m_scelta
    // before emitting closeRequested.
    const auto scegli = [this](SceltaObsoleti s) {
        return [this, s] {
            m_scelta = s;
            Q_EMIT closeRequested();
        };
    };
    addAction({QStringLiteral("Sostituisci"), QStringLiteral("Sostituisci e Aggiorna"), g},
              scegli(SceltaObsoleti::Sostituisci));
    addAction({QStringLiteral("Mantieni"), QStringLiteral("Mantieni e Aggiorna"), g},
              scegli(SceltaObsoleti::Mantieni));
    addAction({QStringLiteral("Annulla"), QStringLiteral("Annulla Aggiornamento"), g,
               QStringLiteral("Esc"), QStringLiteral("cancel")},
              scegli(SceltaObsoleti::Annulla));
}

// A row outside the list or an unknown field name gives an invalid QVariant.
QVariant TFVeskViewDArticoliObsoleti::rowValue(int row, const QString& field) const {
    if (row < 0 || row >= m_articoli.size())
        return {};
    const ArticoloObsoleto& a = m_articoli.at(row);
    if (field == QLatin1String("IdProdotto"))
        return a.IdProdotto;
    if (field == QLatin1String("Descrizione"))
        return a.Descrizione;
    if (field == QLatin1String("IdProdottoAlt"))
        return a.IdProdottoAlt;
    if (field == QLatin1String("DsProdottoAlt"))
        return a.DsProdottoAlt;
    return {};
}

// With a dialog hook set, shows the dialog and returns whatever choice it recorded. Otherwise it
// lists each article as "code description -> alternative code alternative description" in a
// Yes/No/Cancel message.
SceltaObsoleti TFVeskViewDArticoliObsoleti::chiedi(const QList<ArticoloObsoleto>& articoli) {
    if (mostra()) {
        TFVeskViewDArticoliObsoleti d(articoli);
        mostra()(d);
        return d.scelta();
    }
    QString elenco;
    for (const ArticoloObsoleto& a : articoli)
        elenco += QStringLiteral("\n%1 %2 -> %3 %4")
                      .arg(a.IdProdotto, a.Descrizione, a.IdProdottoAlt, a.DsProdottoAlt);
    MessageRequest r;
    r.caption = QStringLiteral("Articoli Obsoleti");
    r.text = QStringLiteral("Articoli Obsoleti:") + elenco +
             QStringLiteral("\n\nSì: Sostituisci e Aggiorna\nNo: Mantieni e Aggiorna\n"
                            "Annulla: Annulla Aggiornamento");
    r.type = MsgType::Confirmation;
    r.buttons = MsgButtons::YesNoCancel;
    switch (KMessage(r)) {
    case mrYes:
        return SceltaObsoleti::Sostituisci;
    case mrNo:
        return SceltaObsoleti::Mantieni;
    // Cancel and any answer other than Yes or No map to Annulla.
    default:
        return SceltaObsoleti::Annulla;
    }
}

TFVeskViewContrattiRinnovo::ChiediFile& TFVeskViewContrattiRinnovo::chiediFile() {
    static ChiediFile f;
    return f;
}

// salva asks for the file through chiediFile(), or, when that is empty, through an input box
// proposing "rinnovo.pdf". No answer or a blank name throws SilentAbort. The trimmed name goes to
// salvaRisultato, which chooses PDF or HTML by its extension.
TFVeskViewContrattiRinnovo::TFVeskViewContrattiRinnovo() : TFDBChildPars(parametriRinnovo()) {
    const auto salva = [this] {
        const std::optional<QString> file =
            chiediFile() ? chiediFile()()
                         : KInputBox(QStringLiteral("Risultato"),
                                     QStringLiteral("Salva in (file .pdf o .html):"),
                                     QStringLiteral("rinnovo.pdf"));
        if (!file || file->trimmed().isEmpty())
            throw SilentAbort();
        salvaRisultato(file->trimmed());
    };
    // The desktop shows the result in the print preview; without one it is saved to a file.
    addAction({QStringLiteral("Risultato"), QStringLiteral("&Risultato"), QStringLiteral("run"),
               QStringLiteral("Ctrl+R"), QStringLiteral("print")},
              [this, salva] {
                  // Checked first, so both preview and save refuse before any run has produced
                  // something.
                  controllaRisultato();
                  if (!hasPreviewHandler())
                      return salva();
                  stampaReport(*stampaRisultato(), PrintTarget::preview());
              });
    // Always writes to a file, even where a print preview is available.
    addAction({QStringLiteral("SalvaRisultato"), QStringLiteral("Salva risultato..."),
               QStringLiteral("run"), QString(), QStringLiteral("pdf")},
              [this, salva] {
                  controllaRisultato();
                  salva();
              });
}

// A result exists when rows were renewed or the log has any line, so a run that renewed nothing
// but logged messages can still be shown.
void TFVeskViewContrattiRinnovo::controllaRisultato() const {
    if (m_righe.isEmpty() && runLog().lines().isEmpty())
        throw UserError(QStringLiteral("Nessun risultato: eseguire prima il rinnovo"));
}

// Uses the provisional flag and date stored by the last esegui, not the current form values, so
// the printout matches the run it reports.
std::unique_ptr<Report> TFVeskViewContrattiRinnovo::stampaRisultato() const {
    RisultatoRinnovo r;
    r.righe = m_righe;
    r.risultati = runLog().results();
    r.errori = runLog().errors();
    r.provvisoria = m_provvisoria;
    r.data = m_data;
    return stampaRinnovo(Host::current(), r);
}

void TFVeskViewContrattiRinnovo::load() {
    RinnovoContratti(Host::current()).tipoRigoDescrittivo();
}

// Text bounds are trimmed and empty integers read as 0. Any non-zero FlProvvisoria means
// provisional, while the three option flags count only when exactly 1.
ParametriRinnovo TFVeskViewContrattiRinnovo::parametri() const {
    ParametriRinnovo p;
    p.IdTipoContratto = testo(*this, "IdTipoContratto");
    p.IdTipoContrattoA = testo(*this, "IdTipoContrattoA");
    p.AnnoDa = intero(*this, "AnnoDa");
    p.SerieDa = intero(*this, "SerieDa");
    p.DaContratto = testo(*this, "DaContratto");
    p.AnnoA = intero(*this, "AnnoA");
    p.SerieA = intero(*this, "SerieA");
    p.AContratto = testo(*this, "AContratto");
    p.IdContoDa = testo(*this, "IdContoDa");
    p.IdContoA = testo(*this, "IdContoA");
    p.FlTipoCliente = intero(*this, "FlTipoCliente");
    p.IdAgente1 = testo(*this, "IdAgente1");
    p.Data = value(QStringLiteral("Data")).toDate();
    p.FlProvvisoria = intero(*this, "FlProvvisoria") != 0;
    p.FlDecArrIstat = intero(*this, "FlDecArrIstat");
    p.FlAggiornaSconti = intero(*this, "FlAggiornaSconti") == 1;
    p.FlRigheDesc = intero(*this, "FlRigheDesc") == 1;
    p.FlMeseFattura = intero(*this, "FlMeseFattura") == 1;
    return p;
}

// The rounding decimals must lie between 0 and 6, so 7 is refused. A result name that points to an
// existing folder is refused; a path that does not exist passes here and can fail only when
// written.
void TFVeskViewContrattiRinnovo::validateParameters() {
    const int dec = intero(*this, "FlDecArrIstat");
    if (dec < 0 || dec > 6)
        throw UserError(QStringLiteral("Decimali arrotondamento indice: da 0 a 6"));
    const QString file = testo(*this, "FileRisultato");
    if (!file.isEmpty() && QFileInfo(file).isDir())
        throw UserError(QStringLiteral("Il risultato va salvato in un file, non in una cartella"));
}

// Asks first; No throws SilentAbort before the previous result is cleared.
void TFVeskViewContrattiRinnovo::esegui(RunLog& log) {
    if (KMessage(QStringLiteral("Conferma elaborazione ? "), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    // Dropping the previous rows makes the result describe this run only; the flag and date are
    // kept for stampaRisultato.
    m_righe.clear();
    const ParametriRinnovo p = parametri();
    m_provvisoria = p.FlProvvisoria;
    m_data = p.Data;
    RinnovoContratti rinnovo(Host::current());
    Q_EMIT statusMessage(QStringLiteral("Elaborazione in corso.."));
    // On a UserError the rows renewed so far are kept, so they can still be shown; the message is
    // displayed and the error is rethrown to end the run.
    try {
        rinnovo.esegui(p, log, &TFVeskViewDArticoliObsoleti::chiedi);
    } catch (const UserError& e) {
        m_righe = rinnovo.righeRinnovate();
        KMessage(e.text(), MsgType::Error);
        throw;
    }
    m_righe = rinnovo.righeRinnovate();
    KMessage(QStringLiteral("Operazione terminata"), MsgType::Information);
    if (log.hasErrors())
        KMessage(QStringLiteral("Attenzione: ci sono errori. Controllare elenco segnalazioni"),
                 MsgType::Warning);
    // When a result file is given it is saved automatically. A failed save is logged as an error
    // instead of being thrown, so the completed run is still reported.
    if (const QString file = testo(*this, "FileRisultato"); !file.isEmpty()) {
        try {
            salvaRisultato(file);
            log.result(QStringLiteral("Risultato salvato in ") + file);
        } catch (const UserError& e) {
            log.error(e.text());
        }
    }
}

// A name ending in ".pdf" (any case) prints the report to PDF; any other name gets the HTML list
// in UTF-8. QSaveFile replaces the target only on commit, so a failed write leaves an existing
// file unchanged.
void TFVeskViewContrattiRinnovo::salvaRisultato(const QString& file) const {
    if (file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        stampaReport(*stampaRisultato(), PrintTarget::pdf(file));
        return;
    }
    const QString html = listaRigheRinnovateHtml(m_righe, runLog().results(), runLog().errors());
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(html.toUtf8()) < 0 || !f.commit())
        throw UserError(QStringLiteral("Impossibile scrivere %1: %2").arg(file, f.errorString()));
}

// classe wraps each factory so that it returns a std::unique_ptr<WindowController>, with the
// caption read as UTF-8. The four classes are registered under the names the windows are opened
// by.
void registerRenewalWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    const auto classe = [](const char* name, const char* caption, auto make) {
        return WindowClass{QString::fromLatin1(name), QString::fromUtf8(caption),
                           [make] { return std::unique_ptr<WindowController>(make()); }};
    };
    r.registerClass(classe("TFVeskViewContrattiRinnovo", "Rinnovo Contratti",
                           [] { return std::make_unique<TFVeskViewContrattiRinnovo>(); }));
    r.registerClass(classe("TFVeskViewIndiciIstat", "Indici di Ricalcolo Prezzi",
                           [] { return std::make_unique<TFVeskViewIndiciIstat>(); }));
    r.registerClass(classe("TFvesk0056d", "Aggiorna Condizioni Contratto",
                           [] { return std::make_unique<TFvesk0056d>(); }));
    r.registerClass(classe("TFVeskViewAggiornaContratti", "Aggiorna Contratti",
                           [] { return std::make_unique<TFVeskViewAggiornaContratti>(); }));
}

} // namespace arv
