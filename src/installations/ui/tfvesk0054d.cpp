/*
 * The parameter page of automatic installation generation. parametri turns the first page's fields
 * into ParametriGenerazioneImpianti and adds FlOrigineImp from the module settings.
 * validateParameters refuses the run unless FlImpianti is 2 and the dates are consistent.
 * loadSelection lists the candidate document rows through righeDaGenerare. esegui validates again
 * and takes either the user's selection or a fresh list. After a confirmation it hands the rows to
 * generaImpianti.
 */
#include "tfvesk0054d.h"

#include "core/configurazione.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "platform/error.h"

namespace arv {

namespace {

FieldSet parametriGenerazione() {
    FieldDef modo = choiceField("FlData", "Data impianti",
                                {{0, QStringLiteral("Data del documento")},
                                 {1, QStringLiteral("Data indicata")}});
    // Starts on 0, the document's own date, so the date below is needed only when 1 is chosen.
    modo.defaultValue = 0;
    FieldDef causale = lookupField("IdCausale", "Causale documento", "CausaliVen", "IdCausale",
                                   "DsCausale");
    causale.length = 3;
    return {modo, dateField("Data", "Data generazione"), causale,
            dateField("DaData", "Da data documento"), dateField("AData", "A data documento")};
}

FieldSet colonneGenerazione() {
    FieldSet s{dateField("DataDocumento", "Data doc."),
               textField("IdCausale", "Causale", 3),
               integerField("Serie", "Serie"),
               integerField("Numero", "Numero"),
               textField("IdCliente", "Cliente", 8),
               integerField("IdDestinazione", "Destinazione"),
               textField("IdProdotto", "Articolo", 22),
               decimalField("Quantita", "Quantità", 3),
               textField("IdUM", "UM", 3),
               textField("IdCategoria", "Categoria", 8),
               textField("IdTipoImpianto", "Tipo impianto", 3),
               textField("DsTipoImpianto", "Descrizione tipo", 50),
               integerField("KTestaDoc", "Testa documento"),
               integerField("KRigoDoc", "Rigo documento")};
    FieldSet out;
    // Every column is read-only; those whose name starts with 'K', the two counters, are hidden
    // from view.
    for (FieldDef f : s) {
        f.readOnly = true;
        f.hidden = f.name.startsWith(QLatin1Char('K'));
        out.append(f);
    }
    return out;
}

} // namespace

TFvesk0054d::TFvesk0054d() : TFDBChildParsPage(parametriGenerazione(), colonneGenerazione()) {
    setCaption(QStringLiteral("Generazione Automatica Impianti"));
    setSelectionNames(QStringLiteral("riga selezionata"), QStringLiteral("righe selezionate"));
}

ParametriGenerazioneImpianti TFvesk0054d::parametri() const {
    ParametriGenerazioneImpianti p;
    p.FlData = value(QStringLiteral("FlData")).toInt();
    p.Data = value(QStringLiteral("Data")).toDate();
    p.IdCausale = value(QStringLiteral("IdCausale")).toString().trimmed();
    p.DaData = value(QStringLiteral("DaData")).toDate();
    p.AData = value(QStringLiteral("AData")).toDate();
    // Taken from the module settings, not from the page.
    p.FlOrigineImp = VESK_CfgModulo.FlOrigineImp;
    return p;
}

void TFvesk0054d::validateParameters() {
    if (VESK_CfgModulo.FlImpianti != 2)
        throw UserError(testoGenerazioneNonAbilitata());
    const ParametriGenerazioneImpianti p = parametri();
    // The generation date is required only with "Data indicata" (FlData 1).
    if (p.FlData == 1 && !p.Data.isValid())
        throw UserError(QStringLiteral("Impostare la data di generazione impianti"));
    // The range is checked only when both ends are given. For example, from 10 March to 1 March is
    // refused, while a range missing either end passes.
    if (p.DaData.isValid() && p.AData.isValid() && p.AData < p.DaData)
        throw UserError(QStringLiteral("La data finale è antecedente alla data iniziale!"));
}

QList<QVariantMap> TFvesk0054d::loadSelection() {
    const QList<QVariantMap> righe = righeDaGenerare(Host::current().db(), parametri());
    // An empty result stops the page with a message instead of showing an empty list.
    if (righe.isEmpty())
        throw UserError(QStringLiteral("Nessuna riga documento trovata"));
    return righe;
}

void TFvesk0054d::esegui(RunLog& log) {
    validateParameters();
    // On the list page (1) only the rows the user selected are used. From any other page every
    // matching row is loaded again.
    const QList<QVariantMap> righe = currentPage() == 1 ? selectedRows() : loadSelection();
    if (righe.isEmpty())
        throw UserError(QStringLiteral("Nessuna riga documento trovata"));
    if (KMessage(QStringLiteral("Confermi Generazione / Aggiornamento Impianti ? "),
                 MsgType::Confirmation, MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    // The parameters are read again from the page, so they match what was validated above.
    generaImpianti(Host::current().db(), parametri(), righe, log);
}

} // namespace arv
