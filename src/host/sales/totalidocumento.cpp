/*
 * Computes a sales document's totals from its head and rows. calcola first reads the currency
 * decimals and rate, the fixed accounts and the payment terms. It then groups the row amounts by
 * VAT code (Iva), by revenue account and competence dates (Ricavi), and by account and cost centre
 * (Commesse), with each list kept in the order of first use. Next come the head discount chain,
 * the head expenses, VAT, instalments and counter-values, and after each rounding step the
 * remainder goes into one chosen entry so the parts add up to the totals. With
 * setRicordaAnagrafiche on, master look-ups are kept in a shared Ricordo across calls; otherwise
 * each call reads the masters again.
 */
#include "totalidocumento.h"

#include "host/host.h"
#include "host/hostsettings.h"
#include "host/kmessage.h"
#include "host/masters/masters.h"
#include "host/numeric.h"
#include "platform/error.h"

namespace arv {

namespace {

/// Head discounts, each on the running value with the host's discount sign, rounded once.
struct Catena {
    // Six head discounts applied in order; the constructor at the discount step sets all three
    // fields, so the defaults here are only fallbacks.
    std::array<Decimal, 6> sconti;
    int segno = -1;
    int dec = 2;

    // Returns false when all six discounts are zero; the caller then skips discounting and every
    // ImpNetto stage equals the goods total.
    bool attiva() const {
        for (const Decimal& s : sconti) {
            if (!s.isZero())
                return true;
        }
        return false;
    }
    // The whole chain is applied first and the result rounded only once to `dec`, so intermediate
    // stages are never rounded.
    Decimal operator()(const Decimal& x) const {
        return KRound(applyDiscountChain(x, sconti, segno), dec);
    }
};

// Find-or-append: `index` maps a key to its position in `list`, and `nuova` runs only for a new
// key. Entries keep the order of their first row, which decides which entry (index 0, or the first
// non-zero one) absorbs rounding remainders.
template <class T, class Key> T& voce(QList<T>& list, QHash<Key, int>& index, const Key& key,
                                      const std::function<T()>& nuova) {
    auto it = index.find(key);
    if (it == index.end()) {
        list.append(nuova());
        it = index.insert(key, int(list.size()) - 1);
    }
    return list[*it];
}

// The fields are joined with the 0x1f separator so different tuples cannot run together; an
// invalid date gives an empty field, so undated rows of one account share a key.
QString chiaveConto(const QString& conto, const QDate& a, const QDate& b,
                    const QString& ccr = {}) {
    return conto + QLatin1Char('\x1f') + a.toString(Qt::ISODate) + QLatin1Char('\x1f') +
           b.toString(Qt::ISODate) + QLatin1Char('\x1f') + ccr;
}

} // namespace

// Memory of a batch run: the optionals store "not found" too, so a missing code is not read again;
// valori keys carry a kind prefix such as "fisso|name|causale".
struct TotaliDocumento::Ricordo {
    QHash<QString, QVariant> valori;                     ///< by kind and key
    QHash<QString, std::optional<DecimaliDivisa>> decimali;
    QHash<QString, std::optional<Pagamento>> pagamenti;
    QHash<QString, std::optional<TipoRigoInfo>> tipi;    ///< "kind|type"
    QHash<QString, std::optional<MasterRecord>> iva;
};

TotaliDocumento::TotaliDocumento(Masters& masters, const ConfigStore& config)
    : m_masters(masters), m_config(config) {}

// Turning it on always starts an empty memory, discarding any earlier one; while it is on, changes
// to the masters are not seen.
void TotaliDocumento::setRicordaAnagrafiche(bool on) {
    m_ricordo = on ? std::make_shared<Ricordo>() : nullptr;
}

RisultatoTotali TotaliDocumento::calcola(const TestaTotali& t, const QList<RigaTotali>& righe) {
    RisultatoTotali r;
    const HostSettings host(m_config);
    AccountingService& acc = m_masters.accounting();
    CurrencyService& cur = m_masters.currencies();

    // Currency, decimals and rate. A document without its date (an intervention not yet
    // invoiced) takes the rate of its own date, else of the working date.
    Ricordo* mem = m_ricordo.get();
    // A look-up through the memory of a batch run, or straight to the masters.
    const auto ricorda = [mem](const QString& chiave, const std::function<QVariant()>& leggi) {
        if (!mem)
            return leggi();
        auto it = mem->valori.find(chiave);
        if (it == mem->valori.end())
            it = mem->valori.insert(chiave, leggi());
        return *it;
    };
    std::optional<DecimaliDivisa> dec;
    if (mem && mem->decimali.contains(t.IdDivisa)) {
        dec = mem->decimali.value(t.IdDivisa);
    } else {
        dec = cur.LeggiDecimaliDivisa(t.IdDivisa);
        if (mem)
            mem->decimali.insert(t.IdDivisa, dec);
    }
    // An unknown currency throws before anything is computed.
    if (!dec)
        throw UserError(QStringLiteral("Codice divisa non valido: %1").arg(t.IdDivisa));
    r.DecDivisa = dec->DecValore;
    r.DecLire = ricorda(QStringLiteral("dec2"), [&] { return host.decimals(2); }).toInt();
    // The rate is read only when MonetaConto is false; otherwise `cv` returns amounts unchanged.
    r.MovimentoInDivisa = !ricorda(QStringLiteral("moneta|") + t.IdDivisa, [&] {
                               return cur.MonetaConto(t.IdDivisa);
                           }).toBool();
    if (r.MovimentoInDivisa) {
        const QDate dataCambio = t.DataDocumento.isValid() ? t.DataDocumento
                                 : t.DataRiserva.isValid() ? t.DataRiserva
                                                           : gUtente().DataLavoro;
        r.Cambio = cur.GetCambioEURO(t.IdDivisa, dataCambio, t.Cambio);
    }
    // Counter-value: x times the rate, rounded to DecLire; for example 12.345 at Cambio 2 gives
    // 24.69.
    const auto cv = [&](const Decimal& x) {
        return r.MovimentoInDivisa ? KRound(x * r.Cambio, r.DecLire) : x;
    };
    // Document types 10 and above, except 11, take the cost forfait account, and the others take
    // the revenue one: type 1 gets IdRicavoForfait, type 12 gets IdCostoForfait.
    const bool costi = t.FlTipoDocumento >= 10 && t.FlTipoDocumento != 11;
    const auto fisso = [&](const QString& nome) {
        return ricorda(QStringLiteral("fisso|") + nome + QLatin1Char('|') + t.IdCausaleCont,
                       [&] { return acc.GetContoFisso(nome, t.IdCausaleCont); })
            .toString();
    };
    const QString contoDef =
        fisso(costi ? QStringLiteral("IdCostoForfait") : QStringLiteral("IdRicavoForfait"));
    const QString contoOmaggi = fisso(QStringLiteral("IdContoOmaggi"));
    const QString ivaOmaggi = fisso(QStringLiteral("IdIvaOmaggi"));
    // The setting is read in 0..32767 with default 0; 0 means no row type is exempt from head
    // discounts (see noSconto).
    const int tipoNoSconto = ricorda(QStringLiteral("psc"), [&] {
                                 return readIntSetting(m_config, QStringLiteral("HOST"),
                                                       QStringLiteral("VENDITE"),
                                                       QStringLiteral("TipoRigoPSC"), 0, 0, 32767);
                             }).toInt();
    const TabelleTotali* tab = tabelleTotali(t.FlTipoDocumento);
    // With no table for the type, row types are looked up under the document's own type.
    const int kindRighe = tab ? tab->tipoDocumentoRighe : t.FlTipoDocumento;

    // Payment terms: percentages, movement types and due dates of the instalments.
    Pagamento pag;
    bool conPagamento = false;
    // A blank payment code gives no instalments. An unknown code warns and falls back to a single
    // "RD" instalment, still producing instalments.
    if (!t.IdPagamento.trimmed().isEmpty()) {
        std::optional<Pagamento> letto;
        if (mem && mem->pagamenti.contains(t.IdPagamento)) {
            letto = mem->pagamenti.value(t.IdPagamento);
        } else {
            letto = m_masters.payments().pagamento(t.IdPagamento);
            if (mem)
                mem->pagamenti.insert(t.IdPagamento, letto);
        }
        if (const auto& p = letto) {
            pag = *p;
        } else {
            KMessage(QStringLiteral("Errore in lettura pagamento"), MsgType::Warning);
            pag.IdTipoMovimento = QStringLiteral("RD");
            pag.NumeroRate = 1;
        }
        conPagamento = true;
    }

    // Rows: grouped by VAT code, revenue account and cost centre.
    QHash<int, std::optional<TipoRigoInfo>> tipi;
    QHash<QString, std::optional<MasterRecord>> codici;
    QHash<QString, int> idxIva, idxRicavi, idxCommesse;
    // Looks in this call's hash, then the memory, then the VAT master, storing the result in each.
    const auto codiceIva = [&](const QString& id) -> const std::optional<MasterRecord>& {
        auto it = codici.find(id);
        if (it == codici.end()) {
            if (mem && mem->iva.contains(id))
                it = codici.insert(id, mem->iva.value(id));
            else
                it = codici.insert(id, m_masters.vat().codiceIva(id));
            if (mem)
                mem->iva.insert(id, *it);
        }
        return *it;
    };
    for (const RigaTotali& riga : righe) {
        auto it = tipi.find(riga.TipoRigo);
        if (it == tipi.end()) {
            const QString chiave = QStringLiteral("%1|%2").arg(kindRighe).arg(riga.TipoRigo);
            if (mem && mem->tipi.contains(chiave))
                it = tipi.insert(riga.TipoRigo, mem->tipi.value(chiave));
            else
                it = tipi.insert(riga.TipoRigo,
                                 m_masters.rowTypes().TRGetTipoRigo(riga.TipoRigo, kindRighe));
            if (mem)
                mem->tipi.insert(chiave, *it);
        }
        // An unknown row type or VAT code throws, so no partial result is returned.
        if (!*it)
            throw UserError(QStringLiteral("Tipo rigo non valido nel documento: %1").arg(riga.TipoRigo));
        const TipoRigoInfo& tipo = **it;
        // Class 2 rows are skipped entirely. Class 3 and IgnoraImporto rows count as zero but
        // still open a VAT entry. Class 1 rows count in VAT but not in revenue. Classes 4 and 5
        // also charge the gifts account.
        const int classe = tipo.FlClasseRigo;
        if (classe == 2)
            continue;
        const Decimal importo =
            (classe == 3 || tipo.IgnoraImporto) ? Decimal() : riga.ImportoNetto;
        const bool noSconto = tipoNoSconto != 0 && riga.TipoRigo == tipoNoSconto;
        const auto& iva = codiceIva(riga.IdIva);
        if (!iva)
            throw UserError(QStringLiteral("Codice Iva non valido nel documento: %1").arg(riga.IdIva));
        // The gift-declaration totals use ImportoNN, so class 3 transfers count there even though
        // their amount here is zero.
        if (iva->flag(QStringLiteral("FlStDicOmaggi"))) {
            if (tipo.omaggio())
                r.TotaleOmaggi += riga.ImportoNN;
            else if (classe == 3)
                r.TotaleCessioni += riga.ImportoNN;
        }
        if (classe == 0) {
            (tipo.Prodotto ? r.TotaleProdotti : r.TotaleNoProdotti) += importo;
            if (noSconto)
                (tipo.Prodotto ? r.TotaleProdottiNoSCT : r.TotaleNoProdottiNoSCT) += importo;
        }
        IvaTotali& e = voce<IvaTotali, QString>(r.Iva, idxIva, riga.IdIva, [&] {
            IvaTotali n;
            n.IdIva = riga.IdIva;
            n.Aliquota = iva->decimal(QStringLiteral("Aliquota"));
            n.FlOmaggio = iva->integer(QStringLiteral("FlOmaggio"));
            return n;
        });
        // Gift amounts go to Omaggio rather than taxable. ImpOmaggi leaves out class 1 rows
        // because those never reach revenue, and sommaMerce adds ImpOmaggi when it is compared
        // with revenue.
        if (tipo.omaggio()) {
            e.Omaggio += importo;
            if (classe != 1)
                e.ImpOmaggi += importo;
        } else {
            e.Imponibile += importo;
        }
        if (noSconto)
            e.ImportoNoSCT += importo;
        if (classe == 1)
            continue;
        // A row without an account falls on the forfait account.
        const QString conto = riga.IdConto.trimmed().isEmpty() ? contoDef : riga.IdConto;
        // Competence dates are kept only for document types 1 and 11; for other types every row of
        // an account shares one undated entry.
        const QDate a = t.FlTipoDocumento == 1 || t.FlTipoDocumento == 11 ? riga.DataInizio : QDate();
        const QDate b = t.FlTipoDocumento == 1 || t.FlTipoDocumento == 11 ? riga.DataFine : QDate();
        const auto ricavo = [&](const QString& c, const QDate& da, const QDate& al) -> RicavoTotali& {
            return voce<RicavoTotali, QString>(r.Ricavi, idxRicavi, chiaveConto(c, da, al), [&] {
                RicavoTotali n;
                n.Conto = c;
                n.DataInizio = da;
                n.DataFine = al;
                return n;
            });
        };
        RicavoTotali& ric = ricavo(conto, a, b);
        ric.Importo += importo;
        if (noSconto)
            ric.ImportoNoSCT += importo;
        // A cost-centre entry needs both an account, since contoDef may be empty, and a centre
        // code.
        if (!conto.isEmpty() && !riga.IdContoCCR.trimmed().isEmpty()) {
            CommessaTotali& c = voce<CommessaTotali, QString>(
                r.Commesse, idxCommesse, chiaveConto(conto, a, b, riga.IdContoCCR), [&] {
                    CommessaTotali n;
                    n.IdConto = conto;
                    n.DataInizio = a;
                    n.DataFine = b;
                    n.IdContoCCR = riga.IdContoCCR;
                    return n;
                });
            c.Importo += importo;
        }
        // A gift with taxable value is revenue of its account and a cost of the gifts' one.
        if (classe == 4 || classe == 5)
            ricavo(contoOmaggi, {}, {}).Importo -= importo;
    }
    // Revenue must match taxable goods plus taxable gifts; any difference goes onto Ricavi[0]. For
    // example, 100 of goods against 90 of revenue adds 10 there.
    Decimal sommaRicavi, sommaMerce;
    for (const IvaTotali& e : r.Iva) {
        r.TotaleMerce += e.Imponibile;
        r.TotaleMerceNoSCT += e.ImportoNoSCT;
        sommaMerce += e.Imponibile + e.ImpOmaggi;
    }
    for (const RicavoTotali& e : r.Ricavi)
        sommaRicavi += e.Importo;
    if (!r.Ricavi.isEmpty() && sommaMerce != sommaRicavi)
        r.Ricavi[0].Importo += sommaMerce - sommaRicavi;

    // Head discounts.
    r.TotaleImponibile = r.TotaleMerce;
    r.TotaleImponibileNoSCT = r.TotaleMerceNoSCT;
    const Catena catena{t.Sconti,
                        ricorda(QStringLiteral("segno"), [&] { return host.discountSign(); }).toInt(),
                        r.DecDivisa};
    // Only the part subject to discounts (amount minus ImportoNoSCT) goes through the chain, and
    // the exempt part is added back untouched.
    if (catena.attiva()) {
        Decimal somma;
        int primo = -1;
        for (int i = 0; i < r.Iva.size(); ++i) {
            IvaTotali& e = r.Iva[i];
            if (!e.Imponibile.isZero()) {
                e.Imponibile = catena(e.Imponibile - e.ImportoNoSCT) + e.ImportoNoSCT;
                if (primo < 0)
                    primo = i;
            }
            if (!e.Omaggio.isZero())
                e.Omaggio = catena(e.Omaggio - e.ImportoNoSCT) + e.ImportoNoSCT;
            somma += e.Imponibile;
        }
        // Discounting each code and rounding it separately can drift from the discounted total;
        // the difference lands on the first code with a non-zero taxable.
        if (primo >= 0) {
            r.Iva[primo].Imponibile +=
                catena(r.TotaleImponibile - r.TotaleImponibileNoSCT) + r.TotaleImponibileNoSCT -
                somma;
        }
        // ImpNetto[i] is the value after the first i+1 discounts, left unrounded in the loop, then
        // rounded with the exempt part added back; ImpNetto[5] is the fully discounted goods
        // total.
        Decimal x = r.TotaleMerce - r.TotaleMerceNoSCT;
        for (int i = 0; i < 6; ++i) {
            const std::array<Decimal, 1> uno{t.Sconti[i]};
            x = applyDiscountChain(x, uno, catena.segno);
            r.ImpNetto[i] = x;
        }
        for (Decimal& n : r.ImpNetto)
            n = KRound(n + r.TotaleMerceNoSCT, r.DecDivisa);
        Decimal sommaR;
        for (RicavoTotali& e : r.Ricavi) {
            if (!e.Importo.isZero())
                e.Importo = catena(e.Importo - e.ImportoNoSCT) + e.ImportoNoSCT;
            sommaR += e.Importo;
        }
        // Revenue is balanced to ImpNetto[5] on the first non-zero entry.
        for (RicavoTotali& e : r.Ricavi) {
            if (!e.Importo.isZero()) {
                e.Importo += r.ImpNetto[5] - sommaR;
                break;
            }
        }
        // Each cost-centre amount goes through the full chain.
        for (CommessaTotali& c : r.Commesse)
            c.Importo = catena(c.Importo);
    } else {
        r.ImpNetto.fill(r.TotaleMerce);
    }

    // The head's expenses are billed as they are (no head discount): taxable with the VAT
    // code of the largest entry (the main operation they go with) and booked on their own
    // fixed accounts. A document without rows takes the default VAT code.
    r.Spese = {t.SpeseTrasporto, t.SpeseImballo, t.SpeseVarie + t.SpeseIncasso};
    static const char* const contiSpese[] = {"IdSpTrasporto", "IdSpImballo", "IdSpIncasso"};
    for (int i = 0; i < 3; ++i) {
        const Decimal spesa = KRound(r.Spese[i], r.DecDivisa);
        r.Spese[i] = spesa;
        if (spesa.isZero())
            continue;
        // The main code is the largest taxable among codes with FlOmaggio other than 2, and a tie
        // keeps the earlier one. When there is none (no rows, or only gift-VAT codes), the default
        // code is added.
        int principale = -1;
        for (int j = 0; j < r.Iva.size(); ++j) {
            if (r.Iva[j].FlOmaggio != 2 &&
                (principale < 0 || r.Iva[j].Imponibile > r.Iva[principale].Imponibile))
                principale = j;
        }
        if (principale < 0) {
            const QString id = fisso(QStringLiteral("IdIvaDefault"));
            const auto& iva = codiceIva(id);
            if (!iva)
                throw UserError(QStringLiteral("Codice Iva delle spese non valido: %1").arg(id));
            voce<IvaTotali, QString>(r.Iva, idxIva, id, [&] {
                IvaTotali n;
                n.IdIva = id;
                n.Aliquota = iva->decimal(QStringLiteral("Aliquota"));
                n.FlOmaggio = iva->integer(QStringLiteral("FlOmaggio"));
                return n;
            });
            // The index is read after `voce`, so this works whether the default entry was just
            // created or already existed.
            principale = idxIva.value(id);
        }
        r.Iva[principale].Imponibile += spesa;
        // An expense account left empty falls back to the forfait account.
        QString conto = fisso(QString::fromLatin1(contiSpese[i]));
        if (conto.isEmpty())
            conto = contoDef;
        r.ContiSpese[i] = conto;
        voce<RicavoTotali, QString>(r.Ricavi, idxRicavi, chiaveConto(conto, {}, {}), [&] {
            RicavoTotali n;
            n.Conto = conto;
            return n;
        }).Importo += spesa;
        r.TotaleSpese += spesa;
    }

    // VAT per code; a code whose VAT the seller bears (gift VAT) stays out of the total.
    r.TotaleImponibile = Decimal();
    for (IvaTotali& e : r.Iva) {
        // A zero rate gives no VAT. Otherwise VAT on taxable and on gifts is computed separately,
        // each rounded by CalcIva, then added.
        e.ImportoIva = e.Aliquota.isZero()
                           ? Decimal()
                           : CalcIva(e.Imponibile, e.Aliquota, r.DecDivisa) +
                                 CalcIva(e.Omaggio, e.Aliquota, r.DecDivisa);
        r.TotaleImponibile += e.Imponibile;
        (e.FlOmaggio == 2 ? r.TotaleIvaOmaggi : r.TotaleIva) += e.ImportoIva;
    }
    r.TotaleDocumento = r.TotaleImponibile + r.TotaleIva;
    // Deposits and rebates are copied as they are and do not change TotaleDocumento.
    r.TotaleAcconti = t.Acconto;
    r.TotaleAbbuoni = t.Abbuono;

    // Instalments.
    if (conPagamento) {
        // The due dates start from the document date, then DataRiserva, then the working date, the
        // same order used for the rate.
        const QDate base = t.DataDocumento.isValid() ? t.DataDocumento : t.DataRiserva;
        const QList<RataDocumento> rate = PaymentService::scadenze(pag, base.isValid() ? base : gUtente().DataLavoro);
        QList<Decimal> perc;
        for (const RataDocumento& rd : rate)
            perc << rd.Percentuale;
        const QList<Decimal> importi = PaymentService::KRate(pag.FlTrattamIva, r.DecDivisa, perc,
                                                             r.TotaleIva, r.TotaleImponibile);
        for (int i = 0; i < rate.size(); ++i)
            r.Rate.append({rate[i].IdTipoMovimento, rate[i].DataScad, importi[i], Decimal()});
    }

    // Revenue balance against the taxable total.
    r.TotaleRicavi = Decimal();
    for (const RicavoTotali& e : r.Ricavi)
        r.TotaleRicavi += e.Importo;
    // Second balance, now including expenses and discounts: revenue must equal the taxable total,
    // and the difference again goes to Ricavi[0].
    if (!r.Ricavi.isEmpty() && r.TotaleRicavi != r.TotaleDocumento - r.TotaleIva) {
        r.Ricavi[0].Importo += r.TotaleDocumento - r.TotaleIva - r.TotaleRicavi;
        r.TotaleRicavi = r.TotaleDocumento - r.TotaleIva;
    }

    // Counter-values: each item converted, the rounding left over put where the host puts it.
    Decimal sommaCvImp;
    // Each item is converted separately; the rounding remainder against the converted total goes
    // to Iva[0].
    for (IvaTotali& e : r.Iva) {
        e.CVImponibile = cv(e.Imponibile);
        e.CVIva = cv(e.ImportoIva);
        e.CVOmaggi = cv(e.Omaggio);
        sommaCvImp += e.CVImponibile;
        (e.FlOmaggio == 2 ? r.CVTotaleIvaOmaggi : r.CVTotaleIva) += e.CVIva;
    }
    r.CVTotaleImponibile = cv(r.TotaleImponibile);
    if (!r.Iva.isEmpty())
        r.Iva[0].CVImponibile += r.CVTotaleImponibile - sommaCvImp;
    r.CVTotaleDocumento = r.CVTotaleImponibile + r.CVTotaleIva;
    Decimal sommaCvRate;
    for (RataTotali& rt : r.Rate) {
        rt.CVRata = cv(rt.Rata);
        sommaCvRate += rt.CVRata;
    }
    // The instalments' counter-values are made to add up to CVTotaleDocumento through the first
    // instalment.
    if (!r.Rate.isEmpty())
        r.Rate[0].CVRata += r.CVTotaleDocumento - sommaCvRate;
    Decimal sommaCvRic;
    // The revenue remainder goes to the largest positive counter-value; when none is positive,
    // nothing is adjusted.
    int maggiore = -1;
    for (int i = 0; i < r.Ricavi.size(); ++i) {
        RicavoTotali& e = r.Ricavi[i];
        e.CValore = cv(e.Importo);
        sommaCvRic += e.CValore;
        if (e.CValore > Decimal() && (maggiore < 0 || e.CValore > r.Ricavi[maggiore].CValore))
            maggiore = i;
    }
    if (maggiore >= 0)
        r.Ricavi[maggiore].CValore += r.CVTotaleImponibile - sommaCvRic;
    for (CommessaTotali& c : r.Commesse)
        c.CValore = cv(c.Importo);
    // A revenue account spread in full on cost centres: its centres add up to its value.
    for (const RicavoTotali& e : r.Ricavi) {
        Decimal imp, val;
        int primo = -1;
        for (int i = 0; i < r.Commesse.size(); ++i) {
            const CommessaTotali& c = r.Commesse[i];
            if (c.IdConto == e.Conto && c.DataInizio == e.DataInizio && c.DataFine == e.DataFine) {
                imp += c.Importo;
                val += c.CValore;
                if (primo < 0)
                    primo = i;
            }
        }
        if (primo >= 0 && imp == e.Importo)
            r.Commesse[primo].CValore += e.CValore - val;
    }
    // The VAT the seller bears on gifts is a cost: a negative revenue entry on its account.
    if (!r.TotaleIvaOmaggi.isZero()) {
        RicavoTotali g;
        g.Conto = ivaOmaggi;
        g.Importo = -r.TotaleIvaOmaggi;
        g.CValore = -KRound(r.TotaleIvaOmaggi * r.Cambio, r.DecLire);
        r.Ricavi.append(g);
    }
    // The records are built last, from the complete result.
    r.Records = recordsTotali(t, r);
    return r;
}

} // namespace arv
