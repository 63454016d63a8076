/*
 * Runs the contract reprint form: its parameter fields, and a run that either writes Word
 * contracts or cancellation letters through esportaContrattiWord, or builds a Report over the
 * layout "contratti". For the report, one shared StampaContratti set up by InitForm feeds the
 * contract heads directly. Through SorgenteContratto it also feeds each contract's rows and
 * installations, read when the report reaches that contract, while SorgenteSconti turns a head's
 * total and discounts into lines. esegui keeps the batch log in m_log during the base run so
 * preparaStampa can report the export's progress, then lists the Word outcome. ImpostaLogoDitta
 * moves a loaded layout's logo and company name by an optional .ini file.
 */
#include "tfvesk0003d.h"

#include "elencodocumenti.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "host/print/ditta.h"
#include "host/window/windowregistry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace arv {

namespace {

// Builds a lookup field for one bound of a from/to range over `tabella`, showing `descrizione`
// beside `codice`.
FieldDef intervallo(const char* nome, const char* titolo, const char* tabella, const char* codice,
                    const char* descrizione) {
    // lookupField gives the usual lookup; only the anyCode flag is changed afterwards, so typing a
    // code between two existing ones still works as a bound.
    FieldDef f = lookupField(nome, titolo, tabella, codice, descrizione);
    // A bound of a range need not be a code that exists.
    f.lookup.anyCode = true;
    return f;
}

// A customer bound looks only at Clienti rows whose IdContoTp is "CL", the same pair of columns
// the contract search joins on.
FieldDef cliente(const char* nome, const char* titolo) {
    FieldDef f = intervallo(nome, titolo, "Clienti", "IdConto", "RagioneSociale");
    f.lookup.where.insert(QStringLiteral("IdContoTp"), QStringLiteral("CL"));
    return f;
}

// Takes the field by value and returns the copy with its default, so it can wrap a factory call
// inline in the field list.
FieldDef conDefault(FieldDef f, const QVariant& valore) {
    f.defaultValue = valore;
    return f;
}

// In parametriFinestra only the first field of each group ("Selezione", "Righe", "Stampa") gets a
// section name.
FieldDef sezione(FieldDef f, const char* nome) {
    f.section = QString::fromUtf8(nome);
    return f;
}

// Choices keep the order they are written in, which is the order the choice field offers them.
QList<LookupChoice> scelte(std::initializer_list<std::pair<int, const char*>> voci) {
    QList<LookupChoice> out;
    for (const auto& [codice, testo] : voci)
        out.append({codice, QString::fromUtf8(testo)});
    return out;
}

// Defaults: state 0, series 0 to 999, and 99 ("Tutti") for received and prepared; the remaining
// fields start without a default value.
FieldSet parametriFinestra() {
    const QList<LookupChoice> tutti = scelte({{0, "No"}, {1, "Sì"}, {99, "Tutti"}});
    return FieldSet({
        sezione(cliente("IdConto", "Da cliente"), "Selezione"),
        cliente("IdContoA", "A cliente"),
        choiceField("FlTipoCliente", "Cliente su",
                    scelte({{0, "Cliente del contratto"}, {1, "Cliente di fatturazione"}})),
        intervallo("IdTipoContratto", "Da tipo contratto", "PAST_TipiContratto", "IdTipoContratto",
                   "DsTipoContratto"),
        intervallo("IdTipoContrattoA", "A tipo contratto", "PAST_TipiContratto", "IdTipoContratto",
                   "DsTipoContratto"),
        intervallo("IdCatContratto", "Da categoria", "PAST_CatContratti", "IdCatContratto",
                   "DsCatContratto"),
        intervallo("IdCatContrattoA", "A categoria", "PAST_CatContratti", "IdCatContratto",
                   "DsCatContratto"),
        intervallo("IdAgenteDa", "Da agente", "Agenti", "IdAgente", "DsAgente"),
        intervallo("IdAgenteA", "A agente", "Agenti", "IdAgente", "DsAgente"),
        conDefault(choiceField("FlStato", "Stato",
                               scelte({{0, "In corso"},
                                       {1, "Annullati"},
                                       {2, "Sospesi"},
                                       {3, "Bloccati"},
                                       {-1, "Tutti"}})),
                   0),
        textField("IdContrattoDa", "Da numero", 8),
        textField("IdContrattoA", "A numero", 8),
        conDefault(integerField("SerieDa", "Da serie"), 0),
        conDefault(integerField("SerieA", "A serie"), 999),
        integerField("AnnoDa", "Da anno"),
        integerField("AnnoA", "A anno"),
        dateField("DataContrattoDa", "Da data contratto"),
        dateField("DataContrattoA", "A data contratto"),
        conDefault(choiceField("FlRicevuto", "Ricevuto", tutti), 99),
        conDefault(choiceField("FlPredisposto", "Predisposto", tutti), 99),
        sezione(dateField("DaData", "Righe da data"), "Righe"),
        dateField("AData", "Righe a data"),
        choiceField("FlTipoData", "Periodo su", scelte({{0, "Inizio riga"}, {1, "Fine riga"}})),
        integerField("Mese", "Mese di fatturazione"),
        integerField("Anno", "Anno di fatturazione"),
        flagField("FlSoloContCorso", "Solo Contratto in Corso"),
        dateField("DataRif", "Data Riferimento"),
        sezione(choiceField("FlOrdinamento", "Ordinamento",
                            scelte({{0, "Anno, serie, numero"},
                                    {1, "Cliente"},
                                    {2, "Tipo contratto, cliente"},
                                    {3, "Ragione sociale"},
                                    {4, "Tipo contratto, ragione sociale"},
                                    {5, "Agente"},
                                    {6, "Agente, cliente"},
                                    {7, "Agente, ragione sociale"}})),
                "Stampa"),
        flagField("FlStampaImpianti", "Stampa Elenco impianti collegati"),
        flagField("FlStampaFatture", "Stampa Estremi fattura"),
        choiceField("FlWord", "Documento",
                    scelte({{0, "Stampa contratti"}, {1, "Contratto Word"}, {2, "Disdetta Word"}})),
    });
}

// Report data sources work on plain maps; this is the single place a RecordStampa becomes one.
QVariantMap mappa(const RecordStampa& r) {
    return r.values();
}

/// `qRighe` and `qImpiantiT` of each contract, read when the report reaches it.
class SorgenteContratto : public DataSource {
public:
    enum class Tipo { Righe, Impianti };
    SorgenteContratto(std::shared_ptr<StampaContratti> stampa, Tipo tipo, bool fatture)
        : m_stampa(std::move(stampa)), m_tipo(tipo), m_fatture(fatture) {}
    // `master` is the contract record the report is on; its KContrattiT picks the rows or
    // installations, read fresh from StampaContratti on each call.
    QList<QVariantMap> records(const QVariantMap& master) override {
        const int k = recordValue(master, QStringLiteral("KContrattiT")).toInt();
        QList<QVariantMap> out;
        const QList<RecordStampa> lette =
            m_tipo == Tipo::Righe ? m_stampa->righe(k) : m_stampa->impianti(k);
        for (const RecordStampa& r : lette) {
            QVariantMap m = mappa(r);
            // The invoice of a row, when asked for and when there is one.
            if (m_tipo == Tipo::Righe && m_fatture && r.integer(QStringLiteral("Numero")) != 0)
                m.insert(QStringLiteral("_estremifattura"),
                         QStringLiteral("\nFattura %1/%2 del %3")
                             .arg(r.integer(QStringLiteral("Numero")))
                             .arg(r.integer(QStringLiteral("Serie")))
                             .arg(r.value(QStringLiteral("DataDocumento"))
                                      .toDate()
                                      .toString(QStringLiteral("dd/MM/yyyy"))));
            out << m;
        }
        return out;
    }

private:
    // Shared with the other sources and with preparaStampa, so the StampaContratti stays alive as
    // long as the report holds a source.
    std::shared_ptr<StampaContratti> m_stampa;
    Tipo m_tipo;
    bool m_fatture;
};

/// The lines of a contract's totals: the contract total, then each discount with its text.
class SorgenteSconti : public DataSource {
public:
    // `testa` is the contract head. The first line, with _Totale 1, carries _TotaleContratto. Each
    // discount whose text is non-empty then adds a line with _Totale 0. For example, a head with
    // only _Sconto2 and _ScontoPagamento set yields three lines.
    QList<QVariantMap> records(const QVariantMap& testa) override {
        QList<QVariantMap> out{
            {{QStringLiteral("_Totale"), 1},
             {QStringLiteral("_Importo"), recordValue(testa, QStringLiteral("_TotaleContratto"))}}};
        const QStringList sconti = {QStringLiteral("1"), QStringLiteral("2"),
                                    QStringLiteral("3"), QStringLiteral("4"),
                                    QStringLiteral("5"), QStringLiteral("Pagamento")};
        for (const QString& k : sconti) {
            const QString testo = recordValue(testa, QStringLiteral("_Sconto") + k).toString();
            if (testo.isEmpty())
                continue;
            out.append({{QStringLiteral("_Totale"), 0},
                        {QStringLiteral("_Testo"), testo},
                        {QStringLiteral("_Importo"),
                         recordValue(testa, k == QLatin1String("Pagamento")
                                                ? QStringLiteral("_ImpScontoPagamento")
                                                : QStringLiteral("_ImpSconto") + k)}});
        }
        return out;
    }
};

void sposta(ReportElement& e, double left, double top) {
    e.x = left;
    e.y = top;
}

} // namespace

Tfvesk0003d::Tfvesk0003d() : TFDBChildParsStampa(parametriFinestra()) {
}

// Only an invalid DataRif is replaced, and only when a Host is current to supply the working date.
void Tfvesk0003d::completaParametri() {
    // The reference date is the working date unless one is given.
    if (!value(QStringLiteral("DataRif")).toDate().isValid() && Host::hasCurrent())
        setValue(QStringLiteral("DataRif"), host().user().DataLavoro);
}

std::unique_ptr<Report> Tfvesk0003d::preparaStampa() {
    // Both are reset first, so esegui never acts on the outcome of a previous run.
    m_word = false;
    m_esito = {};
    const ParametriStampaContratti p = ParametriStampaContratti::daValori(parametri());
    Host& h = host();
    if (p.FlWord == 1 || p.FlWord == 2) {
        m_word = true;
        // "Stampa in corso. Attendere... ": the bar moves contract by contract.
        RunLog* log = m_log;
        m_esito = esportaContrattiWord(h, p, [log](int fatti, int totale) {
            if (log)
                log->progress(fatti, totale);
        });
        // Forces the bar to full, even when the export reported no contracts.
        if (log)
            log->progress(1, 1);
        // A Word run builds no report; its result is left in m_esito for esegui.
        return {};
    }
    const QVariantMap ditta = bloccoDitta(h);
    auto stampa =
        std::make_shared<StampaContratti>(h.db(), h.user().IdUtente, h.user().DataLavoro, ditta);
    // When InitForm refuses the parameters, no report is built.
    if (!stampa->InitForm(p))
        return {};
    QList<QVariantMap> testate;
    for (const RecordStampa& t : stampa->testate())
        testate << mappa(t);
    // No contract matched: the "no document" message is shown and no report is built.
    if (testate.isEmpty()) {
        KMessage(nessunDocumentoText(), MsgType::Error);
        return {};
    }
    auto report =
        std::make_unique<Report>(ReportLayout::load(QStringLiteral("contratti"), companyFolder()));
    // The logo and name are moved after the layout is loaded and before any data is attached,
    // looking first in the user's folder under modelli/stampe.
    ImpostaLogoDitta(report->layout(),
                     QDir(companyFolder()).filePath(QStringLiteral("modelli/stampe")),
                     h.user().IdUtente);
    report->setSource(QStringLiteral("contratti"), std::make_shared<RowsSource>(testate));
    report->setSource(QStringLiteral("righe"),
                      std::make_shared<SorgenteContratto>(stampa, SorgenteContratto::Tipo::Righe,
                                                          p.FlStampaFatture == 1));
    report->setSource(QStringLiteral("sconti"), std::make_shared<SorgenteSconti>());
    // When installations are not asked for, the "impianti" dataset still exists but is empty, so
    // the layout's band finds its source and prints nothing.
    report->setSource(QStringLiteral("impianti"),
                      p.FlStampaImpianti == 1
                          ? std::shared_ptr<DataSource>(std::make_shared<SorgenteContratto>(
                                stampa, SorgenteContratto::Tipo::Impianti, false))
                          : std::make_shared<RowsSource>(QList<QVariantMap>{}));
    // Every company value is also a report value, next to FlStampaFatture.
    for (auto it = ditta.constBegin(); it != ditta.constEnd(); ++it)
        report->setValue(it.key(), it.value());
    report->setValue(QStringLiteral("FlStampaFatture"), p.FlStampaFatture);
    report->setPrintDate(h.user().DataLavoro);
    return report;
}

void Tfvesk0003d::esegui(RunLog& log) {
    m_log = &log;
    // The destructor clears m_log on any exit from esegui, exceptions included, so the stored
    // pointer never outlives `log`.
    struct Fine {
        RunLog*& log;
        ~Fine() { log = nullptr; }
    } fine{m_log};
    TFDBChildParsStampa::esegui(log);
    // A report run ends here; what follows only lists the Word export.
    if (!m_word)
        return;
    for (const QString& d : m_esito.documenti)
        log.result(QStringLiteral("Documento scritto: %1").arg(d));
    for (const QString& m : m_esito.messaggi)
        log.error(m);
    // The contracts are marked as printed only when at least one document was written.
    if (!m_esito.documenti.isEmpty())
        segnaStampato();
}

void Tfvesk0003d::ImpostaLogoDitta(ReportLayout& layout, const QString& cartella, int idUtente) {
    // The .ini file takes the layout's name, e.g. "contratti.ini"; a file in the user's subfolder
    // wins over the shared one.
    const QString nome = layout.name + QStringLiteral(".ini");
    QString file = QDir(cartella).filePath(QString::number(idUtente) + QLatin1Char('/') + nome);
    if (!QFileInfo::exists(file))
        file = QDir(cartella).filePath(nome);
    if (!QFileInfo::exists(file))
        return;
    const QSettings ini(file, QSettings::IniFormat);
    // Accepts a comma as decimal mark: "12,5" reads as 12.5. `ok` is false for an absent or
    // unreadable key.
    const auto numero = [&](const char* chiave, bool* ok) {
        return ini.value(QString::fromLatin1(chiave))
            .toString()
            .replace(QLatin1Char(','), QLatin1Char('.'))
            .toDouble(ok);
    };
    bool okTop = false, okLeft = false;
    const double logoTop = numero("Logo/Top", &okTop);
    const double logoLeft = numero("Logo/Left", &okLeft);
    // The logo moves only when both Top and Left parse; the same holds for the name. The flags are
    // reused after being saved.
    const bool logo = okTop && okLeft;
    const double nomeTop = numero("RagioneSociale/Top", &okTop);
    const double nomeLeft = numero("RagioneSociale/Left", &okLeft);
    const bool ragione = okTop && okLeft;
    const auto bande = [&]() {
        // The bands searched: title, page header, each group header, then the main header and
        // detail.
        QList<ReportBand*> out{&layout.title, &layout.pageHeader};
        for (ReportGroup& g : layout.main.groups)
            out << &g.header;
        out << &layout.main.header << &layout.main.detail;
        return out;
    }();
    for (ReportBand* b : bande) {
        // Reset for each band, so the memo follows the name only within the same band and only
        // after the name has been met.
        double sotto = -1;
        for (ReportElement& e : b->elements) {
            // Only the part after the last dot counts: "ditta._LogoDT" matches "_LogoDT", in any
            // case.
            const QString campo = e.field.section(QLatin1Char('.'), -1);
            if (logo && e.kind == ReportElement::Kind::Image &&
                campo.compare(QLatin1String("_LogoDT"), Qt::CaseInsensitive) == 0) {
                sposta(e, logoLeft, logoTop);
            } else if (ragione && campo.compare(QLatin1String("_RagioneSocialeDT"),
                                                Qt::CaseInsensitive) == 0) {
                sposta(e, nomeLeft, nomeTop);
                // The memo goes under the name. For example, a name at Top 10 with height 6 puts
                // the memo at 16, at the name's Left.
                sotto = nomeTop + e.h;
            } else if (ragione && sotto >= 0 && e.kind == ReportElement::Kind::Memo &&
                       e.text.contains(QLatin1String("_IndirizzoDT"), Qt::CaseInsensitive)) {
                // The company's memo follows its name.
                sposta(e, nomeLeft, sotto);
            }
        }
    }
}

// The factory builds a new Tfvesk0003d on each call.
void registerContractPrintWindows() {
    WindowRegistry::instance().registerClass(
        {QStringLiteral("Tfvesk0003d"), QStringLiteral("Ristampa Contratti"),
         [] { return std::unique_ptr<WindowController>(std::make_unique<Tfvesk0003d>()); }});
}

} // namespace arv
