/*
 * Dialogs that copy rows into the open contract window, either from another contract or from a
 * customer's installations. The base dialog adds one flag per option to its filter fields, loads
 * them from the user's ini file, and lists source rows behind a "Copia" tick column; the derived
 * dialogs fill the list through mostra and give their own exclusion reasons. conferma takes the
 * ticked rows, builds the set of excluded columns from the options, appends each admitted row to
 * the window and sets its values through the window's own field rules, collecting refusals. It
 * then saves the options and reports the counts. m_sorgenti holds the full source records and
 * m_righe the shown columns, and the two are matched by index.
 */
#include "copiarighecontroller.h"

#include "contracts/contrattirepository.h"
#include "contracts/ricercacontratti.h"
#include "contracts/ui/cercacontratticontroller.h"
#include "contracts/ui/finestracontratti.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace arv {

namespace {

// The tick column's name, used by conSpunta, mostra, isRowReadOnly and conferma.
const QString kSeleziona = QStringLiteral("FlSeleziona");

// Ties a dialog flag field, its ini key, the matching option member and its caption, so that
// reading, writing and showing the options all go through one table.
struct Opzione {
    const char* campo;
    const char* chiave;
    bool OpzioniCopiaRighe::*valore;
    const char* didascalia;
};

// The order here is the order of the flag fields in the dialog and of the keys in the ini file.
const Opzione kOpzioni[] = {
    {"FlCopiaPrezzi", "CopiaPrezzi", &OpzioniCopiaRighe::copiaPrezzi, "Copia prezzi e sconti"},
    {"FlCopiaQuantita", "CopiaQuantita", &OpzioniCopiaRighe::copiaQuantita, "Copia quantità"},
    {"FlCopiaNote", "CopiaNote", &OpzioniCopiaRighe::copiaNote, "Copia note"},
    {"FlCopiaMatricole", "CopiaMatricole", &OpzioniCopiaRighe::copiaMatricole,
     "Copia matricole"},
    {"FlEscludiScadute", "EscludiScadute", &OpzioniCopiaRighe::escludiScadute,
     "Escludi righe scadute / impianti dismessi"},
    {"FlEscludiFrazionate", "EscludiFrazionate", &OpzioniCopiaRighe::escludiFrazionate,
     "Escludi rate di righe frazionate"},
    {"FlEscludiPresenti", "EscludiPresenti", &OpzioniCopiaRighe::escludiPresenti,
     "Escludi articoli/matricole già presenti"},
};

/// Columns a copied row never takes: its keys and place, its dates (a copy starts in this
/// contract's period), its invoicing, renewal and split state, and the amounts it recomputes.
const QSet<QString>& maiCopiati() {
    // The lambda runs once, on the first call, and every call returns the same set.
    static const QSet<QString> s = [] {
        QSet<QString> out;
        for (const char* c :
             {"KContrattiR", "KContrattiT", "NumOrdine", "IdContoTp", "IdConto",
              "IdDestinazione", "DaData", "AData", "Mese", "Anno", "AnnoCompetenza", "FlTipoDoc",
              "KTestaDoc", "KRigoDoc", "Serie", "Numero", "DataDocumento", "KRigaRinnovo",
              "FlRigaRicalcolata", "DataRinnovo", "QtaCopieUt", "ValCopieUt", "FlFrazionata",
              "IdRigaFrazionata", "NrRataFrazionata", "DaRiga", "IdSchema", "IdDivisa",
              "DataCambio", "Cambio", "FlStatoTrf", "kTrasferimento", "kPostIN", "IdProdotto"})
            out.insert(QString::fromLatin1(c));
        return out;
    }();
    return s;
}

QSet<QString> gruppo(std::initializer_list<const char*> nomi) {
    QSet<QString> out;
    for (const char* n : nomi)
        out.insert(QString::fromLatin1(n));
    return out;
}

/// An article and its serials: what "already in the contract" compares.
QString impronta(const QVariantMap& v) {
    // Trimmed article, manufacturer serial and internal code joined by '|'. For example, article
    // "A1", no serial and internal code "7" give "A1||7", so two rows of one article without
    // serials match.
    return v.value(QStringLiteral("IdProdotto")).toString().trimmed() + QLatin1Char('|') +
           v.value(QStringLiteral("MatricolaProduttore")).toString().trimmed() +
           QLatin1Char('|') + v.value(QStringLiteral("CodInterno")).toString().trimmed();
}

FieldSet conOpzioni(FieldSet campi) {
    for (const Opzione& o : kOpzioni) {
        FieldDef f = flagField(o.campo, o.didascalia);
        // The default comes from a default-constructed OpzioniCopiaRighe, the same values leggi
        // returns when the file is missing.
        f.defaultValue = OpzioniCopiaRighe().*o.valore ? 1 : 0;
        campi.append(f);
    }
    return campi;
}

FieldSet conSpunta(const FieldSet& colonne) {
    // The tick is the first column and the only one the user can edit.
    FieldSet out{flagField("FlSeleziona", "Copia")};
    for (FieldDef f : colonne) {
        f.readOnly = true;
        out.append(f);
    }
    return out;
}

int idUtente() {
    return Host::current().user().IdUtente;
}

} // namespace

QString OpzioniCopiaRighe::percorso(int idUtente) {
    // One options file per user, under the company's path.
    return Host::current().company().path(
        QStringLiteral("VESK/Utenti/%1/CFGCopiaRigheContratti.ini").arg(idUtente));
}

OpzioniCopiaRighe OpzioniCopiaRighe::leggi(const QString& file) {
    OpzioniCopiaRighe o;
    // A missing file returns the defaults without opening QSettings.
    if (!QFileInfo::exists(file))
        return o;
    QSettings ini(file, QSettings::IniFormat);
    // A missing key keeps the default, and any non-zero value counts as true.
    for (const Opzione& op : kOpzioni)
        o.*op.valore =
            ini.value(QStringLiteral("Opzioni/") + QString::fromLatin1(op.chiave), o.*op.valore)
                .toInt() != 0;
    // Blank names are skipped. The rest are trimmed and upper-cased so that conferma matches them
    // against field names without regard to case.
    for (const QString& c : ini.value(QStringLiteral("Escludi/Campi")).toStringList())
        if (!c.trimmed().isEmpty())
            o.campiEsclusi.insert(c.trimmed().toUpper());
    return o;
}

void OpzioniCopiaRighe::scrivi(const QString& file) const {
    // Creates the folder first, since a new user may not have one yet.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings ini(file, QSettings::IniFormat);
    for (const Opzione& op : kOpzioni)
        ini.setValue(QStringLiteral("Opzioni/") + QString::fromLatin1(op.chiave),
                     this->*op.valore ? 1 : 0);
    // Sorting keeps the written list in a stable order from one save to the next.
    QStringList campi(campiEsclusi.begin(), campiEsclusi.end());
    campi.sort();
    ini.setValue(QStringLiteral("Escludi/Campi"), campi);
    ini.sync();
    // A failed write only warns; the copy has already been done.
    if (ini.status() != QSettings::NoError)
        KMessage(QStringLiteral("Impossibile salvare le opzioni di copia in ") + file,
                 MsgType::Warning);
}

TFVeskViewDCopiaRighe::TFVeskViewDCopiaRighe(TFVeskViewContratti& finestra, FieldSet campi,
                                             FieldSet colonne, QObject* parent)
    : TfdlgBase(conOpzioni(std::move(campi)), parent), m_finestra(finestra),
      m_righe(conSpunta(colonne)) {
    // The saved options override the defaults the flag fields were built with.
    const OpzioniCopiaRighe o = OpzioniCopiaRighe::leggi(OpzioniCopiaRighe::percorso(idUtente()));
    for (const Opzione& op : kOpzioni)
        putValue(QString::fromLatin1(op.campo), o.*op.valore ? 1 : 0);
    addAction({QStringLiteral("SelezionaTutto"), QStringLiteral("Seleziona tutto"),
               QStringLiteral("dialog")},
              [this] {
                  // Ticks every listed row, including those conferma will later exclude.
                  for (int i = 0; i < m_righe.count(); ++i)
                      m_righe.setValue(i, kSeleziona, 1);
                  Q_EMIT rowsChanged();
              });
}

OpzioniCopiaRighe TFVeskViewDCopiaRighe::opzioni() const {
    // The file is read again to keep campiEsclusi, which has no dialog field, while the flags come
    // from the dialog as they are now.
    OpzioniCopiaRighe o = OpzioniCopiaRighe::leggi(OpzioniCopiaRighe::percorso(idUtente()));
    for (const Opzione& op : kOpzioni)
        o.*op.valore = value(QString::fromLatin1(op.campo)).toInt() != 0;
    return o;
}

void TFVeskViewDCopiaRighe::mostra(const QList<QVariantMap>& sorgenti,
                                   const QList<QVariantMap>& colonne) {
    // sorgenti and colonne must have the same length and order, because conferma looks up
    // m_sorgenti by the index of the ticked grid row.
    m_sorgenti = sorgenti;
    QList<QVariantMap> righe;
    for (QVariantMap c : colonne) {
        // Every row starts unticked, so a new listing clears earlier choices.
        c.insert(kSeleziona, 0);
        righe.append(c);
    }
    m_righe.load(righe);
    m_corrente = righe.isEmpty() ? -1 : 0;
    Q_EMIT rowsChanged();
}

QVariant TFVeskViewDCopiaRighe::rowValue(int row, const QString& field) const {
    return m_righe.value(row, field);
}

bool TFVeskViewDCopiaRighe::selectRow(int row) {
    if (row < 0 || row >= m_righe.count())
        return false;
    m_corrente = row;
    return true;
}

bool TFVeskViewDCopiaRighe::isRowReadOnly(const QString& field) const {
    // Every field except the tick is read-only, with the name compared without regard to case.
    return field.compare(kSeleziona, Qt::CaseInsensitive) != 0;
}

void TFVeskViewDCopiaRighe::setRowValue(const QString& field, const QVariant& value) {
    if (m_corrente < 0)
        throw UserError(QStringLiteral("Nessuna riga selezionata"));
    if (isRowReadOnly(field))
        throw UserError(QStringLiteral("Campo non modificabile: ") + field);
    // Any non-zero value is stored as 1 in the tick column, whatever field name was passed.
    m_righe.setValue(m_corrente, kSeleziona, value.toInt() != 0 ? 1 : 0);
    Q_EMIT rowsChanged();
}

// The base dialog excludes nothing; the derived dialogs supply the reasons.
QString TFVeskViewDCopiaRighe::motivoEsclusione(const QVariantMap&,
                                                const OpzioniCopiaRighe&) const {
    return {};
}

void TFVeskViewDCopiaRighe::conferma() {
    QList<int> scelte;
    for (int i = 0; i < m_righe.count(); ++i)
        if (m_righe.value(i, kSeleziona).toInt() != 0)
            scelte.append(i);
    // Nothing is copied and the options are not saved when no row is ticked.
    if (scelte.isEmpty())
        throw UserError(QStringLiteral("E' necessario selezionare almeno una riga da copiare!"));
    const OpzioniCopiaRighe o = opzioni();
    QSet<QString> esclusi;
    if (!o.copiaPrezzi)
        esclusi += gruppo({"Prezzo", "Sconto1", "Sconto2", "Sconto3", "Sconto4", "Sconto5",
                           "PrezzoContatore", "PrezzoIstat"});
    if (!o.copiaQuantita)
        esclusi += gruppo({"Quantita", "QtaMonteOre"});
    if (!o.copiaNote)
        esclusi += gruppo({"Note01", "Note02"});
    if (!o.copiaMatricole)
        esclusi += gruppo({"MatricolaProduttore", "CodInterno"});

    QSet<QString> presenti;
    // Fingerprints of the rows already in the window, for the "already present" option.
    for (int i = 0; i < m_finestra.rowCount(); ++i) {
        QVariantMap v;
        for (const char* c : {"IdProdotto", "MatricolaProduttore", "CodInterno"})
            v.insert(QString::fromLatin1(c), m_finestra.rowValue(i, QString::fromLatin1(c)));
        presenti.insert(impronta(v));
    }
    m_copiate = 0;
    m_escluse.clear();
    QStringList rifiuti;
    const FieldSet& campi = *m_finestra.rowFields();
    for (int i : scelte) {
        const QVariantMap& s = m_sorgenti.at(i);
        const QString descrizione = s.value(QStringLiteral("IdProdotto")).toString().trimmed() +
                                    QLatin1Char(' ') +
                                    s.value(QStringLiteral("Descrizione")).toString().trimmed();
        // The derived reason is checked first. A row counts as already present only when it has an
        // article, so rows without one are never excluded by that option.
        QString motivo = motivoEsclusione(s, o);
        if (motivo.isEmpty() && o.escludiPresenti &&
            !s.value(QStringLiteral("IdProdotto")).toString().trimmed().isEmpty() &&
            presenti.contains(impronta(s)))
            motivo = QStringLiteral("già presente nel contratto");
        if (!motivo.isEmpty()) {
            m_escluse.append(descrizione + QStringLiteral(": ") + motivo);
            continue;
        }
        // A new row of this contract (its dates and defaults), the article read again for it,
        // then the source's columns the options let through.
        m_finestra.appendRow();
        const QString articolo = s.value(QStringLiteral("IdProdotto")).toString().trimmed();
        // A refused value is recorded and copying carries on, so one bad column does not stop the
        // row or the batch.
        const auto metti = [&](const QString& campo, const QVariant& v) {
            try {
                m_finestra.setRowValue(campo, v);
            } catch (const UserError& e) {
                rifiuti.append(descrizione + QStringLiteral(": ") + e.text());
            }
        };
        // The article is set first, so the window's rules for the article fill the row before the
        // source's own columns overwrite them.
        if (!articolo.isEmpty())
            metti(QStringLiteral("IdProdotto"), articolo);
        for (auto it = s.begin(); it != s.end(); ++it) {
            const FieldDef* f = campi.find(it.key());
            // Skips columns the window lacks, read-only, calculated and underscore fields, the
            // columns never copied, the groups the options turned off, and the user's excluded
            // names.
            if (!f || f->readOnly || f->calculated || f->name.startsWith(QLatin1Char('_')) ||
                maiCopiati().contains(f->name) || esclusi.contains(f->name) ||
                o.campiEsclusi.contains(f->name.toUpper()))
                continue;
            // A source row without a type (0, an installation row typed before row types
            // existed) keeps the new row's default type, which the save requires.
            if (f->name == QLatin1String("TipoRigo") && it.value().toInt() == 0)
                continue;
            // A value that is empty on both sides is not set, which avoids running the window's
            // rules for nothing.
            if (f->isEmpty(it.value()) && f->isEmpty(m_finestra.rowValue(
                                              m_finestra.currentRow(), f->name)))
                continue;
            metti(f->name, it.value());
        }
        // Adding the fingerprint means a later ticked row with the same article and serials in
        // this batch is excluded as well.
        presenti.insert(impronta(s));
        ++m_copiate;
    }
    // The options are saved only after a copy has run, so a refused confirm leaves the file as it
    // was.
    o.scrivi(OpzioniCopiaRighe::percorso(idUtente()));
    QString esito = QStringLiteral("Righe copiate: %1").arg(m_copiate);
    if (!m_escluse.isEmpty())
        esito += QStringLiteral("\nRighe escluse:\n") + m_escluse.join(QLatin1Char('\n'));
    if (!rifiuti.isEmpty())
        esito += QStringLiteral("\nValori non copiati:\n") + rifiuti.join(QLatin1Char('\n'));
    // The message is a warning only when some value was refused; excluded rows alone still give an
    // information message.
    KMessage(esito, rifiuti.isEmpty() ? MsgType::Information : MsgType::Warning);
}

// Copy from another contract.

TFVeskViewDCopiaRigheContratto::TFVeskViewDCopiaRigheContratto(TFVeskViewContratti& finestra,
                                                               QObject* parent)
    : TFVeskViewDCopiaRighe(finestra,
                            {integerField("Anno", "Anno"), integerField("Serie", "Serie"),
                             textField("IdContratto", "Numero contratto", 8)},
                            {integerField("NumOrdine", "Riga"),
                             textField("IdProdotto", "Prodotto", 22),
                             textField("Descrizione", "Descrizione", 60),
                             decimalField("Quantita", "Quantità", 3),
                             decimalField("Prezzo", "Prezzo", 4), dateField("DaData", "Da data"),
                             dateField("AData", "A data")},
                            parent) {
    setCaption(QStringLiteral("Copia righe da contratto"));
    // The year starts at the session's current year.
    putValue(QStringLiteral("Anno"), finestra.sessione().oggi.year());
    const QString gruppoDialogo = QStringLiteral("dialog");
    addAction({QStringLiteral("CercaContratto"), QStringLiteral("Cerca Contratto"), gruppoDialogo},
              [this] {
                  TFVeskViewDCercaContratti cerca;
                  // With no host dialog display, the search dialog is confirmed directly, which
                  // searches with its empty filters.
                  if (TFVeskViewContratti::mostraDialogo())
                      TFVeskViewContratti::mostraDialogo()(cerca);
                  else
                      cerca.trigger(QStringLiteral("Conferma"));
                  // A contract is shown only when the search was accepted and gave a positive key.
                  if (cerca.accepted() && cerca.scelto() > 0)
                      mostraContratto(cerca.scelto());
              });
    addAction({QStringLiteral("MostraRighe"), QStringLiteral("Mostra righe"), gruppoDialogo},
              [this] { mostraRighe(); });
}

void TFVeskViewDCopiaRigheContratto::mostraRighe() {
    const int k = ContrattiRepository(Host::current().db())
                      .chiaveContratto(value(QStringLiteral("Anno")).toInt(),
                                       value(QStringLiteral("Serie")).toInt(),
                                       value(QStringLiteral("IdContratto")).toString().trimmed());
    // A key of 0 means no contract matches that year, series and number.
    if (k == 0)
        throw UserError(QStringLiteral("Nessun contratto trovato !"));
    mostraContratto(k);
}

void TFVeskViewDCopiaRigheContratto::mostraContratto(int kContrattiT) {
    ContrattiRepository repo(Host::current().db());
    const auto testa = repo.testa(kContrattiT);
    if (!testa)
        throw UserError(QStringLiteral("Nessun contratto trovato !"));
    // The fields are rewritten with the contract found, so a contract picked through the search
    // shows its year, series and number.
    putValue(QStringLiteral("Anno"), testa->Anno);
    putValue(QStringLiteral("Serie"), testa->Serie);
    putValue(QStringLiteral("IdContratto"), testa->IdContratto);
    const QList<ContrattiR> righe = repo.righe(kContrattiT);
    QList<QVariantMap> sorgenti;
    QList<QVariantMap> colonne;
    for (const ContrattiR& r : righe) {
        sorgenti.append(valoriDaRecord(r));
        colonne.append({{QStringLiteral("NumOrdine"), r.NumOrdine},
                        {QStringLiteral("IdProdotto"), r.IdProdotto},
                        {QStringLiteral("Descrizione"), r.Descrizione},
                        {QStringLiteral("Quantita"), QVariant::fromValue(r.Quantita)},
                        {QStringLiteral("Prezzo"), QVariant::fromValue(r.Prezzo)},
                        {QStringLiteral("DaData"), r.DaData},
                        {QStringLiteral("AData"), r.AData}});
    }
    // The rows are shown before the empty check, so an empty contract still clears the previous
    // listing.
    mostra(sorgenti, colonne);
    Q_EMIT recordChanged();
    if (righe.isEmpty())
        throw UserError(QStringLiteral("Nessuna riga presente per il contratto selezionato"));
}

QString TFVeskViewDCopiaRigheContratto::motivoEsclusione(const QVariantMap& s,
                                                         const OpzioniCopiaRighe& o) const {
    const QDate fine = s.value(QStringLiteral("AData")).toDate();
    // For example, a row ended yesterday is excluded with its end date, while a row with no end
    // date is never treated as expired.
    if (o.escludiScadute && fine.isValid() && fine < m_finestra.sessione().oggi)
        return QStringLiteral("riga scaduta il ") + fine.toString(QStringLiteral("dd/MM/yyyy"));
    if (o.escludiFrazionate &&
        !s.value(QStringLiteral("IdRigaFrazionata")).toString().trimmed().isEmpty())
        return QStringLiteral("rata di una riga frazionata");
    return {};
}

// Copy from installations.

TFVeskViewDCopiaRigheImpianti::TFVeskViewDCopiaRigheImpianti(TFVeskViewContratti& finestra,
                                                             QObject* parent)
    : TFVeskViewDCopiaRighe(finestra,
                            {integerField("Anno", "Anno impianto"),
                             textField("IdImpianto", "Numero impianto", 8)},
                            {textField("IdImpianto", "Impianto", 8),
                             textField("IdProdotto", "Prodotto", 22),
                             textField("Descrizione", "Descrizione", 60),
                             textField("MatricolaProduttore", "Matricola", 40),
                             decimalField("Quantita", "Quantità", 3),
                             dateField("DataInstallazione", "Installato il"),
                             dateField("DataObsolescenza", "Dismesso il")},
                            parent) {
    setCaption(QStringLiteral("Copia righe da impianti"));
    addAction({QStringLiteral("MostraRighe"), QStringLiteral("Mostra righe"),
               QStringLiteral("dialog")},
              [this] { mostraRighe(); });
}

void TFVeskViewDCopiaRigheImpianti::mostraRighe() {
    const ContrattiT t = m_finestra.testa();
    // Installations are looked up by the customer in the window's head, so a head without a
    // customer is refused.
    if (t.IdConto.trimmed().isEmpty())
        throw UserError(QStringLiteral("Codice cliente non valido"));
    const QList<QVariantMap> righe =
        RicercaContratti(Host::current().db())
            .righeImpianti(t.IdContoTp, t.IdConto, value(QStringLiteral("Anno")).toInt(),
                           value(QStringLiteral("IdImpianto")).toString().trimmed());
    // Each installation record serves both as the copy source and as the row shown.
    mostra(righe, righe);
    if (righe.isEmpty())
        throw UserError(QStringLiteral("Nessuna riga presente per il documento selezionato"));
}

QString TFVeskViewDCopiaRigheImpianti::motivoEsclusione(const QVariantMap& s,
                                                        const OpzioniCopiaRighe& o) const {
    const QDate dismesso = s.value(QStringLiteral("DataObsolescenza")).toDate();
    // An installation dismantled before today is excluded, and the message gives its dismantling
    // date.
    if (o.escludiScadute && dismesso.isValid() && dismesso < m_finestra.sessione().oggi)
        return QStringLiteral("impianto dismesso il ") +
               dismesso.toString(QStringLiteral("dd/MM/yyyy"));
    return {};
}

} // namespace arv
