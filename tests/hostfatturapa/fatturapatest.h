// The electronic invoices' fixture: a demo company with complete tax data, customers of each
// kind, invoices written row by row and totalled by the engine, files read back by path.

#pragma once

#include "host/configstore.h"
#include "host/fatturapa/esportazionefatturepa.h"
#include "host/fatturapa/fatturapa.h"
#include "host/host.h"
#include "host/masters/demodata.h"
#include "host/masters/masters.h"
#include "host/sales/totalidocumento.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"
#include "support/testcompany.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace arv::test {

/// The texts of a file's elements by their path under the root
/// ("FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee/PrezzoTotale"), in document order.
inline QHash<QString, QStringList> elementiXml(const QByteArray& xml) {
    // The path keeps the root element as its first item and each key drops it with mid(1), so text
    // lying directly under the root is ignored. For example, with Root/A/B holding "x", the key is
    // "A/B". A repeated element appends to the same list: two DettaglioLinee rows give two texts
    // under one key, in the order they appear.
    QHash<QString, QStringList> out;
    QXmlStreamReader r(xml);
    QStringList path;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
        } else if (r.isEndElement()) {
            path.removeLast();
        } else if (r.isCharacters() && !r.isWhitespace() && path.size() > 1) {
            out[path.mid(1).join(QLatin1Char('/'))] << r.text().toString();
        }
    }
    // A malformed document does not throw. Its error text is stored under the key "<errore>",
    // beside whatever keys were read before the error.
    if (r.hasError())
        out[QStringLiteral("<errore>")] << r.errorString();
    return out;
}

/// Validates a file against the official schema when ARV_FATTURAPA_XSD names it: an empty
/// text when valid (or when no schema is given), else what xmllint says.
inline QString validaSchema(const QString& file) {
    // With the variable unset or empty, the check is skipped and the empty result reads as valid.
    const QString xsd = qEnvironmentVariable("ARV_FATTURAPA_XSD");
    if (xsd.isEmpty())
        return {};
    QProcess p;
    // --noout keeps xmllint from echoing the document, so standard error holds only its
    // diagnostics. --nonet stops it from fetching anything over the network.
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                        QStringLiteral("--schema"), xsd, file});
    // Waits up to 60 seconds. A run that does not finish in time, or that fails to start (for
    // example when xmllint is not installed), gives this text instead of an empty one.
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint non risponde");
    // A nonzero exit code counts as invalid, and the messages xmllint wrote to standard error
    // become the result.
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// One invoice row as a test states it. Numbers are given as text and parsed into Decimal by
// fattura(). The defaults describe a goods row (tipo 1) of one piece at zero price, with no
// discount and VAT code "22".
struct RigaProva {
    int tipo = 1;
    const char* descrizione = "Articolo";
    const char* quantita = "1";
    const char* prezzo = "0";
    const char* sconto = "0";
    const char* netto = "0";
    const char* iva = "22";
    const char* note = "";
};

class FatturaPATest : public CompanyTest {
public:
    // A QGuiApplication is created only if no application object exists yet. argc and argv are
    // static because Qt keeps references to them for as long as the application lives.
    void SetUp() override {
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "arv_test";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
        CompanyTest::SetUp();
        // When the base fixture has skipped the test, no host is opened, and TearDown then resets
        // an empty pointer.
        if (IsSkipped())
            return;
        m_host = m_company->openHost();
        DemoOptions o;
        o.customers = 3;
        o.year = 2026;
        // The demo data is for 2026 with three customers. The invoices written by fattura() are
        // dated 2027, a year apart from these.
        generaDatiDemo(m_host->db(), m_host->config(), o);
        ditta("RegimeFiscale", "RF01");
        ditta("NumeroCivico", "12");
        ditta("UfficioREA", "BO");
        ditta("NumeroREA", "123456");
        ditta("CapitaleSociale", "10000");
        ditta("SocioUnico", "SM");
        ditta("StatoLiquidazione", "LN");
        ditta("Indirizzo", "Via dell'Industria");
        // The export writes into the fixture's temporary folder, which fileInCartella() then
        // counts.
        ditta("CartellaFatturePA", m_dir.path());
    }
    void TearDown() override {
        // The host is released before the base fixture tears down, reversing the order used in
        // SetUp.
        m_host.reset();
        CompanyTest::TearDown();
    }

    // The value is read as UTF-8, while the key is taken as Latin-1. Both are written under
    // HOST/DITTA in the host's configuration.
    void ditta(const char* key, const char* value) { ditta(key, QString::fromUtf8(value)); }
    void ditta(const char* key, const QString& value) {
        m_host->config().write(QStringLiteral("HOST"), QStringLiteral("DITTA"),
                               QString::fromLatin1(key), value);
    }
    // Each key of values is bound as a named parameter with a colon prefixed, so the entry {"k":
    // 5} fills ":k" in sql.
    void exec(const QString& sql, const QVariantMap& values = {}) {
        SqlQuery q(m_host->db(), sql);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            q.bind(QLatin1Char(':') + it.key(), it.value());
        q.exec();
    }
    int intero(const QString& sql) {
        SqlQuery q(m_host->db(), sql);
        q.exec();
        // Returns -1 only when the query yields no row. A NULL in the first column converts to 0,
        // so MAX over an empty table gives 0.
        return q.next() ? q.value(0).toInt() : -1;
    }

    /// A customer through the masters' repository, with every check of the window.
    void cliente(const QString& id, const QList<QPair<QString, QVariant>>& valori) {
        // Creates the customer through the masters store instead of raw SQL. blank() supplies the
        // table's default record, and the fixed fields give a complete address in Bologna. The
        // pairs in valori are set afterwards and override those fields: {"IdIso", "DE"} replaces
        // "IT".
        Masters masters(*m_host);
        MasterRecord r = masters.store().blank(QStringLiteral("Clienti"));
        r.set(QStringLiteral("IdContoTp"), QStringLiteral("CL"))
            .set(QStringLiteral("IdConto"), id)
            .set(QStringLiteral("RagioneSociale"), QStringLiteral("Cliente ") + id)
            .set(QStringLiteral("Indirizzo"), QStringLiteral("Via Roma 1"))
            .set(QStringLiteral("IdCap"), QStringLiteral("40121"))
            .set(QStringLiteral("Localita"), QStringLiteral("Bologna"))
            .set(QStringLiteral("IdProvincia"), QStringLiteral("BO"))
            .set(QStringLiteral("IdIso"), QStringLiteral("IT"));
        for (const auto& [c, v] : valori)
            r.set(c, v);
        masters.store().insert(r);
    }
    /// A firm with a recipient code, the usual customer.
    void clienteB2B(const QString& id = QStringLiteral("FPA001")) {
        // A customer with a VAT number and a recipient code. The default id is FPA001.
        cliente(id, {{QStringLiteral("PartitaIVA"), QStringLiteral("00743110157")},
                     {QStringLiteral("CodiceDestinatario"), QStringLiteral("ABC1234")}});
    }

    /// An invoice of 2027 (the demo's year is 2026) in series 7, written and totalled.
    int fattura(const QString& cliente, const QList<RigaProva>& righe,
                const QVariantMap& testa = {}) {
        // m_numero rises by one on each call, giving numbers 1, 2, 3 and so on. The document date
        // is 10 + numero mod 15 in January: number 1 falls on 11 January, and number 15 wraps back
        // to the 10th.
        const int numero = ++m_numero;
        // Header, rows and totals are written in one transaction, which is committed only after
        // the totals are computed.
        WriteTx tx(m_host->db());
        QVariantMap h{{QStringLiteral("Anno"), 2027},
                      {QStringLiteral("Serie"), 7},
                      {QStringLiteral("Numero"), numero},
                      {QStringLiteral("IdCausale"), QStringLiteral("FAT")},
                      {QStringLiteral("DataDocumento"), QDate(2027, 1, 10 + numero % 15)},
                      {QStringLiteral("IdClienteTp"), QStringLiteral("CL")},
                      {QStringLiteral("IdCliente"), cliente},
                      {QStringLiteral("IdDivisa"), QStringLiteral("EUR")},
                      {QStringLiteral("IdPagamento"), QStringLiteral("B30")},
                      {QStringLiteral("IdContoBonifici"), QStringLiteral("18010001")}};
        // Entries in testa are inserted over the defaults, so a test can replace any default
        // column or add new ones by name.
        for (auto it = testa.constBegin(); it != testa.constEnd(); ++it)
            h.insert(it.key(), it.value());
        // The column list and the parameter list come from one pass over the same map, so each
        // name lines up with its ":name".
        QStringList cols, params;
        for (auto it = h.constBegin(); it != h.constEnd(); ++it) {
            cols << it.key();
            params << QLatin1Char(':') + it.key();
        }
        exec(QStringLiteral("INSERT INTO FattureCliTeste (%1) VALUES (%2)")
                 .arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
             h);
        // The new header's key is read back as the largest KFattCliT. This relies on no other
        // header being inserted in between.
        const int k = intero(QStringLiteral("SELECT MAX(KFattCliT) FROM FattureCliTeste"));
        int ordine = 0;
        for (const RigaProva& r : righe) {
            // NumOrdine steps by 1024 (1024, 2048, ...). netto is written to ImportoLordo,
            // ImportoNetto and ImportoNN alike. Only goods rows (tipo 1) get the unit PZ; other
            // rows get none.
            exec(QStringLiteral(
                     "INSERT INTO FattureCliRighe (KFattCliT, NumOrdine, TipoRigo, Descrizione, "
                     "Note01, IdUM, Quantita, Prezzo, Sconto1, ImportoLordo, ImportoNetto, "
                     "ImportoNN, IdIva, IdClienteTp, IdCliente) VALUES (:k, :o, :t, :d, :n, :um, "
                     ":q, :p, :s, :l, :netto, :netto, :iva, 'CL', :c)"),
                 {{QStringLiteral("k"), k},
                  {QStringLiteral("o"), (++ordine) * 1024},
                  {QStringLiteral("t"), r.tipo},
                  {QStringLiteral("d"), QString::fromUtf8(r.descrizione)},
                  {QStringLiteral("n"), QString::fromUtf8(r.note)},
                  {QStringLiteral("um"), r.tipo == 1 ? QStringLiteral("PZ") : QString()},
                  {QStringLiteral("q"),
                   QVariant::fromValue(Decimal::fromString(QString::fromLatin1(r.quantita)))},
                  {QStringLiteral("p"),
                   QVariant::fromValue(Decimal::fromString(QString::fromLatin1(r.prezzo)))},
                  {QStringLiteral("s"),
                   QVariant::fromValue(Decimal::fromString(QString::fromLatin1(r.sconto)))},
                  {QStringLiteral("l"),
                   QVariant::fromValue(Decimal::fromString(QString::fromLatin1(r.netto)))},
                  {QStringLiteral("netto"),
                   QVariant::fromValue(Decimal::fromString(QString::fromLatin1(r.netto)))},
                  {QStringLiteral("iva"), QString::fromLatin1(r.iva)},
                  {QStringLiteral("c"), cliente}});
        }
        Masters masters(*m_host);
        TotaliDocumento engine(masters, m_host->config());
        // TOTDOCS_Calcola(1, k) computes the totals of header k from its rows. A failure is
        // recorded as a test failure, but the transaction still commits and the key is returned.
        EXPECT_TRUE(engine.TOTDOCS_Calcola(1, k));
        tx.commit();
        return k;
    }

    // The last number used by the export, or -1 when the counter table has no row.
    int progressivo() { return intero(QStringLiteral("SELECT Ultimo FROM FatturePAProgressivo")); }
    int fileRegistrati() { return intero(QStringLiteral("SELECT COUNT(*) FROM FatturePAFile")); }
    // Hidden files are counted too, so every file written into the folder shows up.
    int fileInCartella() {
        return int(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size());
    }
    // Reads the file named in the export's result. A missing or unreadable file gives an empty
    // array, so a check on its content fails rather than stopping the test.
    QByteArray contenuto(const EsitoFatturaPA& e) {
        QFile f(e.percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<Host> m_host;
    // The temporary folder is created with the fixture and removed with it. SetUp stores its path
    // as CartellaFatturePA.
    QTemporaryDir m_dir;
    int m_numero = 0;
};

} // namespace arv::test
