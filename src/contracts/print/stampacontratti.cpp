/*
 * Builds the datasets of the contract print. InitForm stores the parameters, derives the head and
 * row conditions and collects the matching contract keys; testate, righe and totaleContratto all
 * read those conditions from m_condizioni, so they depend on InitForm having run. testate runs the
 * joined head query, copies each contract's fields and the joined columns into a RecordStampa,
 * then campiCalcolati adds patterns, destination, company block and descriptions, and
 * ImpostaTotali runs one sum query per head and cascades the head discounts. righe and impianti
 * return a contract's rows and installations, and modelloWord picks a template path.
 */
#include "stampacontratti.h"

#include "contracts/contrattirecords.h"
#include "contracts/recordsql.h"
#include "contracts/righecontratto.h"
#include "formatinumeri.h"
#include "host/dates.h"
#include "host/kmessage.h"
#include "host/numeric.h"
#include "platform/sqlquery.h"

#include <QRegularExpression>

namespace arv {

namespace {

/// The joined columns of `qMain`: alias.column AS name, all texts but the currency's decimals.
struct Unito {
    const char* espressione;
    // nome is both the AS name in sqlMain and the key under which testate copies the column into
    // each head.
    const char* nome;
};

// sqlMain and testate both walk this table, so an entry added here is selected and copied with no
// other change; the DD and CF suffixes keep destination and invoice-to fields apart from the
// customer's own.
const Unito kUniti[] = {
    {"CL.RagioneSociale", "RagioneSociale"},
    {"CL.DatiAggiuntivi", "DatiAggiuntivi"},
    {"CL.Indirizzo", "Indirizzo"},
    {"CL.Indirizzo2", "Indirizzo2"},
    {"CL.IdCap", "IdCap"},
    {"CL.Localita", "Localita"},
    {"CL.IdProvincia", "IdProvincia"},
    {"CL.IdIso", "IdIso"},
    {"CL.PartitaIVA", "PartitaIVA"},
    {"CL.CodiceFiscale", "CodiceFiscale"},
    {"CL.Telefono1", "Telefono1"},
    {"CL.TelFax", "TelFax"},
    {"CL.EMail", "EMail"},
    {"D.RagioneSociale", "RagioneSocialeDD"},
    {"D.DatiAggiuntivi", "DatiAggiuntiviDD"},
    {"D.Indirizzo", "IndirizzoDD"},
    {"D.IdCap", "IdCapDD"},
    {"D.Localita", "LocalitaDD"},
    {"D.IdProvincia", "IdProvinciaDD"},
    {"CF.RagioneSociale", "RagioneSocialeCF"},
    {"CF.DatiAggiuntivi", "DatiAggiuntiviCF"},
    {"CF.Indirizzo", "IndirizzoCF"},
    {"CF.IdCap", "IdCapCF"},
    {"CF.Localita", "LocalitaCF"},
    {"CF.IdProvincia", "IdProvinciaCF"},
    {"P.DsPagamento", "DsPagamento"},
    {"B.DsBanca", "DsBanca"},
    {"B.Abi", "Abi"},
    {"A.DsAgenzia", "DsAgenzia"},
    {"A.Cab", "Cab"},
    {"V.SiglaDivisa", "SiglaDivisa"},
    {"V.DsDivisa", "DsDivisa"},
    {"TC.StampaContratto", "StampaContratto"},
    {"TC.DsTipoContratto", "DsTipoContratto"},
    {"CC.DsCatContratto", "DsCatContratto"},
};

// Only Clienti is an inner join, so a contract whose customer row is missing is dropped; every
// other lookup can yield nulls. The outer query filters by key through a subquery that joins the
// rows, so a row condition selects contracts without repeating a head once per matching row. The
// {WHERE XWHERE} marker is left for Where::apply in testate.
QString sqlMain() {
    QString colonne = recordsql::columns<ContrattiT>(QStringLiteral("T"));
    for (const Unito& u : kUniti)
        colonne += QStringLiteral(", %1 AS %2")
                       .arg(QString::fromLatin1(u.espressione), QString::fromLatin1(u.nome));
    // The currency decimals are read apart from kUniti because testate stores them as integers
    // with a default of 2, not as texts.
    colonne += QStringLiteral(", V.DecValore AS DecValore, V.DecPrezzo AS DecPrezzo");
    return QStringLiteral("SELECT ") + colonne +
           QStringLiteral(
               " FROM PAST_ContrattiT T"
               " INNER JOIN Clienti CL ON CL.IdContoTp = T.IdContoTp AND CL.IdConto = T.IdConto"
               " LEFT JOIN Destinazioni D ON D.IdContoTp = T.IdContoTp"
               " AND D.IdConto = T.IdConto AND D.IdDestinazione = T.IdDestinazione"
               " LEFT JOIN Clienti CF ON CF.IdContoTp = T.IdClienteFattTp"
               " AND CF.IdConto = T.IdClienteFatt"
               " LEFT JOIN Pagamenti P ON P.IdPagamento = T.IdPagamento"
               " LEFT JOIN Banche B ON B.IdBanca = T.IdBanca"
               " LEFT JOIN Agenzie A ON A.IdBanca = T.IdBanca AND A.IdAgenzia = T.IdAgenzia"
               " LEFT JOIN Divise V ON V.IdDivisa = T.IdDivisa"
               " LEFT JOIN PAST_TipiContratto TC ON TC.IdTipoContratto = T.IdTipoContratto"
               " LEFT JOIN PAST_CatContratti CC ON CC.IdCatContratto = T.IdCatContratto"
               " WHERE T.KContrattiT IN (SELECT T.KContrattiT FROM PAST_ContrattiT T"
               " LEFT JOIN PAST_ContrattiR R ON R.KContrattiT = T.KContrattiT{WHERE XWHERE})");
}

/// The name=value lines of a contract's typed destination.
QString valoreRiga(const QString& dati, const QString& nome) {
    // Splitting on "\r\n" before the single characters keeps Windows line ends from yielding extra
    // empty lines. The first line whose name matches without case wins: for "localita= Nord " and
    // nome "Localita" the result is "Nord".
    const QStringList righe = dati.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& r : righe) {
        const qsizetype uguale = r.indexOf(QLatin1Char('='));
        // uguale > 0 skips lines with no '=' (index -1) and lines with an empty name ('=' at index
        // 0).
        if (uguale > 0 && r.left(uguale).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return r.mid(uguale + 1).trimmed();
    }
    return {};
}

// The separators are always written: cap "20100", city "X" and an empty province give "20100 X
// ()".
QString localita(const QString& cap, const QString& citta, const QString& provincia) {
    QString s = cap + QLatin1Char(' ') + citta;
    s += QStringLiteral(" (") + provincia + QLatin1Char(')');
    return s;
}

// Only FlGi_Me_An 0, 1 and 2 have a unit label; any other value gives an empty text.
QString durata(int flGiMeAn) {
    switch (flGiMeAn) {
    case 0:
        return QStringLiteral("Giorno/i");
    case 1:
        return QStringLiteral("Mese/i");
    case 2:
        return QStringLiteral("Anno/i");
    default:
        return {};
    }
}

} // namespace

// A missing or null field reads as 0; any other value goes through Decimal, so a text "12" and a
// numeric 12 both give 12.
int RecordStampa::integer(const QString& name) const {
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return 0;
    return static_cast<int>(Decimal::fromVariant(v).toLongLong());
}

// A stored Decimal is returned as is; a missing, null or empty-text field gives a default Decimal,
// the same value impostaScontiTesta compares percentages against.
Decimal RecordStampa::decimal(const QString& name) const {
    const QVariant v = value(name);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    if (!v.isValid() || v.isNull() || v.toString().isEmpty())
        return {};
    return Decimal::fromVariant(v);
}

// An unknown kind is shown as its number, e.g. 7 gives "7", so the label is never empty.
QString descrizioneTipoRiga(int flCopie) {
    switch (flCopie) {
    case 0:
        return QStringLiteral("Nessun monte");
    case 1:
        return QStringLiteral("Monte copie");
    case 2:
        return QStringLiteral("Monte valore");
    case 3:
        return QStringLiteral("Monte ore");
    case 4:
        return QStringLiteral("Monte ore a valore");
    case 13:
        return QStringLiteral("Quantità da interventi");
    default:
        return QString::number(flCopie);
    }
}

// All four fields are set in every case, so FlTipoDest 0 or an unknown value leaves them as empty
// strings rather than absent.
void impostaDestinazioneStampa(RecordStampa& t) {
    // The destination: none, the customer's registered one, or the one typed in the document.
    QString ragione, aggiuntivi, indirizzo, loc;
    switch (t.integer(QStringLiteral("FlTipoDest"))) {
    case 1:
        ragione = t.text(QStringLiteral("RagioneSocialeDD"));
        aggiuntivi = t.text(QStringLiteral("DatiAggiuntiviDD"));
        indirizzo = t.text(QStringLiteral("IndirizzoDD"));
        loc = localita(t.text(QStringLiteral("IdCapDD")), t.text(QStringLiteral("LocalitaDD")),
                       t.text(QStringLiteral("IdProvinciaDD")));
        break;
    case 2: {
        const QString dati = t.text(QStringLiteral("DatiDestinazione"));
        ragione = valoreRiga(dati, QStringLiteral("RagioneSociale"));
        aggiuntivi = valoreRiga(dati, QStringLiteral("DatiAggiuntivi"));
        indirizzo = valoreRiga(dati, QStringLiteral("Indirizzo"));
        loc = localita(valoreRiga(dati, QStringLiteral("IdCAP")),
                       valoreRiga(dati, QStringLiteral("Localita")),
                       valoreRiga(dati, QStringLiteral("IdProvincia")));
        break;
    }
    default:
        break;
    }
    t.set(QStringLiteral("_RagioneSocialeDes"), ragione);
    t.set(QStringLiteral("_DatiAggiuntiviDes"), aggiuntivi);
    t.set(QStringLiteral("_IndirizzoDes"), indirizzo);
    t.set(QStringLiteral("_LocalitaDes"), loc);
}

// The company map is moved in once and copied into every head by campiCalcolati.
StampaContratti::StampaContratti(Db& db, int idUtente, const QDate& dataLavoro, QVariantMap ditta)
    : m_db(db), m_idUtente(idUtente), m_dataLavoro(dataLavoro), m_ditta(std::move(ditta)) {
}

// m_parametri keeps a copy, with DataRif defaulting to the working date before the conditions are
// derived from it. The key query joins the rows and groups by key so each contract appears once
// however many rows match; m_chiavi is cleared first, so a second call replaces the earlier
// selection.
bool StampaContratti::InitForm(const ParametriStampaContratti& parametri) {
    m_parametri = parametri;
    if (!m_parametri.DataRif.isValid())
        m_parametri.DataRif = m_dataLavoro;
    m_condizioni = condizioniStampaContratti(m_parametri);
    m_chiavi.clear();
    SqlQuery q(m_db, Where::apply(QStringLiteral("SELECT T.KContrattiT FROM PAST_ContrattiT T "
                                                 "LEFT JOIN PAST_ContrattiR R "
                                                 "ON R.KContrattiT = T.KContrattiT "
                                                 "{WHERE XWHERE} GROUP BY T.KContrattiT"),
                                  m_condizioni.testa));
    q.bind(m_condizioni.testa).exec();
    while (q.next())
        m_chiavi << q.integer(QStringLiteral("KContrattiT"));
    // The error message is shown here, so a caller needs only to check the false result.
    if (m_chiavi.isEmpty()) {
        KMessage(nessunDocumentoText(), MsgType::Error);
        return false;
    }
    return true;
}

// T.KContrattiT is appended after the print's order so contracts tied on that order keep a fixed
// sequence. DecValore and DecPrezzo are set before campiCalcolati and ImpostaTotali because both
// read DecPrezzo from the record; ImpostaTotali also runs one query per head.
QList<RecordStampa> StampaContratti::testate() {
    SqlQuery q(m_db, Where::apply(sqlMain(), m_condizioni.testa) + QStringLiteral(" ORDER BY ") +
                         m_condizioni.ordine + QStringLiteral(", T.KContrattiT"));
    q.bind(m_condizioni.testa).exec();
    QList<RecordStampa> out;
    while (q.next()) {
        ContrattiT t;
        TRecord<ContrattiT>::FromDataSet(t, q.record());
        RecordStampa r;
        const QVariantMap valori = valoriDaRecord(t);
        for (auto it = valori.begin(); it != valori.end(); ++it)
            r.set(it.key(), it.value());
        // Joined columns are stored as texts, so any numeric one among them reaches the layouts as
        // a string.
        for (const Unito& u : kUniti)
            r.set(QString::fromLatin1(u.nome), q.text(QString::fromLatin1(u.nome)));
        // A contract without a currency shows amounts with two decimals.
        r.set(QStringLiteral("DecValore"),
              q.isNull(QStringLiteral("DecValore")) ? 2 : q.integer(QStringLiteral("DecValore")));
        r.set(QStringLiteral("DecPrezzo"),
              q.isNull(QStringLiteral("DecPrezzo")) ? 2 : q.integer(QStringLiteral("DecPrezzo")));
        campiCalcolati(r);
        ImpostaTotali(r);
        out << r;
    }
    return out;
}

// _FormatoPrezzo follows the currency's price decimals, e.g. DecPrezzo 3 gives "#,##0.000".
void StampaContratti::campiCalcolati(RecordStampa& t) {
    const int decPrezzo = t.integer(QStringLiteral("DecPrezzo"));
    t.set(QStringLiteral("_FormatoPrezzo"), formatoPrezzo(decPrezzo));
    t.set(QStringLiteral("_FormatoImporto"), formatoImporto());

    // The destination is filled before the company block is copied, so a company key with the same
    // name would overwrite it.
    impostaDestinazioneStampa(t);

    // The company block: the same in every head (the logo stays a value of the report).
    for (auto it = m_ditta.constBegin(); it != m_ditta.constEnd(); ++it)
        if (it.key() != QLatin1String("_LogoDT"))
            t.set(it.key(), it.value());

    // With type "AB", number "15", series 1 and description "Pulizie" this gives "AB-15/1  DEL: "
    // followed by the date text, " - Pulizie"; a null Serie prints 0 because integer reads null as
    // 0.
    t.set(QStringLiteral("_DsContratto"),
          t.text(QStringLiteral("IdTipoContratto")) + QLatin1Char('-') +
              t.text(QStringLiteral("IdContratto")) + QLatin1Char('/') +
              QString::number(t.integer(QStringLiteral("Serie"))) + QStringLiteral("  DEL: ") +
              DataToStringa(t.value(QStringLiteral("Data")).toDate()) + QStringLiteral(" - ") +
              t.text(QStringLiteral("DsContratto")));
    t.set(QStringLiteral("_DsDurata"), durata(t.integer(QStringLiteral("FlGi_Me_An"))));
}

// With no row passing the condition GROUP BY returns no row, and the result is a default Decimal
// rather than a null value.
Decimal StampaContratti::totaleContratto(int kContrattiT) {
    SqlQuery q(m_db, Where::apply(QStringLiteral("SELECT SUM(R.ControValoreNFat) AS "
                                                 "TotaleContratto FROM PAST_ContrattiR R "
                                                 "WHERE R.KContrattiT = :k {AND XWHERE} "
                                                 "GROUP BY R.KContrattiT"),
                                  m_condizioni.righe));
    q.bind(QStringLiteral(":k"), kContrattiT).bind(m_condizioni.righe).exec();
    return q.next() ? q.decimal(QStringLiteral("TotaleContratto")) : Decimal();
}

// The total is stored as a Decimal and then drives the discount cascade on the same head.
void StampaContratti::ImpostaTotali(RecordStampa& t) {
    const Decimal totale = totaleContratto(t.integer(QStringLiteral("KContrattiT")));
    t.set(QStringLiteral("_TotaleContratto"), QVariant::fromValue(totale));
    impostaScontiTesta(t, totale);
}

// With totale 1000, Sconto1 10, Sconto2 5 and DecPrezzo 2: the first discount is 100, leaving 900;
// the second is 45, leaving 855; the zero percentages leave _MerceNetto3 to _MerceNetto6 at 855,
// _TotSconto 145 and _TotaleImponibile 855.
void impostaScontiTesta(RecordStampa& t, const Decimal& totale) {
    const int decPrezzo = t.integer(QStringLiteral("DecPrezzo"));
    const int decValore = t.integer(QStringLiteral("DecValore"));
    Decimal corrente = totale;
    Decimal totSconto;
    // Each head discount is taken on the running total, in order, the payment discount last.
    const QStringList percentuali = {QStringLiteral("Sconto1"), QStringLiteral("Sconto2"),
                                     QStringLiteral("Sconto3"), QStringLiteral("Sconto4"),
                                     QStringLiteral("Sconto5"), QStringLiteral("ScontoPagamento")};
    for (int i = 0; i < percentuali.size(); ++i) {
        const Decimal pct = t.decimal(percentuali.at(i));
        const Decimal prima = corrente;
        Decimal sconto;
        // Discounts are rounded to DecPrezzo, while the text's base below is written with
        // DecValore decimals.
        if (pct > Decimal())
            sconto = KRound((pct * corrente).divide(Decimal(100)), decPrezzo);
        corrente -= sconto;
        totSconto += sconto;
        // Index 5 is ScontoPagamento, whose amount and text get their own names while its net
        // stays numbered as _MerceNetto6.
        const bool pagamento = i == 5;
        const QString k = QString::number(i + 1);
        t.set(pagamento ? QStringLiteral("_MerceNetto6") : QStringLiteral("_MerceNetto") + k,
              QVariant::fromValue(corrente));
        t.set(pagamento ? QStringLiteral("_ImpScontoPagamento") : QStringLiteral("_ImpSconto") + k,
              QVariant::fromValue(-sconto));
        t.set(pagamento ? QStringLiteral("_ScontoPagamento") : QStringLiteral("_Sconto") + k,
              pct.isZero() ? QString() : StampaContratti::testoSconto(pct, prima, decValore));
    }
    t.set(QStringLiteral("_TotSconto"), QVariant::fromValue(totSconto));
    t.set(QStringLiteral("_TotaleImponibile"), QVariant::fromValue(corrente));
}

// A negative decValore is taken as 0, giving "#,###." with no zeros. The percentage is padded to 5
// characters and the base to 12; rightJustified does not cut a longer text, so large amounts just
// widen the line. "% " followed by " su " leaves two spaces before "su".
QString StampaContratti::testoSconto(const Decimal& percentuale, const Decimal& base,
                                     int decValore) {
    const QString pattern =
        QStringLiteral("#,###.") + QString(qMax(0, decValore), QLatin1Char('0'));
    return QStringLiteral("Sconto ") +
           formattaNumero(percentuale.abs(), QStringLiteral("0.00")).rightJustified(5) +
           QStringLiteral("% ") + QStringLiteral(" su ") +
           formattaNumero(base, pattern).rightJustified(12);
}

// DecPrezzo 0 or below gives "#,##0" with no decimal point; 2 gives "#,##0.00".
QString StampaContratti::formatoPrezzo(int decPrezzo) {
    return decPrezzo > 0 ? QStringLiteral("#,##0.") + QString(decPrezzo, QLatin1Char('0'))
                         : QStringLiteral("#,##0");
}

// The row condition is added with AND to the key filter, the same one totaleContratto uses, so the
// printed rows and the total cover the same rows. Rows run by start date, then NumOrdine, with the
// key last to break ties.
QList<RecordStampa> StampaContratti::righe(int kContrattiT) {
    SqlQuery q(m_db, Where::apply(QStringLiteral("SELECT ") +
                                      recordsql::columns<ContrattiR>(QStringLiteral("R")) +
                                      QStringLiteral(" FROM PAST_ContrattiR R "
                                                     "WHERE R.KContrattiT = :k {AND XWHERE} "
                                                     "ORDER BY R.KContrattiT, R.DaData, "
                                                     "R.NumOrdine, R.KContrattiR"),
                                  m_condizioni.righe));
    q.bind(QStringLiteral(":k"), kContrattiT).bind(m_condizioni.righe).exec();
    QList<RecordStampa> out;
    for (const ContrattiR& riga : recordsql::readAll<ContrattiR>(q)) {
        RecordStampa r;
        const QVariantMap valori = valoriDaRecord(riga);
        for (auto it = valori.begin(); it != valori.end(); ++it)
            r.set(it.key(), it.value());
        // Residuals are always rounded to 2 decimals whatever the currency: Quantita 100 and
        // QtaCopieUt 37.5 give 62.5.
        r.set(QStringLiteral("_ResiduoCopie"),
              QVariant::fromValue(KRound(riga.Quantita - riga.QtaCopieUt, 2)));
        r.set(QStringLiteral("_ResiduoValore"),
              QVariant::fromValue(KRound(riga.Prezzo - riga.ValCopieUt, 2)));
        r.set(QStringLiteral("_DsTipoRiga"), descrizioneTipoRiga(riga.FlCopie));
        out << r;
    }
    return out;
}

// No row condition applies here; the GROUP BY folds repeated links of the same installation from
// the view into one record.
QList<RecordStampa> StampaContratti::impianti(int kContrattiT) {
    SqlQuery q(m_db, QStringLiteral("SELECT V.KImpiantiT, T.IdImpianto, T.Serie, T.Data, "
                                    "T.DsImpianto FROM vVESK_ImpiantiContratti V "
                                    "LEFT JOIN PAST_ImpiantiT T ON T.KImpiantiT = V.KImpiantiT "
                                    "WHERE V.KContrattiT = :k "
                                    "GROUP BY V.KImpiantiT, T.IdImpianto, T.Serie, T.Data, "
                                    "T.DsImpianto ORDER BY V.KImpiantiT"));
    q.bind(QStringLiteral(":k"), kContrattiT).exec();
    QList<RecordStampa> out;
    while (q.next()) {
        RecordStampa r;
        r.set(QStringLiteral("KImpiantiT"), q.integer(QStringLiteral("KImpiantiT")));
        // An installation link whose installation is gone shows nothing.
        if (!q.isNull(QStringLiteral("IdImpianto")))
            r.set(QStringLiteral("_DsImpianto"),
                  q.text(QStringLiteral("IdImpianto")) + QLatin1Char('/') +
                      QString::number(q.integer(QStringLiteral("Serie"))) +
                      QStringLiteral("  DEL: ") + DataToStringa(q.date(QStringLiteral("Data"))) +
                      QStringLiteral(" - ") + q.text(QStringLiteral("DsImpianto")));
        out << r;
    }
    return out;
}

// With no ModelliWordD table the query is not attempted and the result is empty. flWord 2 reads
// the cancellation-letter column of the type, any other value the contract column.
QString StampaContratti::modelloWord(int flWord, const QString& idTipoContratto) {
    if (!m_db.tableExists(QStringLiteral("ModelliWordD")))
        return {};
    const QString colonna =
        flWord == 2 ? QStringLiteral("C.IdModelloDis") : QStringLiteral("C.IdModello");
    SqlQuery q(m_db, QStringLiteral("SELECT D.PathModello FROM ModelliWordD D "
                                    "INNER JOIN ModelliWordT T ON (D.KModelloT = T.KModelloT "
                                    "AND T.FlTipoDocumento = 120) "
                                    "INNER JOIN PAST_TipiContratto C ON (") +
                         colonna +
                         QStringLiteral(" = T.IdModello AND C.IdTipoContratto = :tipo) "
                                        "WHERE D.IdUtente IN (0, :utente) "
                                        "AND D.IdLingua IN (0, :lingua) "
                                        "ORDER BY D.IdLingua DESC, D.IdUtente DESC LIMIT 1"));
    q.bind(QStringLiteral(":tipo"), idTipoContratto)
        .bind(QStringLiteral(":utente"), m_idUtente)
        .bind(QStringLiteral(":lingua"), 0)
        .exec();
    // The path is trimmed so surrounding blanks never reach the file name.
    return q.next() ? q.text(QStringLiteral("PathModello")).trimmed() : QString();
}

} // namespace arv
