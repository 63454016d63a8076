/*
 * Fills the module's settings record from the host configuration store (module "VESK") and from
 * the operator's row in PAST_Tecnici, and lists the module's keys for the host. A single routine,
 * leggiChiavi, names every key with its section, conversion and default. It runs either with a
 * KeyReader over a store, which reads values, or with a KeyReader over a list, which only records
 * each key and its type. Because both uses share that routine, the registered key list and the
 * actual reading cannot drift apart. leggiConfigurazione clears the record, takes the time
 * separator from the locale, reads the keys and then the technician data, and VESK_LeggiParametri
 * stores the result in the process-wide record.
 */
#include "configurazione.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QSet>

namespace arv {

// Holds default member values until VESK_LeggiParametri first runs; each later call replaces the
// whole record, technician data included.
TRVESK_ConfigurazioneModulo VESK_CfgModulo;

// Built once, on the first call, as a function-local static. The names here are the record's
// member names, not the store's keys: FlMatCollegata is read from the key "FlModuloMatricole" and
// UserId from "UserID". FlMatCollegata is the one enum field, written with the names from
// collMatricolaNames().
const RecordFields<TRVESK_ConfigurazioneModulo>& TRVESK_ConfigurazioneModulo::fields() {
    using R = TRVESK_ConfigurazioneModulo;
    static const RecordFields<R> f = {
        field("FlImpianti", &R::FlImpianti),
        field("IdTipoImpianto", &R::IdTipoImpianto),
        field("FlDataRigaImpianto", &R::FlDataRigaImpianto),
        field("FlImpiantiAttivi", &R::FlImpiantiAttivi),
        field("FlImpiantiDocVen", &R::FlImpiantiDocVen),
        field("FlOrigineImp", &R::FlOrigineImp),
        field("FlImpCostoCopieCRF", &R::FlImpCostoCopieCRF),
        field("lbImpFlag2R", &R::lbImpFlag2R),
        field("lbImpFlag1R", &R::lbImpFlag1R),
        field("FlContratti", &R::FlContratti),
        field("IdTipoContratto", &R::IdTipoContratto),
        field("FlDataRigaContratto", &R::FlDataRigaContratto),
        field("IdListino", &R::IdListino),
        field("FlContrattiAttivi", &R::FlContrattiAttivi),
        field("DsRigaIstat", &R::DsRigaIstat),
        field("PathDocumenti", &R::PathDocumenti),
        field("FlAbilitaProgetti", &R::FlAbilitaProgetti),
        field("PathWordContratti", &R::PathWordContratti),
        field("FlDocImpianti", &R::FlDocImpianti),
        field("FlListiniCliFat", &R::FlListiniCliFat),
        field("lbConFlag1T", &R::lbConFlag1T),
        field("lbConFlag2T", &R::lbConFlag2T),
        field("FlDominiEmail", &R::FlDominiEmail),
        field("FlPopUpScadContr", &R::FlPopUpScadContr),
        field("FlPopUpChiApe", &R::FlPopUpChiApe),
        field("FlPopUpGiorni", &R::FlPopUpGiorni),
        field("FlProvvigioniC", &R::FlProvvigioniC),
        field("FlPopUpScadGaranzie", &R::FlPopUpScadGaranzie),
        field("FlPopUpGiorniGarImp", &R::FlPopUpGiorniGarImp),
        field("FlRinnovoRigheFrazionate", &R::FlRinnovoRigheFrazionate),
        field("FlPopUpContrattiLettura", &R::FlPopUpContrattiLettura),
        field("UserId", &R::UserId),
        field("UserPassWord", &R::UserPassWord),
        field("Host", &R::Host),
        field("PortaSMTP", &R::PortaSMTP),
        field("UserDescrSMTP", &R::UserDescrSMTP),
        field("DefEmail", &R::DefEmail),
        field("DestDefCC", &R::DestDefCC),
        field("FlConfermaLettura", &R::FlConfermaLettura),
        field("FlMeseFattura", &R::FlMeseFattura),
        field("FlStInterventi", &R::FlStInterventi),
        field("FlTipoStampaInt", &R::FlTipoStampaInt),
        field("FlDuplicaIntervento", &R::FlDuplicaIntervento),
        field("DsFattura", &R::DsFattura),
        field("FlOrdStaInt", &R::FlOrdStaInt),
        field("FlGenMovMag", &R::FlGenMovMag),
        field("IdMagazzino", &R::IdMagazzino),
        field("IdCausaleM", &R::IdCausaleM),
        field("IdTipoIntervento", &R::IdTipoIntervento),
        field("IdUM", &R::IdUM),
        field("FlArrotonda", &R::FlArrotonda),
        field("DurataMinima", &R::DurataMinima),
        field("TipoRigoImp", &R::TipoRigoImp),
        field("TipoRigoCon", &R::TipoRigoCon),
        field("FlFiltroTecnici", &R::FlFiltroTecnici),
        field("PathPrgAss", &R::PathPrgAss),
        field("FlIntervento", &R::FlIntervento),
        field("IdTipoInterventoAss", &R::IdTipoInterventoAss),
        field("FlModIntFat", &R::FlModIntFat),
        field("FlTecnici", &R::FlTecnici),
        field("FlProvvigioni", &R::FlProvvigioni),
        field("FlNonFatturare", &R::FlNonFatturare),
        field("FlStChiamate", &R::FlStChiamate),
        field("FlEmailTec", &R::FlEmailTec),
        field("FlEmailCli", &R::FlEmailCli),
        field("FlManInt", &R::FlManInt),
        field("IdEsitoChi", &R::IdEsitoChi),
        field("FlEmailCliChi", &R::FlEmailCliChi),
        field("IdStato", &R::IdStato),
        field("FlTecnicoIni", &R::FlTecnicoIni),
        field("IdStatoChiCor", &R::IdStatoChiCor),
        field("FlNoteChiamata", &R::FlNoteChiamata),
        field("IdCausaleFat", &R::IdCausaleFat),
        field("IdCausaleFatInt", &R::IdCausaleFatInt),
        field("FlProgetti", &R::FlProgetti),
        field("FlStampaRigheImp", &R::FlStampaRigheImp),
        field("FlEstremiContratto", &R::FlEstremiContratto),
        field("FlEstremiContrattoD1", &R::FlEstremiContrattoD1),
        field("FlEstremiContrattoD2", &R::FlEstremiContrattoD2),
        field("FlAdeguamento", &R::FlAdeguamento),
        field("IdContoIstat", &R::IdContoIstat),
        field("IdTipoRicavoIstat", &R::IdTipoRicavoIstat),
        field("IdIvaIstat", &R::IdIvaIstat),
        field("IdProdottoIstat", &R::IdProdottoIstat),
        field("FlTecnicoIntervento", &R::FlTecnicoIntervento),
        field("FlEstremiChiamata", &R::FlEstremiChiamata),
        field("FlEstremiIntervento", &R::FlEstremiIntervento),
        field("FlSelManualeInterventi", &R::FlSelManualeInterventi),
        field("FlSelManualeContratti", &R::FlSelManualeContratti),
        field("FlEstremiRataContratto", &R::FlEstremiRataContratto),
        field("FlInsertAutomatico", &R::FlInsertAutomatico),
        field("Quantita", &R::Quantita),
        field("ActiveStart", &R::ActiveStart),
        field("ActiveEnd", &R::ActiveEnd),
        field("DisplayUnit", &R::DisplayUnit),
        field("IdTecnico", &R::IdTecnico),
        field("IdGruppo", &R::IdGruppo),
        field("FlPopUpScadContrTec", &R::FlPopUpScadContrTec),
        field("FlPopUpScadGaranzieTec", &R::FlPopUpScadGaranzieTec),
        field("FlPopUpChiApeTec", &R::FlPopUpChiApeTec),
        field("SepOra", &R::SepOra),
        field("FlAgendaOutlook", &R::FlAgendaOutlook),
        field("FlGestLumo", &R::FlGestLumo),
        field("FlSezioneApparato", &R::FlSezioneApparato),
        field("IdTesto", &R::IdTesto),
        field("NrGiorni", &R::NrGiorni),
        field("FlCopiaDaContratto", &R::FlCopiaDaContratto),
        enumField("FlMatCollegata", &R::FlMatCollegata, collMatricolaNames()),
    };
    return f;
}

namespace {

/// What each section of the module's configuration sets.
QString sectionCaption(const QString& section) {
    // Only the sections leggiChiavi reads are listed; any other section gets an empty caption from
    // QHash::value.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("01"), QStringLiteral("Impianti e contratti")},
        {QStringLiteral("02"), QStringLiteral("Posta elettronica")},
        {QStringLiteral("03"), QStringLiteral("Interventi")},
        {QStringLiteral("04"), QStringLiteral("Chiamate")},
        {QStringLiteral("06"), QStringLiteral("Fatturazione")},
        {QStringLiteral("07"), QStringLiteral("Agenda")}};
    return captions.value(section);
}

/// Reads keys of module "VESK" with the conversions of the configuration. Without a store it
/// reads nothing (every key takes its default) and only notes each key with its type: the list
/// of the module's keys is the reading itself.
class KeyReader {
public:
    // Reading mode: m_seen stays null, so note() records nothing.
    explicit KeyReader(const ConfigStore& store) : m_store(&store) {}
    // Listing mode: m_store stays null, so raw() returns an empty text and every conversion
    // returns its default; path() then creates no folder and shows no message.
    explicit KeyReader(QList<ConfigKeyInfo>* seen) : m_seen(seen) {}

    // The stored text as it is, untrimmed.
    QString text(const char* section, const char* key) const {
        note(section, key, ConfigKeyType::Text);
        return raw(section, key);
    }
    /// A whole number; the default when empty or not a number.
    int integer(const char* section, const char* key, int fallback) const {
        note(section, key, ConfigKeyType::Integer);
        return number(section, key, fallback);
    }
    /// True only for exactly 1.
    bool flag(const char* section, const char* key) const {
        // "1" gives true; "2", "-1", an empty value or a non-number all give false.
        note(section, key, ConfigKeyType::Flag);
        return number(section, key, 0) == 1;
    }
    /// A decimal number in either notation ("1.5" or "1,5"); 0 when empty or not a number.
    Decimal decimal(const char* section, const char* key) const {
        note(section, key, ConfigKeyType::Decimal);
        const QString t = raw(section, key).trimmed();
        // Decimal::parse is tried before Decimal::parseItalian, so a text that both accept takes
        // the reading of Decimal::parse.
        if (const auto d = Decimal::parse(t))
            return *d;
        if (const auto d = Decimal::parseItalian(t))
            return *d;
        return Decimal();
    }
    /// A folder, created when missing. A folder that cannot be created is reported once per
    /// process and the setting is kept, so the menu goes on working.
    QString path(const char* section, const char* key) const {
        // An empty setting is returned without any attempt to create it. mkpath also creates any
        // missing parent folders.
        note(section, key, ConfigKeyType::Folder);
        const QString p = raw(section, key);
        if (p.isEmpty() || QDir(p).exists())
            return p;
        if (!QDir().mkpath(p)) {
            // Shared by every KeyReader for the life of the process and keyed by the folder, so
            // the same folder configured under two keys is reported only once.
            static QSet<QString> warned;
            if (!warned.contains(p)) {
                warned.insert(p);
                KMessage(QStringLiteral("Impossibile creare la cartella %1 (%2/%3)")
                             .arg(p, QString::fromLatin1(section), QString::fromLatin1(key)),
                         MsgType::Warning);
            }
        }
        return p;
    }

private:
    // The module name is always "VESK"; the section and key are passed as written in leggiChiavi.
    QString raw(const char* section, const char* key) const {
        if (!m_store)
            return {};
        return m_store->read(QStringLiteral("VESK"), QString::fromLatin1(section),
                             QString::fromLatin1(key));
    }
    // Shared by integer() and flag(): trims, converts, and falls back when the conversion fails.
    int number(const char* section, const char* key, int fallback) const {
        bool ok = false;
        const int v = raw(section, key).trimmed().toInt(&ok);
        return ok ? v : fallback;
    }
    // Appends in call order, so the list from chiaviConfigurazione follows the order of the calls
    // in leggiChiavi.
    void note(const char* section, const char* key, ConfigKeyType type) const {
        if (!m_seen)
            return;
        const QString s = QString::fromLatin1(section);
        m_seen->append({QStringLiteral("VESK"), s, QString::fromLatin1(key), type,
                        sectionCaption(s)});
    }

    const ConfigStore* m_store = nullptr;
    QList<ConfigKeyInfo>* m_seen = nullptr;
};

// The stored values 1, 2 and 3 pick a kind of link. Any other value (0, the default when the key
// is missing, negatives or 4 and above) gives tnMatNonCollegato.
TNVESK_CollMatricola collMatricolaFrom(int v) {
    switch (v) {
    case 1:
        return TNVESK_CollMatricola::tnMatProduttore;
    case 2:
        return TNVESK_CollMatricola::tnMatInterna;
    case 3:
        return TNVESK_CollMatricola::tnMatEntrambe;
    default:
        return TNVESK_CollMatricola::tnMatNonCollegato;
    }
}

// IdTecnico and IdGruppo are emptied first, so an operator with no row keeps no technician from an
// earlier reading. The three technician flags are not touched on that path; they keep the values
// set by inizializza in leggiConfigurazione. Only the first row returned is used.
void leggiTecnico(TRVESK_ConfigurazioneModulo& c, Db& db, int idUtente) {
    c.IdTecnico.clear();
    c.IdGruppo.clear();
    SqlQuery q(db, QStringLiteral("SELECT IdTecnico, IdGruppo, FlPopUpScadContr, FlPopUpScadGaranzie, "
                                  "FlPopUpChiApe FROM PAST_Tecnici WHERE IdOperatore = :u"));
    q.bind(QStringLiteral(":u"), idUtente).exec();
    if (!q.next())
        return;
    c.IdTecnico = q.text(QStringLiteral("IdTecnico"));
    c.IdGruppo = q.text(QStringLiteral("IdGruppo"));
    // As with KeyReader::flag, only a stored 1 counts as true.
    c.FlPopUpScadContrTec = q.integer(QStringLiteral("FlPopUpScadContr")) == 1;
    c.FlPopUpScadGaranzieTec = q.integer(QStringLiteral("FlPopUpScadGaranzie")) == 1;
    c.FlPopUpChiApeTec = q.integer(QStringLiteral("FlPopUpChiApe")) == 1;
}

} // namespace

namespace {

/// Every key of the module with its conversion and default.
void leggiChiavi(TRVESK_ConfigurazioneModulo& c, const KeyReader& r) {

    // Section "01"
    c.FlImpianti = r.integer("01", "FlImpianti", 0);
    // Texts are taken as stored; an empty value stays empty.
    c.IdTipoImpianto = r.text("01", "IdTipoImpianto");
    c.FlDataRigaImpianto = r.integer("01", "FlDataRigaImpianto", 0);
    c.FlImpiantiAttivi = r.integer("01", "FlImpiantiAttivi", 0);
    c.FlImpiantiDocVen = r.integer("01", "FlImpiantiDocVen", 0);
    c.FlOrigineImp = r.integer("01", "FlOrigineImp", 0);
    // One of the few keys whose default is 1: a missing FlImpCostoCopieCRF reads as 1, not 0.
    c.FlImpCostoCopieCRF = r.integer("01", "FlImpCostoCopieCRF", 1);
    c.FlContratti = r.integer("01", "FlContratti", 0);
    c.IdTipoContratto = r.text("01", "IdTipoContratto");
    c.lbImpFlag1R = r.text("01", "lbImpFlag1R");
    c.lbImpFlag2R = r.text("01", "lbImpFlag2R");
    c.FlDataRigaContratto = r.integer("01", "FlDataRigaContratto", 0);
    c.FlContrattiAttivi = r.integer("01", "FlContrattiAttivi", 0);
    c.IdListino = r.text("01", "IdListino");
    c.DsRigaIstat = r.text("01", "DsRigaIstat");
    // Reading this setting may create the folder on disk; see KeyReader::path.
    c.PathDocumenti = r.path("01", "PathDocumenti");
    c.FlAbilitaProgetti = r.integer("01", "FlAbilitaProgetti", 0);
    c.PathWordContratti = r.path("01", "PathWordContratti");
    c.lbConFlag1T = r.text("01", "lbConFlag1T");
    c.lbConFlag2T = r.text("01", "lbConFlag2T");
    // Defaults to 1. This is the setting that ChoiceCondition::FlDocImpianti refers to.
    c.FlDocImpianti = r.integer("01", "FlDocImpianti", 1);
    c.FlListiniCliFat = r.integer("01", "FlListiniCliFat", 0);
    c.FlDominiEmail = r.integer("01", "FlDominiEmail", 0);
    // Settings read with flag() become bool and keep only "is it 1". Settings read with integer()
    // keep any stored number, so a stored 2 stays 2.
    c.FlPopUpScadContr = r.flag("01", "FlPopUpScadContr");
    c.FlPopUpGiorni = r.integer("01", "FlPopUpGiorni", 0);
    c.FlPopUpChiApe = r.flag("01", "FlPopUpChiApe");
    c.FlProvvigioniC = r.integer("01", "FlprovvigioniC", 0);
    c.FlPopUpScadGaranzie = r.flag("01", "FlPopUpScadGaranzie");
    c.FlPopUpGiorniGarImp = r.integer("01", "FlPopUpGiorniGarImp", 0);
    // Stored as a number under a key whose name differs from the field's; collMatricolaFrom turns
    // it into the enum.
    c.FlMatCollegata = collMatricolaFrom(r.integer("01", "FlModuloMatricole", 0));
    c.FlRinnovoRigheFrazionate = r.flag("01", "FlRinnovoRigheFrazionate");
    c.FlMeseFattura = r.integer("01", "FlMeseFattura", 0);
    c.FlPopUpContrattiLettura = r.flag("01", "FlPopUpContrattiLettura");

    // Section "02"
    c.UserId = r.text("02", "UserID");
    // The key's spelling ("UserPassword") differs from the member's (UserPassWord); the key is
    // what the store is asked for.
    c.UserPassWord = r.text("02", "UserPassword");
    c.Host = r.text("02", "Host");
    c.PortaSMTP = r.integer("02", "PortaSMTP", 0);
    c.DefEmail = r.text("02", "DefEmail");
    // The first copy address; the block below may extend it.
    c.DestDefCC = r.text("02", "DestDefCC_1");
    {
        // Always read, so that listing mode records the key even when the first address is empty.
        const QString cc2 = r.text("02", "DestDefCC_2");
        // The second copy address joins only a first one.
        if (!c.DestDefCC.isEmpty())
            c.DestDefCC += QLatin1Char(';') + cc2;
    }
    c.UserDescrSMTP = r.text("02", "UserDescrSMTP");
    c.FlConfermaLettura = r.integer("02", "FlConfermaLettura", 0);

    // Section "03"
    c.FlStInterventi = r.integer("03", "FlStInterventi", 0);
    c.FlOrdStaInt = r.integer("03", "FlOrdStaInt", 0);
    c.FlGenMovMag = r.integer("03", "FlGenMovMag", 0);
    c.IdMagazzino = r.integer("03", "IdMagazzino", 0);
    c.IdCausaleM = r.text("03", "IdCausaleM");
    c.IdTipoIntervento = r.text("03", "IdTipoIntervento");
    // The unit is trimmed, unlike the other texts, so " H " is stored as "H".
    c.IdUM = r.text("03", "IdUm").trimmed();
    c.FlArrotonda = r.integer("03", "FlArrotonda", 0);
    // See KeyReader::decimal: "0,5" and "0.5" both give one half, and an empty value gives 0.
    c.DurataMinima = r.decimal("03", "DurataMinima");
    c.TipoRigoImp = r.integer("03", "TipoRigoImp", 0);
    c.TipoRigoCon = r.integer("03", "TipoRigoCon", 0);
    c.FlFiltroTecnici = r.integer("03", "FlFiltroTecnici", 0);
    c.PathPrgAss = r.text("03", "PathPrgAss");
    c.FlIntervento = r.integer("03", "FlIntervento", 0);
    c.IdTipoInterventoAss = r.text("03", "IdTipoInterventoAss");
    c.FlModIntFat = r.integer("03", "FlModIntFat", 0);
    c.FlTecnici = r.integer("03", "FlTecnici", 0);
    c.FlProvvigioni = r.integer("03", "Flprovvigioni", 0);
    // Defaults to 1, like FlEstremiChiamata and FlEstremiIntervento below.
    c.FlTipoStampaInt = r.integer("03", "FlTipoStampaInt", 1);
    c.FlDuplicaIntervento = r.integer("03", "FlDuplicaIntervento", 0);
    c.DsFattura = r.text("03", "DsFattura");
    c.FlNonFatturare = r.integer("03", "FlNonFatturare", 0);
    c.IdTesto = r.text("03", "IdTesto");
    c.FlSezioneApparato = r.flag("03", "FlSezioneApparato");
    c.FlCopiaDaContratto = r.flag("03", "FlCopiaDaContratto");
    c.FlInsertAutomatico = r.flag("03", "FlInsertAutomatico");
    c.Quantita = r.decimal("03", "Quantita");

    // Section "04"
    c.FlStChiamate = r.integer("04", "FlStChiamate", 0);
    c.FlEmailTec = r.integer("04", "FlEmailTec", 0);
    c.FlEmailCli = r.integer("04", "FlEmailCli", 0);
    c.FlManInt = r.integer("04", "FlManInt", 0);
    c.IdEsitoChi = r.text("04", "IdEsitoChi");
    c.FlEmailCliChi = r.integer("04", "FlEmailCliChi", 0);
    c.IdStato = r.integer("04", "IdStato", 0);
    c.FlTecnicoIni = r.integer("04", "FlTecnicoIni", 0);
    c.IdStatoChiCor = r.integer("04", "IdStatoChiCor", 0);
    c.FlNoteChiamata = r.integer("04", "FlNoteChiamata", 0);

    // Section "06"
    c.IdCausaleFat = r.text("06", "IdCausaleFat");
    c.IdCausaleFatInt = r.text("06", "IdCausaleFatInt");
    c.FlProgetti = r.integer("06", "FlProgetti", 0);
    c.FlStampaRigheImp = r.integer("06", "FlStampaRigheImp", 0);
    c.FlEstremiContratto = r.integer("06", "FlEstremiContratto", 0);
    c.FlEstremiContrattoD1 = r.integer("06", "FlEstremiContrattoD1", 0);
    c.FlEstremiContrattoD2 = r.integer("06", "FlEstremiContrattoD2", 0);
    c.FlAdeguamento = r.integer("06", "FlAdeguamento", 0);
    c.IdContoIstat = r.text("06", "IdContoIstat");
    c.IdIvaIstat = r.text("06", "IdIvaIstat");
    c.IdTipoRicavoIstat = r.text("06", "IdTipoRicavoIstat");
    c.IdProdottoIstat = r.text("06", "IdProdottoIstat");
    c.FlTecnicoIntervento = r.integer("06", "FlTecnicoIntervento", 0);
    // Defaults to 1 when the key is missing or not a number.
    c.FlEstremiChiamata = r.integer("06", "FlEstremiChiamata", 1);
    c.FlEstremiIntervento = r.integer("06", "FlEstremiIntervento", 1);
    c.FlSelManualeInterventi = r.flag("06", "FlSelManualeInterventi");
    c.FlSelManualeContratti = r.flag("06", "FlSelManualeContratti");
    c.FlEstremiRataContratto = r.flag("06", "FlEstremiRataContratto");

    // Section "07"
    c.ActiveStart = r.integer("07", "ActiveStart", 8);
    c.ActiveEnd = r.integer("07", "ActiveEnd", 8);
    c.DisplayUnit = r.integer("07", "DisplayUnit", 8);
    c.FlAgendaOutlook = r.integer("07", "FlAgendaOutlook", 0);
    c.FlGestLumo = r.flag("07", "FlGestLumo");
    // A missing key gives -90; a stored 30 gives -30; a stored "abc" falls back to 90 and so gives
    // -90.
    c.NrGiorni = -r.integer("07", "NrGiorni", 90); // stored as days back, used negated
}

} // namespace

// Fields not set by leggiChiavi or leggiTecnico keep the values set by inizializza. This includes
// the technician flags when the operator has no row.
TRVESK_ConfigurazioneModulo leggiConfigurazione(const ConfigStore& store, Db& db, int idUtente) {
    TRVESK_ConfigurazioneModulo c;
    c.inizializza();
    // Takes the separator from the locale's short time format. A format such as "HH.mm" gives '.',
    // and "HH:mm" or any other without a dot gives ':'.
    const QString sep = QLocale().timeFormat(QLocale::ShortFormat).contains(QLatin1Char('.'))
                            ? QStringLiteral(".")
                            : QStringLiteral(":");
    // Set before the keys are read; leggiChiavi does not write SepOra.
    c.SepOra = sep.at(0);
    // Keys come first and the technician second. leggiTecnico writes only its own fields, so the
    // order does not change any value.
    leggiChiavi(c, KeyReader(store));
    leggiTecnico(c, db, idUtente);
    return c;
}

// Uses a throwaway record and reads no store or database, so it can run before any company is
// open.
QList<ConfigKeyInfo> chiaviConfigurazione() {
    QList<ConfigKeyInfo> keys;
    TRVESK_ConfigurazioneModulo c;
    // The temporary KeyReader lives until the end of this statement, while `keys` outlives it.
    leggiChiavi(c, KeyReader(&keys));
    return keys;
}

void registraChiaviConfigurazione() {
    // The host receives the list under the same module name, "VESK", that KeyReader reads from.
    ConfigKeyRegistry::instance().registerModule(QStringLiteral("VESK"), chiaviConfigurazione());
}

void VESK_LeggiParametri() {
    // Host::current() supplies the store, the database and the user, so these must be available
    // before the call.
    Host& host = Host::current();
    VESK_CfgModulo = leggiConfigurazione(host.config(), host.db(), host.user().IdUtente);
}

} // namespace arv
