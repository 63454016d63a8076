/*
 * Fills an empty company with demo call data: first the call code tables, then a run of demo calls
 * spread over the days before a given date. Each part returns early, without writing, when its
 * table already has rows, so running it again adds nothing. Code rows go through inserisciCodice,
 * with every window field at its initial value under the given ones. Calls are built as head maps
 * with optional rows and saved through SalvataggioDati. The calls need customers, technicians,
 * groups and objects already present, so the tables are created before the calls.
 */
#include "demochiamate.h"

#include "host/window/tablerepository.h"
#include "platform/sqlquery.h"
#include "tabellechiamate.h"
#include "regolechiamate.h"
#include "salvataggiochiamata.h"

#include <QTime>

#include <QVariantMap>
#include <initializer_list>

namespace arv {

namespace {

/// Writes the rows of one table: each a record of the window's fields at their initial values
/// with the given ones over them.
int scrivi(Db& db, const TableDescription& d, std::initializer_list<QVariantMap> righe) {
    // Returns how many rows were passed; an error from inserisciCodice stops at that row and
    // propagates.
    int n = 0;
    for (const QVariantMap& valori : righe) {
        QVariantMap r;
        // Every field starts at its initial value, so a row names only what differs.
        for (const FieldDef& f : d.fields)
            r.insert(f.name, f.initialValue());
        for (auto it = valori.begin(); it != valori.end(); ++it)
            r.insert(it.key(), it.value());
        inserisciCodice(db, d, r);
        ++n;
    }
    return n;
}

// The code is read as Latin-1 and the description as UTF-8, so accented descriptions keep their
// letters.
QVariantMap codice(const char* id, const char* idCampo, const char* ds, const char* dsCampo) {
    return {{QString::fromLatin1(idCampo), QString::fromLatin1(id)},
            {QString::fromLatin1(dsCampo), QString::fromUtf8(ds)}};
}

// Takes the map by value and returns it with the one field added, so calls can be nested.
QVariantMap con(QVariantMap r, const char* campo, const QVariant& v) {
    r.insert(QString::fromLatin1(campo), v);
    return r;
}

} // namespace

int creaTabelleChiamateDemo(Db& db) {
    {
        // PAST_StatoChi is the only table checked: any state row means the tables are taken as
        // done, and nothing is written.
        SqlQuery known(db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_StatoChi"));
        known.exec().next();
        if (known.integer(QStringLiteral("n")) > 0)
            return 0;
    }
    int n = 0;
    const auto tipo = [](const char* id, const char* ds) {
        return codice(id, "IdTipoChiamata", ds, "DsTipoChiamata");
    };
    n += scrivi(db, tipiChiamataDescription(),
                {tipo("ASS", "Assistenza tecnica"), tipo("INF", "Richiesta informazioni"),
                 tipo("REC", "Reclamo"), tipo("AMM", "Pratica amministrativa")});
    const auto guasto = [](const char* id, const char* ds) {
        return codice(id, "IdTipoGuasto", ds, "DsTipoGuasto");
    };
    n += scrivi(db, tipiGuastoDescription(),
                {guasto("HW", "Guasto meccanico o elettronico"), guasto("SW", "Problema software"),
                 guasto("CON", "Materiale di consumo"), guasto("RET", "Rete e connettività")});
    const auto gruppo = [](const char* id, const char* ds) {
        return codice(id, "IdGruppo", ds, "DsGruppo");
    };
    n += scrivi(db, gruppiDescription(),
                {gruppo("TECNICI", "Tecnici esterni"), gruppo("HELPDESK", "Assistenza telefonica"),
                 gruppo("AMMIN", "Amministrazione")});
    // FlChiusa 1 marks "Risolta" (9) and "Annullata" (10) as the states that close a call.
    const auto stato = [](int id, const char* ds, int chiusa) {
        return QVariantMap{{QStringLiteral("IdStatoChi"), id},
                           {QStringLiteral("DsStatoChi"), QString::fromUtf8(ds)},
                           {QStringLiteral("FlChiusa"), chiusa}};
    };
    n += scrivi(db, statiChiamataDescription(),
                {stato(1, "Da assegnare", 0), stato(2, "In lavorazione", 0),
                 stato(3, "In attesa del cliente", 0), stato(9, "Risolta", 1),
                 stato(10, "Annullata", 1)});
    const auto mezzo = [](const char* id, const char* ds, int tipoChiamata) {
        return con(codice(id, "IdTipoMez", ds, "DsTipoMez"), "FlTipoChiamata", tipoChiamata);
    };
    n += scrivi(db, mezziComunicazioneDescription(),
                {mezzo("TEL", "Telefono", 0), mezzo("MAIL", "E-mail", 1),
                 mezzo("WEB", "Portale web", 0), mezzo("INT", "Richiesta di intervento", 2)});
    const auto luogo = [](const char* id, const char* ds) {
        return codice(id, "IdUbicazione", ds, "DsUbicazione");
    };
    n += scrivi(db, ubicazioniDescription(),
                {luogo("SEDE", "Presso il cliente"), luogo("LAB", "Laboratorio interno"),
                 luogo("REM", "Assistenza remota")});
    // A periodic check, when the demo's maintenance schemes have made that type.
    const TableDescription oggetti = oggettiChiamataDescription();
    // require fails when the objects' window has no IdTipoIntervento field.
    const LookupDef tipi = oggetti.fieldSet().require(QStringLiteral("IdTipoIntervento")).lookup;
    // VER is used only when its lookup finds it. Otherwise STAMP gets an empty intervention type
    // and counts as an object that does not book.
    const QString verifica = TableRepository::lookupText(db, tipi, QStringLiteral("VER"))
                                 ? QStringLiteral("VER")
                                 : QString();
    // Tempistica is given in hours, as the descriptions say: FERMO takes 4 and asks for e-mail,
    // while TONER and INFO take 0 and no e-mail.
    const auto oggetto = [](const char* id, const char* ds, const char* agg, const char* ubic,
                            int ore, int email) {
        QVariantMap r = codice(id, "IdOggetto", ds, "DsOggetto");
        r.insert(QStringLiteral("DsAggiuntiva"), QString::fromUtf8(agg));
        r.insert(QStringLiteral("IdUbicazione"), QString::fromLatin1(ubic));
        r.insert(QStringLiteral("Tempistica"), ore);
        r.insert(QStringLiteral("FlEmail"), email);
        return r;
    };
    n += scrivi(db, oggetti,
                {oggetto("FERMO", "Macchina ferma", "Intervento entro 4 ore", "SEDE", 4, 1),
                 con(oggetto("STAMP", "Qualità di stampa scadente",
                             "Intervento entro il giorno dopo", "SEDE", 24, 1),
                     "IdTipoIntervento", verifica),
                 oggetto("TONER", "Richiesta materiale di consumo", "", "", 0, 0),
                 oggetto("INFO", "Informazioni sull'uso", "", "REM", 0, 0)});
    // Each outcome leads to a state: RISOL moves the call to 9, a closing state, and CARIC to 2.
    const auto esito = [](const char* id, const char* ds, int statoChi) {
        return con(codice(id, "IdEsito", ds, "DsEsisto"), "IdStatoChi", statoChi);
    };
    n += scrivi(db, esitiDescription(),
                {esito("CARIC", "Presa in carico", 2), esito("ATTES", "In attesa di ricambi", 3),
                 esito("RICH", "Da richiamare", 3), esito("RISOL", "Problema risolto", 9),
                 esito("ANNUL", "Chiamata annullata", 10)});
    const auto argomento = [](const char* id, const char* ds) {
        return codice(id, "IdArgome", ds, "DsArgome");
    };
    n += scrivi(db, argomentiDescription(),
                {argomento("STAMPA", "Stampanti e multifunzione"), argomento("RETE", "Reti"),
                 argomento("FISCALE", "Registratori fiscali")});
    const auto sotto = [](const char* id, const char* ds) {
        return codice(id, "IdSottoArg", ds, "DsSottoK");
    };
    n += scrivi(db, sottoargomentiDescription(),
                {sotto("DRIVER", "Driver e installazione"), sotto("CARTA", "Inceppamenti carta"),
                 sotto("TONER", "Toner e tamburi"), sotto("CONFIG", "Configurazione")});
    return n;
}

namespace {

// Reads the first column of each row, trimmed, in query order.
QStringList codici(Db& db, const QString& sql) {
    SqlQuery q(db, sql);
    q.exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

} // namespace

EsitoDemoChiamate creaChiamateDemo(Db& db, const QDate& oggi, int n) {
    EsitoDemoChiamate esito;
    {
        // Any existing call means no demo calls are made, and all counts stay zero.
        SqlQuery c(db, QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ChiamateT"));
        c.exec().next();
        if (c.integer(QStringLiteral("n")) > 0)
            return esito;
    }
    const QStringList clienti = codici(db, QStringLiteral(
        "SELECT IdConto FROM Clienti WHERE IdContoTp = 'CL' ORDER BY IdConto LIMIT 12"));
    const QStringList tecnici = codici(db, QStringLiteral(
        "SELECT IdTecnico FROM PAST_Tecnici ORDER BY IdTecnico"));
    // Technicians without a group of their own answer for the first group.
    const QStringList gruppi = codici(db, QStringLiteral("SELECT IdGruppo FROM PAST_Gruppi ORDER BY IdGruppo"));
    const QStringList prenotabili = codici(db, QStringLiteral(
        "SELECT IdOggetto FROM PAST_Oggetti WHERE IdTipoIntervento <> '' ORDER BY IdOggetto"));
    const QStringList semplici = codici(db, QStringLiteral(
        "SELECT IdOggetto FROM PAST_Oggetti WHERE IdTipoIntervento = '' ORDER BY IdOggetto"));
    const QStringList articoli = codici(db, QStringLiteral(
        "SELECT IdProdotto FROM Articoli ORDER BY IdProdotto LIMIT 5"));
    // Articles are optional: without them the calls simply have no rows.
    if (clienti.isEmpty() || tecnici.isEmpty() || gruppi.isEmpty() || prenotabili.isEmpty() ||
        semplici.isEmpty())
        return esito;
    // Both queries are prepared once and rebound on each pass; finishing them at the end of each
    // pass lets the next pass execute them again.
    SqlQuery gruppo(db, QStringLiteral("SELECT IdGruppo FROM PAST_Tecnici WHERE IdTecnico = :t"));
    SqlQuery oggetto(db, QStringLiteral("SELECT DsOggetto, DsAggiuntiva, IdTipoIntervento "
                                        "FROM PAST_Oggetti WHERE IdOggetto = :o"));
    for (int i = 0; i < n; ++i) {
        // The calls end the day before oggi: with n 10, call 0 is dated ten days back and call 9
        // yesterday.
        const QDate data = oggi.addDays(-(n - i));
        const QString tecnico = tecnici.at(i % tecnici.size());
        // Every third call books an intervention; every fourth of the others is closed.
        const bool prenota = i % 3 == 0;
        // i 0 and 3 book, and i 1 and 5 are closed. i 9 books, so it is not closed even though 9 %
        // 4 is 1.
        const bool chiusa = !prenota && i % 4 == 1;
        const QString idOggetto = prenota ? prenotabili.at(i % prenotabili.size())
                                          : semplici.at(i % semplici.size());
        gruppo.bind(QStringLiteral(":t"), tecnico).exec();
        QString idGruppo = gruppo.next() ? gruppo.text(QStringLiteral("IdGruppo")).trimmed() : QString();
        if (idGruppo.isEmpty())
            idGruppo = gruppi.first();
        gruppo.finish();
        oggetto.bind(QStringLiteral(":o"), idOggetto).exec();
        // The object code came from PAST_Oggetti itself, so a row is expected.
        oggetto.next();
        QVariantMap t{{QStringLiteral("IdChiamata"), 0},
                      {QStringLiteral("Data"), data},
                      {QStringLiteral("Anno"), data.year()},
                      {QStringLiteral("OraInizio"), testoOraChiamata(QTime(8 + i % 9, (i * 7) % 60))},
                      {QStringLiteral("TipoCl"), 0},
                      {QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                      {QStringLiteral("IdConto"), clienti.at(i % clienti.size())},
                      {QStringLiteral("IdTipoChiamata"), i % 2 == 0 ? QStringLiteral("ASS")
                                                                    : QStringLiteral("INF")},
                      {QStringLiteral("IdTipoMez"), QStringLiteral("TEL")},
                      {QStringLiteral("IdOggetto"), idOggetto},
                      {QStringLiteral("DsOggetto1"), oggetto.text(QStringLiteral("DsOggetto"))},
                      {QStringLiteral("DsOggetto2"), oggetto.text(QStringLiteral("DsAggiuntiva"))},
                      {QStringLiteral("IdGruppo"), idGruppo},
                      {QStringLiteral("IdTecnicoRic"), tecnico},
                      {QStringLiteral("IdTecnico"), tecnico},
                      {QStringLiteral("IdTecnicoAtt"), tecnico},
                      {QStringLiteral("FlTipoChiamata"), 1},
                      {QStringLiteral("FlChiusa"), chiusa ? 1 : 0},
                      {QStringLiteral("IdStatoChi"), chiusa ? 9 : 1},
                      {QStringLiteral("DataChi"), chiusa ? QVariant(data.addDays(1)) : QVariant()},
                      {QStringLiteral("NoteChiamata"), QStringLiteral("Chiamata dimostrativa %1").arg(i + 1)}};
        // A booking call takes the object's intervention type, is booked on its own date, and is
        // planned for the day after.
        if (prenota) {
            t.insert(QStringLiteral("FlPrenIntervento"), 1);
            t.insert(QStringLiteral("IdTipoIntervento"), oggetto.text(QStringLiteral("IdTipoIntervento")));
            t.insert(QStringLiteral("DataIntervento"), data);
            t.insert(QStringLiteral("DataPrev"), data.addDays(1));
        }
        oggetto.finish();
        QList<RigaChiamataSalvata> righe;
        // Even-numbered calls get one row, each with a product taken in turn from the first five
        // articles; the row is flagged for intervention only on booking calls.
        if (!articoli.isEmpty() && i % 2 == 0)
            righe.append({2,
                          {{QStringLiteral("NumOrdine"), 1024},
                           {QStringLiteral("IdProdotto"), articoli.at(i % articoli.size())},
                           {QStringLiteral("Descrizione"), QStringLiteral("Prodotto segnalato")},
                           {QStringLiteral("DescrizioneGuasto"), QStringLiteral("Non funziona")},
                           {QStringLiteral("FlIntervento"), prenota ? 1 : 0}}});
        // The counts grow only after the save returns, so an error leaves them at the calls
        // already saved.
        SalvataggioDati(db, t, {}, true, righe);
        ++esito.chiamate;
        esito.prenotate += prenota ? 1 : 0;
        esito.chiuse += chiusa ? 1 : 0;
    }
    return esito;
}

} // namespace arv
