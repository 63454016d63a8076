// The files of invoices of every kind, read back element by element and validated against the
// official schema, on both databases; one complete file kept as the reviewed sample.

#include "fatturapatest.h"

#include <functional>

using namespace arv;
using arv::test::FatturaPATest;

namespace {

// Paths start below the root and are joined with '/'. Each prefix plus an element name forms a key
// of the map that elementiXml builds.
const QString kLinee = QStringLiteral("FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee/");
const QString kRiepilogo = QStringLiteral("FatturaElettronicaBody/DatiBeniServizi/DatiRiepilogo/");
const QString kGenerali = QStringLiteral("FatturaElettronicaBody/DatiGenerali/");
// Built from kGenerali, so it relies on kGenerali being defined above it in this file, which fixes
// their initialisation order.
const QString kDocumento = kGenerali + QStringLiteral("DatiGeneraliDocumento/");
const QString kPagamento = QStringLiteral("FatturaElettronicaBody/DatiPagamento/");
const QString kTrasmissione = QStringLiteral("FatturaElettronicaHeader/DatiTrasmissione/");
const QString kCliente = QStringLiteral("FatturaElettronicaHeader/CessionarioCommittente/");

/// An element's expected texts, in order; an empty list: the element is absent.
struct Atteso {
    QString path;
    // Compared with QStringList equality, so the count and the order of the element's occurrences
    // must both match.
    QStringList valori;
};

// One kind of invoice: how to make it, the transmission format expected, and the elements to
// check. Elements not listed are not compared.
struct Caso {
    const char* nome;
    /// Makes the customer and the invoice; returns its key.
    std::function<int(FatturaPATest&)> prepara;
    QString formato;
    QList<Atteso> attesi;
};

} // namespace

namespace arv::test {

// Makes the fixture's helpers public so the case lambdas, which are not members, can call them.
class FatturaPAFileTest : public FatturaPATest {
public:
    using FatturaPATest::cliente;
    using FatturaPATest::clienteB2B;
    using FatturaPATest::exec;
    using FatturaPATest::fattura;
};

} // namespace arv::test

using arv::test::FatturaPAFileTest;
using arv::test::RigaProva;

namespace {

// Builds the cases afresh on each call. The lambdas capture nothing and act only through the
// fixture they receive.
QList<Caso> casi() {
    using T = FatturaPAFileTest;
    return {
        {"B2B con 22% e riga esente",
         [](FatturaPATest& t0) {
             // The cast holds because the only caller passes its own FatturaPAFileTest object.
             auto& t = static_cast<T&>(t0);
             t.clienteB2B();
             // 2 × 100 less 10% gives 180 at 22%, so the tax is 39.60; the E10 row adds 50 with no
             // tax, giving 180 + 39.60 + 50 = 269.60 paid in one amount. The curly quotes, dash
             // and euro sign come out as ASCII text.
             return t.fattura(QStringLiteral("FPA001"),
                              {{1, "Stampante “Laser” – A4", "2", "100", "10", "180"},
                               {3, "Assistenza €", "0", "0", "0", "50", "E10"}});
         },
         QStringLiteral("FPR12"),
         {{kTrasmissione + QStringLiteral("CodiceDestinatario"), {QStringLiteral("ABC1234")}},
          {kTrasmissione + QStringLiteral("PECDestinatario"), {}},
          {kDocumento + QStringLiteral("TipoDocumento"), {QStringLiteral("TD01")}},
          {kDocumento + QStringLiteral("Numero"), {QStringLiteral("1-7/2027")}},
          {kDocumento + QStringLiteral("ImportoTotaleDocumento"), {QStringLiteral("269.60")}},
          {kDocumento + QStringLiteral("DatiBollo/BolloVirtuale"), {}},
          {kLinee + QStringLiteral("Descrizione"),
           {QStringLiteral("Stampante \"Laser\" - A4"), QStringLiteral("Assistenza EUR")}},
          {kLinee + QStringLiteral("Quantita"), {QStringLiteral("2.00")}},
          {kLinee + QStringLiteral("PrezzoUnitario"),
           {QStringLiteral("100.00"), QStringLiteral("50.00")}},
          {kLinee + QStringLiteral("ScontoMaggiorazione/Tipo"), {QStringLiteral("SC")}},
          {kLinee + QStringLiteral("ScontoMaggiorazione/Percentuale"), {QStringLiteral("10.00")}},
          {kLinee + QStringLiteral("PrezzoTotale"),
           {QStringLiteral("180.00"), QStringLiteral("50.00")}},
          {kLinee + QStringLiteral("AliquotaIVA"),
           {QStringLiteral("22.00"), QStringLiteral("0.00")}},
          {kLinee + QStringLiteral("Natura"), {QStringLiteral("N4")}},
          {kRiepilogo + QStringLiteral("ImponibileImporto"),
           {QStringLiteral("180.00"), QStringLiteral("50.00")}},
          {kRiepilogo + QStringLiteral("Imposta"),
           {QStringLiteral("39.60"), QStringLiteral("0.00")}},
          {kRiepilogo + QStringLiteral("EsigibilitaIVA"), {QStringLiteral("I")}},
          {kRiepilogo + QStringLiteral("RiferimentoNormativo"),
           {QStringLiteral("Art. 10 DPR 633/72")}},
          {kPagamento + QStringLiteral("CondizioniPagamento"), {QStringLiteral("TP02")}},
          {kPagamento + QStringLiteral("DettaglioPagamento/ModalitaPagamento"),
           {QStringLiteral("MP05")}},
          {kPagamento + QStringLiteral("DettaglioPagamento/ImportoPagamento"),
           {QStringLiteral("269.60")}}}},
        {"Cliente con sola PEC",
         [](FatturaPATest& t0) {
             auto& t = static_cast<T&>(t0);
             // A VAT number and a PEC but no recipient code: the PEC goes into PECDestinatario,
             // and the code takes the fixed value expected below.
             t.cliente(QStringLiteral("FPA002"),
                       {{QStringLiteral("PartitaIVA"), QStringLiteral("00743110157")},
                        {QStringLiteral("EMailPec"), QStringLiteral("ditta@pec.example")}});
             return t.fattura(QStringLiteral("FPA002"), {{1, "Toner", "1", "40", "0", "40"}});
         },
         QStringLiteral("FPR12"),
         {{kTrasmissione + QStringLiteral("CodiceDestinatario"), {QStringLiteral("0000000")}},
          {kTrasmissione + QStringLiteral("PECDestinatario"),
           {QStringLiteral("ditta@pec.example")}}}},
        {"Consumatore",
         [](FatturaPATest& t0) {
             auto& t = static_cast<T&>(t0);
             // Only a tax code, so no IdCodice is written, the tax code is, and there is no PEC.
             t.cliente(QStringLiteral("FPA003"),
                       {{QStringLiteral("CodiceFiscale"), QStringLiteral("RSSMRA80A01H501U")}});
             return t.fattura(QStringLiteral("FPA003"), {{1, "Toner", "1", "40", "0", "40"}});
         },
         QStringLiteral("FPR12"),
         {{kTrasmissione + QStringLiteral("CodiceDestinatario"), {QStringLiteral("0000000")}},
          {kTrasmissione + QStringLiteral("PECDestinatario"), {}},
          {kCliente + QStringLiteral("DatiAnagrafici/IdFiscaleIVA/IdCodice"), {}},
          {kCliente + QStringLiteral("DatiAnagrafici/CodiceFiscale"),
           {QStringLiteral("RSSMRA80A01H501U")}}}},
        {"Cliente estero",
         [](FatturaPATest& t0) {
             auto& t = static_cast<T&>(t0);
             // The German VAT number is split into country DE and code 123456789. The empty
             // province is left out, the CAP 80331 is written as 00000, and the recipient code as
             // XXXXXXX.
             t.cliente(QStringLiteral("FPA004"),
                       {{QStringLiteral("PartitaIVA"), QStringLiteral("DE123456789")},
                        {QStringLiteral("IdIso"), QStringLiteral("DE")},
                        {QStringLiteral("IdCap"), QStringLiteral("80331")},
                        {QStringLiteral("IdProvincia"), QString()},
                        {QStringLiteral("Localita"), QStringLiteral("München")}});
             return t.fattura(QStringLiteral("FPA004"), {{1, "Toner", "1", "40", "0", "40"}});
         },
         QStringLiteral("FPR12"),
         {{kTrasmissione + QStringLiteral("CodiceDestinatario"), {QStringLiteral("XXXXXXX")}},
          {kCliente + QStringLiteral("DatiAnagrafici/IdFiscaleIVA/IdPaese"),
           {QStringLiteral("DE")}},
          {kCliente + QStringLiteral("DatiAnagrafici/IdFiscaleIVA/IdCodice"),
           {QStringLiteral("123456789")}},
          {kCliente + QStringLiteral("Sede/CAP"), {QStringLiteral("00000")}},
          {kCliente + QStringLiteral("Sede/Comune"), {QStringLiteral("München")}},
          {kCliente + QStringLiteral("Sede/Provincia"), {}},
          {kCliente + QStringLiteral("Sede/Nazione"), {QStringLiteral("DE")}}}},
        {"Pubblica amministrazione con scissione dei pagamenti, CIG e CUP",
         [](FatturaPATest& t0) {
             auto& t = static_cast<T&>(t0);
             // The public-administration flag gives format FPA12 with UFABCD as the recipient.
             // With split payment, VAT is marked S and the payment is 100.00, the taxable amount,
             // while the document total is 100 + 22 = 122.00.
             t.cliente(QStringLiteral("FPA005"),
                       {{QStringLiteral("CodiceFiscale"), QStringLiteral("80012345676")},
                        {QStringLiteral("FlPubblicaAmm"), 1},
                        {QStringLiteral("FlScissionePag"), 1},
                        {QStringLiteral("CodiceDestinatario"), QStringLiteral("UFABCD")},
                        {QStringLiteral("RifAmministrazione"), QStringLiteral("RIF-01")}});
             // The third argument sets head fields: the order number and date, CIG and CUP all
             // land in DatiOrdineAcquisto.
             return t.fattura(QStringLiteral("FPA005"),
                              {{1, "Fotocopiatrice", "1", "100", "0", "100"}},
                              {{QStringLiteral("OrdineAcquisto"), QStringLiteral("ORD-7")},
                               {QStringLiteral("DataOrdineAcquisto"), QDate(2026, 12, 1)},
                               {QStringLiteral("CodiceCIG"), QStringLiteral("Z1234567890")},
                               {QStringLiteral("CodiceCUP"), QStringLiteral("J12B34000560001")}});
         },
         QStringLiteral("FPA12"),
         {{kTrasmissione + QStringLiteral("CodiceDestinatario"), {QStringLiteral("UFABCD")}},
          {QStringLiteral("FatturaElettronicaHeader/CedentePrestatore/RiferimentoAmministrazione"),
           {QStringLiteral("RIF-01")}},
          {kGenerali + QStringLiteral("DatiOrdineAcquisto/IdDocumento"), {QStringLiteral("ORD-7")}},
          {kGenerali + QStringLiteral("DatiOrdineAcquisto/Data"), {QStringLiteral("2026-12-01")}},
          {kGenerali + QStringLiteral("DatiOrdineAcquisto/CodiceCIG"),
           {QStringLiteral("Z1234567890")}},
          {kGenerali + QStringLiteral("DatiOrdineAcquisto/CodiceCUP"),
           {QStringLiteral("J12B34000560001")}},
          {kRiepilogo + QStringLiteral("EsigibilitaIVA"), {QStringLiteral("S")}},
          {kDocumento + QStringLiteral("ImportoTotaleDocumento"), {QStringLiteral("122.00")}},
          {kPagamento + QStringLiteral("DettaglioPagamento/ImportoPagamento"),
           {QStringLiteral("100.00")}}}},
        {"Sconti di testata: una riga per aliquota",
         [](FatturaPATest& t0) {
             auto& t = static_cast<T&>(t0);
             t.clienteB2B();
             // A 10% head discount: the 22% rows (33.33 + 66.67 = 100) get a line of -10.00 and
             // the 10% row (50) one of -5.00, one line per rate. Taxable amounts are 90 and 45;
             // the total is 109.80 + 49.50 = 159.30.
             return t.fattura(QStringLiteral("FPA001"),
                              {{1, "Carta", "1", "33.33", "0", "33.33"},
                               {1, "Cartucce", "1", "66.67", "0", "66.67"},
                               {1, "Libri", "1", "50", "0", "50", "10"}},
                              {{QStringLiteral("Sconto1"), QVariant::fromValue(Decimal(10))}});
         },
         QStringLiteral("FPR12"),
         {{kLinee + QStringLiteral("Descrizione"),
           {QStringLiteral("Carta"), QStringLiteral("Cartucce"), QStringLiteral("Libri"),
            QStringLiteral("Sconto in testata"), QStringLiteral("Sconto in testata")}},
          {kLinee + QStringLiteral("PrezzoTotale"),
           {QStringLiteral("33.33"), QStringLiteral("66.67"), QStringLiteral("50.00"),
            QStringLiteral("-10.00"), QStringLiteral("-5.00")}},
          {kLinee + QStringLiteral("AliquotaIVA"),
           {QStringLiteral("22.00"), QStringLiteral("22.00"), QStringLiteral("10.00"),
            QStringLiteral("22.00"), QStringLiteral("10.00")}},
          {kRiepilogo + QStringLiteral("ImponibileImporto"),
           {QStringLiteral("90.00"), QStringLiteral("45.00")}},
          {kDocumento + QStringLiteral("ImportoTotaleDocumento"), {QStringLiteral("159.30")}}}},
        {"Nota di credito che richiama la fattura",
         [](FatturaPATest& t0) {
             auto& t = static_cast<T&>(t0);
             t.clienteB2B();
             // The referenced invoice is made first, so it is number 1 and the credit note is
             // number 2; it is only cited, never exported.
             const int f =
                 t.fattura(QStringLiteral("FPA001"), {{1, "Toner", "2", "40", "0", "80"}});
             // Causal NC makes the document TD04; its total is 40 plus 22%, 48.80, and the linked
             // invoice is cited by its number and date.
             return t.fattura(QStringLiteral("FPA001"), {{1, "Reso toner", "1", "40", "0", "40"}},
                              {{QStringLiteral("IdCausale"), QStringLiteral("NC")},
                               {QStringLiteral("KFatturaRif"), f}});
         },
         QStringLiteral("FPR12"),
         {{kDocumento + QStringLiteral("TipoDocumento"), {QStringLiteral("TD04")}},
          {kDocumento + QStringLiteral("ImportoTotaleDocumento"), {QStringLiteral("48.80")}},
          {kGenerali + QStringLiteral("DatiFattureCollegate/IdDocumento"),
           {QStringLiteral("1-7/2027")}},
          {kGenerali + QStringLiteral("DatiFattureCollegate/Data"),
           {QStringLiteral("2027-01-11")}}}},
        {"Bollo virtuale oltre la soglia",
         [](FatturaPATest& t0) {
             auto& t = static_cast<T&>(t0);
             t.clienteB2B();
             // A single tax-free row of 77.48 on E10 must produce a virtual stamp of 2.00.
             return t.fattura(QStringLiteral("FPA001"),
                              {{3, "Corso di formazione", "0", "0", "0", "77.48", "E10"}});
         },
         QStringLiteral("FPR12"),
         {{kDocumento + QStringLiteral("DatiBollo/BolloVirtuale"), {QStringLiteral("SI")}},
          {kDocumento + QStringLiteral("DatiBollo/ImportoBollo"), {QStringLiteral("2.00")}}}},
        {"Riga con dichiarazione d'intento",
         [](FatturaPATest& t0) {
             auto& t = static_cast<T&>(t0);
             t.clienteB2B();
             // A letter of intent for FPA001 whose validity covers the invoice, on exempt code
             // E08; the protocol date and the validity dates are bound as parameters.
             t.exec(
                 QStringLiteral(
                     "INSERT INTO LettereIntento (IdContoTp, IdConto, Anno, NumProtocollo, "
                     "DataProtocollo, DataInizio, DataFine, IdEsenzione) VALUES ('CL', 'FPA001', "
                     "2027, '24011512345678-000001', :p, :da, :a, 'E08')"),
                 {{QStringLiteral("p"), QDate(2026, 12, 20)},
                  {QStringLiteral("da"), QDate(2027, 1, 1)},
                  {QStringLiteral("a"), QDate(2027, 12, 31)}});
             // The E08 row must come out with nature N3.5 and an INTENTO block quoting the
             // letter's protocol number and date, plus a stamp of 2.00.
             return t.fattura(QStringLiteral("FPA001"),
                              {{1, "Macchina per esportatore", "1", "500", "0", "500", "E08"}});
         },
         QStringLiteral("FPR12"),
         {{kLinee + QStringLiteral("Natura"), {QStringLiteral("N3.5")}},
          {kLinee + QStringLiteral("AltriDatiGestionali/TipoDato"), {QStringLiteral("INTENTO")}},
          {kLinee + QStringLiteral("AltriDatiGestionali/RiferimentoTesto"),
           {QStringLiteral("24011512345678-000001")}},
          {kLinee + QStringLiteral("AltriDatiGestionali/RiferimentoData"),
           {QStringLiteral("2026-12-20")}},
          {kDocumento + QStringLiteral("DatiBollo/ImportoBollo"), {QStringLiteral("2.00")}}}},
        {"Più rate, righe descrittive e note lunghe",
         [](FatturaPATest& t0) {
             auto& t = static_cast<T&>(t0);
             t.clienteB2B();
             // Static, so the pointer taken with constData() stays valid for as long as the
             // process runs.
             static const QByteArray nota = QByteArray(1100, 'x');
             // Three lines are expected at 22%: the descriptive row, the priced row carrying the
             // long note, and a further zero-priced line after it. Only the priced row has a
             // quantity. Payment R36 gives TP01 with three MP12 instalments.
             return t.fattura(QStringLiteral("FPA001"),
                              {{2, "Intervento del 3 gennaio"},
                               {1, "Ricambi", "3", "100", "0", "300", "22", nota.constData()}},
                              {{QStringLiteral("IdPagamento"), QStringLiteral("R36")}});
         },
         QStringLiteral("FPR12"),
         {{kPagamento + QStringLiteral("CondizioniPagamento"), {QStringLiteral("TP01")}},
          {kPagamento + QStringLiteral("DettaglioPagamento/ModalitaPagamento"),
           {QStringLiteral("MP12"), QStringLiteral("MP12"), QStringLiteral("MP12")}},
          {kLinee + QStringLiteral("PrezzoTotale"),
           {QStringLiteral("0.00"), QStringLiteral("300.00"), QStringLiteral("0.00")}},
          {kLinee + QStringLiteral("AliquotaIVA"),
           {QStringLiteral("22.00"), QStringLiteral("22.00"), QStringLiteral("22.00")}},
          {kLinee + QStringLiteral("Quantita"), {QStringLiteral("3.00")}}}},
    };
}

} // namespace

// Each case is made, exported, validated against the schema and read back into a map from paths to
// texts. Every case also checks the format in three places and the file name against the
// progressive.
TEST_P(FatturaPAFileTest, EachKindOfInvoiceGivesItsElements) {
    for (const Caso& c : casi()) {
        SCOPED_TRACE(c.nome);
        const int k = c.prepara(*this);
        EsportazioneFatturePA exp(*m_host);
        const EsitoFatturaPA e = exp.esporta(k);
        ASSERT_TRUE(e.esportata()) << e.errori.join(QLatin1Char('\n')).toStdString();
        // Reads the written file; SCOPED_TRACE then attaches its text to any later failure.
        const QByteArray xml = contenuto(e);
        SCOPED_TRACE(xml.toStdString());
        // An empty string from validaSchema means the file passed the schema check.
        EXPECT_EQ(test::validaSchema(e.percorso), QString());
        const auto el = test::elementiXml(xml);
        EXPECT_FALSE(el.contains(QStringLiteral("<errore>")));
        EXPECT_EQ(e.formato, c.formato);
        // The format appears as the versione attribute and as FormatoTrasmissione, and both must
        // agree with the one reported.
        EXPECT_TRUE(xml.contains("versione=\"" + c.formato.toLatin1() + "\""));
        EXPECT_EQ(el.value(kTrasmissione + QStringLiteral("FormatoTrasmissione")),
                  QStringList{c.formato});
        EXPECT_EQ(el.value(kTrasmissione + QStringLiteral("ProgressivoInvio")),
                  QStringList{e.progressivo});
        // The file name is the fixed sender prefix, an underscore, the progressive and .xml, e.g.
        // IT01234560371_00001.xml.
        EXPECT_EQ(e.nomeFile,
                  QStringLiteral("IT01234560371_") + e.progressivo + QStringLiteral(".xml"));
        for (const Atteso& a : c.attesi)
            EXPECT_EQ(el.value(a.path), a.valori) << a.path.toStdString();
        // Each case starts from a company without the previous case's invoices and customer.
        exec(QStringLiteral("DELETE FROM FattureCliTot WHERE KFattCliT IN (SELECT KFattCliT "
                            "FROM FattureCliTeste WHERE Anno = 2027)"));
        // Totals and rows are chosen through their heads, so they are deleted before the heads;
        // letters of intent are deleted before the customers.
        exec(QStringLiteral("DELETE FROM FattureCliRighe WHERE KFattCliT IN (SELECT KFattCliT "
                            "FROM FattureCliTeste WHERE Anno = 2027)"));
        exec(QStringLiteral("DELETE FROM FattureCliTeste WHERE Anno = 2027"));
        exec(QStringLiteral("DELETE FROM LettereIntento WHERE IdConto LIKE 'FPA%'"));
        exec(QStringLiteral("DELETE FROM Clienti WHERE IdConto LIKE 'FPA%'"));
        // Reset along with the deleted invoices so numbering restarts from 1, as the credit-note
        // case's 1-7/2027 reference expects.
        m_numero = 0;
    }
}

// Exports the same invoice as the first case and compares the whole file with the stored sample,
// byte for byte.
TEST_P(FatturaPAFileTest, TheReviewedSampleIsWrittenAgainByteForByte) {
    clienteB2B();
    const int k =
        fattura(QStringLiteral("FPA001"), {{1, "Stampante “Laser” – A4", "2", "100", "10", "180"},
                                           {3, "Assistenza €", "0", "0", "0", "50", "E10"}});
    const EsitoFatturaPA e = EsportazioneFatturePA(*m_host).esporta(k);
    ASSERT_TRUE(e.esportata()) << e.errori.join(QLatin1Char('\n')).toStdString();
    // A changed writer is reviewed by writing the new sample beside the old one and comparing.
    const QString nuovo = qEnvironmentVariable("ARV_FATTURAPA_NUOVO_CAMPIONE");
    if (!nuovo.isEmpty()) {
        QFile out(nuovo);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contenuto(e));
    }
    EXPECT_EQ(test::validaSchema(e.percorso), QString());
    QFile sample(QStringLiteral(FATTURAPA_CAMPIONE));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // Compared as std::string, so a mismatch prints both contents.
    EXPECT_EQ(contenuto(e).toStdString(), sample.readAll().toStdString());
}

// Instantiates this fixture's TEST_P cases, which run only through an instantiation.
ARV_INSTANTIATE_BACKENDS(FatturaPAFileTest);
