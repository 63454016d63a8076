/*
 * Gathers the records of the intervention print from the database. InitForm stores the parameters,
 * builds their conditions and collects the keys of the selected heads in print order; it returns
 * false with a message when none match. sommeRighe, totali, testate and righe reuse the stored
 * conditions and orders, so InitForm must run first. testate reads every head with its joined
 * tables, then adds row sums, saved totals and computed display fields. righe, chiamata, storico
 * and righeTotali supply the lists shown under a head.
 */
#include "stampainterventi.h"

#include "contracts/recordsql.h"
#include "contracts/righecontratto.h"
#include "host/dates.h"
#include "host/kmessage.h"
#include "host/numeric.h"
#include "host/print/formato.h"
#include "host/print/report.h"
#include "interventions/interventirecords.h"
#include "platform/sqlquery.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace arv {

namespace {

/// The tables the conditions may name beside the head: its call, contract and installation.
const char* const kUnioniCondizione =
    " LEFT JOIN PAST_ChiamateT TCH ON TCH.KChiamateT = T.KChiamateT"
    " LEFT JOIN PAST_ContrattiT C ON C.KContrattiT = T.KContrattiT"
    " LEFT JOIN PAST_ImpiantiT I ON I.KImpiantiT = T.KImpiantiT";

/// The joined columns of `qMain`, each with the kind it is read as.
struct Unito {
    // The SQL expression read from a joined table, written into the select list.
    const char* espressione;
    // The alias it is selected as, and the record name it is stored under.
    const char* nome;
    // How testate reads the value back; text unless the entry says otherwise.
    enum Tipo { Testo, Intero, Data } tipo = Testo;
};

// Each entry becomes ", expr AS name" in sqlMain and is read back by that name in testate, so a
// new entry needs its table alias joined in sqlMain.
const Unito kUniti[] = {
    {"CL.RagioneSociale", "RagioneSociale"},
    {"CL.DatiAggiuntivi", "DatiAggiuntivi"},
    {"CL.Indirizzo", "Indirizzo"},
    {"CL.IdCap", "IdCap"},
    {"CL.Localita", "Localita"},
    {"CL.IdProvincia", "IdProvincia"},
    {"CL.PartitaIVA", "PartitaIVA"},
    {"CL.CodiceFiscale", "CodiceFiscale"},
    {"CL.Telefono1", "Telefono1"},
    {"CL.EMail", "EMail"},
    {"D.RagioneSociale", "RagioneSocialeDD"},
    {"D.DatiAggiuntivi", "DatiAggiuntiviDD"},
    {"D.Indirizzo", "IndirizzoDD"},
    {"D.IdCap", "IdCapDD"},
    {"D.Localita", "LocalitaDD"},
    {"D.IdProvincia", "IdProvinciaDD"},
    {"CF.RagioneSociale", "RagioneSocialeCF"},
    {"CF.Indirizzo", "IndirizzoCF"},
    {"CF.IdCap", "IdCapCF"},
    {"CF.Localita", "LocalitaCF"},
    {"CF.IdProvincia", "IdProvinciaCF"},
    {"P.DsPagamento", "DsPagamento"},
    {"B.DsBanca", "DsBanca"},
    {"A.DsAgenzia", "DsAgenzia"},
    {"V.SiglaDivisa", "SiglaDivisa"},
    {"C.IdContratto", "IdContratto"},
    {"C.Serie", "SerieContratto", Unito::Intero},
    {"C.Anno", "AnnoContratto", Unito::Intero},
    {"C.Data", "DataContratto", Unito::Data},
    {"C.DsContratto", "DsContratto"},
    {"C.IdTipoContratto", "IdTipoContratto"},
    {"TC.DsTipoContratto", "DsTipoContratto"},
    {"I.IdImpianto", "IdImpianto"},
    {"I.Serie", "SerieImpianto", Unito::Intero},
    {"I.Data", "DataImpianto", Unito::Data},
    {"I.DsImpianto", "DsImpianto"},
    {"I.IdTipoImpianto", "IdTipoImpianto"},
    {"TIM.DsTipoImpianto", "DsTipoImpianto"},
    {"I.IdTecnico", "IdTecnicoImp"},
    {"TEI.DsTecnico", "DsTecnicoImp"},
    {"I.IdAgente1", "IdAgenteImp"},
    {"AGI.DsAgente", "DsAgenteImp"},
    {"SII.DsStatoImpInt", "DsStatoImpInt"},
    {"TCH.IdChiamata", "IdChiamataTCH", Unito::Intero},
    {"TCH.Data", "DataChiamata", Unito::Data},
    {"TCH.OraInizio", "OraChiamata"},
    {"TCH.IdTipoChiamata", "IdTipoChiamata"},
    {"TCH.DsOggetto1", "DsOggettoChiamata"},
    {"TCH.RifCliente", "RifClienteChiamata"},
    {"TE.DsTecnico", "DsTecnico"},
    {"TE2.DsTecnico", "DsTecnico2"},
    {"TIT.DsTipoIntervento", "DsTipoIntervento"},
    {"DCD.EmailCC", "EmailCC"},
    {"Z.DsZona", "DsZona"},
};

// The column list is the InterventiT columns prefixed with T, then kUniti, then the currency's
// decimals. The condition joins come first because TC, TIM, TEI and AGI join on C and I.
QString sqlMain() {
    QString colonne = recordsql::columns<InterventiT>(QStringLiteral("T"));
    for (const Unito& u : kUniti)
        colonne += QStringLiteral(", %1 AS %2")
                       .arg(QString::fromLatin1(u.espressione), QString::fromLatin1(u.nome));
    colonne += QStringLiteral(", V.DecValore AS DecValore, V.DecPrezzo AS DecPrezzo");
    // The statement ends with the condition token for Where::apply; callers append the ORDER BY
    // after it.
    return QStringLiteral("SELECT ") + colonne + QStringLiteral(" FROM PAST_InterventiT T") +
           QString::fromLatin1(kUnioniCondizione) +
           QStringLiteral(
               " LEFT JOIN Clienti CL ON CL.IdContoTp = T.IdContoTp AND CL.IdConto = T.IdConto"
               " LEFT JOIN Destinazioni D ON D.IdContoTp = T.IdContoTp"
               " AND D.IdConto = T.IdConto AND D.IdDestinazione = T.IdDestinazione"
               " LEFT JOIN Clienti CF ON CF.IdContoTp = T.IdClienteFattTp"
               " AND CF.IdConto = T.IdClienteFatt"
               " LEFT JOIN Pagamenti P ON P.IdPagamento = T.IdPagamento"
               " LEFT JOIN Banche B ON B.IdBanca = T.IdBanca"
               " LEFT JOIN Agenzie A ON A.IdBanca = T.IdBanca AND A.IdAgenzia = T.IdAgenzia"
               " LEFT JOIN Divise V ON V.IdDivisa = T.IdDivisa"
               " LEFT JOIN PAST_TipiContratto TC ON TC.IdTipoContratto = C.IdTipoContratto"
               " LEFT JOIN PAST_TipiImpianto TIM ON TIM.IdTipoImpianto = I.IdTipoImpianto"
               " LEFT JOIN PAST_Tecnici TEI ON TEI.IdTecnico = I.IdTecnico"
               " LEFT JOIN Agenti AGI ON AGI.IdAgente = I.IdAgente1"
               " LEFT JOIN PAST_StatoImpInt SII ON SII.IdStatoImpInt = T.IdStatoImpInt"
               " LEFT JOIN PAST_Tecnici TE ON TE.IdTecnico = T.IdTecnico"
               " LEFT JOIN PAST_Tecnici TE2 ON TE2.IdTecnico = T.IdTecnico2"
               " LEFT JOIN PAST_TipIntervT TIT ON TIT.IdTipoIntervento = T.IdTipoIntervento"
               " LEFT JOIN PAST_DatiCliDes DCD ON DCD.IdContoTp = T.IdContoTp"
               " AND DCD.IdConto = T.IdConto AND DCD.IdDestinazione = T.IdDestinazione"
               " LEFT JOIN Zone Z ON Z.IdZona = T.IdZona"
               "{WHERE XWHERE}");
}

/// A query's records as print records: names as the query gives them (any case), date texts of
/// SQLite back to dates, so that the layouts format them as dates.
QList<QVariantMap> leggi(SqlQuery& q) {
    // Matches "2026-03-05" alone or followed by a space and a time.
    static const QRegularExpression data(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( .*)?$"));
    QList<QVariantMap> out;
    QStringList nomi;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        // Names come from the first record and serve every following one; a query with no records
        // gives an empty list.
        if (nomi.isEmpty())
            for (int i = 0; i < rec.count(); ++i)
                nomi << rec.fieldName(i);
        QVariantMap m;
        for (int i = 0; i < nomi.size(); ++i) {
            QVariant v = q.value(i);
            // Only text in a column whose name begins with "data" is converted: "2026-03-05 10:00"
            // becomes the date 2026-03-05, while other text stays as it is.
            if (v.typeId() == QMetaType::QString &&
                nomi.at(i).startsWith(QLatin1String("data"), Qt::CaseInsensitive)) {
                const QString s = v.toString();
                if (data.match(s).hasMatch())
                    v = QDate::fromString(s.left(10), Qt::ISODate);
            } else if (v.typeId() == QMetaType::QDateTime) {
                v = v.toDateTime().date();
            }
            m.insert(nomi.at(i), v);
        }
        out << m;
    }
    return out;
}

// spese true selects only rows whose TipoRigo is 12, false every other row; :k is the head key,
// and the caller appends the ORDER BY.
QString sqlRighe(bool spese) {
    return QStringLiteral(
               "SELECT R.*, I.MatricolaProduttore AS MatricolaProduttoreImp, I.DataScGaranzia, "
               "I.DataScGaranziaFb, I.Fabbricante, I.CodInterno AS CodInternoImp, "
               "I.ContatoreBN_P, I.ContatoreBN_PD, I.ContatoreCO_P, I.ContatoreCO_PD, "
               "I.DataUltVF_p, I.DataUltVF, I.AzzeramCRF_P, I.Note01 AS Note01Imp, "
               "I.NoteRiga AS NoteRigaImp, A.DsProdotto1, A.DsProdotto2, A.Note AS NoteEstArt "
               "FROM PAST_InterventiR R "
               "LEFT JOIN PAST_ImpiantiR I ON I.KImpiantiR = R.KImpiantiR "
               "LEFT JOIN Articoli A ON A.IdProdotto = R.IdProdotto "
               "WHERE R.KInterventiT = :k AND ") +
           (spese ? QStringLiteral("R.TipoRigo = 12") : QStringLiteral("R.TipoRigo <> 12"));
}

// Values 0 and 10, and any other, give no title, matching the empty group that campiCalcolati sets
// for them.
QString titoloGruppo(int flOrdinamento) {
    switch (flOrdinamento) {
    case 1:
        return QStringLiteral("Data");
    case 2:
        return QStringLiteral("Cliente");
    case 3:
        return QStringLiteral("Impianto");
    case 4:
        return QStringLiteral("Tecnico");
    case 5:
        return QStringLiteral("Tipo guasto");
    case 6:
        return QStringLiteral("Contratto");
    case 7:
        return QStringLiteral("Tipo intervento");
    case 8:
        return QStringLiteral("Tipo contratto");
    case 9:
        return QStringLiteral("Tipo chiamata");
    default:
        return {};
    }
}

/// A time of day kept as hours.minutes (8,30) as the technicians read it: "8:30".
QString oraTesto(const Decimal& ora) {
    // A zero time prints as empty rather than as 0:00.
    if (ora.isZero())
        return {};
    return formatNumber(ora, QStringLiteral("0.00")).replace(QLatin1Char(','), QLatin1Char(':'));
}

// Amounts go into the record as Decimal values, without conversion to double.
QVariant importo(const Decimal& d) {
    return QVariant::fromValue(d);
}

} // namespace

// The company record is kept for campiCalcolati; flTecnici and flOrdStaInt are passed on to
// condizioniStampaInterventi.
StampaInterventi::StampaInterventi(Db& db, QVariantMap ditta, int flTecnici, int flOrdStaInt)
    : m_db(db), m_ditta(std::move(ditta)), m_flTecnici(flTecnici), m_flOrdStaInt(flOrdStaInt) {
}

// A summary print uses its own layout whatever flTipoStampaInt says; 2 and 3 pick detailed
// variants, and any other value picks the plain detailed layout.
QString StampaInterventi::nomeLayout(int flTipoStampa, int flTipoStampaInt) {
    if (flTipoStampa == 0)
        return QStringLiteral("vesk0017S_S");
    if (flTipoStampaInt == 2)
        return QStringLiteral("vesk0017S_SI");
    if (flTipoStampaInt == 3)
        return QStringLiteral("vesk0017S_TE");
    return QStringLiteral("vesk0017S");
}

// Example: 2 gives "#,##0.00;;#", while 0 or less gives "#,##0;;#".
QString StampaInterventi::formatoImporto(int decValore) {
    return QStringLiteral("#,##0") +
           (decValore > 0 ? QStringLiteral(".") + QString(decValore, QLatin1Char('0'))
                          : QString()) +
           QStringLiteral(";;#");
}

// The same pattern without the trailing sections: 3 gives "#,##0.000".
QString StampaInterventi::formatoPrezzo(int decPrezzo) {
    return QStringLiteral("#,##0") +
           (decPrezzo > 0 ? QStringLiteral(".") + QString(decPrezzo, QLatin1Char('0')) : QString());
}

// Only the key, with the joins the conditions may name; InitForm uses it alone, and the other
// queries use it as an IN subquery.
QString StampaInterventi::sqlSelezionati() const {
    return QStringLiteral("SELECT T.KInterventiT FROM PAST_InterventiT T") +
           QString::fromLatin1(kUnioniCondizione) + QStringLiteral("{WHERE XWHERE}");
}

bool StampaInterventi::InitForm(const ParametriStampaInterventi& parametri) {
    m_parametri = parametri;
    // The conditions and orders kept here are reused by every later query of this object.
    m_condizioni = condizioniStampaInterventi(m_parametri, m_flTecnici, m_flOrdStaInt);
    m_chiavi.clear();
    // Ordered like testate, so m_chiavi follows the print order.
    SqlQuery q(m_db, Where::apply(sqlSelezionati(), m_condizioni.testa) +
                         QStringLiteral(" ORDER BY ") + m_condizioni.ordine);
    q.bind(m_condizioni.testa).exec();
    while (q.next())
        m_chiavi << q.integer(QStringLiteral("KInterventiT"));
    // When no head matches, the message is shown and the print stops.
    if (m_chiavi.isEmpty()) {
        KMessage(nessunDocumentoText(), MsgType::Error);
        return false;
    }
    return true;
}

// Reads the rows of all selected heads in one query; operator[] creates a zeroed SommeRighe the
// first time a head appears.
QHash<int, StampaInterventi::SommeRighe> StampaInterventi::sommeRighe() {
    // Summed here as Decimal rather than by SUM(), which SQLite adds as doubles.
    SqlQuery q(m_db, Where::apply(QStringLiteral("SELECT R.KInterventiT, R.CatRiga, R.Quantita, "
                                                 "R.ImportoNetto, R.FlNonFatturare "
                                                 "FROM PAST_InterventiR R "
                                                 "WHERE R.KInterventiT IN (") +
                                      sqlSelezionati() + QLatin1Char(')'),
                                  m_condizioni.testa));
    // The subquery carries the placeholders of testa, so binding testa once fills all of them.
    q.bind(m_condizioni.testa).exec();
    QHash<int, SommeRighe> out;
    while (q.next()) {
        SommeRighe& s = out[q.integer(QStringLiteral("KInterventiT"))];
        // Rows marked not to invoice leave the total and conRighe untouched but still count in the
        // quantities.
        if (q.integer(QStringLiteral("FlNonFatturare")) == 0) {
            s.totale += q.decimal(QStringLiteral("ImportoNetto"));
            s.conRighe = true;
        }
        const int cat = q.integer(QStringLiteral("CatRiga"));
        // Only categories 0 to 4 are summed, one for each QtaRighe field in testate; other values
        // are ignored.
        if (cat >= 0 && cat < 5)
            s.quantita[cat] += q.decimal(QStringLiteral("Quantita"));
    }
    return out;
}

// Reads only totals records with Progressivo 1 and type TII or TDC, keyed by head and then by
// type.
QHash<int, QHash<QString, QPair<Decimal, Decimal>>> StampaInterventi::totali() {
    SqlQuery q(m_db, Where::apply(QStringLiteral("SELECT X.KInterventiT, X.TipoRecord, X.Importo1, "
                                                 "X.Importo2 FROM PAST_InterventiTot X "
                                                 "WHERE X.Progressivo = 1 AND X.TipoRecord IN "
                                                 "('TII', 'TDC') AND X.KInterventiT IN (") +
                                      sqlSelezionati() + QLatin1Char(')'),
                                  m_condizioni.testa));
    q.bind(m_condizioni.testa).exec();
    QHash<int, QHash<QString, QPair<Decimal, Decimal>>> out;
    while (q.next())
        out[q.integer(QStringLiteral("KInterventiT"))].insert(
            q.text(QStringLiteral("TipoRecord")).trimmed().toUpper(),
            {q.decimal(QStringLiteral("Importo1")), q.decimal(QStringLiteral("Importo2"))});
    return out;
}

QList<RecordStampa> StampaInterventi::testate() {
    // Sums and saved totals are fetched before the heads, each by its own query over the same
    // selection.
    const QHash<int, SommeRighe> somme = sommeRighe();
    const auto registrati = totali();
    SqlQuery q(m_db, Where::apply(sqlMain(), m_condizioni.testa) + QStringLiteral(" ORDER BY ") +
                         m_condizioni.ordine);
    q.bind(m_condizioni.testa).exec();
    QList<RecordStampa> out;
    QList<int> colonne;
    const QStringList categorie = {
        QStringLiteral("QtaRigheNormali"), QStringLiteral("QtaRigheDiritto"),
        QStringLiteral("QtaRigheTrasferta"), QStringLiteral("QtaRigheDurata"),
        QStringLiteral("QtaRigheDurataTrasferta")};
    while (q.next()) {
        // Column positions are resolved once from the first record and reused for every head.
        if (colonne.isEmpty())
            colonne = TRecord<InterventiT>::columnsOf(q.record());
        InterventiT t;
        TRecord<InterventiT>::FromColumns(t, colonne, [&q](int i) { return q.value(i); });
        RecordStampa r;
        // The head's own fields are set first; joined columns, sums and computed fields are set
        // after them.
        const QVariantMap valori = valoriDaRecord(t);
        for (auto it = valori.begin(); it != valori.end(); ++it)
            r.set(it.key(), it.value());
        for (const Unito& u : kUniti) {
            const QString nome = QString::fromLatin1(u.nome);
            switch (u.tipo) {
            case Unito::Intero:
                r.set(nome, q.integer(nome));
                break;
            case Unito::Data:
                r.set(nome, q.date(nome));
                break;
            case Unito::Testo:
                r.set(nome, q.text(nome));
                break;
            }
        }
        // An intervention without a currency shows amounts with two decimals.
        r.set(QStringLiteral("DecValore"),
              q.isNull(QStringLiteral("DecValore")) ? 2 : q.integer(QStringLiteral("DecValore")));
        r.set(QStringLiteral("DecPrezzo"),
              q.isNull(QStringLiteral("DecPrezzo")) ? 2 : q.integer(QStringLiteral("DecPrezzo")));

        // A head without rows gets a default SommeRighe; the order of categorie matches CatRiga 0
        // to 4.
        const SommeRighe s = somme.value(t.KInterventiT);
        for (int i = 0; i < categorie.size(); ++i)
            r.set(categorie.at(i), importo(s.quantita[i]));
        r.set(QStringLiteral("TotaleIntervento"), importo(s.totale));
        // campiCalcolati reads DecValore and DecPrezzo, so they must be set above before it runs.
        campiCalcolati(r);
        impostaScontiTesta(r, s.totale);

        // The taxable amount, VAT and total are those the intervention was saved with; without
        // totals records they stay empty (the print never computes totals).
        const auto tot = registrati.value(t.KInterventiT);
        const int decValore = r.integer(QStringLiteral("DecValore"));
        // Cleared first, so a head without a totals record keeps these null.
        r.set(QStringLiteral("_TotaleImponibile"), QVariant());
        r.set(QStringLiteral("_TotaleIva"), QVariant());
        r.set(QStringLiteral("_TotaleDocumento"), QVariant());
        if (tot.contains(QStringLiteral("TII"))) {
            const auto tii = tot.value(QStringLiteral("TII"));
            r.set(QStringLiteral("_TotaleImponibile"), importo(tii.first));
            // The VAT is shown only when it is not zero at the currency's decimals.
            if (!KRound(tii.second, decValore).isZero())
                r.set(QStringLiteral("_TotaleIva"), importo(tii.second));
        }
        // The document total is Importo1 of the TDC record; its Importo2 is not read.
        if (tot.contains(QStringLiteral("TDC")))
            r.set(QStringLiteral("_TotaleDocumento"),
                  importo(tot.value(QStringLiteral("TDC")).first));
        out << r;
    }
    return out;
}

void StampaInterventi::campiCalcolati(RecordStampa& t) {
    // The formats follow the head's currency decimals, which are 2 when the head has no currency.
    t.set(QStringLiteral("_FormatoPrezzo"), formatoPrezzo(t.integer(QStringLiteral("DecPrezzo"))));
    t.set(QStringLiteral("_FormatoImporto"),
          formatoImporto(t.integer(QStringLiteral("DecValore"))));
    // The layout variant goes to the record as _FlTipoStampa.
    t.set(QStringLiteral("_FlTipoStampa"), m_parametri.FlTipoStampaInt);

    impostaDestinazioneStampa(t);
    // The regions that carry the destination are shown only when the head has one.
    t.set(QStringLiteral("_ConDestinazione"), t.integer(QStringLiteral("FlTipoDest")) != 0 ? 1 : 0);

    // Company fields are copied onto every head, except the logo, and replace any head field of
    // the same name.
    for (auto it = m_ditta.constBegin(); it != m_ditta.constEnd(); ++it)
        if (it.key() != QLatin1String("_LogoDT"))
            t.set(it.key(), it.value());

    QString gruppo;
    switch (m_parametri.FlOrdinamento) {
    case 1:
        // mid(2) drops "T." from the date column to give the field name: "T.DataPrev" reads
        // DataPrev.
        gruppo =
            DataToStringa(t.value(colonnaDataInterventi(m_parametri.FlTipoData).mid(2)).toDate());
        break;
    case 2:
        gruppo = t.text(QStringLiteral("IdConto"));
        break;
    case 3:
        gruppo = t.text(QStringLiteral("IdImpianto"));
        break;
    case 4:
        gruppo = t.text(QStringLiteral("IdTecnico"));
        break;
    case 5:
        gruppo = t.text(QStringLiteral("IdTipoGuasto"));
        break;
    case 6:
        // Grouped by the contract counter as text, so heads without a contract fall into group
        // "0".
        gruppo = QString::number(t.integer(QStringLiteral("KContrattiT")));
        break;
    case 7:
        gruppo = t.text(QStringLiteral("IdTipoIntervento"));
        break;
    case 8:
        gruppo = t.text(QStringLiteral("IdTipoContratto"));
        break;
    case 9:
        gruppo = t.text(QStringLiteral("IdTipoChiamata"));
        break;
    default:
        break;
    }

    // The reference texts: empty without a contract or an installation.
    t.set(QStringLiteral("_DsContratto"),
          t.integer(QStringLiteral("KContrattiT")) == 0 ||
                  t.text(QStringLiteral("IdContratto")).isEmpty()
              ? QString()
              : t.text(QStringLiteral("IdTipoContratto")) + QLatin1Char('-') +
                    t.text(QStringLiteral("IdContratto")) + QLatin1Char('/') +
                    QString::number(t.integer(QStringLiteral("SerieContratto"))) +
                    QStringLiteral("  DEL: ") +
                    DataToStringa(t.value(QStringLiteral("DataContratto")).toDate()) +
                    QStringLiteral(" - ") + t.text(QStringLiteral("DsContratto")));
    // Example: contract type "MAN", number "12" and series 1 give "MAN-12/1  DEL: <date> -
    // <description>"; the installation text is built the same way without a type.
    t.set(QStringLiteral("_DsImpianto"),
          t.integer(QStringLiteral("KImpiantiT")) == 0 ||
                  t.text(QStringLiteral("IdImpianto")).isEmpty()
              ? QString()
              : t.text(QStringLiteral("IdImpianto")) + QLatin1Char('/') +
                    QString::number(t.integer(QStringLiteral("SerieImpianto"))) +
                    QStringLiteral("  DEL: ") +
                    DataToStringa(t.value(QStringLiteral("DataImpianto")).toDate()) +
                    QStringLiteral(" - ") + t.text(QStringLiteral("DsImpianto")));
    t.set(QStringLiteral("_Gruppo"), gruppo);
    t.set(QStringLiteral("_TitoloGruppo"), titoloGruppo(m_parametri.FlOrdinamento));
    // What the group's heading shows: the contract's reference rather than its counter.
    t.set(QStringLiteral("_DsGruppo"),
          m_parametri.FlOrdinamento == 6 && !t.text(QStringLiteral("_DsContratto")).isEmpty()
              ? t.text(QStringLiteral("_DsContratto"))
              : gruppo);
    // Blank names are dropped, so a single technician prints without a stray comma.
    const QStringList tecnici = {t.text(QStringLiteral("DsTecnico")),
                                 t.text(QStringLiteral("DsTecnico2"))};
    QStringList presenti;
    for (const QString& x : tecnici)
        if (!x.trimmed().isEmpty())
            presenti << x.trimmed();
    t.set(QStringLiteral("_Tecnici"), presenti.join(QStringLiteral(", ")));
    t.set(QStringLiteral("_OraIni"), oraTesto(t.decimal(QStringLiteral("OraIni"))));
    t.set(QStringLiteral("_OraFin"), oraTesto(t.decimal(QStringLiteral("OraFin"))));
    // Any nonzero FlFatto prints "Sì".
    t.set(QStringLiteral("_Fatto"),
          t.integer(QStringLiteral("FlFatto")) != 0 ? QStringLiteral("Sì") : QStringLiteral("No"));
}

QList<QVariantMap> StampaInterventi::righe(int kInterventiT, bool spese) {
    // Rows follow ordineRighe from InitForm; :k selects the head.
    SqlQuery q(m_db, sqlRighe(spese) + QStringLiteral(" ORDER BY ") + m_condizioni.ordineRighe);
    q.bind(QStringLiteral(":k"), kInterventiT).exec();
    QList<QVariantMap> out = leggi(q);
    // Example: description "Pulizia", no notes and serial "X1" give "Pulizia" and "Matricola X1"
    // on two lines; serial number and internal code share one line, separated by two spaces.
    for (QVariantMap& r : out) {
        // The row's text as printed: description, notes, and the item worked on.
        QStringList parti{recordValue(r, QStringLiteral("Descrizione")).toString().trimmed()};
        const QString note = recordValue(r, QStringLiteral("Note01")).toString().trimmed();
        if (!note.isEmpty())
            parti << note;
        QStringList oggetto;
        const QString matricola =
            recordValue(r, QStringLiteral("MatricolaProduttore")).toString().trimmed();
        const QString interno = recordValue(r, QStringLiteral("CodInterno")).toString().trimmed();
        if (!matricola.isEmpty())
            oggetto << QStringLiteral("Matricola ") + matricola;
        if (!interno.isEmpty())
            oggetto << QStringLiteral("Cod. interno ") + interno;
        if (!oggetto.isEmpty())
            parti << oggetto.join(QStringLiteral("  "));
        // Removes an empty description, the only piece added without a check.
        parti.removeAll(QString());
        r.insert(QStringLiteral("_TestoRiga"), parti.join(QLatin1Char('\n')));
        r.insert(QStringLiteral("_OraIni"),
                 oraTesto(Decimal::fromVariant(recordValue(r, QStringLiteral("OraIni")))));
        r.insert(QStringLiteral("_OraFin"),
                 oraTesto(Decimal::fromVariant(recordValue(r, QStringLiteral("OraFin")))));
    }
    return out;
}

// One call head by key; an unknown key gives an empty list.
QList<QVariantMap> StampaInterventi::chiamata(int kChiamateT) {
    SqlQuery q(m_db, QStringLiteral("SELECT T.* FROM PAST_ChiamateT T WHERE KChiamateT = :k"));
    q.bind(QStringLiteral(":k"), kChiamateT).exec();
    return leggi(q);
}

QList<QVariantMap> StampaInterventi::storico(int kImpiantiT, int kInterventiT) {
    // Without an installation there is no history.
    if (kImpiantiT == 0)
        return {};
    // Rows of the installation's other interventions: :k excludes the current one, and undated
    // interventions come first on both databases.
    SqlQuery q(m_db,
               QStringLiteral("SELECT T.DataInter, T.IdIntervento, T.IdTecnico, TE.DsTecnico, "
                              "T.IdTipoIntervento, T.Note, R.*, TI.DsTipoIntervento "
                              "FROM PAST_InterventiR R "
                              "LEFT JOIN PAST_InterventiT T ON T.KInterventiT = R.KInterventiT "
                              "LEFT JOIN PAST_Tecnici TE ON TE.IdTecnico = T.IdTecnico "
                              "LEFT JOIN PAST_TipIntervT TI ON TI.IdTipoIntervento = "
                              "T.IdTipoIntervento "
                              "WHERE T.KImpiantiT = :imp AND T.KInterventiT <> :k "
                              "ORDER BY CASE WHEN T.DataInter IS NULL THEN 0 ELSE 1 END, "
                              "T.DataInter, T.KInterventiT, R.NumOrdine"));
    q.bind(QStringLiteral(":imp"), kImpiantiT).bind(QStringLiteral(":k"), kInterventiT).exec();
    return leggi(q);
}

QList<QVariantMap> StampaInterventi::righeTotali(const QVariantMap& testa) const {
    // Totals rows exist only for FlTipoStampaInt 0; every other variant gets an empty list.
    if (m_parametri.FlTipoStampaInt != 0)
        return {};
    const auto riga = [](const QString& testo, const QVariant& valore, bool totale) {
        return QVariantMap{{QStringLiteral("_Testo"), testo},
                           {QStringLiteral("_Importo"), valore},
                           {QStringLiteral("_Totale"), totale ? 1 : 0}};
    };
    // _Totale 1 flags the intervention, taxable and document totals; discount, discount-total and
    // VAT rows carry 0.
    QList<QVariantMap> out{riga(QStringLiteral("Totale intervento"),
                                recordValue(testa, QStringLiteral("TotaleIntervento")), true)};
    const QStringList sconti = {QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("3"), QStringLiteral("4"),
                                QStringLiteral("5"), QStringLiteral("Pagamento")};
    // Each discount row appears only when its text is set; its amount comes from _ImpSconto1 to
    // _ImpSconto5, or from _ImpScontoPagamento for the payment discount.
    for (const QString& k : sconti) {
        const QString testo = recordValue(testa, QStringLiteral("_Sconto") + k).toString();
        if (testo.isEmpty())
            continue;
        out << riga(testo,
                    recordValue(testa, k == QLatin1String("Pagamento")
                                           ? QStringLiteral("_ImpScontoPagamento")
                                           : QStringLiteral("_ImpSconto") + k),
                    false);
    }
    // Total discounts prints only when it is nonzero; the taxable, VAT and document rows always
    // print, with empty amounts when testate found no saved totals.
    if (!Decimal::fromVariant(recordValue(testa, QStringLiteral("_TotSconto"))).isZero())
        out << riga(QStringLiteral("Totale sconti"),
                    recordValue(testa, QStringLiteral("_TotSconto")), false);
    out << riga(QStringLiteral("Totale imponibile"),
                recordValue(testa, QStringLiteral("_TotaleImponibile")), true);
    out << riga(QStringLiteral("Totale IVA"), recordValue(testa, QStringLiteral("_TotaleIva")),
                false);
    out << riga(QStringLiteral("Totale documento"),
                recordValue(testa, QStringLiteral("_TotaleDocumento")), true);
    return out;
}

} // namespace arv
