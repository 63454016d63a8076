/*
 * Shows the outcome of a word-processor export as a two-column list and drives the contract export
 * from the host's user, working date and company. The dialog copies the result's documents and
 * messages into m_righe, which rowValue and righe read. mostraElencoDocumenti builds it only when
 * there is something to show and a Mostra function is set. esportaContrattiWord prepares a
 * StampaContratti, reads its heads, runs EsportaWordContratti and shows the list;
 * parametriContratto builds parameters that select one contract.
 */
#include "elencodocumenti.h"

#include "contracts/contrattirecords.h"
#include "contracts/importicontratto.h"
#include "core/configurazione.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/print/ditta.h"

namespace arv {

TFElencoDocumenti::TFElencoDocumenti(const EsitoEsportazioneWord& esito, QObject* parent)
    : TfdlgBase(FieldSet(), parent),
      m_colonne(FieldSet({textField("Tipo", "Tipo", 10), textField("Testo", "Documento", 120)})) {
    setCaption(QStringLiteral("Elenco documenti"));
    // Documents come first, then messages, each in the result's order.
    for (const QString& d : esito.documenti)
        m_righe.append({QStringLiteral("Documento"), d});
    for (const QString& m : esito.messaggi)
        m_righe.append({QStringLiteral("Messaggio"), m});
}

QVariant TFElencoDocumenti::rowValue(int row, const QString& field) const {
    // An out-of-range row or unknown field gives an invalid QVariant; field names match
    // case-insensitively.
    if (row < 0 || row >= m_righe.size())
        return {};
    if (field.compare(QLatin1String("Tipo"), Qt::CaseInsensitive) == 0)
        return m_righe.at(row).first;
    if (field.compare(QLatin1String("Testo"), Qt::CaseInsensitive) == 0)
        return m_righe.at(row).second;
    return {};
}

QStringList TFElencoDocumenti::righe() const {
    QStringList out;
    for (const auto& r : m_righe)
        out << r.first + QStringLiteral(": ") + r.second;
    return out;
}

TFElencoDocumenti::Mostra& TFElencoDocumenti::mostra() {
    // A function-local static: one Mostra for the whole program, empty until assigned.
    static Mostra m;
    return m;
}

void mostraElencoDocumenti(const EsitoEsportazioneWord& esito) {
    if (esito.vuoto() || !TFElencoDocumenti::mostra())
        return;
    TFElencoDocumenti d(esito);
    TFElencoDocumenti::mostra()(d);
}

EsitoEsportazioneWord esportaContrattiWord(Host& host, const ParametriStampaContratti& parametri,
                                           const std::function<void(int, int)>& avanzamento) {
    StampaContratti stampa(host.db(), host.user().IdUtente, host.user().DataLavoro,
                           bloccoDitta(host));
    // A failed InitForm returns an empty result and shows no list.
    if (!stampa.InitForm(parametri))
        return {};
    const QList<RecordStampa> testate = stampa.testate();
    if (testate.isEmpty()) {
        KMessage(StampaContratti::nessunDocumentoText(), MsgType::Error);
        return {};
    }
    // The quantity decimals set the quantity patterns and the $TotQta$ total.
    const int decQuantita = ParametriImporti::daHost(host, nullptr).GetDecimali(formato::kQuantita);
    EsportaWordContratti export_(stampa, VESK_CfgModulo.PathWordContratti,
                                 host.company().path(QStringLiteral("modelli")), decQuantita);
    export_.avanzamento = avanzamento;
    const EsitoEsportazioneWord esito = export_.esegui(testate, parametri.FlWord);
    mostraElencoDocumenti(esito);
    return esito;
}

ParametriStampaContratti parametriContratto(const ContrattiT& t, const QDate& dataLavoro,
                                            int flWord) {
    ParametriStampaContratti p;
    p.IdTipoContratto = t.IdTipoContratto;
    p.IdTipoContrattoA = t.IdTipoContratto;
    p.IdContrattoDa = t.IdContratto;
    p.IdContrattoA = t.IdContratto;
    p.IdConto = t.IdConto;
    p.IdContoA = t.IdConto;
    p.SerieDa = t.Serie;
    p.SerieA = t.Serie;
    p.AnnoDa = t.Anno;
    p.AnnoA = t.Anno;
    // Every range is closed on this contract's own values; FlStato -1 lands in the "any state"
    // case.
    p.FlSoloContCorso = 1;
    p.DataRif = dataLavoro;
    p.FlStato = -1;
    p.FlWord = flWord;
    return p;
}

} // namespace arv
