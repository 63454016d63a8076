/*
 * Seeds the demo master data of the interventions through the same stores and repositories the
 * windows write through: warehouses, technicians with host users, intervention types with their
 * rows, installation states and customer travel data. Each helper looks a record up by its key
 * first and skips it when found, so a second run adds only what is missing. Each helper returns
 * the rows it wrote, and creaInterventiBaseDemo adds these up. kTecnici drives both the vans and
 * the technicians, so the van ids that magazzini creates are the ones tecnici assigns.
 */
#include "demointerventi.h"

#include "finestratipiintervento.h"
#include "finestretecnici.h"

#include "host/masters/masterstore.h"
#include "host/users.h"
#include "host/window/documentrepository.h"
#include "host/window/tablerepository.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// The decimal text is parsed into a Decimal, so quantities such as "1.5" are not passed through a
// binary floating value.
Decimal D(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

/// The technicians of the demo calendars, each with a van of his own.
const struct {
    const char* id;
    const char* name;
    // This is used both as the van's IdMagazzino and as the technician's IdMagazzino.
    int van;
} kTecnici[] = {{"T01", "Marco Galli", 101}, {"T02", "Sara Riva", 102}};

int magazzini(Db& db) {
    MasterStore store(db);
    int rows = 0;
    // Warehouses already stored under their id are skipped and not counted.
    const auto add = [&](int id, const QString& ds) {
        if (store.exists(QStringLiteral("Magazzini"), {id}))
            return;
        MasterRecord r = store.blank(QStringLiteral("Magazzini"));
        r.set(QStringLiteral("IdMagazzino"), id).set(QStringLiteral("DsMagazzino"), ds);
        store.insert(r);
        ++rows;
    };
    add(1, QStringLiteral("Magazzino centrale"));
    for (const auto& t : kTecnici)
        add(t.van, QStringLiteral("Furgone ") + QString::fromUtf8(t.name));
    return rows;
}

/// Each technician logs in as a host user of his own and takes stock from his van.
int tecnici(Db& db) {
    TableRepository repo(db, tecniciDescription());
    UserRepository utenti(db);
    int rows = 0;
    for (const auto& t : kTecnici) {
        const QString nome = QString::fromUtf8(t.name);
        int operatore = 0;
        // A host user whose DsUtente equals the name is reused, the last match winning. A new user
        // is added only when none matches.
        for (const User& u : utenti.list())
            if (u.DsUtente == nome)
                operatore = u.IdUtente;
        if (operatore == 0)
            operatore = utenti.add(nome).IdUtente;
        QVariantMap r{{QStringLiteral("IdTecnico"), QString::fromLatin1(t.id)}};
        const auto esistente = repo.find(r);
        // An existing technician's stored map is the starting point, so the fields not set below
        // keep their stored values. update receives both the old and the new map.
        QVariantMap nuovo = esistente.value_or(QVariantMap{});
        nuovo.insert(QStringLiteral("IdTecnico"), QString::fromLatin1(t.id));
        nuovo.insert(QStringLiteral("DsTecnico"), nome);
        nuovo.insert(QStringLiteral("IdOperatore"), operatore);
        nuovo.insert(QStringLiteral("IdMagazzino"), t.van);
        nuovo.insert(QStringLiteral("IdCalendario"), QStringLiteral("STD"));
        nuovo.insert(QStringLiteral("EMail"),
                     QString::fromLatin1(t.id).toLower() + QStringLiteral("@assistenza.example"));
        if (esistente)
            repo.update(*esistente, nuovo);
        else
            repo.insert(nuovo);
        // Every technician counts as a row, whether inserted or updated.
        ++rows;
    }
    return rows;
}

struct RigaTipo {
    int tipoRigo;
    int categoria;
    const char* descrizione;
    const char* quantita;
    const char* durata;
    const char* prezzo;
};

/// The types and their rows: every row category, labour, travel, a lump sum and a description.
int tipi(Db& db) {
    const DocumentDescription d = tipiInterventoDescription();
    TableDocumentStore store(db, d);
    const struct {
        const char* id;
        const char* ds;
        int fatturare;
        QList<RigaTipo> righe;
    } tipi[] = {
        {"MAN", "Manutenzione programmata", 0,
         {{2, 0, "Controllo periodico e pulizia", "0", "0", "0"},
          {4, 3, "Ore di lavoro", "1", "1.5", "45"},
          {4, 2, "Ore di viaggio", "1", "0", "30"}}},
        {"RIP", "Riparazione su chiamata", 1,
         {{4, 4, "Manodopera e viaggio", "1", "2", "50"},
          {4, 1, "Diritto di chiamata", "1", "0", "35"}}},
        {"INST", "Installazione", 1,
         {{4, 3, "Installazione e collaudo", "1", "3", "45"},
          {4, 1, "Trasferta", "1", "0", "40"},
          {2, 0, "Istruzione all'uso del personale", "0", "0.5", "0"}}},
    };
    int rows = 0;
    for (const auto& t : tipi) {
        // A type whose code exists, compared case-insensitively, is skipped with all its rows.
        SqlQuery known(db, QStringLiteral("SELECT KTipoInterventoT FROM PAST_TipIntervT "
                                          "WHERE LOWER(IdTipoIntervento) = LOWER(:c)"));
        known.bind(QStringLiteral(":c"), QString::fromLatin1(t.id)).exec();
        if (known.next())
            continue;
        EditingCopy righe(d.rows.fieldSet());
        int ordine = 0;
        for (const RigaTipo& r : t.righe) {
            // NumOrdine steps by 1024, so the rows are numbered 1024, 2048, 3072.
            righe.append({{QStringLiteral("NumOrdine"), ordine += 1024},
                          {QStringLiteral("TipoRigo"), r.tipoRigo},
                          {QStringLiteral("CatRiga"), r.categoria},
                          {QStringLiteral("Descrizione"), QString::fromUtf8(r.descrizione)},
                          {QStringLiteral("IdUm"), r.tipoRigo == 2 ? QString() : QStringLiteral("ORE")},
                          {QStringLiteral("Quantita"), QVariant::fromValue(D(r.quantita))},
                          {QStringLiteral("Durata"), QVariant::fromValue(D(r.durata))},
                          {QStringLiteral("Prezzo"), QVariant::fromValue(D(r.prezzo))}});
            ++rows;
        }
        const QVariantMap testa{{QStringLiteral("IdTipoIntervento"), QString::fromLatin1(t.id)},
                                {QStringLiteral("DsTipoIntervento"), QString::fromUtf8(t.ds)},
                                {QStringLiteral("FlFatturare"), t.fatturare},
                                {QStringLiteral("DurataPre"), QVariant::fromValue(durataPrevista(righe))},
                                {QStringLiteral("FlGeneraMovMag"), 0},
                                {QStringLiteral("IdMagazzino"), 0},
                                {QStringLiteral("Serie"), 0},
                                {QStringLiteral("FlUtilizzo"), 0}};
        store.save(testa, {}, true, righe);
        // The header counts as well: MAN adds 3 rows plus 1 header, that is 4.
        ++rows;
    }
    return rows;
}

int stati(Db& db) {
    TableRepository repo(db, statoImpiantiDescription());
    const struct {
        const char* id;
        const char* ds;
    } stati[] = {{"OK", "Funzionante"},
                 {"GUA", "Guasto"},
                 {"PAR", "Funzionante con riserva"},
                 {"FER", "Fermo in attesa di ricambi"}};
    int rows = 0;
    for (const auto& s : stati) {
        const QVariantMap r{{QStringLiteral("IdStatoImpInt"), QString::fromLatin1(s.id)},
                            {QStringLiteral("DsStatoImpInt"), QString::fromUtf8(s.ds)},
                            {QStringLiteral("FlUtilizzo"), 0}};
        // A state already found by its key is skipped.
        if (repo.find(r))
            continue;
        repo.insert(r);
        ++rows;
    }
    return rows;
}

/// Travel data: a customer's own hours and amount, one destination of its own, one that asks
/// for its postal code.
int trasferte(Db& db) {
    TableRepository repo(db, datiClientiDescription());
    SqlQuery q(db, QStringLiteral("SELECT IdConto, IdDestinazione FROM Destinazioni "
                                  "WHERE IdContoTp = 'CL' ORDER BY IdConto, IdDestinazione"));
    q.exec();
    QList<std::pair<QString, int>> destinazioni;
    // Up to four customer destinations are taken, in account and destination order.
    while (q.next() && destinazioni.size() < 4)
        destinazioni.append({q.text(QStringLiteral("IdConto")), q.integer(QStringLiteral("IdDestinazione"))});
    int rows = 0;
    int n = 0;
    for (const auto& [conto, dest] : destinazioni) {
        // Every second destination (n = 1, 3) asks for its postal code, and the third (n == 2) is
        // in a traffic zone. These flags apply only to the destination's own record.
        const bool daCap = n % 2 == 1;
        // Each customer gets a record for destination 0 (1 hour, 40) and one for its destination
        // (1.5 hours, 60). When a customer appears twice, its destination-0 record is found and
        // skipped the second time.
        for (int d : {0, dest}) {
            const QVariantMap r{{QStringLiteral("IdContoTp"), QStringLiteral("CL")},
                                {QStringLiteral("IdConto"), conto},
                                {QStringLiteral("IdDestinazione"), d},
                                {QStringLiteral("Trasferta"), QVariant::fromValue(D(d == 0 ? "1" : "1.5"))},
                                {QStringLiteral("Prezzo"), QVariant::fromValue(D(d == 0 ? "40" : "60"))},
                                {QStringLiteral("FlDaCap"), d != 0 && daCap ? 1 : 0},
                                {QStringLiteral("FlZonaTraffico"), d != 0 && n == 2 ? 1 : 0}};
            if (repo.find(r))
                continue;
            repo.insert(r);
            ++rows;
        }
        ++n;
    }
    return rows;
}

} // namespace

int creaInterventiBaseDemo(Db& db) {
    // Each record goes in through its window's own write, in a transaction of its own.
    int rows = magazzini(db);
    rows += tecnici(db);
    rows += tipi(db);
    rows += stati(db);
    rows += trasferte(db);
    return rows;
}

} // namespace arv
