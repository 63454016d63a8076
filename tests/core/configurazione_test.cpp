/*
 * Checks how the VESK module turns stored settings into its configuration record. A test writes
 * text values into the host's config store under module VESK, then read() runs
 * VESK_LeggiParametri, which fills the shared VESK_CfgModulo, and copies the record out. The
 * fixture runs once per database backend. Two plain tests beside it check that the published key
 * list has no duplicate section/key pair and validates values by type. They also check that
 * TRecord moves fields between record structs and QSqlRecord rows by column name.
 */
#include "support/modulecompany.h"

#include "core/configurazione.h"
#include "core/dbupdate.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

#include <QDir>
#include <QSet>

using namespace arv;
using arv::test::CompanyTest;

namespace {

class ConfigurazioneTest : public arv::test::ModuleCompanyTest {
protected:
    // Values are always written as text; section and key arrive as Latin-1 literals such as "01"
    // and "FlDocImpianti".
    void set(const char* section, const char* key, const QString& value) {
        m_host->config().write(QStringLiteral("VESK"), QString::fromLatin1(section),
                               QString::fromLatin1(key), value);
    }
    // Returns a copy because VESK_LeggiParametri overwrites the shared VESK_CfgModulo on each
    // call; Conversions keeps its first snapshot while taking a second.
    TRVESK_ConfigurazioneModulo read() {
        VESK_LeggiParametri();
        return VESK_CfgModulo;
    }

};

TEST_P(ConfigurazioneTest, AnEmptyStoreGivesTheDefaults) {
    const auto c = read();
    EXPECT_EQ(c.FlDocImpianti, 1);
    EXPECT_EQ(c.FlImpCostoCopieCRF, 1);
    EXPECT_EQ(c.FlTipoStampaInt, 1);
    EXPECT_EQ(c.FlEstremiChiamata, 1);
    EXPECT_EQ(c.FlEstremiIntervento, 1);
    EXPECT_EQ(c.ActiveStart, 8);
    EXPECT_EQ(c.ActiveEnd, 8);
    EXPECT_EQ(c.DisplayUnit, 8);
    EXPECT_EQ(c.NrGiorni, -90);
    EXPECT_EQ(c.FlMatCollegata, TNVESK_CollMatricola::tnMatNonCollegato);
    // Every other field is empty: compare with a record holding only those defaults.
    TRVESK_ConfigurazioneModulo expected;
    expected.FlDocImpianti = expected.FlImpCostoCopieCRF = expected.FlTipoStampaInt = 1;
    expected.FlEstremiChiamata = expected.FlEstremiIntervento = 1;
    expected.ActiveStart = expected.ActiveEnd = expected.DisplayUnit = 8;
    expected.NrGiorni = -90;
    // fields() gives a getter per field, so every member is compared without naming it, and the
    // streamed name tells which field differs.
    for (const auto& f : TRVESK_ConfigurazioneModulo::fields()) {
        if (f.name == QLatin1String("SepOra"))
            continue;
        EXPECT_EQ(f.get(c), f.get(expected)) << f.name.toStdString();
    }
}

// Each key traces one rule. A flag is true only for "1" ("2" reads false), and FlModuloMatricole 7
// maps to no link. The key FlprovvigioniC, with a lower-case p, fills FlProvvigioniC, and "abc"
// falls back to the default 1. The unit is trimmed, a comma decimal reads as 0.5, 30 days are
// stored as -30, and a single address gets a trailing ";".
TEST_P(ConfigurazioneTest, Conversions) {
    set("01", "FlPopUpScadContr", QStringLiteral("2"));
    set("01", "FlPopUpChiApe", QStringLiteral("1"));
    set("01", "FlModuloMatricole", QStringLiteral("7"));
    set("01", "FlprovvigioniC", QStringLiteral("1"));
    set("01", "FlDocImpianti", QStringLiteral("abc"));
    set("03", "IdUm", QStringLiteral("  NR "));
    set("03", "DurataMinima", QStringLiteral("0,5"));
    set("03", "Quantita", QStringLiteral("1.25"));
    set("07", "NrGiorni", QStringLiteral("30"));
    set("02", "DestDefCC_1", QStringLiteral("a@example.it"));
    const auto c = read();
    EXPECT_FALSE(c.FlPopUpScadContr);
    EXPECT_TRUE(c.FlPopUpChiApe);
    EXPECT_EQ(c.FlMatCollegata, TNVESK_CollMatricola::tnMatNonCollegato);
    EXPECT_EQ(c.FlProvvigioniC, 1);
    EXPECT_EQ(c.FlDocImpianti, 1); // not a number: the default
    EXPECT_EQ(c.IdUM, QStringLiteral("NR"));
    EXPECT_EQ(c.DurataMinima, Decimal::fromString(u"0.5"));
    EXPECT_EQ(c.Quantita, Decimal::fromString(u"1.25"));
    EXPECT_EQ(c.NrGiorni, -30);
    EXPECT_EQ(c.DestDefCC, QStringLiteral("a@example.it;"));

    set("01", "FlModuloMatricole", QStringLiteral("2"));
    set("02", "DestDefCC_1", QString());
    set("02", "DestDefCC_2", QStringLiteral("b@example.it"));
    // With FlModuloMatricole 2 the link is internal, and an empty first address slot leaves
    // DestDefCC empty although slot 2 holds an address.
    const auto d = read();
    EXPECT_EQ(d.FlMatCollegata, TNVESK_CollMatricola::tnMatInterna);
    EXPECT_TRUE(d.DestDefCC.isEmpty());
}

// A PAST_Tecnici row whose IdOperatore is the current user's IdUtente supplies IdTecnico, IdGruppo
// and the technician's own pop-up flags: 1 reads true, 2 reads false, and a flag absent from the
// row stays false.
TEST_P(ConfigurazioneTest, TheOperatorsTechnicianData) {
    EXPECT_TRUE(read().IdTecnico.isEmpty());
    SqlQuery ins(m_host->db(), QStringLiteral("INSERT INTO PAST_Tecnici (IdTecnico, DsTecnico, IdOperatore, "
                                              "IdGruppo, FlPopUpScadContr, FlPopUpChiApe) "
                                              "VALUES ('T01', 'Mario', :u, 'G1', 1, 2)"));
    ins.bind(QStringLiteral(":u"), m_host->user().IdUtente).exec();
    const auto c = read();
    EXPECT_EQ(c.IdTecnico, QStringLiteral("T01"));
    EXPECT_EQ(c.IdGruppo, QStringLiteral("G1"));
    EXPECT_TRUE(c.FlPopUpScadContrTec);
    EXPECT_FALSE(c.FlPopUpChiApeTec);
    EXPECT_FALSE(c.FlPopUpScadGaranzieTec);
}

// Reading a folder setting creates the folder on disk and keeps the path exactly as written.
TEST_P(ConfigurazioneTest, FoldersAreCreatedAndAnImpossibleOneIsReportedOnce) {
    const QString docs = m_company->folder() + QStringLiteral("/altri/documenti");
    set("01", "PathDocumenti", docs);
    EXPECT_EQ(read().PathDocumenti, docs);
    EXPECT_TRUE(QDir(docs).exists());

    // /proc takes no new folders; the name is new for each test (the warning is once a process).
    const QString impossible = QStringLiteral("/proc/arv-no-%1").arg(qHash(m_company->folder()));
    set("01", "PathWordContratti", impossible);
    EXPECT_EQ(read().PathWordContratti, impossible);
    // A second read of the same impossible path must not warn again: exactly one Warning is
    // expected in total.
    read();
    EXPECT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.shown().first().request.type, MsgType::Warning);
}

ARV_INSTANTIATE_BACKENDS(ConfigurazioneTest);

// The first loop joins section and key into one path and fails on any repeat.
TEST(ConfigKeysTest, TheModulesKeysAreThoseItReadsWithTheirTypes) {
    const QList<ConfigKeyInfo> keys = chiaviConfigurazione();
    QSet<QString> seen;
    for (const ConfigKeyInfo& k : keys) {
        const QString path = k.section + QLatin1Char('/') + k.key;
        EXPECT_FALSE(seen.contains(path)) << path.toStdString();
        seen.insert(path);
    }
    struct Case {
        const char* section;
        const char* key;
        ConfigKeyType type;
        const char* good;
        const char* bad;
    };
    // The lookup below is given module "vesk" in lower case, while settings are written under
    // "VESK". For every case the good text and an empty text raise no problem, and the bad text
    // makes checkConfigValue throw UserError; the folder case has no bad value.
    registraChiaviConfigurazione();
    for (const Case& c : {Case{"01", "FlPopUpGiorni", ConfigKeyType::Integer, "30", "abc"},
                          Case{"01", "FlPopUpScadContr", ConfigKeyType::Flag, "1", "sì"},
                          Case{"03", "DurataMinima", ConfigKeyType::Decimal, "0,5", "mezza"},
                          Case{"01", "PathDocumenti", ConfigKeyType::Folder, "/tmp/x", nullptr}}) {
        const ConfigKeyInfo* k = ConfigKeyRegistry::instance().find(
            QStringLiteral("vesk"), QString::fromLatin1(c.section), QString::fromLatin1(c.key));
        ASSERT_TRUE(k) << c.key;
        EXPECT_EQ(k->type, c.type) << c.key;
        EXPECT_TRUE(configValueProblem(k->module, k->section, k->key, QString::fromLatin1(c.good))
                        .isEmpty());
        EXPECT_TRUE(configValueProblem(k->module, k->section, k->key, QString()).isEmpty());
        if (c.bad)
            EXPECT_THROW(checkConfigValue(k->module, k->section, k->key, QString::fromUtf8(c.bad)),
                         UserError);
    }
}

// Column names are matched to fields without regard to case ("idcontotp" fills IdContoTp), and the
// text "3" becomes the integer 3. A column with no field ("Altro") is ignored, and a field with no
// column keeps its value.
TEST(TRecordTest, FromAndToDataSet) {
    QSqlRecord row;
    for (const char* n : {"idcontotp", "IdConto", "IdDestinazione", "Altro"})
        row.append(QSqlField(QString::fromLatin1(n)));
    row.setValue(0, QStringLiteral("C"));
    row.setValue(1, QStringLiteral("00042"));
    row.setValue(2, QStringLiteral("3"));
    row.setValue(3, 9);
    TRVESK_AnagraficaEmail r;
    r.IdContatto = 5;
    TRecord<TRVESK_AnagraficaEmail>::FromDataSet(r, row);
    EXPECT_EQ(r.IdContoTp, QStringLiteral("C"));
    EXPECT_EQ(r.IdConto, QStringLiteral("00042"));
    EXPECT_EQ(r.IdDestinazione, 3);
    EXPECT_EQ(r.IdContatto, 5); // no such column: untouched

    // A null column clears the text field it maps to.
    QSqlRecord nulls = row;
    nulls.setNull(1);
    TRecord<TRVESK_AnagraficaEmail>::FromDataSet(r, nulls);
    EXPECT_TRUE(r.IdConto.isEmpty());

    // Enumerations read numbers or names; dates read texts, and an empty one stays empty.
    QSqlRecord chk;
    for (const char* n : {"FlTipoDoc", "FlTipoBlocco"})
        chk.append(QSqlField(QString::fromLatin1(n)));
    chk.setValue(0, QStringLiteral("tnChiamata"));
    chk.setValue(1, 3);
    TRVESK_CheckMatricola m;
    TRecord<TRVESK_CheckMatricola>::FromDataSet(m, chk);
    EXPECT_EQ(m.FlTipoDoc, TNVESK_TipoDoc::tnChiamata);
    EXPECT_EQ(m.FlTipoBlocco, TNVESK_TipoBlocco::tnBloccante);

    QSqlRecord imp;
    for (const char* n : {"IdImpianto", "Data", "KImpiantiT"})
        imp.append(QSqlField(QString::fromLatin1(n)));
    imp.setValue(0, QStringLiteral("IMP1"));
    imp.setValue(1, QStringLiteral("2026-02-28"));
    imp.setValue(2, 12);
    TRVESK_RifNuovoImpianto i;
    TRecord<TRVESK_RifNuovoImpianto>::FromDataSet(i, imp);
    EXPECT_EQ(i.Data.date(), QDate(2026, 2, 28));

    // Writing back, a null QDateTime and an empty text both become null columns while KImpiantiT
    // keeps 12; Inizializza then resets the key to 0.
    QSqlRecord out = imp;
    i.Data = QDateTime();
    i.IdImpianto.clear();
    TRecord<TRVESK_RifNuovoImpianto>::ToDataSet(i, out, false);
    EXPECT_TRUE(out.isNull(QStringLiteral("Data")));       // no zero dates are stored
    EXPECT_TRUE(out.isNull(QStringLiteral("IdImpianto"))); // an empty text clears the field
    EXPECT_EQ(out.value(QStringLiteral("KImpiantiT")).toInt(), 12);

    i.Inizializza();
    EXPECT_EQ(i.KImpiantiT, 0);
}

} // namespace
