/*
 * Writes one .docx per contract head into the configured folder, each from the template
 * modelloWord gives for the FlWord kind and contract type. esegui checks the folder, builds a safe
 * file name, asks before overwriting, resolves the template and calls esportaContratto. Skipped
 * heads and any error become messages in the returned EsitoEsportazioneWord; written paths become
 * its documents. esportaContratto fills one DocumentoWord in a fixed order: patterns, rows table,
 * quantity total, head fields, save.
 */
#include "esportawordcontratti.h"

#include "documentoword.h"
#include "formatinumeri.h"
#include "host/kmessage.h"
#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace arv {

namespace {

/// The merge fields whose numbers are printed with the contract's patterns; "|#" prints zero
/// as an empty text.
void registraFormati(DocumentoWord& doc, const RecordStampa& testa, int decQuantita) {
    // Amounts share one pattern, price uses the head's DecPrezzo decimals, quantity the given
    // decimals; the three totals get no "|#" suffix.
    const QString importo = StampaContratti::formatoImporto();
    const QString prezzo =
        StampaContratti::formatoPrezzo(testa.integer(QStringLiteral("DecPrezzo")));
    const QString quantita = StampaContratti::formatoPrezzo(decQuantita);
    for (const char* campo : {"qRighe.ImportoNetto", "qRighe.ControValoreNFat",
                              "qRighe.ControValoreNNFat", "qRighe.Sconto1", "qRighe.Sconto2"})
        doc.registraFormato(QString::fromLatin1(campo), importo + QStringLiteral("|#"));
    doc.registraFormato(QStringLiteral("qRighe.Prezzo"), prezzo + QStringLiteral("|#"));
    doc.registraFormato(QStringLiteral("qRighe.Quantita"), quantita + QStringLiteral("|#"));
    for (const char* campo :
         {"qMain._TotaleImponibile", "qMain._TotaleIva", "qMain._TotaleDocumento"})
        doc.registraFormato(QString::fromLatin1(campo), importo);
}

} // namespace

EsportaWordContratti::EsportaWordContratti(StampaContratti& stampa, QString cartella,
                                           QString cartellaModelli, int decQuantita)
    : m_stampa(stampa), m_cartella(std::move(cartella)),
      m_cartellaModelli(std::move(cartellaModelli)), m_decQuantita(decQuantita) {
}

QString EsportaWordContratti::nomeBase(const RecordStampa& testa) {
    // Builds "Anno_IdContratto_IdTipoContratto": Anno 24, IdContratto " 12/A " and type "MAN" give
    // "24_12_A_MAN" after the replacement below.
    QString nome = QString::number(testa.integer(QStringLiteral("Anno"))) + QLatin1Char('_') +
                   testa.text(QStringLiteral("IdContratto")).trimmed() + QLatin1Char('_') +
                   testa.text(QStringLiteral("IdTipoContratto")).trimmed();
    // A manual contract number may hold anything: never a separator, a reserved character or
    // a control character in a file name, and never a way up out of the folder.
    static const QString vietati = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : nome) {
        if (vietati.contains(c) || c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char('_');
    }
    // ".." survives the character replacement and could point outside the folder, so such a name
    // is refused.
    if (nome.contains(QLatin1String("..")) || nome.trimmed().isEmpty())
        return {};
    return nome;
}

EsitoEsportazioneWord EsportaWordContratti::esegui(const QList<RecordStampa>& testate, int flWord) {
    EsitoEsportazioneWord esito;
    const QFileInfo cartella(m_cartella);
    // Without an existing folder an information message is shown and nothing is written.
    if (m_cartella.trimmed().isEmpty() || !cartella.isDir()) {
        KMessage(cartellaMancanteText(), MsgType::Information);
        return esito;
    }
    const QDir dir(cartella.absoluteFilePath());
    bool siATutti = false;
    int fatti = 0;
    try {
        for (const RecordStampa& testa : testate) {
            // Called before each head with the heads done so far: three heads give (0,3), (1,3),
            // (2,3).
            if (avanzamento)
                avanzamento(fatti++, static_cast<int>(testate.size()));
            const QString base = nomeBase(testa);
            if (base.isEmpty()) {
                esito.messaggi << QStringLiteral("Un documento non è stato stampato, il numero "
                                                 "del contratto non può dare un nome di file: ") +
                                      testa.text(QStringLiteral("IdContratto"));
                continue;
            }
            const QString percorso = dir.filePath(base + QStringLiteral(".docx"));
            // The name must stay in the folder whatever the number held.
            if (QFileInfo(percorso).absolutePath() != dir.absolutePath()) {
                // The resolved folder is compared again, so no name can place a file outside the
                // folder.
                esito.messaggi << QStringLiteral("Un documento non è stato stampato, il numero "
                                                 "del contratto non può dare un nome di file: ") +
                                      testa.text(QStringLiteral("IdContratto"));
                continue;
            }
            if (QFileInfo::exists(percorso) && !siATutti) {
                // With several heads the to-all answers are offered; siATutti then skips every
                // later question.
                const MsgButtons pulsanti =
                    testate.size() > 1 ? MsgButtons::YesNoYesToAllNoToAll : MsgButtons::YesNo;
                const int r = KMessage(QStringLiteral("Il File ") + base +
                                           QStringLiteral(" esiste. Si desidera Sovrascriverlo ?"),
                                       MsgType::Confirmation, pulsanti);
                // "No to all" ends the loop, keeping the documents already written; any answer
                // other than yes or yes to all skips only this head.
                if (r == mrNoToAll)
                    break;
                if (r == mrYesToAll)
                    siATutti = true;
                else if (r != mrYes)
                    continue;
            }
            QString modello =
                m_stampa.modelloWord(flWord, testa.text(QStringLiteral("IdTipoContratto")));
            if (modello.isEmpty()) {
                esito.messaggi << QStringLiteral("Un documento non è stato stampato, non è stato "
                                                 "trovato in configurazione il modello Word per "
                                                 "Utente=") +
                                      QString::number(m_stampa.idUtente()) +
                                      QStringLiteral("; Lingua=0; Causale=") +
                                      testa.text(QStringLiteral("IdCausaleFat"));
                continue;
            }
            // A relative template name is taken from the company's template folder.
            if (QFileInfo(modello).isRelative() && !m_cartellaModelli.isEmpty())
                modello = QDir(m_cartellaModelli).filePath(modello);
            if (!QFileInfo(modello).isFile()) {
                // A missing template is reported at once and not added to the result's messages.
                KMessage(QStringLiteral("Attenzione, modello <") +
                             QDir::toNativeSeparators(modello) + QStringLiteral("> non trovato !"),
                         MsgType::Information);
                continue;
            }
            // An error thrown here ends the whole loop; earlier documents stay listed.
            esportaContratto(testa, modello, percorso);
            esito.documenti << percorso;
        }
    } catch (const std::exception& e) {
        // The error text joins the messages, so the caller still shows what was written.
        esito.messaggi << QStringLiteral("Errore bloccante: ") + QString::fromUtf8(e.what());
    }
    return esito;
}

void EsportaWordContratti::esportaContratto(const RecordStampa& testa, const QString& modello,
                                            const QString& percorso) {
    // Patterns must be registered before any merge, as valore reads them while filling.
    DocumentoWord doc(modello);
    registraFormati(doc, testa, m_decQuantita);
    // Rows come from the head's key; their quantities are summed for $TotQta$.
    const QList<RecordStampa> righe = m_stampa.righe(testa.integer(QStringLiteral("KContrattiT")));
    Decimal totQta;
    for (const RecordStampa& r : righe)
        totQta += r.decimal(QStringLiteral("Quantita"));
    // A template without a RIGHE table still gets its head fields; the result is not checked.
    doc.riempiTabella(QStringLiteral("RIGHE"), QStringLiteral("qRighe"), righe);
    doc.sostituisci(QStringLiteral("$TotQta$"),
                    formattaNumero(totQta, StampaContratti::formatoPrezzo(m_decQuantita)));
    // Run after the table, so qMain fields inside the repeated rows are filled in every copy.
    doc.unisci(QStringLiteral("qMain"), testa);
    doc.salva(percorso);
}

} // namespace arv
