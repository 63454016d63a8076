/*
 * Fills a database with reproducible demo contracts. creaContrattiDemo first adds whichever
 * contract tables are missing (types, categories, a price index, meter types, holidays). Then, for
 * each contract, it draws a head from a seeded Caso, numbers it, builds rows by type, sometimes
 * splits the first row into instalments, and stores the rows and meter readings, all in one write
 * transaction. The same seed and count give the same data only while every call on the Caso keeps
 * its order: adding, removing or moving one draw shifts every later value.
 */
#include "democontratti.h"

#include "contrattirepository.h"
#include "core/numerazione.h"
#include "core/orari.h"
#include "frazionamento.h"
#include "host/numeric.h"
#include "noleggio.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "righecontratto.h"
#include "tabellecontrattirepository.h"

#include <QPair>
#include <iterator>
#include <random>

namespace arv {

namespace {

/// Draws from the seed alone: std::mt19937 is the same everywhere, while the standard
/// distributions are not, so ranges are taken by remainder.
class Caso {
public:
    explicit Caso(quint32 seme) : m_gen(seme) {}
    // The range comes from the raw 32-bit output by remainder: tra(1, 100) is output % 100 + 1, so
    // su(30) is true for 30 of the 100 values.
    int tra(int lo, int hi) {
        return lo + static_cast<int>(m_gen() % static_cast<quint32>(hi - lo + 1));
    }
    bool su(int percento) { return tra(1, 100) <= percento; }
    /// A decimal from lo to hi in steps of 10^-decimali.
    Decimal importo(int lo, int hi, int decimali) {
        // Example: importo(120, 2400, 2) uses scale 100, draws 12000..240000 and divides back, so
        // 12345 gives 123.45.
        int scala = 1;
        for (int i = 0; i < decimali; ++i)
            scala *= 10;
        return Decimal(tra(lo * scala, hi * scala)).divide(scala, decimali);
    }

private:
    std::mt19937 m_gen;
};

// durata and unita go to the type's and head's Durata and FlGi_Me_An, serie to the series the type
// numbers in, noleggio to FlNoleggio.
struct TipoDemo {
    const char* id;
    const char* descrizione;
    int durata;
    int unita;
    int serie;
    int noleggio;
};

// The index of an entry is the contract's `tipo` in righeDi: 0 MAN, 1 NOL, 2 COP, 3 ORE, 4 GIO, 5
// PLU, taken in turn by contract number.
const TipoDemo kTipi[] = {
    {"MAN", "Manutenzione programmata", 12, 1, 0, 0},
    {"NOL", "Noleggio apparecchiature", 12, 1, 1, 1},
    {"COP", "Costo copie", 12, 1, 0, 0},
    {"ORE", "Monte ore assistenza", 12, 1, 0, 0},
    {"GIO", "Assistenza a giorni", 365, 0, 0, 0},
    {"PLU", "Contratto pluriennale", 3, 2, 0, 0},
};

const QPair<const char*, const char*> kCategorie[] = {{"UFF", "Uffici"},
                                                      {"IND", "Industria"},
                                                      {"PA", "Pubblica amministrazione"},
                                                      {"COM", "Commercio"}};

const char* const kArticoli[] = {"COPIATRICE-A3", "STAMPANTE-LASER", "REGISTRATORE-RT",
                                 "SCANNER-DOC",   "CENTRALINO-IP",   "PLOTTER-A0"};

/// The host's machines, or invented articles when it has none.
QList<ArticoloContratto> articoliDemo(Db& db) {
    // The fallback keeps the list non-empty, which rigaBase relies on when it picks an index from
    // 0 to size - 1; the invented articles carry only their id, and everything else keeps the
    // struct's defaults.
    QList<ArticoloContratto> out = articoliContratto(db);
    if (out.isEmpty())
        for (const char* a : kArticoli)
            out.append({QString::fromLatin1(a)});
    return out;
}

void creaTabelle(TabelleContrattiRepository& tab, EsitoDemoContratti& esito) {
    // Each type, category, index and counter type is added only when missing, so a second run adds
    // nothing to them and esito counts only what this run inserted.
    for (const TipoDemo& t : kTipi) {
        if (tab.tipoContratto(QString::fromLatin1(t.id)))
            continue;
        TipiContratto r;
        r.IdTipoContratto = QString::fromLatin1(t.id);
        r.DsTipoContratto = QString::fromLatin1(t.descrizione);
        r.SerieContratti = t.serie;
        r.Durata = t.durata;
        r.FlGi_Me_An = t.unita;
        r.FlRinnovoAutomatico = 1;
        r.FlNoleggio = t.noleggio;
        r.FlDisdire = 1;
        r.NumGiorniAntiDisdire = 90;
        tab.inserisciTipoContratto(r);
        ++esito.tipi;
    }
    for (const auto& c : kCategorie) {
        if (tab.categoria(QString::fromLatin1(c.first)))
            continue;
        tab.inserisciCategoria({QString::fromLatin1(c.first), QString::fromLatin1(c.second)});
        ++esito.categorie;
    }
    if (!tab.tabellaIndici(QStringLiteral("IST"))) {
        tab.inserisciTabellaIndici({QStringLiteral("IST"),
                                    QStringLiteral("Indice prezzi al consumo FOI"),
                                    QStringLiteral("P")});
        // Six yearly values, one each January from 2021 to 2026, go in only together with a new
        // IST table.
        const char* const valori[] = {"1.9", "8.1", "5.4", "0.8", "1.5", "1.7"};
        for (int i = 0; i < 6; ++i) {
            IndRicPrezziR v;
            v.IdTbRicPrezzo = QStringLiteral("IST");
            v.DataValidita = QDate(2021 + i, 1, 1);
            v.ValoreIndice = Decimal::fromString(QString::fromLatin1(valori[i]));
            v.Descrizione = QStringLiteral("Adeguamento ISTAT gennaio %1").arg(2021 + i);
            tab.inserisciValoreIndice(v);
        }
    }
    // Only counter type 1 is checked, and types 1 and 2 are added together; the copy contracts'
    // counter rows use type 2.
    if (!tab.tipoContatore(1)) {
        tab.inserisciTipoContatore({1, QStringLiteral("Copie bianco e nero"), 0});
        tab.inserisciTipoContatore({2, QStringLiteral("Copie a colori"), 0});
    }
    const QPair<int, int> festivi[] = {{1, 1},  {1, 6},  {4, 25}, {5, 1},   {6, 2},
                                       {8, 15}, {11, 1}, {12, 8}, {12, 25}, {12, 26}};
    // The holidays for 2024 to 2027 are passed on every run, whether or not they are already
    // stored.
    for (int anno = 2024; anno <= 2027; ++anno)
        for (const auto& f : festivi)
            tab.aggiungiDataFestivita(QDate(anno, f.first, f.second),
                                      QStringLiteral("Festività nazionale"));
}

/// A demo customer and the payment terms and bank data its contracts take from it.
struct ClienteDemo {
    // Named like QPair members, so a customer reads as conto.first and conto.second where a head
    // is filled.
    QString first, second; ///< account type and code
    QString IdPagamento, IdContoBonifici;
    int IdBanca = 0, IdAgenzia = 0;
};

QList<ClienteDemo> clienti(Db& db) {
    QList<ClienteDemo> out;
    if (db.tableExists(QStringLiteral("Clienti"))) {
        SqlQuery q(db, QStringLiteral("SELECT IdContoTp, IdConto, IdPagamento, IdContoBonifici, "
                                      "IdBanca, IdAgenzia FROM Clienti "
                                      "WHERE IdContoTp = :tp ORDER BY IdConto"));
        q.bind(QStringLiteral(":tp"), QStringLiteral("CL")).exec();
        while (q.next())
            out.append({q.text(QStringLiteral("IdContoTp")), q.text(QStringLiteral("IdConto")),
                        q.text(QStringLiteral("IdPagamento")),
                        q.text(QStringLiteral("IdContoBonifici")),
                        q.integer(QStringLiteral("IdBanca")),
                        q.integer(QStringLiteral("IdAgenzia"))});
    }
    // With no Clienti table or no CL accounts, 60 invented customers C00001..C00060 are used (arg
    // with width 5 and '0' padding turns 7 into C00007), with empty payment terms and bank 0; this
    // list is never empty either.
    if (out.isEmpty()) {
        for (int i = 1; i <= 60; ++i)
            out.append({QStringLiteral("CL"), QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'))});
    }
    return out;
}

/// A row of the contract for its whole period, with a random article and price.
ContrattiR rigaBase(const ContrattiT& t, Caso& caso, const QList<ArticoloContratto>& articoli) {
    ContrattiR r;
    r.IdContoTp = t.IdContoTp;
    r.IdConto = t.IdConto;
    r.TipoRigo = 1;
    r.DaData = t.Data;
    r.AData = t.DataScadenza;
    r.Mese = r.DaData.month();
    r.Anno = r.DaData.year();
    r.AnnoCompetenza = r.Anno;
    // The article is drawn before the price, serial and discounts, so this order is part of the
    // seeded sequence.
    articoli.at(caso.tra(0, static_cast<int>(articoli.size()) - 1)).assegna(r);
    r.Descrizione = QStringLiteral("Canone %1").arg(r.IdProdotto.toLower());
    r.Quantita = Decimal(1);
    r.Prezzo = caso.importo(120, 2400, 2);
    r.Periodi = 1;
    r.FlRinnovoAutomatico = 1;
    r.MatricolaProduttore = QStringLiteral("SN%1").arg(caso.tra(100000, 999999));
    if (caso.su(30))
        r.Sconto1 = Decimal(caso.tra(1, 4) * 5);
    if (caso.su(8))
        r.FlDaFatturare = 1;
    return r;
}

/// The rows of one contract, by its type.
QList<ContrattiR> righeDi(const ContrattiT& t, int tipo, Caso& caso, const GiorniNoleggio& giorni,
                          const ParametriImporti& p, const QList<ArticoloContratto>& articoli) {
    QList<ContrattiR> out;
    ContrattiR r = rigaBase(t, caso, articoli);
    // The rentals type gets the fee row plus one row per rental kind; copies and hours rework the
    // base row; MAN, GIO and PLU get the base row and, half of the time, a second service row.
    switch (tipo) {
    case 1: { // rentals: a monthly fee and rentals of the three kinds
        out.append(r);
        // The kinds are walked as consecutive integers from kGiorniSolari to kPrezzoGiornaliero.
        for (int kind = noleggio::kGiorniSolari; kind <= noleggio::kPrezzoGiornaliero; ++kind) {
            ContrattiR n = rigaBase(t, caso, articoli);
            n.Descrizione = QStringLiteral("Noleggio %1").arg(n.IdProdotto.toLower());
            n.FlNoleggio = kind;
            n.Prezzo = kind == noleggio::kPrezzoGiornaliero ? caso.importo(300, 900, 2)
                                                            : caso.importo(2, 40, 2);
            // Kinds other than kGiorniSolari always get an end date 20 to 200 days after the
            // start; kGiorniSolari gets one 40% of the time. calcolaQuantitaNoleggio then derives
            // the quantity from those dates and the holidays in `giorni`.
            if (kind != noleggio::kGiorniSolari || caso.su(40))
                n.DataDisdNoleggio = n.DaData.addDays(caso.tra(20, 200));
            calcolaQuantitaNoleggio(n, t, giorni);
            out.append(n);
        }
        break;
    }
    case 2: { // copy allowance and a meter counter
        r.Descrizione = QStringLiteral("Costo copie bianco e nero");
        r.FlCopie = 1;
        r.Quantita = Decimal(caso.tra(5, 60) * 1000);
        // Prices run from 0.008 to 2.008 in steps of 0.0001; the value used equals used copies
        // times price at amount decimals, e.g. 2000 × 0.0125 = 25.00.
        r.Prezzo = caso.importo(0, 2, 4) + Decimal::fromString(QStringLiteral("0.008"));
        r.QtaCopieUt = Decimal(caso.tra(0, 4000));
        r.ValCopieUt = KRound(r.QtaCopieUt * r.Prezzo, p.GetDecimali(formato::kImporto));
        out.append(r);
        ContrattiR c = rigaBase(t, caso, articoli);
        c.Descrizione = QStringLiteral("Eccedenza copie a colori");
        c.IdTipoContatore = 2;
        c.PrezzoContatore = Decimal::fromString(QStringLiteral("0.045"));
        c.Quantita = Decimal(caso.tra(0, 3) * 500);
        c.Prezzo = Decimal::fromString(QStringLiteral("0.05"));
        c.ContatoreCO_P = caso.tra(1000, 50000);
        // The current reading is never below the previous one (up to 8000 more), six months after
        // the start date.
        c.ContatoreCO_A = c.ContatoreCO_P + caso.tra(0, 8000);
        c.ContatoreCO_PD = t.Data;
        c.ContatoreCO_AD = t.Data.addMonths(6);
        out.append(c);
        break;
    }
    case 3: // hours allowance
        r.Descrizione = QStringLiteral("Monte ore assistenza tecnica");
        r.FlCopie = 3;
        r.QtaMonteOre = Decimal(caso.tra(2, 20) * 5);
        // The price is hours times a whole hourly rate, e.g. 40 hours at 50 gives 2000.
        r.Prezzo = r.QtaMonteOre * caso.importo(35, 60, 0);
        out.append(r);
        break;
    default:
        out.append(r);
        if (caso.su(50)) {
            ContrattiR s = rigaBase(t, caso, articoli);
            s.Descrizione = QStringLiteral("Assistenza software");
            out.append(s);
        }
        break;
    }
    return out;
}

/// Splits the first row in equal instalments as the split command would, without asking.
int frazionaPrima(const ContrattiT& t, QList<ContrattiR>& righe, int periodi, const QString& id,
                  const ParametriImporti& p) {
    // The split runs on a RigheContratto loaded empty and filled with these rows, so its numbering
    // and the rows it adds see only this contract.
    RigheContratto copia(p);
    copia.carica({});
    for (const ContrattiR& r : righe)
        copia.aggiungi(r);
    const ContrattiR r = copia.riga(0);
    const int mesi = mesiDaFrazionare(r, t);
    // When the months do not divide by the instalments (10 months in 4, say), nothing is split,
    // the rows stay as they were and 0 is counted.
    if (mesi % periodi != 0)
        return 0;
    const QList<RataFrazionata> rate = rateUguali(r, mesi, periodi, true, id, p);
    applicaRate(rate, id, t, copia.nuovoNumOrdine(), copia, 0, p);
    // The caller's list is replaced by every row of the copy, the split ones included.
    righe = copia.tutte();
    return static_cast<int>(rate.size());
}

} // namespace

void ArticoloContratto::assegna(ContrattiR& riga) const {
    riga.IdProdotto = id;
    riga.DsCodProdotto = id;
    riga.IdUm = um;
    riga.IdIva = iva;
    riga.IdTipoRicavo = tipoRicavo;
    // The account type "SC" is set only when there is an account; with no account both fields stay
    // empty.
    riga.IdContoRicavoTp = conto.isEmpty() ? QString() : QStringLiteral("SC");
    riga.IdContoRicavo = conto;
    riga.IdContoCCR = centro;
    riga.IdVoceCR = voce;
}

QList<ArticoloContratto> articoliContratto(Db& db, const QString& id) {
    QList<ArticoloContratto> out;
    // Without either table there are no articles, and articoliDemo falls back to invented ones.
    if (!db.tableExists(QStringLiteral("Articoli")) || !db.tableExists(QStringLiteral("TipiRicavo")))
        return out;
    // With an empty id every active article that manages serial numbers is listed; otherwise only
    // the article with that id.
    SqlQuery q(db, QStringLiteral("SELECT A.IdProdotto, A.IdUM1, A.IdIva, A.IdTipoRicavo, "
                                  "A.IdContoRicavo, R.IdContoRicavo AS ContoTipo, R.IdContoCCR, "
                                  "R.IdVoceCR FROM Articoli A LEFT JOIN TipiRicavo R "
                                  "ON R.IdTipoRicavo = A.IdTipoRicavo WHERE ") +
                         (id.isEmpty() ? QStringLiteral("A.FlGesMatricole <> 0 AND A.FlStato = 0")
                                       : QStringLiteral("A.IdProdotto = :id")) +
                         QStringLiteral(" ORDER BY A.IdProdotto"));
    if (!id.isEmpty())
        q.bind(QStringLiteral(":id"), id);
    q.exec();
    const auto oppure = [](const QString& v, const QString& altro) {
        return v.trimmed().isEmpty() ? altro : v.trimmed();
    };
    while (q.next()) {
        ArticoloContratto a;
        a.id = q.text(QStringLiteral("IdProdotto"));
        a.um = oppure(q.text(QStringLiteral("IdUM1")), a.um);
        a.iva = oppure(q.text(QStringLiteral("IdIva")), a.iva);
        a.tipoRicavo = q.text(QStringLiteral("IdTipoRicavo")).trimmed();
        // The revenue type's account wins when it is not blank; otherwise the article's own
        // account is used.
        a.conto = oppure(q.text(QStringLiteral("ContoTipo")),
                         q.text(QStringLiteral("IdContoRicavo")).trimmed());
        a.centro = q.text(QStringLiteral("IdContoCCR")).trimmed();
        a.voce = q.text(QStringLiteral("IdVoceCR")).trimmed();
        out.append(a);
    }
    return out;
}

EsitoDemoContratti creaContrattiDemo(Db& db, quint32 seme, int contratti,
                                     const ParametriImporti& p) {
    EsitoDemoContratti esito;
    Caso caso(seme);
    // Tables, heads, numbering, rows and readings are committed together only when the whole run
    // reaches tx.commit.
    WriteTx tx(db);
    TabelleContrattiRepository tab(db);
    creaTabelle(tab, esito);
    const GiorniNoleggio giorni(tab.dateFestivita());
    const QList<ClienteDemo> conti = clienti(db);
    const QList<ArticoloContratto> articoli = articoliDemo(db);
    ContrattiRepository repo(db);
    NumerazioneDocumenti numeri(db);
    const int kTipiN = static_cast<int>(std::size(kTipi));

    for (int c = 0; c < contratti; ++c) {
        const int tipo = c % kTipiN;
        const TipoDemo& td = kTipi[tipo];
        ContrattiT t;
        // Starts fall from 2024-01-01 to 2025-12-30 (729 days later, 2024 being a leap year), and
        // 70% are then moved to the 1st of their month.
        t.Data = QDate(2024, 1, 1).addDays(caso.tra(0, 729));
        // Most contracts start on the 1st, as fees usually do; the others show partial months.
        if (caso.su(70))
            t.Data = QDate(t.Data.year(), t.Data.month(), 1);
        t.Anno = t.Data.year();
        t.Serie = td.serie;
        t.DataStipula = t.Data.addDays(-caso.tra(0, 30));
        // The customer list is never empty (clienti falls back to invented ones), so the drawn
        // index is valid.
        const auto& conto = conti.at(caso.tra(0, static_cast<int>(conti.size()) - 1));
        t.IdContoTp = conto.first;
        t.IdConto = conto.second;
        // An invoice without payment terms has no due dates: contracts take the customer's.
        t.IdPagamento = conto.IdPagamento;
        t.IdContoBonifici = conto.IdContoBonifici;
        t.IdBanca = conto.IdBanca;
        t.IdAgenzia = conto.IdAgenzia;
        t.IdTipoContratto = QString::fromLatin1(td.id);
        t.DsContratto =
            QStringLiteral("%1 %2").arg(QString::fromLatin1(td.descrizione), conto.second);
        t.IdCatContratto = QString::fromLatin1(kCategorie[caso.tra(0, 3)].first);
        t.IdDivisa = QStringLiteral("EUR");
        t.Durata = td.durata;
        t.FlGi_Me_An = td.unita;
        t.DataScadenza = VESK_CalcolaScandenza(td.unita, 1, td.durata, t.Data);
        t.IdTbRicPrezzo = QStringLiteral("IST");
        t.FlDisdire = 1;
        t.NumGiorniAntiDisdire = 90;
        if (caso.su(25))
            t.Sconto1 = Decimal(caso.tra(1, 3) * 5);
        if (caso.su(15))
            t.Sconto2 = Decimal(caso.tra(1, 2));
        if (caso.su(20))
            t.ScontoPagamento = Decimal(2);
        t.FlSospeso = caso.su(3) ? 1 : 0;
        t.FlAnnullato = caso.su(3) ? 1 : 0;
        // The counter's next number is pushed past numbers already taken in this year and series,
        // so inserisciTesta does not refuse the head; the number used is then saved to the
        // counter.
        int numero =
            numeri.RecuperaNumDoc(static_cast<int>(TipoProtocollo::Contratti), t.Anno, t.Serie);
        while (repo.numeroUsato(t.Anno, t.Serie, QString::number(numero)))
            ++numero;
        t.IdContratto = QString::number(numero);
        repo.inserisciTesta(t);
        numeri.SalvaNumDoc(static_cast<int>(TipoProtocollo::Contratti), t.Anno, false, t.Data, 0,
                           numero, t.Serie);

        QList<ContrattiR> righe = righeDi(t, tipo, caso, giorni, p, articoli);
        int numOrdine = 0;
        for (ContrattiR& r : righe) {
            r.KContrattiT = t.KContrattiT;
            // Orders go 1024, 2048, 3072…, leaving gaps between consecutive rows.
            numOrdine += 1024;
            r.NumOrdine = numOrdine;
            // Amounts are computed before the split, so the instalments start from computed rows.
            VESK_CalcolaImportiRigoContratto(t, r, false, p);
        }
        // Only types whose unit is 1, starting on the 1st, are split, and only 35% of them, into 4
        // or 12 instalments.
        if (td.unita == 1 && t.Data.day() == 1 && caso.su(35)) {
            // A deterministic split identifier: the contract's start at 09:00 plus its number.
            const QString id = QDateTime(t.Data, QTime(9, 0))
                                   .addSecs(c)
                                   .toString(QStringLiteral("yyyyMMddHHmmss"));
            const int rate = frazionaPrima(t, righe, caso.su(50) ? 4 : 12, id, p);
            esito.righeFrazionate += rate;
        }
        for (ContrattiR& r : righe) {
            // Every row is inserted as new, whatever key it carried after the split, and it takes
            // the head's key.
            r.KContrattiR = 0;
            r.KContrattiT = t.KContrattiT;
            repo.inserisciRiga(r);
            // Counter rows get two readings, three and six months after the start, at the previous
            // reading plus 1500 and plus 3000.
            if (r.IdTipoContatore != 0) {
                for (int k = 1; k <= 2; ++k) {
                    ContrattiRConta l;
                    l.KContrattiR = r.KContrattiR;
                    l.Data = t.Data.addMonths(3 * k);
                    l.QuantitaRilevata = Decimal(r.ContatoreCO_P + 1500 * k);
                    l.QuantitaDaFatturare = Decimal(caso.tra(0, 1500));
                    l.FlNoIntervento = 1;
                    repo.inserisciLettura(l);
                }
            }
            ++esito.righe;
        }
        ++esito.contratti;
    }
    tx.commit();
    return esito;
}

} // namespace arv
