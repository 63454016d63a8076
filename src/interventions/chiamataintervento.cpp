/*
 * Looks up the call an intervention head refers to and copies what the call holds into the head
 * and, for a new intervention, into its rows. ControllaChiamata finds the call head by number and
 * year. It stops there when the intervention is being saved. While the number is typed, it fills
 * the head and then, when asked for rows, calls righeDaChiamata. That function builds one row per
 * call row flagged for intervention and asks schemaRigaImpianto for each installation row's
 * maintenance scheme. The configured installation row type is read from VESK_CfgModulo.
 */
#include "chiamataintervento.h"

#include "core/configurazione.h"
#include "host/kmessage.h"
#include "platform/sqlquery.h"

namespace arv {

// The join reads the scheme of the installation row and of its installation head in one query; a
// key with no matching row gives 0.
int schemaRigaImpianto(Db& db, int kImpiantiR) {
    SqlQuery s(db, QStringLiteral("SELECT R.IdSchema AS riga, T.IdSchema AS testa "
                                  "FROM PAST_ImpiantiR R JOIN PAST_ImpiantiT T "
                                  "ON T.KImpiantiT = R.KImpiantiT WHERE R.KImpiantiR = :k"));
    s.bind(QStringLiteral(":k"), kImpiantiR).exec();
    if (!s.next())
        return 0;
    const int riga = s.integer(QStringLiteral("riga"));
    // The row's own scheme wins and 0 falls back to the head's: riga 0 with testa 3 gives 3, riga
    // 5 with testa 3 gives 5, both 0 gives 0 (no scheme).
    return riga != 0 ? riga : s.integer(QStringLiteral("testa"));
}

QList<InterventiR> righeDaChiamata(Db& db, int kChiamateT, const QString& idTecnico) {
    // Sorting by KChiamateR after NumOrdine keeps the order stable when two call rows share an
    // order number.
    SqlQuery q(db, QStringLiteral("SELECT * FROM PAST_ChiamateR WHERE FlIntervento = 1 "
                                  "AND KChiamateT = :k ORDER BY NumOrdine, KChiamateR"));
    q.bind(QStringLiteral(":k"), kChiamateT).exec();
    QList<InterventiR> righe;
    while (q.next()) {
        InterventiR r;
        r.KChiamateT = kChiamateT;
        r.KChiamateR = q.integer(QStringLiteral("KChiamateR"));
        r.IdTecnico = idTecnico;
        r.TipoRigo = q.integer(QStringLiteral("TipoRigo"));
        r.Descrizione = q.text(QStringLiteral("Descrizione"));
        r.Note01 = q.text(QStringLiteral("Note01"));
        r.MatricolaProduttore = q.text(QStringLiteral("MatricolaProduttore"));
        r.CodInterno = q.text(QStringLiteral("CodInterno"));
        r.KImpiantiR = q.integer(QStringLiteral("KImpiantiR"));
        r.IdProdotto = q.text(QStringLiteral("IdProdotto"));
        // Only installation rows are retyped; a configured TipoRigoImp of 0 keeps the type read
        // from the call row.
        if (r.KImpiantiR != 0) {
            if (VESK_CfgModulo.TipoRigoImp != 0)
                r.TipoRigo = VESK_CfgModulo.TipoRigoImp;
            r.IdSchema = schemaRigaImpianto(db, r.KImpiantiR);
            // FlManProg is 1 exactly when a scheme was found, so planned maintenance follows from
            // the scheme lookup.
            r.FlManProg = r.IdSchema != 0 ? 1 : 0;
        }
        // The call row's quantity is not read: every row starts with quantity 1.
        r.Quantita = Decimal(1);
        righe << r;
    }
    return righe;
}

bool ControllaChiamata(Db& db, InterventiT& t, ModoControlloChiamata modo, bool nuovo,
                       QList<InterventiR>* righe) {
    // Number 0 means no call is linked, so there is nothing to check and the head is left as it
    // is.
    if (t.IdChiamata == 0)
        return true;
    // With no year and no valid date, the query runs with year 0.
    if (t.AnnoChiamata == 0 && t.Data.isValid())
        t.AnnoChiamata = t.Data.year();
    SqlQuery q(db, QStringLiteral("SELECT * FROM PAST_ChiamateT WHERE IdChiamata = :n AND Anno = :a"));
    q.bind(QStringLiteral(":n"), t.IdChiamata).bind(QStringLiteral(":a"), t.AnnoChiamata).exec();
    if (!q.next()) {
        KMessage(QStringLiteral("Numero Chiamata non trovato!"), MsgType::Error);
        return false;
    }
    // In save mode the check only confirms the call still exists; the head is not touched.
    if (modo != ModoControlloChiamata::Inserimento)
        return true;
    t.KChiamateT = q.integer(QStringLiteral("KChiamateT"));
    // An intervention being edited only refreshes the call key and its closed flag, so account,
    // technician and notes already saved are not overwritten.
    if (!nuovo) {
        t.FlChiamataChiusa = q.integer(QStringLiteral("FlChiusa"));
        return true;
    }
    t.IdContoTp = q.text(QStringLiteral("IdContoTp"));
    t.IdConto = q.text(QStringLiteral("IdConto"));
    // The customer is always the call's account, with its type.
    t.IdCliente = t.IdConto;
    t.IdClienteTp = t.IdContoTp;
    t.IdDestinazione = q.integer(QStringLiteral("IdDestinazione"));
    if (t.IdDestinazione != 0)
        t.FlTipoDest = 1;
    // Values the user already typed win; the call only fills blanks. In the same way, installation
    // and contract change only when the call has a nonzero key.
    if (t.IdTecnico.trimmed().isEmpty())
        t.IdTecnico = q.text(QStringLiteral("IdTecnicoAtt"));
    t.Note = q.text(QStringLiteral("NoteIntervento"));
    if (const int k = q.integer(QStringLiteral("KImpiantiT")); k != 0)
        t.KImpiantiT = k;
    if (const int k = q.integer(QStringLiteral("KContrattiT")); k != 0)
        t.KContrattiT = k;
    if (t.IdTipoIntervento.trimmed().isEmpty())
        t.IdTipoIntervento = q.text(QStringLiteral("IdTipoIntervento"));
    if (t.IdTipoGuasto.trimmed().isEmpty())
        t.IdTipoGuasto = q.text(QStringLiteral("IdTipoGuasto"));
    if (righe)
        *righe = righeDaChiamata(db, t.KChiamateT, t.IdTecnico);
    return true;
}

} // namespace arv
