// The checks before writing: each wrong or missing datum refused with its message, no file and
// no progressive; the masters refusing what the format cannot take; a period exported once.

#include "fatturapatest.h"
#include "host/masters/ui/fatturepawindows.h"
#include "platform/error.h"

#include <functional>

using namespace arv;
using arv::test::FatturaPATest;
using arv::test::RigaProva;

namespace arv::test {

// Adds nothing to FatturaPATest; the separate name gives these checks their own parameterized
// suite, instantiated at the end of the file.
class FatturaPAControlliTest : public FatturaPATest {};

} // namespace arv::test

using arv::test::FatturaPAControlliTest;

namespace {

/// A case spoils one datum of a valid B2B invoice (given its key) and names the message.
struct Rifiuto {
    const char* nome;
    // Receives the fixture and the key of the invoice already exported; it runs inside the case's
    // write transaction, so anything it changes in the tables is undone before the next case.
    std::function<void(FatturaPAControlliTest&, int k)> guasta;
    // Need only be a fragment of the refusal: the test looks for it with contains() in all errors
    // joined by newlines.
    QString messaggio;
};

} // namespace

// Exports one valid invoice first, then spoils one datum per case and exports again inside a
// transaction. Each refusal must name the invoice and carry the case's message. The progressive,
// the registered files and the folder must all be unchanged afterwards.
TEST_P(FatturaPAControlliTest, EachWrongDatumIsRefusedWithNoFileAndNoProgressive) {
    auto* self = this;
    // Runs one statement on the host database. :k is bound only when the text names it, because
    // the company, customer and VAT cases touch masters and pass no key; k then defaults to 0.
    const auto sql = [self](const char* text, int k = 0) {
        SqlQuery q(self->m_host->db(), QString::fromUtf8(text));
        if (QString::fromUtf8(text).contains(QLatin1String(":k")))
            q.bind(QStringLiteral(":k"), k);
        q.exec();
    };
    // Cases cover company data (through the fixture's ditta), customer FPA001, VAT code E10 and
    // the invoice's own head and rows; only the last group uses k, to touch this invoice alone.
    const QList<Rifiuto> casi = {
        {"partita IVA della ditta",
         [](FatturaPAControlliTest& t, int) { t.ditta("PartitaIva", ""); },
         QStringLiteral("manca la partita IVA della ditta")},
        {"regime fiscale", [](FatturaPAControlliTest& t, int) { t.ditta("RegimeFiscale", ""); },
         QStringLiteral("manca il regime fiscale della ditta")},
        {"CAP della ditta", [](FatturaPAControlliTest& t, int) { t.ditta("IdCAP", "4012"); },
         QStringLiteral("CAP della ditta non valido: «4012» (5 cifre)")},
        {"cliente senza partita IVA né codice fiscale",
         [sql](FatturaPAControlliTest&, int) {
             sql("UPDATE Clienti SET PartitaIVA = '' WHERE IdConto = 'FPA001'");
         },
         QStringLiteral("cliente FPA001 senza partita IVA né codice fiscale")},
        {"codice destinatario corto",
         [sql](FatturaPAControlliTest&, int) {
             // Five upper-case characters are refused for their length; the next case keeps seven
             // characters but in lower case, so length and letter case are each checked.
             sql("UPDATE Clienti SET CodiceDestinatario = 'ABC12' WHERE IdConto = 'FPA001'");
         },
         QStringLiteral("codice destinatario SdI del cliente FPA001 non valido: «ABC12»")},
        {"codice destinatario minuscolo",
         [sql](FatturaPAControlliTest&, int) {
             sql("UPDATE Clienti SET CodiceDestinatario = 'abc1234' WHERE IdConto = 'FPA001'");
         },
         QStringLiteral("codice destinatario SdI del cliente FPA001 non valido: «abc1234»")},
        {"pubblica amministrazione senza codice ufficio",
         [sql](FatturaPAControlliTest&, int) {
             // Setting the public-administration flag while emptying the code leaves the invoice
             // with no office code to send to.
             sql("UPDATE Clienti SET FlPubblicaAmm = 1, CodiceDestinatario = '' "
                 "WHERE IdConto = 'FPA001'");
         },
         QStringLiteral("pubblica amministrazione senza codice univoco dell'ufficio")},
        {"PEC non valida",
         [sql](FatturaPAControlliTest&, int) {
             // The recipient code is emptied too, so the PEC is the address checked; a value with
             // no '@' is refused and quoted back in the message.
             sql("UPDATE Clienti SET CodiceDestinatario = '', EMailPec = 'pec.example' "
                 "WHERE IdConto = 'FPA001'");
         },
         QStringLiteral("PEC del cliente FPA001 non valida: pec.example")},
        {"località del cliente",
         [sql](FatturaPAControlliTest&, int) {
             sql("UPDATE Clienti SET Localita = '' WHERE IdConto = 'FPA001'");
         },
         QStringLiteral("manca la località del cliente FPA001")},
        {"aliquota 0 senza natura",
         [sql](FatturaPAControlliTest&, int) {
             // E10 is the code of the invoice's 50 'Assistenza' row at rate 0, so emptying its
             // nature leaves that row without one.
             sql("UPDATE Iva SET Natura = '' WHERE IdIva = 'E10'");
         },
         QStringLiteral("una riga ad aliquota 0 senza natura")},
        {"natura generica",
         [sql](FatturaPAControlliTest&, int) {
             // N3 is one of the generic natures the masters test below also refuses; here it is
             // refused at export by name.
             sql("UPDATE Iva SET Natura = 'N3' WHERE IdIva = 'E10'");
         },
         QStringLiteral("natura N3 non più ammessa")},
        {"carattere fuori dall'insieme",
         [sql](FatturaPAControlliTest&, int k) {
             // The arrow is outside the accepted characters; the message quotes it and says it was
             // found in a row's description.
             sql("UPDATE FattureCliRighe SET Note01 = 'Freccia → destra' WHERE KFattCliT = :k", k);
         },
         QStringLiteral("caratteri non ammessi nella fattura elettronica (→) in descrizione di "
                        "un rigo")},
        {"divisa estera",
         [sql](FatturaPAControlliTest&, int k) {
             // Only EUR invoices are exported; the currency found is quoted back in the refusal.
             sql("UPDATE FattureCliTeste SET IdDivisa = 'USD' WHERE KFattCliT = :k", k);
         },
         QStringLiteral("la fattura è in USD: si esportano solo fatture in EUR")},
        {"rigo omaggio",
         [sql](FatturaPAControlliTest&, int k) {
             // Changes every row of the invoice to type 6, not just one; the message is matched as
             // a fragment.
             sql("UPDATE FattureCliRighe SET TipoRigo = 6 WHERE KFattCliT = :k", k);
         },
         QStringLiteral("è un omaggio")},
        {"totale diverso da quello registrato",
         [sql](FatturaPAControlliTest&, int k) {
             // A stored document total of 1 cannot match the total that the two rows give, so the
             // comparison refuses the invoice.
             sql("UPDATE FattureCliTeste SET TotDocumento = 1 WHERE KFattCliT = :k", k);
         },
         QStringLiteral("non corrisponde al totale registrato")},
    };
    // Creates FPA001 as a valid business customer; the customer cases then spoil it.
    clienteB2B();
    // One priced row of 2 × 40 = 80 and one row with a total of 50 on code E10; k is the key that
    // every case and every export use.
    const int k =
        fattura(QStringLiteral("FPA001"), {{1, "Toner", "2", "40", "0", "80"},
                                           {3, "Assistenza", "0", "0", "0", "50", "E10"}});
    // This export must succeed, so a later refusal can only come from the case's change; it leaves
    // one file in the folder.
    ASSERT_TRUE(EsportazioneFatturePA(*m_host).esporta(k).esportata());
    ASSERT_EQ(fileInCartella(), 1);
    for (const Rifiuto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Both counts are read before the transaction, so they can be compared once it has been
        // rolled back.
        const int prima = progressivo();
        const int file = fileRegistrati();
        {
            // Scoped to the block so the spoiling and the refused export share one transaction.
            WriteTx tx(m_host->db());
            c.guasta(*this, k);
            const EsitoFatturaPA e = EsportazioneFatturePA(*m_host).esporta(k);
            EXPECT_FALSE(e.esportata());
            const QString tutti = e.errori.join(QLatin1Char('\n'));
            // Each error is prefixed with the invoice number, so the prefix and the message are
            // looked for in all errors together.
            EXPECT_TRUE(tutti.contains(QStringLiteral("Fattura 1-7/2027: ")))
                << tutti.toStdString();
            EXPECT_TRUE(tutti.contains(c.messaggio)) << tutti.toStdString();
            // Nothing of the spoilt datum stays: the case's changes are rolled back.
        }
        // Checked after the block: a refused export takes no progressive, registers no file and
        // writes none, so the folder still holds one file.
        EXPECT_EQ(progressivo(), prima);
        EXPECT_EQ(fileRegistrati(), file);
        EXPECT_EQ(fileInCartella(), 1);
    }
}

// Checks master records through the store's validate(); each refusal must come as a UserError
// whose text contains the expected message.
TEST_P(FatturaPAControlliTest, TheMastersRefuseWhatTheFormatCannotTake) {
    Masters masters(*m_host);
    // Fails the test if validate() accepts the record. An exception of any other type is not
    // caught and ends the test.
    const auto rifiuta = [&](const MasterRecord& r, const QString& messaggio) {
        try {
            masters.store().validate(r);
            ADD_FAILURE() << "accettato: " << messaggio.toStdString();
        } catch (const UserError& e) {
            EXPECT_TRUE(e.text().contains(messaggio)) << e.text().toStdString();
        }
    };
    // A blank customer given only its key fields and name. The same record is then changed step by
    // step, so each check also sees the values set before it.
    MasterRecord c = masters.store().blank(QStringLiteral("Clienti"));
    c.set(QStringLiteral("IdContoTp"), QStringLiteral("CL"))
        .set(QStringLiteral("IdConto"), QStringLiteral("FPA100"))
        .set(QStringLiteral("RagioneSociale"), QStringLiteral("Ente"));
    c.set(QStringLiteral("CodiceDestinatario"), QStringLiteral("abc1234"));
    rifiuta(c, QStringLiteral("Codice destinatario SdI non valido: abc1234"));
    c.set(QStringLiteral("CodiceDestinatario"), QStringLiteral("ABC12"));
    rifiuta(c, QStringLiteral("Codice destinatario SdI non valido: ABC12"));
    // With the flag set, the seven-character code that a business may have is refused and the
    // message asks for six characters; the six-character UFABCD then passes.
    c.set(QStringLiteral("CodiceDestinatario"), QStringLiteral("ABC1234"))
        .set(QStringLiteral("FlPubblicaAmm"), 1);
    rifiuta(c, QStringLiteral("codice di 6 caratteri"));
    c.set(QStringLiteral("CodiceDestinatario"), QStringLiteral("UFABCD"));
    EXPECT_NO_THROW(masters.store().validate(c));

    // A VAT code with no nature is refused first. Then each generic nature is refused in turn, and
    // a sub-coded nature passes.
    MasterRecord iva = masters.store().blank(QStringLiteral("Iva"));
    iva.set(QStringLiteral("IdIva"), QStringLiteral("Z0"))
        .set(QStringLiteral("DsIva"), QStringLiteral("Zero"));
    rifiuta(iva, QStringLiteral("Indicare la natura dell'esenzione"));
    for (const char* generica : {"N2", "N3", "N6", "N9"}) {
        iva.set(QStringLiteral("Natura"), QString::fromLatin1(generica));
        rifiuta(iva, QStringLiteral("Natura non valida: ") + QString::fromLatin1(generica));
    }
    iva.set(QStringLiteral("Natura"), QStringLiteral("N2.2"));
    EXPECT_NO_THROW(masters.store().validate(iva));
}

// Three invoices of one customer in a single month are listed, exported in order with consecutive
// progressives, and then drop out of the list. Asking again re-exports with a new progressive. A
// stray file under the next name stops the export.
TEST_P(FatturaPAControlliTest, APeriodIsExportedOnceAndAgainOnlyWhenAsked) {
    clienteB2B();
    QList<int> fatture;
    for (int i = 0; i < 3; ++i)
        fatture << fattura(QStringLiteral("FPA001"), {{1, "Toner", "1", "40", "0", "40"}});
    EsportazioneFatturePA exp(*m_host);
    const QDate da(2027, 1, 1), a(2027, 1, 31);
    // daEsportare returns keys in the order the invoices were made. In these calls the third
    // argument 8 matches none of the invoices and 7 matches all three; the fourth, when true,
    // includes invoices already exported.
    EXPECT_EQ(exp.daEsportare(da, a, std::nullopt, false), fatture);
    EXPECT_TRUE(exp.daEsportare(da, a, 8, false).isEmpty());
    QStringList progressivi;
    for (int k : exp.daEsportare(da, a, 7, false)) {
        const EsitoFatturaPA e = exp.esporta(k);
        ASSERT_TRUE(e.esportata());
        // Progressives are five-character strings counted across exports: 00001 to 00003 here.
        progressivi << e.progressivo;
    }
    EXPECT_EQ(progressivi, (QStringList{QStringLiteral("00001"), QStringLiteral("00002"),
                                        QStringLiteral("00003")}));
    EXPECT_TRUE(exp.daEsportare(da, a, std::nullopt, false).isEmpty());
    EXPECT_EQ(exp.ultimoFile(fatture.last()), QStringLiteral("IT01234560371_00003.xml"));
    // Exported again: new progressives, the earlier files kept.
    const EsitoFatturaPA di_nuovo = exp.esporta(exp.daEsportare(da, a, std::nullopt, true).first());
    EXPECT_EQ(di_nuovo.progressivo, QStringLiteral("00004"));
    EXPECT_EQ(fileInCartella(), 4);
    // ultimoFile gives an invoice's latest file: after the new export, the first invoice's file is
    // 00004, not 00001.
    EXPECT_EQ(exp.ultimoFile(fatture.first()), QStringLiteral("IT01234560371_00004.xml"));

    // A file of the next name already in the folder stops the export and takes nothing.
    QFile estraneo(QDir(m_dir.path()).filePath(QStringLiteral("IT01234560371_00005.xml")));
    ASSERT_TRUE(estraneo.open(QIODevice::WriteOnly));
    estraneo.write("estraneo");
    estraneo.close();
    // The next progressive would be 00005 and that name is taken, so the export throws
    // FileFatturaPAEsistente.
    EXPECT_THROW(exp.esporta(fatture.first()), FileFatturaPAEsistente);
    // The counter stays at 4 and no file is registered, so the failed export consumed nothing.
    EXPECT_EQ(progressivo(), 4);
    EXPECT_EQ(fileRegistrati(), 4);
}

// The window controller exports a period in one run. Successes go to the run log's results and
// refusals to its errors. One refusal marks the run failed while the other invoices are still
// exported.
TEST_P(FatturaPAControlliTest, TheExportWindowListsFilesAndRefusalsAndFailsOnARefusal) {
    clienteB2B();
    cliente(QStringLiteral("FPA002"),
            {{QStringLiteral("PartitaIVA"), QStringLiteral("00743110157")}});
    // 'abc' is both short and lower case, so FPA002's invoice is refused at export.
    exec(QStringLiteral("UPDATE Clienti SET CodiceDestinatario = 'abc' WHERE IdConto = 'FPA002'"));
    // Made in order and numbered 1, 2 and 3; only the second, for FPA002, is refused.
    fattura(QStringLiteral("FPA001"), {{1, "Toner", "1", "40", "0", "40"}});
    fattura(QStringLiteral("FPA002"), {{1, "Toner", "1", "40", "0", "40"}});
    fattura(QStringLiteral("FPA001"), {{1, "Carta", "1", "10", "0", "10"}});
    EsportazioneFatturePAController w;
    w.setValue(QStringLiteral("DataDa"), QDate(2027, 1, 1));
    w.setValue(QStringLiteral("DataA"), QDate(2027, 1, 31));
    ASSERT_TRUE(w.trigger(QStringLiteral("Esegui")));
    EXPECT_TRUE(w.lastRunFailed());
    const QStringList risultati = w.runLog().results();
    const QStringList errori = w.runLog().errors();
    // The refused invoice takes no progressive: invoices 1 and 3 get 00001 and 00002, and mid(0,
    // 2) compares only these first two results.
    EXPECT_EQ(risultati.mid(0, 2),
              (QStringList{QStringLiteral("Fattura 1-7/2027: IT01234560371_00001.xml (FPR12)"),
                           QStringLiteral("Fattura 3-7/2027: IT01234560371_00002.xml (FPR12)")}));
    ASSERT_EQ(errori.size(), 1);
    EXPECT_TRUE(errori.first().startsWith(QStringLiteral("Fattura 2-7/2027: codice destinatario")));
    // A second run exports only what was refused, once mended.
    exec(QStringLiteral(
        "UPDATE Clienti SET CodiceDestinatario = 'ABC1234' WHERE IdConto = 'FPA002'"));
    // The same controller runs again with the same dates; invoices 1 and 3 are already exported
    // and left out, so only invoice 2 is written, three files in all.
    ASSERT_TRUE(w.trigger(QStringLiteral("Esegui")));
    EXPECT_FALSE(w.lastRunFailed());
    EXPECT_EQ(fileRegistrati(), 3);
}

// Numbers 1 to 99999 are written as five zero-padded digits. From 100000 on, the first character
// is a letter and the last four are base-36 digits, 0–9 then A–Z.
TEST(FatturaPAProgressivo, FiveDigitsThenCodesThatBeginWithALetter) {
    const struct {
        qint64 n;
        const char* codice;
    } casi[] = {{1, "00001"},
                {99999, "99999"},
                {100000, "A0000"},
                {100001, "A0001"},
                {100035, "A000Z"},
                {100036, "A0010"},
                {100000 + 36LL * 36 * 36 * 36, "B0000"}};
    for (const auto& c : casi)
        EXPECT_EQ(codiceProgressivoFPA(c.n), QString::fromLatin1(c.codice)) << c.n;
    // Zero is refused. So is 100000 + 26·36^4, one past ZZZZZ, the last code: letter 25 is Z and
    // 36^4 − 1 is ZZZZ.
    EXPECT_THROW(codiceProgressivoFPA(0), Error);
    EXPECT_THROW(codiceProgressivoFPA(100000 + 26LL * 36 * 36 * 36 * 36), Error);
}

// Instantiates this fixture's TEST_P cases, which run only through an instantiation.
ARV_INSTANTIATE_BACKENDS(FatturaPAControlliTest);
