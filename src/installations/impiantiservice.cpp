/*
 * Installation operations built on ImpiantiRepository and NumerazioneDocumenti: saving a head with
 * its edited rows, deleting an installation, creating one from a document, and keeping a document
 * row's linked installation row in step. Saving, deleting and creating each open their own WriteTx
 * and commit only at the end, so a thrown UserError leaves nothing written. A numeric installation
 * number is recorded in the protocol when numbering is automatic, and always for installations
 * created from a document. The file also packs six delivery-address fields into key=value text and
 * unpacks them.
 */
#include "impiantiservice.h"

#include "impiantirepository.h"

#include "core/configurazione.h"
#include "core/impianticontrolli.h"
#include "core/numerazione.h"
#include "platform/error.h"
#include "platform/transaction.h"

namespace arv {

namespace {

constexpr int kTipoImpianti = static_cast<int>(TipoProtocollo::Impianti);

// Trims the value, so a number such as " 12 " compares and parses cleanly.
QString t(const QVariantMap& m, const char* c) {
    return m.value(QString::fromLatin1(c)).toString().trimmed();
}

int i(const QVariantMap& m, const char* c) {
    return m.value(QString::fromLatin1(c)).toInt();
}

// A code that is not numeric is never recorded. modo goes straight to SalvaNumDoc: 0 after an
// insert and 1 after a delete in this file.
void registraNumero(Db& db, const QVariantMap& testa, int modo) {
    bool numerico = false;
    const int n = t(testa, "IdImpianto").toInt(&numerico);
    if (!numerico)
        return;
    if (!NumerazioneDocumenti(db).SalvaNumDoc(kTipoImpianti, i(testa, "Anno"), false,
                                              testa.value(QStringLiteral("Data")).toDate(), modo,
                                              n, i(testa, "Serie")))
        throw UserError(QStringLiteral("Errore in aggiornamento protocolli documento!"));
}

/// The head's customer and destination, which every row of an installation carries.
void dallaTesta(QVariantMap& riga, const QVariantMap& testa) {
    riga.insert(QStringLiteral("KImpiantiT"), testa.value(QStringLiteral("KImpiantiT")));
    for (const char* c : {"IdContoTp", "IdConto", "IdDestinazione"})
        riga.insert(QString::fromLatin1(c), testa.value(QString::fromLatin1(c)));
}

} // namespace

// Any FlImpianti other than 0 counts as automatic here, whereas generaImpianti demands exactly 2.
bool numerazioneImpiantiAutomatica() {
    return VESK_CfgModulo.FlImpianti != 0;
}

const QStringList& chiaviConsegnaMerce() {
    static const QStringList k = {QStringLiteral("RagioneSociale"), QStringLiteral("DatiAggiuntivi"),
                                  QStringLiteral("Indirizzo"),      QStringLiteral("IdCAP"),
                                  QStringLiteral("Localita"),       QStringLiteral("IdProvincia")};
    return k;
}

// Every key is always written, each line ending in "\r\n". Missing values become empty; for
// example, values ["X"] give "RagioneSociale=X\r\nDatiAggiuntivi=\r\n" and so on for the remaining
// keys.
QString consegnaMerce(const QStringList& valori) {
    QString out;
    for (int n = 0; n < chiaviConsegnaMerce().size(); ++n)
        out += chiaviConsegnaMerce()[n] + QLatin1Char('=') + valori.value(n) +
               QStringLiteral("\r\n");
    return out;
}

// Starts from six empty values. A line with no '=', with '=' as its first character, or with an
// unknown key is ignored, and a repeated key keeps its last value. Text after the first '=' is
// kept whole, so a value may itself contain '='.
QStringList valoriConsegnaMerce(const QString& testo) {
    QStringList out;
    for (int n = 0; n < chiaviConsegnaMerce().size(); ++n)
        out << QString();
    for (const QString& riga : testo.split(QStringLiteral("\r\n"))) {
        const qsizetype uguale = riga.indexOf(QLatin1Char('='));
        const qsizetype n = uguale > 0 ? chiaviConsegnaMerce().indexOf(riga.left(uguale)) : -1;
        if (n >= 0)
            out[n] = riga.mid(uguale + 1);
    }
    return out;
}

// Works on a copy of the rows and copies it back only after commit, so a throw leaves the caller's
// rows untouched. testa is taken by value and returned in esito with its counter and the number
// actually stored.
ImpiantoSalvato salvaImpianto(Db& db, QVariantMap testa, bool nuovo, bool testaCambiata,
                              QList<RigaImpianto>& righe) {
    ImpiantiRepository repo(db);
    ImpiantoSalvato esito;
    QList<RigaImpianto> copia = righe;
    WriteTx tx(db);
    if (nuovo) {
        const bool automatica = numerazioneImpiantiAutomatica();
        // Manual numbering is checked before inserting. Automatic numbering instead lets
        // inserisciTesta move past a taken number.
        if (!automatica && repo.numeroUsato(i(testa, "Anno"), i(testa, "Serie"),
                                            t(testa, "IdImpianto")))
            throw UserError(ImpiantiRepository::testoNumeroEsistente());
        const QString proposto = t(testa, "IdImpianto");
        const QString numero = repo.inserisciTesta(testa, automatica);
        if (automatica) {
            registraNumero(db, testa, 0);
            // numeroCambiato is set only when the stored number differs from the proposed one.
            if (numero != proposto)
                esito.numeroCambiato = numero;
        }
    } else {
        // On an edit the head's own counter is excluded, so the head does not clash with itself.
        if (repo.numeroUsato(i(testa, "Anno"), i(testa, "Serie"), t(testa, "IdImpianto"),
                             i(testa, "KImpiantiT")))
            throw UserError(ImpiantiRepository::testoNumeroEsistente());
        repo.aggiornaTesta(testa);
    }
    for (RigaImpianto& r : copia) {
        const int k = i(r.valori, "KImpiantiR");
        // stato 3 deletes (only rows already saved, k > 0), 2 inserts and 1 updates. Any other
        // state rewrites the row only when the head changed, so the row picks up the new customer
        // and destination.
        switch (r.stato) {
        case 3:
            if (k > 0)
                repo.eliminaRiga(k);
            break;
        case 2:
            dallaTesta(r.valori, testa);
            repo.inserisciRiga(r.valori);
            break;
        case 1:
            dallaTesta(r.valori, testa);
            repo.aggiornaRiga(r.valori);
            break;
        default:
            if (testaCambiata) {
                dallaTesta(r.valori, testa);
                repo.aggiornaRiga(r.valori);
            }
            break;
        }
    }
    tx.commit();
    righe = copia;
    esito.testa = testa;
    return esito;
}

// The deletion check runs inside the transaction. A refusal throws SilentAbort, which ends the
// operation without a message from here and without writing anything.
void eliminaImpianto(Db& db, const QVariantMap& testa) {
    const int k = i(testa, "KImpiantiT");
    WriteTx tx(db);
    if (!VESK_VerificaCancellazioneConImp(db, TipoCancellazione::Impianto, k))
        throw SilentAbort();
    ImpiantiRepository(db).eliminaImpianto(k);
    if (numerazioneImpiantiAutomatica())
        registraNumero(db, testa, 1);
    tx.commit();
}

// The type is looked up before the transaction opens. Its series and the date's year select the
// protocol. inserisciTesta runs in automatic mode, so a taken number moves on, and the number
// actually stored is the one recorded and returned.
TRVESK_RifNuovoImpianto GeneraImpiantoDaDocumento(Db& db, const ParametriNuovoImpianto& p) {
    ImpiantiRepository repo(db);
    const std::optional<TipoImpianto> tipo = repo.tipo(p.IdTipoImpianto);
    if (!tipo)
        throw UserError(QStringLiteral("Tipo impianto non trovato"));
    const QDate data = p.Data;
    QVariantMap testa;
    testa.insert(QStringLiteral("Anno"), data.year());
    testa.insert(QStringLiteral("Serie"), tipo->SerieImpianto);
    testa.insert(QStringLiteral("Data"), data);
    testa.insert(QStringLiteral("IdTipoImpianto"), p.IdTipoImpianto);
    testa.insert(QStringLiteral("DsImpianto"), p.DsImpianto);
    testa.insert(QStringLiteral("DsImpiantoAgg"), p.DsImpiantoAgg);
    testa.insert(QStringLiteral("Responsabile"), p.Responsabile);
    testa.insert(QStringLiteral("IdContoTp"), p.IdContoTp);
    testa.insert(QStringLiteral("IdConto"), p.IdConto);
    testa.insert(QStringLiteral("IdDestinazione"), p.IdDestinazione);
    testa.insert(QStringLiteral("FlTipoDest"), p.IdDestinazione != 0 ? 1 : 0);
    WriteTx tx(db);
    const int n = NumerazioneDocumenti(db).RecuperaNumDoc(kTipoImpianti, data.year(),
                                                          tipo->SerieImpianto);
    if (n < 1)
        throw UserError(QStringLiteral("Protocolli Impianti non presenti!"));
    testa.insert(QStringLiteral("IdImpianto"), QString::number(n));
    repo.inserisciTesta(testa, true);
    registraNumero(db, testa, 0);
    tx.commit();
    TRVESK_RifNuovoImpianto rif;
    rif.Inizializza();
    rif.IdImpianto = t(testa, "IdImpianto");
    rif.Serie = tipo->SerieImpianto;
    rif.Data = data.startOfDay();
    rif.KImpiantiT = i(testa, "KImpiantiT");
    return rif;
}

// Keeps the installation row linked to a document row in step. modo 3 deletes it. modo 1 with an
// existing link updates it. Any other case inserts a new row 1024 past the highest NumOrdine. No
// transaction is opened here. An unknown head or any Error yields false. On success the row
// counter is written back into riga as UT_KImpiantiR.
bool VESK_AggiornamentoImpianto(Db& db, int modo, int tipoDocumento, const QVariantMap& testa,
                                QVariantMap& riga) {
    try {
        ImpiantiRepository repo(db);
        const int kImpianto = i(riga, "UT_KImpiantiT");
        const int kRiga = i(riga, "UT_KImpiantiR");
        if (modo == 3) {
            if (kRiga > 0)
                repo.eliminaRiga(kRiga);
            return true;
        }
        const std::optional<QVariantMap> impianto = repo.testa(kImpianto);
        if (!impianto)
            return false;
        std::optional<QVariantMap> esistente;
        // If the linked row no longer exists, riga() gives nullopt and a fresh row is inserted in
        // its place.
        if (modo == 1 && kRiga > 0)
            esistente = repo.riga(kRiga);
        QVariantMap r = esistente.value_or(QVariantMap());
        if (!esistente) {
            dallaTesta(r, *impianto);
            r.insert(QStringLiteral("NumOrdine"), repo.maxNumOrdine(kImpianto) + 1024);
        }
        // Only the document-derived fields are overwritten. An existing row keeps its NumOrdine,
        // customer and destination.
        r.insert(QStringLiteral("TipoRigo"), riga.value(QStringLiteral("TipoRigo")));
        for (const char* c : {"IdProdotto", "DsCodProdotto", "Descrizione", "Quantita"})
            r.insert(QString::fromLatin1(c), riga.value(QString::fromLatin1(c)));
        r.insert(QStringLiteral("IdUm"), riga.value(QStringLiteral("IdUM")));
        r.insert(QStringLiteral("DataInstallazione"), testa.value(QStringLiteral("DataDocumento")));
        r.insert(QStringLiteral("FlTipoDocumento"), tipoDocumento);
        r.insert(QStringLiteral("KTestaDoc"), testa.value(QStringLiteral("KTestaDoc")));
        r.insert(QStringLiteral("KRigoDoc"), riga.value(QStringLiteral("KRigoDoc")));
        r.insert(QStringLiteral("MatricolaProduttore"),
                 riga.value(QStringLiteral("UT_MatricolaProduttore")));
        r.insert(QStringLiteral("CodInterno"), riga.value(QStringLiteral("UT_CodInterno")));
        if (esistente)
            repo.aggiornaRiga(r);
        else
            repo.inserisciRiga(r);
        riga.insert(QStringLiteral("UT_KImpiantiR"), r.value(QStringLiteral("KImpiantiR")));
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace arv
