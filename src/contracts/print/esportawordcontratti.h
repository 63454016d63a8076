#pragma once

#include "stampacontratti.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace arv {

/// What a word-processor export produced: the documents written and the messages of the list.
struct EsitoEsportazioneWord {
    QStringList documenti;
    QStringList messaggi;
    bool vuoto() const { return documenti.isEmpty() && messaggi.isEmpty(); }
};

/// The word-processor export of the contract print (`StampaSuWord`): one .docx per contract of
/// `qMain`, from the template of its type (contract or cancellation letter), into the
/// configuration's `PathWordContratti`. The description's documents are ".doc": this system
/// reads and writes .docx (Office Open XML) only.
class EsportaWordContratti {
public:
    static QString cartellaMancanteText() {
        return QStringLiteral(
            "Attenzione. Cartella salvataggio contrii word non definita o inesistente");
    }

    /// `cartella` is where documents go; relative template paths are read under
    /// `cartellaModelli`; `decQuantita` are the quantity decimals (host format 3).
    EsportaWordContratti(StampaContratti& stampa, QString cartella, QString cartellaModelli,
                         int decQuantita);

    /// Exports the heads (flWord 1 contracts, 2 cancellation letters). A missing folder is
    /// shown and nothing happens; every other outcome is in the result.
    EsitoEsportazioneWord esegui(const QList<RecordStampa>& testate, int flWord);

    /// The file name of a contract's document without extension: year "_" number "_" type,
    /// characters a file name cannot hold replaced by "_"; empty when the name would climb out
    /// of the folder ("..") or is empty.
    static QString nomeBase(const RecordStampa& testa);

    /// Called before each contract with (done, total); may be left empty.
    std::function<void(int, int)> avanzamento;

private:
    void esportaContratto(const RecordStampa& testa, const QString& modello,
                          const QString& percorso);

    StampaContratti& m_stampa;
    QString m_cartella;
    QString m_cartellaModelli;
    int m_decQuantita;
};

} // namespace arv
