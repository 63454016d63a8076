/*
 * Provides the module's data helpers: lookups of user preferences, technicians, contracts, fiscal
 * years, index values and registry entries from an e-mail address, plus writes that stamp
 * interventions, copy counters and installation meters. Document heads and rows arrive as
 * QVariantMaps keyed by column name, and most methods write their results back into those maps.
 * Methods that write either join the transaction the caller already holds or open one and commit
 * it. Contract-quantity updates and call updates go through two replaceable hooks held in
 * function-local statics; these stay empty until the set functions install them. Several choices
 * follow the module settings in VESK_CfgModulo, and mail goes either to an SMTP server or to the
 * user's desktop mail client.
 */
#include "dmivesk.h"

#include "configurazione.h"
#include "modulo.h"
#include "orari.h"

#include "host/dates.h"
#include "host/desktop.h"
#include "host/mail/clientepostadesktop.h"
#include "host/mail/serversmtp.h"
#include "host/mail/smtpsender.h"
#include "host/masters/masters.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"
#include "platform/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUrlQuery>

namespace arv {

// Returns nullopt when the user has no row; otherwise the user id together with the
// FlLetturaContratti flag.
std::optional<PreferenzeUtente> TDMIVESK::lkPreferenzeUtenti(int idUtente) {
    SqlQuery q(db(), QStringLiteral("SELECT IdUtente, FlLetturaContratti FROM PAST_PreferenzeUtenti "
                                    "WHERE IdUtente = :u"));
    q.bind(QStringLiteral(":u"), idUtente).exec();
    if (!q.next())
        return std::nullopt;
    return PreferenzeUtente{q.integer(QStringLiteral("IdUtente")),
                            q.integer(QStringLiteral("FlLetturaContratti"))};
}

// Looks in the company's modelli/VESK folder and tries names from the most specific to the most
// general; the first file that exists wins. For company "AB" and user 7 the order is AB_7.cfg,
// AB.cfg, VESK_7.cfg, VESK.cfg. When none of them exists it returns an empty string.
QString TDMIVESK::fileAbilitazioneCampi() const {
    const Host& host = Host::current();
    const QDir dir(host.company().path(QStringLiteral("modelli/VESK")));
    const QString user = QString::number(host.user().IdUtente);
    const QString code = host.company().code();
    for (const QString& name : {code + QLatin1Char('_') + user + QStringLiteral(".cfg"),
                                code + QStringLiteral(".cfg"),
                                QStringLiteral("VESK_") + user + QStringLiteral(".cfg"),
                                QStringLiteral("VESK.cfg")}) {
        if (QFileInfo::exists(dir.filePath(name)))
            return dir.filePath(name);
    }
    return {};
}

// Reads one INI-style section: the header is matched case-insensitively, each line is trimmed, and
// blank lines and ';' comments are skipped. Lines before the first header are ignored. A file that
// cannot be opened yields an empty list.
QStringList righeSezioneCfg(const QString& file, const QString& sezione) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString header = QLatin1Char('[') + sezione.toUpper() + QLatin1Char(']');
    QStringList out;
    bool inSection = false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // The next header ends the section, so a later section with the same name is never
            // read.
            if (inSection)
                break;
            inSection = line.toUpper() == header;
            continue;
        }
        if (!inSection || line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        out << line;
    }
    return out;
}

// Each line of the section names a screen element. It is hidden three ways: as a field in upper
// case, as a page as written, and as the label "lbl" plus the name. When no config file is found,
// nothing is hidden.
void TDMIVESK::VESK_AbilitazioneCampi(const QString& sezione, CampiFinestra& finestra) {
    const QString file = fileAbilitazioneCampi();
    if (file.isEmpty())
        return;
    for (const QString& line : righeSezioneCfg(file, sezione)) {
        finestra.nascondiCampo(line.toUpper());
        finestra.nascondiPagina(line);
        finestra.nascondiEtichetta(QStringLiteral("lbl") + line);
    }
}

// Writes the sales document's number, series, date, type and head key onto each listed
// intervention. The list is cleared only after every update has run and any transaction this
// method opened has been committed. An empty list just gets cleared.
void TDMIVESK::VESK_AggiornoInterventi(const DocumentoVendita& documento, QList<int>& interventi) {
    Db& d = db();
    // A transaction is opened only when none is running, so called inside one the updates become
    // part of the caller's work. Only a transaction opened here is committed here.
    std::optional<WriteTx> tx;
    if (!d.inTransaction())
        tx.emplace(d);
    for (int key : interventi) {
        SqlQuery q(d, QStringLiteral("UPDATE PAST_InterventiT SET Numero = :n, Serie = :s, "
                                     "DataDocumento = :d, FlTipoDocumento = :t, KTestaDoc = :k "
                                     "WHERE KInterventiT = :i"));
        q.bind(QStringLiteral(":n"), documento.Numero)
            .bind(QStringLiteral(":s"), documento.Serie)
            .bind(QStringLiteral(":d"), documento.DataDocumento)
            .bind(QStringLiteral(":t"), documento.FlTipoDocumento)
            .bind(QStringLiteral(":k"), documento.KTestaDoc)
            .bind(QStringLiteral(":i"), key)
            .exec();
    }
    if (tx)
        tx->commit();
    interventi.clear();
}

// Fills whichever of IdCliente and IdConto is empty from the other. The first statement runs
// first, so a row with both columns empty stays empty.
void TDMIVESK::UpdateInterventiT() {
    Db& d = db();
    std::optional<WriteTx> tx;
    if (!d.inTransaction())
        tx.emplace(d);
    d.exec(QStringLiteral("UPDATE PAST_InterventiT SET IdCliente = IdConto WHERE IdCliente = ''"));
    d.exec(QStringLiteral("UPDATE PAST_InterventiT SET IdConto = IdCliente WHERE IdConto = ''"));
    if (tx)
        tx->commit();
}

// FlTecnicoIni 1 takes the technician of this contract's latest intervention. FlTecnicoIni 2 takes
// the latest intervention on any contract of the same contract type. Latest means the highest
// DataInter, with ties broken by the highest IdIntervento. Any other setting, no matching row or a
// blank technician returns predefinito.
QString TDMIVESK::VESK_RecuperaTecnicoIntCont(const QString& predefinito, int kContrattiT) {
    const QString limit = db().dialect().limit(1);
    QString found;
    if (VESK_CfgModulo.FlTecnicoIni == 1) {
        SqlQuery q(db(), QStringLiteral("SELECT IdTecnico FROM PAST_InterventiT WHERE KContrattiT = :k "
                                        "ORDER BY DataInter DESC, IdIntervento DESC") + limit);
        q.bind(QStringLiteral(":k"), kContrattiT).exec();
        if (q.next())
            found = q.text(QStringLiteral("IdTecnico"));
    } else if (VESK_CfgModulo.FlTecnicoIni == 2) {
        SqlQuery q(db(), QStringLiteral("SELECT I.IdTecnico FROM PAST_InterventiT I "
                                        "JOIN PAST_ContrattiT C ON C.KContrattiT = I.KContrattiT "
                                        "WHERE C.IdTipoContratto = (SELECT IdTipoContratto FROM "
                                        "PAST_ContrattiT WHERE KContrattiT = :k) "
                                        "ORDER BY I.DataInter DESC, I.IdIntervento DESC") + limit);
        q.bind(QStringLiteral(":k"), kContrattiT).exec();
        if (q.next())
            found = q.text(QStringLiteral("IdTecnico"));
    }
    // A technician that is found is returned as read, without trimming.
    return found.trimmed().isEmpty() ? predefinito : found;
}

// Collects every contract of the customer with a non-zero FlSospeso, ordered by year, series and
// number, and shows them in a single warning, one line each as "Contratto Nr. type/number - Del
// date - description". It returns true either way, so callers never stop here.
bool TDMIVESK::VESK_ControllaStatoContratti(const QString& idContoTp, const QString& idConto) {
    SqlQuery q(db(), QStringLiteral("SELECT IdTipoContratto, IdContratto, Data, DsContratto FROM PAST_ContrattiT "
                                    "WHERE IdContoTp = :tp AND IdConto = :c AND FlSospeso <> 0 "
                                    "ORDER BY Anno, Serie, IdContratto"));
    q.bind(QStringLiteral(":tp"), idContoTp).bind(QStringLiteral(":c"), idConto).exec();
    QStringList lines;
    while (q.next()) {
        lines << QStringLiteral("Contratto Nr. %1/%2 - Del %3 - %4")
                     .arg(q.text(QStringLiteral("IdTipoContratto")), q.text(QStringLiteral("IdContratto")),
                          DataToStringa(q.date(QStringLiteral("Data"))), q.text(QStringLiteral("DsContratto")));
    }
    if (!lines.isEmpty()) {
        KMessage(QStringLiteral("Elenco contratti sospesi/bloccati \n") + lines.join(QLatin1Char('\n')),
                 MsgType::Warning);
    }
    return true;
}

// Builds one search text, "cap - località (provincia) - indirizzo (nome)", after replacing '&',
// '?', '/' and '\' in each part. For example, cap 20100, Milano, MI, "Via A/B" and "R&C" give
// "20100 - Milano (MI) - Via A-B (ReC)". The text is added as the q item of the configured
// address, the address is opened, and the URL is returned.
QUrl TDMIVESK::VESK_VisualizzaMappa(const QString& nome, const QString& indirizzo, const QString& cap,
                                    const QString& localita, const QString& provincia) {
    const auto clean = [](QString t) {
        t.replace(QLatin1Char('&'), QLatin1Char('e'));
        t.replace(QLatin1Char('?'), QLatin1Char(' '));
        t.replace(QLatin1Char('/'), QLatin1Char('-'));
        t.replace(QLatin1Char('\\'), QLatin1Char('-'));
        return t;
    };
    const QString text = clean(cap) + QStringLiteral(" - ") + clean(localita) + QStringLiteral(" (") +
                         clean(provincia) + QStringLiteral(") - ") + clean(indirizzo) + QStringLiteral(" (") +
                         clean(nome) + QLatin1Char(')');
    QString base = Host::current().config().read(QStringLiteral("HOST"), QStringLiteral("MAPPE"),
                                                 QStringLiteral("Indirizzo"));
    // A missing or blank HOST/MAPPE/Indirizzo setting falls back to the OpenStreetMap search page.
    // Either way the base is trimmed before parsing.
    if (base.trimmed().isEmpty())
        base = QStringLiteral("https://www.openstreetmap.org/search");
    QUrl url(base.trimmed());
    // The free text is one query value: QUrlQuery percent-encodes it.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    apriIndirizzo(url);
    return url;
}

// Passes the check straight to the accounts service of a fresh Masters on the current host.
bool TDMIVESK::VESK_TestContoTp(const QString& idContoTp, const QString& idConto, int livello,
                                const QDate& data, bool senzaData) {
    Masters masters(Host::current());
    return masters.accounts().TestContoTp(idContoTp, idConto, livello, data, senzaData);
}

// Returns the number of the fiscal year that contains data. It returns -1 with a warning when no
// year contains the date, or when controllaChiusura is set and that year is closed; callers must
// treat -1 as a failure, not as a year.
int TDMIVESK::TrovaEsercizioBase(const QDate& data, bool controllaChiusura) {
    Masters masters(Host::current());
    const auto esercizio = masters.accounting().esercizioAl(data);
    if (!esercizio) {
        KMessage(QString::fromUtf8("Attenzione: la data inserita non appartiene ad alcun esercizio.\n"
                                   "Utilizzare l'apposita procedura 'Generazione esercizio' presente nel "
                                   "menù 'Servizi/Generali'"),
                 MsgType::Warning);
        return -1;
    }
    if (controllaChiusura && esercizio->Chiuso) {
        KMessage(QString::fromUtf8("Esercizio già chiuso"), MsgType::Warning);
        return -1;
    }
    return esercizio->Esercizio;
}

// Recomputes the head's VAT exemption code in a fixed order, with later sources winning. It starts
// from the head's own code. Without a letter of intent, the customer's code replaces it. A
// destination with a non-empty code comes next, and the invoice-to customer's code comes last.
// Each code is cleared when it is not valid at data. The account keys are IdClienteTp/IdCliente
// when the head has IdCliente, and IdContoTp/IdConto otherwise.
void TDMIVESK::PERS_ImpostaIdEsenzione(bool contoAltro, QVariantMap& testa, const QDate& data) {
    Masters masters(Host::current());
    const auto text = [&testa](const char* name) {
        return testa.value(QString::fromLatin1(name)).toString().trimmed();
    };
    const bool suCliente = testa.contains(QStringLiteral("IdCliente"));
    const QString tp = suCliente ? text("IdClienteTp") : text("IdContoTp");
    const QString conto = suCliente ? text("IdCliente") : text("IdConto");
    const QString iniziale = text("IdEsenzione");
    QString e = iniziale;
    const auto valida = [&](const QString& codice, const QString& t, const QString& c) {
        // An empty code counts as valid, so clearing a code is always accepted.
        return codice.isEmpty() || masters.vat().esenzioneValida(codice, data, t, c);
    };

    // With a letter of intent on the head the letter decides, not the customer.
    const bool conLettera = masters.settings().gestioneLettereIntento() &&
                            testa.value(QStringLiteral("KLettera")).toInt() != 0;
    if (!conLettera) {
        // Example: head code E1 and customer code E2 that is not valid at data gives an empty
        // code. When the customer is not found, the head's code is kept.
        if (const auto cliente = masters.store().find(QStringLiteral("Clienti"), {tp, conto})) {
            const QString suo = cliente->text(QStringLiteral("IdEsenzione")).trimmed();
            if (suo != e)
                e = suo;
            if (!valida(suo, tp, conto))
                e.clear();
        }
    }
    const int destinazione = testa.value(QStringLiteral("IdDestinazione")).toInt();
    // A destination id of 0 or below is skipped. A destination whose code is empty leaves the code
    // reached so far.
    if (destinazione > 0) {
        if (const auto d = masters.store().find(QStringLiteral("Destinazioni"), {tp, conto, destinazione})) {
            const QString sua = d->text(QStringLiteral("IdEsenzione")).trimmed();
            if (!sua.isEmpty() && sua != e)
                e = valida(sua, tp, conto) ? sua : QString();
        }
    }
    const QString fattConto = text("IdClienteFatt");
    if (!fattConto.isEmpty()) {
        const QString fattTp = text("IdClienteFattTp");
        // With contoAltro set, the invoice-to account is looked up among the temporary customers.
        const QString tabella = contoAltro ? QStringLiteral("ClientiProvv") : QStringLiteral("Clienti");
        if (const auto f = masters.store().find(tabella, {fattTp, fattConto})) {
            // The invoice-to customer's exemption wins, an empty one too.
            const QString sua = f->text(QStringLiteral("IdEsenzione")).trimmed();
            if (sua != e)
                e = valida(sua, fattTp, fattConto) ? sua : QString();
        }
    }
    // The key is written only on a change, so an unchanged head gets no IdEsenzione key added.
    if (e != iniziale)
        testa.insert(QStringLiteral("IdEsenzione"), e);
}

// Prices a row of an intervention or contract; any other document type shows a message and returns
// true. tipoChiamata 0 writes the article's discounts, then the list price (zero included) and the
// list discounts. 1 writes only when a promotion applies or a quantity contract was found, and
// leaves a zero price and absent discounts alone. 2 only fills risultato. kContratto and
// flQuantita are in-out; false is returned only when an Error escapes.
bool TDMIVESK::AssegnaPrezzoRigoDoc(const QVariantMap& testa, QVariantMap& riga, int tipoDocumento,
                                    int tipoChiamata, int& kContratto, bool& flQuantita,
                                    TDatiListino& risultato) {
    if (tipoDocumento != kDocInterventi && tipoDocumento != kDocContratti) {
        KMessage(QStringLiteral("Tipo documento %1 non valido per il calcolo del prezzo").arg(tipoDocumento),
                 MsgType::Information);
        return true;
    }
    const auto text = [](const QVariantMap& m, const char* name) {
        return m.value(QString::fromLatin1(name)).toString().trimmed();
    };
    try {
        Host& host = Host::current();
        Masters masters(host);
        const int scontiInUso = host.settings().rowDiscounts();
        // scrivi passes each discount field to ScriviSconti together with the number of row
        // discounts in use, and stores it in the row as a Decimal.
        const auto scrivi = [&riga, scontiInUso](const ScontiRiga& sconti) {
            ScriviSconti(sconti, scontiInUso, [&riga](const QString& field, const Decimal& value) {
                riga.insert(field, QVariant::fromValue(value));
            });
        };
        QString tp = text(testa, "IdContoTp");
        QString conto = text(testa, "IdConto");
        // Contracts may be priced on the invoice-to customer's lists.
        if (tipoDocumento == kDocContratti && VESK_CfgModulo.FlListiniCliFat == 1 &&
            !text(testa, "IdClienteFatt").isEmpty()) {
            tp = text(testa, "IdClienteFattTp");
            conto = text(testa, "IdClienteFatt");
        }
        const QString prodotto = text(riga, "IdProdotto");
        // Prices are read at the working date, or at the date the caller names (a sales
        // document's own date).
        const QDate dataPrezzo = testa.value(QStringLiteral("DataPrezzo")).toDate();
        const QDate data = dataPrezzo.isValid() ? dataPrezzo : host.user().DataLavoro;

        // The article's discounts are written before the price is read, so list discounts written
        // at the end come after them.
        if (tipoChiamata == 0) {
            if (const auto articolo = masters.store().find(QStringLiteral("Articoli"), {prodotto}))
                scrivi(scontiDi(*articolo));
        }
        // The contract search runs only when the caller passes 0. A contract that is found is
        // handed back through kContratto and flQuantita, so the caller can pass it in on later
        // rows.
        if (kContratto == 0) {
            TXParamCercaContratto c{text(testa, "IdDivisa"), tp, conto,
                                    testa.value(QStringLiteral("IdDestinazione")).toInt(),
                                    text(testa, "IdListino"), data};
            if (const auto found = masters.prices().CercaContratto(c)) {
                kContratto = found->KContratto;
                flQuantita = found->FlQuantita;
            }
        }
        TXParamLeggiPrezzoListino p;
        p.IdListino = text(testa, "IdListino");
        p.IdContoTp = tp;
        p.IdConto = conto;
        p.IdDestinazione = testa.value(QStringLiteral("IdDestinazione")).toInt();
        p.IdProdotto = prodotto;
        p.IdDivisa = text(testa, "IdDivisa");
        p.Data = data;
        p.Quantita = Decimal::fromVariant(riga.value(QStringLiteral("Quantita")));
        p.IdUm = text(riga, "IdUm");
        // Rate 0: the rate of the working date (a rate of 1 would value a foreign amount as
        // if it were in the accounting currency).
        p.Cambio = Decimal();
        p.KContratto = kContratto;
        // A missing list price is not a failure for the caller: the row gets a zero price, a
        // warning is shown, and the method returns true, whatever tipoChiamata is.
        try {
            risultato = masters.prices().LeggiPrezzoListino(p);
        } catch (const UserError& e) {
            riga.insert(QStringLiteral("Prezzo"), QVariant::fromValue(Decimal()));
            KMessage(QStringLiteral("Prezzo non trovato: %1").arg(e.text()), MsgType::Warning);
            return true;
        }
        bool promozione = false;
        // Example: tipoChiamata 1 with no promotion and kContratto 0 returns here and leaves the
        // row's price and discounts untouched.
        if (tipoChiamata == 1) {
            promozione = masters.prices().TestPromozione(prodotto, data, p.IdListino).has_value();
            if (!promozione && !(kContratto != 0 && flQuantita))
                return true;
        }
        if (tipoChiamata != 2) {
            // Only tipoChiamata 0 overwrites the row with a zero price; the other calls keep the
            // row's price when the list gives zero.
            if (tipoChiamata == 0 || !risultato.Prezzo.isZero())
                riga.insert(QStringLiteral("Prezzo"), QVariant::fromValue(risultato.Prezzo));
            const bool applica = tipoChiamata != 1 || promozione || (kContratto != 0 && flQuantita);
            if (applica && (tipoChiamata == 0 || risultato.haSconti()))
                scrivi(risultato.Sconti);
        }
        return true;
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Warning);
        return false;
    }
}

// Fills the revenue account, cost centre, cost item and job of a row. A row type that is not found
// or is not a product row leaves them empty and returns true. The base comes from the revenue type
// when revenue types are managed, the row type is not 2, the head has an account and the type
// exists. Otherwise it comes from the article's revenue account, and a missing article returns
// false with a warning.
bool TDMIVESK::VESK_CalcolaContiRigo(int tipoDocumento, const QVariantMap& testa,
                                     const QVariantMap& riga, ContiRigo& conti) {
    conti = ContiRigo{};
    const auto text = [](const QVariantMap& m, const char* name) {
        return m.value(QString::fromLatin1(name)).toString().trimmed();
    };
    Masters masters(Host::current());
    const int tipoRigo = riga.value(QStringLiteral("TipoRigo")).toInt();
    const auto tipo = masters.rowTypes().TRGetTipoRigo(tipoRigo, tipoDocumento);
    if (!tipo || !tipo->Prodotto)
        return true;
    const QString tp = text(testa, "IdContoTp");
    const QString conto = text(testa, "IdConto");
    const QDate data = Dialect::readDate(testa.value(QStringLiteral("Data")));
    AccountingService& contab = masters.accounting();

    ContiRigo base;
    const auto ricavo = contab.tipoRicavo(text(riga, "IdTipoRicavo"));
    if (contab.settings().gestioneTipiRicavo() && tipoRigo != 2 && !conto.isEmpty() && ricavo) {
        base = ContiRigo{ricavo->IdContoRicavo, ricavo->IdContoCCR, ricavo->IdVoceCR, ricavo->IdCommessa};
    } else {
        const auto articolo = masters.store().find(QStringLiteral("Articoli"), {text(riga, "IdProdotto")});
        if (!articolo) {
            KMessage(QStringLiteral("Codice prodotto non valido"), MsgType::Warning);
            return false;
        }
        base.IdContoRicavo = articolo->text(QStringLiteral("IdContoRicavo"));
    }
    // Fixed accounts from the accounting setup, used as the last fallback in both branches below.
    const ContiRigo fissi{contab.GetContoFisso(QStringLiteral("IdRicavoForfait")),
                          contab.GetContoFisso(QStringLiteral("IdContoCCR")),
                          contab.GetContoFisso(QStringLiteral("IdVoceCR")),
                          contab.GetContoFisso(QStringLiteral("IdCommessa"))};
    const auto fill = [](QString& target, const QString& value) {
        if (target.isEmpty())
            target = value;
    };

    // Level codes: 1 proposes the base, 2 the values gathered so far, 3 the customer's counterpart
    // revenue account, and 4 the fixed accounts; any other code proposes nothing. Example: levels
    // [3,4] give the counterpart as revenue account with the rest empty, then cost centre, item
    // and job are filled from the fixed accounts.
    if (const auto livelli = contab.configContiCR(tipoDocumento)) {
        // Level 1 sets all four values; later levels fill only those still empty.
        bool primo = true;
        for (int codice : *livelli) {
            ContiRigo proposta;
            switch (codice) {
            case 1:
                proposta = base;
                break;
            case 2:
                proposta = conti;
                break;
            case 3:
                proposta.IdContoRicavo = masters.accounts().contropartita(tp, conto);
                break;
            case 4:
                proposta = fissi;
                break;
            default:
                break;
            }
            // A leading code 0 leaves primo set, so the first non-zero code still replaces all
            // four values, empty ones included.
            if (primo && codice != 0) {
                conti = proposta;
                primo = false;
            } else {
                fill(conti.IdContoRicavo, proposta.IdContoRicavo);
                fill(conti.IdContoCCR, proposta.IdContoCCR);
                fill(conti.IdVoceCR, proposta.IdVoceCR);
                fill(conti.IdCommessa, proposta.IdCommessa);
            }
        }
    } else {
        // Without configured levels, the revenue account falls back from the base to the
        // counterpart and then to the fixed account. The cost centre, and the item if still empty,
        // come from the first share of the SC allocation of that revenue account at the head date;
        // whatever is still empty then comes from the fixed accounts.
        conti = base;
        fill(conti.IdContoRicavo, masters.accounts().contropartita(tp, conto));
        fill(conti.IdContoRicavo, fissi.IdContoRicavo);
        if (conti.IdContoCCR.isEmpty() && !conti.IdContoRicavo.isEmpty()) {
            const auto quote = contab.ripartizione(QStringLiteral("SC"), conti.IdContoRicavo, data);
            if (!quote.isEmpty()) {
                conti.IdContoCCR = quote.first().IdContoCCR;
                fill(conti.IdVoceCR, quote.first().IdVoceCR);
            }
        }
        fill(conti.IdContoCCR, fissi.IdContoCCR);
        fill(conti.IdVoceCR, fissi.IdVoceCR);
        fill(conti.IdCommessa, fissi.IdCommessa);
    }
    // A revenue account that the test at level 99 on the head date rejects is cleared, yet the
    // method still returns true.
    if (!conti.IdContoRicavo.isEmpty() &&
        !masters.accounts().testConto(QStringLiteral("SC"), conti.IdContoRicavo, 99, data).accepted)
        conti.IdContoRicavo.clear();
    return true;
}

// Overwrites all four row columns, with empty strings too, and leaves the row untouched when the
// calculation fails.
bool TDMIVESK::VESK_ImpostaContiRigoDoc(int tipoDocumento, const QVariantMap& testa, QVariantMap& riga) {
    ContiRigo conti;
    if (!VESK_CalcolaContiRigo(tipoDocumento, testa, riga, conti))
        return false;
    riga.insert(QStringLiteral("IdContoRicavo"), conti.IdContoRicavo);
    riga.insert(QStringLiteral("IdContoCCR"), conti.IdContoCCR);
    riga.insert(QStringLiteral("IdVoceCR"), conti.IdVoceCR);
    riga.insert(QStringLiteral("IdCommessa"), conti.IdCommessa);
    return true;
}

// A row whose revenue account exists in chart SC and is not analytic needs no check. Otherwise the
// cost centre is tested at analytic levels 1 and 3, with obbligatorio deciding whether it may be
// empty. When cost items are managed, the item is always required. Messages appear only with
// messaggi, and a bad cost centre returns false at once.
bool TDMIVESK::VESK_ControllaDatiCCR(const QVariantMap& riga, bool obbligatorio, bool messaggi) {
    Masters masters(Host::current());
    AccountingService& contab = masters.accounting();
    const QString conto = riga.value(QStringLiteral("IdContoRicavo")).toString().trimmed();
    if (!conto.isEmpty() && masters.store().exists(QStringLiteral("PianoConti"), {QStringLiteral("SC"), conto}) &&
        !contab.contoAnalitico(conto))
        return true;
    bool ok = true;
    const int livello = contab.settings().livelloAnalitica();
    if (livello == 1 || livello == 3) {
        const QString ccr = riga.value(QStringLiteral("IdContoCCR")).toString().trimmed();
        ok = contab.TestCodiceCCR(ccr, obbligatorio);
        if (!ok) {
            if (messaggi)
                KMessage(QStringLiteral("Codice centro di costo/ricavo %1 non valido").arg(ccr), MsgType::Warning);
            return false;
        }
    }
    if (contab.settings().gestioneVociCR()) {
        const QString voce = riga.value(QStringLiteral("IdVoceCR")).toString().trimmed();
        ok = contab.TestVoceCR(voce, true);
        if (!ok && messaggi)
            KMessage(QStringLiteral("Codice voce di costo/ricavo %1 non valido").arg(voce), MsgType::Warning);
    }
    return ok;
}

// Checks a public-contract reference. An empty reference, or references not being managed, passes;
// a reference that does not exist fails. An owner of "NN" fits any account, and "CL" fits any
// account for document types 10 to 13 and 899; any other owner must match the record's IdContoTp
// and IdConto. Reference status only warns, never fails.
bool TDMIVESK::VESK_CheckRiferimento(int tipoDocumento, const QString& riferimento,
                                     const QDate& dataRiferimento, const QVariantMap& record) {
    const QString rif = riferimento.trimmed();
    if (rif.isEmpty())
        return true;
    Masters masters(Host::current());
    AccountingService& contab = masters.accounting();
    if (!contab.settings().gestioneRiferimentiNAM())
        return true;
    const auto r = contab.riferimento(rif);
    if (!r) {
        KMessage(QStringLiteral("Riferimento commessa pubblica <%1> non esistente").arg(rif), MsgType::Warning);
        return false;
    }
    const auto text = [&record](const char* name) {
        return record.value(QString::fromLatin1(name)).toString().trimmed();
    };
    const QString nonValido = QStringLiteral("Riferimento commessa pubblica <%1> non valido per %2").arg(rif, QStringLiteral("cliente"));
    const QString tpRif = r->text(QStringLiteral("IdContoTp")).trimmed();
    // Example: type 11 with a reference on CL/ABC accepts a record on CL/XYZ, while type 1 with
    // the same data shows nonValido and returns false.
    const bool tipiCliente = (tipoDocumento >= 10 && tipoDocumento <= 13) || tipoDocumento == 899;
    if (tpRif != QLatin1String("NN") && !(tipiCliente && tpRif == QLatin1String("CL"))) {
        if (tpRif != text("IdContoTp") || r->text(QStringLiteral("IdConto")).trimmed() != text("IdConto")) {
            KMessage(nonValido, MsgType::Warning);
            return false;
        }
    }
    // Type 899 and kDocRiferimentoModulo never check the destination, and types 1 and 102 check it
    // only when their causal, if found, has FlRichiediDestDiversa 1. The check also needs the
    // setting to be on and a non-zero destination on the reference.
    bool controllaDestinazione = tipoDocumento != kDocRiferimentoModulo && tipoDocumento != 899;
    if (controllaDestinazione && (tipoDocumento == 1 || tipoDocumento == 102)) {
        // Delivery notes and invoices check it only when their causal asks for another site.
        const auto causale = masters.store().find(QStringLiteral("CausaliVen"), {text("IdCausale")});
        controllaDestinazione = causale && causale->integer(QStringLiteral("FlRichiediDestDiversa")) == 1;
    }
    const int destRif = r->integer(QStringLiteral("IdDestinazione"));
    if (controllaDestinazione && contab.settings().riferimentiNAMDestinazione() && destRif != 0 &&
        destRif != record.value(QStringLiteral("IdDestinazione")).toInt()) {
        KMessage(nonValido, MsgType::Warning);
        return false;
    }
    // Suspended, closed and not-yet-open references show a warning but still return true.
    switch (AccountingService::statoRiferimento(*r, dataRiferimento)) {
    case StatoRiferimento::Sospeso:
        KMessage(QStringLiteral("Attenzione riferimento commessa pubblica <%1> sospeso").arg(rif), MsgType::Warning);
        break;
    case StatoRiferimento::Chiuso:
        KMessage(QStringLiteral("Attenzione riferimento commessa pubblica <%1> chiuso").arg(rif), MsgType::Warning);
        break;
    case StatoRiferimento::NonAncoraAperto:
        KMessage(QStringLiteral("Attenzione riferimento commessa pubblica <%1> non ancora aperto").arg(rif),
                 MsgType::Warning);
        break;
    case StatoRiferimento::Aperto:
        break;
    }
    return true;
}

namespace {

// The hook that handles contracts with FlCopie 13. It is empty until setAggiuntaQuantitaContratto
// installs one.
AggiuntaQuantitaContratto& aggiuntaQuantita() {
    static AggiuntaQuantitaContratto f;
    return f;
}

Decimal decimale(const QVariantMap& m, const QString& campo) {
    return Decimal::fromVariant(m.value(campo));
}

int intero(const QVariantMap& m, const QString& campo) {
    return m.value(campo).toInt();
}

struct ValoreIndice {
    Decimal percentuale;
    QString descrizione;
};

/// The index value in force at a date: the one with the latest validity date not after it (the
/// last row entered for that date). Dates compare in the database's own form, so a value dated
/// on the very day asked is in force.
std::optional<ValoreIndice> valoreIndiceAl(Db& db, const QString& idTbRicPrezzo, const QDate& data) {
    // Among rows with the same validity date, the highest ContaRighe is taken.
    SqlQuery q(db, QStringLiteral("SELECT ValoreIndice, Descrizione FROM PAST_IndRicPrezziR "
                                  "WHERE IdTbRicPrezzo = :IdTbRicPrezzo "
                                  "AND DataValidita <= :DataRicerca "
                                  "ORDER BY DataValidita DESC, ContaRighe DESC"));
    q.bind(QStringLiteral(":IdTbRicPrezzo"), idTbRicPrezzo)
        .bind(QStringLiteral(":DataRicerca"), data)
        .exec();
    if (!q.next())
        return std::nullopt;
    return ValoreIndice{q.decimal(QStringLiteral("ValoreIndice")),
                        q.text(QStringLiteral("Descrizione"))};
}

MessaggioEmail messaggioDa(const rr_email& e) {
    MessaggioEmail m;
    m.mittenteNome = e.UserDescrSMTP;
    m.mittenteIndirizzo = e.FromAddressSMTP.trimmed();
    m.a = dividiIndirizzi(e.Address_des);
    m.cc = dividiIndirizzi(e.DestDefCC);
    m.allegati = e.Allegato.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& f : m.allegati)
        f = f.trimmed();
    m.allegati.removeAll(QString());
    m.confermaLettura = e.FlConfermaLettura;
    m.priorita = e.Priorita;
    m.testo = e.Corpo;
    return m;
}

} // namespace

// Replaces the hook for the whole process. Installing an empty function makes FlCopie 13 rows fail
// again.
void setAggiuntaQuantitaContratto(AggiuntaQuantitaContratto aggiunta) {
    aggiuntaQuantita() = std::move(aggiunta);
}

// Adds the row's quantity or net amount to the contract row's usage counter. FlCopie 1 or 3 adds
// Quantita to QtaCopieUt, 2 or 4 adds ImportoNetto to ValCopieUt, and 13 passes the quantity to
// the hook. modo 1 subtracts: a stored QtaCopieUt of 100 and Quantita 20 give 80. A missing row or
// any other FlCopie changes nothing; any Error returns false.
bool TDMIVESK::PERS_AggiornaQuantitaCopie(int modo, int kContrattiR, const QVariantMap& riga,
                                          bool /*arrotonda*/) {
    Decimal q = decimale(riga, QStringLiteral("Quantita"));
    Decimal v = decimale(riga, QStringLiteral("ImportoNetto"));
    if (modo == 1) {
        q = -q;
        v = -v;
    }
    try {
        // The row is read under a row lock so that two interventions saved at once on the same
        // bundle both count (SQLite's write transaction is already exclusive).
        const QString lock = db().dialect().isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
        SqlQuery r(db(), QStringLiteral("SELECT FlCopie, QtaCopieUt, ValCopieUt FROM PAST_ContrattiR "
                                        "WHERE KContrattiR = :k") + lock);
        r.bind(QStringLiteral(":k"), kContrattiR).exec();
        if (!r.next())
            return true;
        const int flCopie = r.integer(QStringLiteral("FlCopie"));
        QString campo;
        Decimal nuovo;
        switch (flCopie) {
        case 1:
        case 3:
            campo = QStringLiteral("QtaCopieUt");
            nuovo = r.decimal(campo) + q;
            break;
        case 2:
        case 4:
            campo = QStringLiteral("ValCopieUt");
            nuovo = r.decimal(campo) + v;
            break;
        case 13:
            if (!aggiuntaQuantita())
                throw Error(QStringLiteral("Calcolo degli importi dei contratti non disponibile"));
            aggiuntaQuantita()(db(), kContrattiR, q);
            return true;
        default:
            return true;
        }
        // campo is always one of the two column names chosen above; the value itself is bound.
        SqlQuery u(db(), QStringLiteral("UPDATE PAST_ContrattiR SET %1 = :v WHERE KContrattiR = :k")
                             .arg(campo));
        u.bind(QStringLiteral(":v"), nuovo).bind(QStringLiteral(":k"), kContrattiR).exec();
        return true;
    } catch (const Error&) {
        return false;
    }
}

// Carries an intervention's meter readings and fiscal visit onto its installation row. A missing
// row returns true with no change, and any Error returns false. All changed columns go out in a
// single UPDATE.
bool TDMIVESK::PERS_AggiornaImpianto(int /*operazione*/, const QVariantMap& testa,
                                     const QVariantMap& riga) {
    const int kImpiantiR = intero(riga, QStringLiteral("KImpiantiR"));
    const QDate dataInter = testa.value(QStringLiteral("DataInter")).toDate();
    try {
        SqlQuery r(db(), QStringLiteral("SELECT ContatoreBN_A, ContatoreBN_AD, ContatoreCO_A, "
                                        "ContatoreCO_AD, DataUltVF, AzzeramCRF_A "
                                        "FROM PAST_ImpiantiR WHERE KImpiantiR = :k"));
        r.bind(QStringLiteral(":k"), kImpiantiR).exec();
        if (!r.next())
            return true;
        QStringList assegna;
        QVariantMap valori;
        // A counter moves on only with a reading above the stored one: the stored reading and
        // its date become the previous ones.
        for (const QString& c : {QStringLiteral("ContatoreBN"), QStringLiteral("ContatoreCO")}) {
            const int letto = intero(riga, c + QStringLiteral("_A"));
            const int attuale = r.integer(c + QStringLiteral("_A"));
            // Example: stored BN_A 1500 dated D1 and a reading of 1800 give BN_P 1500, BN_PD D1,
            // BN_A 1800, and BN_AD the intervention date. A reading of 0, or one not above 1500,
            // leaves that counter alone.
            if (letto == 0 || letto <= attuale)
                continue;
            assegna << c + QStringLiteral("_P = :") + c + QStringLiteral("_P")
                    << c + QStringLiteral("_PD = :") + c + QStringLiteral("_PD")
                    << c + QStringLiteral("_A = :") + c + QStringLiteral("_A")
                    << c + QStringLiteral("_AD = :") + c + QStringLiteral("_AD");
            valori.insert(c + QStringLiteral("_P"), attuale);
            valori.insert(c + QStringLiteral("_PD"), r.value(c + QStringLiteral("_AD")));
            valori.insert(c + QStringLiteral("_A"), letto);
            valori.insert(c + QStringLiteral("_AD"), dataInter);
        }
        const QDate ultimaVisita = r.date(QStringLiteral("DataUltVF"));
        // An intervention dated before the last fiscal visit leaves all visit data untouched.
        const bool nonPiuVecchio = !ultimaVisita.isValid() || dataInter >= ultimaVisita;
        if (nonPiuVecchio && intero(riga, QStringLiteral("FlVisitaFisc")) == 1) {
            // A visit on the stored date is the same visit saved again (every save of a changed
            // intervention row comes here): its values are corrected in place, since shifting
            // again would push the real previous visit out.
            const bool nuovaVisita = !ultimaVisita.isValid() || dataInter > ultimaVisita;
            const int azzeramenti = intero(riga, QStringLiteral("AzzeramCRF_A"));
            // A reset count of 0 keeps the stored one. On a new visit, the stored count moves to
            // AzzeramCRF_P.
            if (azzeramenti != 0) {
                assegna << QStringLiteral("AzzeramCRF_A = :AzzeramCRF_A");
                valori.insert(QStringLiteral("AzzeramCRF_A"), azzeramenti);
                if (nuovaVisita) {
                    assegna << QStringLiteral("AzzeramCRF_P = :AzzeramCRF_P");
                    valori.insert(QStringLiteral("AzzeramCRF_P"),
                                  r.integer(QStringLiteral("AzzeramCRF_A")));
                }
            }
            if (nuovaVisita) {
                assegna << QStringLiteral("DataUltVF_p = :DataUltVF_p")
                        << QStringLiteral("DataUltVF = :DataUltVF");
                valori.insert(QStringLiteral("DataUltVF_p"), r.value(QStringLiteral("DataUltVF")));
                valori.insert(QStringLiteral("DataUltVF"), dataInter);
            }
        }
        if (assegna.isEmpty())
            return true;
        SqlQuery u(db(), QStringLiteral("UPDATE PAST_ImpiantiR SET ") +
                             assegna.join(QStringLiteral(", ")) +
                             QStringLiteral(" WHERE KImpiantiR = :k"));
        // Null values and empty strings are bound as a NULL typed as a date, for example a missing
        // previous visit date.
        for (auto it = valori.cbegin(); it != valori.cend(); ++it) {
            if (it.value().isNull() || (it.value().typeId() == QMetaType::QString &&
                                        it.value().toString().isEmpty()))
                u.bindNull(QStringLiteral(":") + it.key(), QMetaType::QDate);
            else
                u.bind(QStringLiteral(":") + it.key(), it.value());
        }
        u.bind(QStringLiteral(":k"), kImpiantiR).exec();
        return true;
    } catch (const Error&) {
        return false;
    }
}

// Returns zero when no index value is in force at the date.
Decimal TDMIVESK::VESK_PercentualeIstat(const QString& idTbRicPrezzo, const QDate& data) {
    const auto valore = valoreIndiceAl(db(), idTbRicPrezzo, data);
    return valore ? valore->percentuale : Decimal();
}

// Uses the index row's description when it is not blank. Otherwise it builds DsRigaIstat, a blank,
// the percentage with a decimal comma, and "%", so a percentage printed as 2.5 ends in "2,5%";
// with no row in force, the percentage is zero.
QString TDMIVESK::VESK_DescrizioneIstat(const QString& idTbRicPrezzo, const QDate& data) {
    const auto valore = valoreIndiceAl(db(), idTbRicPrezzo, data);
    if (valore && !valore->descrizione.trimmed().isEmpty())
        return valore->descrizione;
    const Decimal percentuale = valore ? valore->percentuale : Decimal();
    return VESK_CfgModulo.DsRigaIstat + QLatin1Char(' ') +
           percentuale.toString().replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char('%');
}

// Forwards to the namespace-level function of the same name.
QDate TDMIVESK::VESK_CalcolaScandenza(int unita, int periodi, int durata, const QDate& inizio) {
    return arv::VESK_CalcolaScandenza(unita, periodi, durata, inizio);
}

// Forwards to the namespace-level function of the same name.
QDate TDMIVESK::VESK_CalcolaInizio(int unita, int periodi, int durata, const QDate& fine) {
    return arv::VESK_CalcolaInizio(unita, periodi, durata, fine);
}

// Opens the popup registered under this name and returns the window host's result.
bool TDMIVESK::VESK_AproPopUpChiamate(WindowHost& main) {
    return main.openPopup(QStringLiteral("VESK_AproPopUpChiamate"));
}

// Opens the popup registered under this name and returns the window host's result.
bool TDMIVESK::VESK_AproPopUpScadenzeContratti(WindowHost& main) {
    return main.openPopup(QStringLiteral("VESK_AproPopUpScadenzeContratti"));
}

// Opens the popup registered under this name and returns the window host's result.
bool TDMIVESK::VESK_AproPopUpScadenzeGaranzieImpianti(WindowHost& main) {
    return main.openPopup(QStringLiteral("VESK_AproPopUpScadenzeGaranzieImpianti"));
}

namespace {

// The hook that updates a call from an intervention. It is empty until setAggiornamentoChiamata
// installs one.
AggiornamentoChiamata& aggiornamentoChiamata() {
    static AggiornamentoChiamata f;
    return f;
}

} // namespace

void setAggiornamentoChiamata(AggiornamentoChiamata aggiornamento) {
    aggiornamentoChiamata() = std::move(aggiornamento);
}

// With no hook installed, nothing is done and the result is true.
bool TDMIVESK::AggiornaChiamata(int modo, const QVariantMap& testaIntervento) {
    return !aggiornamentoChiamata() || aggiornamentoChiamata()(db(), modo, testaIntervento);
}

int TDMIVESK::GetNumeroRigheChiamate(int kChiamateT) {
    SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) AS n FROM PAST_ChiamateD WHERE KChiamateT = :k"));
    // COUNT(*) always returns one row, so the result of next() is not tested.
    q.bind(QStringLiteral(":k"), kChiamateT).exec().next();
    return q.integer(QStringLiteral("n"));
}

// Clears the record first, so an empty or unknown address leaves it cleared. The registry view is
// searched first, with contact 0, and then the contacts table, with destination 0 and Progressivo
// as the contact. The address must match exactly, and the first row of the first query that finds
// one wins.
void TDMIVESK::GetAnagraficaDaEmail(const QString& indirizzo, TRVESK_AnagraficaEmail& anagrafica) {
    anagrafica.Inizializza();
    if (indirizzo.isEmpty())
        return;
    for (const QString& sql :
         {QStringLiteral("SELECT IdContoTp, IdConto, IdDestinazione, EMail, "
                         "CAST(0 AS INTEGER) AS IdContatto FROM vVESK_anagrafiche "
                         "WHERE EMail = :EMail"),
          QStringLiteral("SELECT IdContoTp, IdConto, CAST(0 AS INTEGER) AS IdDestinazione, EMail, "
                         "Progressivo AS IdContatto FROM Contatti WHERE EMail = :EMail")}) {
        SqlQuery q(db(), sql);
        q.bind(QStringLiteral(":EMail"), indirizzo).exec();
        if (q.next()) {
            anagrafica.IdContoTp = q.text(QStringLiteral("IdContoTp"));
            anagrafica.IdConto = q.text(QStringLiteral("IdConto"));
            anagrafica.IdDestinazione = q.integer(QStringLiteral("IdDestinazione"));
            anagrafica.IdContatto = q.integer(QStringLiteral("IdContatto"));
            return;
        }
    }
}

// Services 0 and 2 hand the message to the desktop mail client. Service 1 sends it straight to the
// SMTP server, port, password and user taken from the record, and a failed send throws UserError
// with the sender's last error. Any other service value throws UserError.
void TDMIVESK::PERS_InvioEmail(const rr_email& email) {
    switch (email.TipoServizioEmail) {
    case 2:
        PERS_InviaEmailOutlook(email);
        return;
    case 1: {
        ServerSmtp server;
        server.host = email.HostSMTP.trimmed();
        server.porta = email.PortaSMTP;
        server.password = email.PasswordSMTP;
        applicaUtenteSmtp(server, email.UserIdSMTP, email.FromAddressSMTP);
        MessaggioEmail m = messaggioDa(email);
        // The subject is one line: line breaks and tabs of a composed text become blanks.
        QString oggetto = email.Oggetto;
        // Example: "Rapporto\r\nintervento" becomes "Rapporto  intervento", with two blanks, since
        // only the ends are trimmed.
        for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t')})
            oggetto.replace(c, QLatin1Char(' '));
        m.oggetto = oggetto.trimmed();
        SmtpSender sender(server);
        if (!sender.invia(m))
            throw UserError(QStringLiteral("Errore in invio email/fax: %1").arg(sender.ultimoErrore()));
        return;
    }
    case 0:
        // The mail-client service hands the message to the user's own client, as on a desktop
        // without a system-wide mail interface the desktop client is that client.
        PERS_InviaEmailOutlook(email);
        return;
    default:
        throw UserError(QStringLiteral("Tipo servizio email [%1] non gestito!")
                            .arg(email.TipoServizioEmail));
    }
}

// Opens the message in the user's desktop mail client, with an empty subject sent as a single
// blank and the subject otherwise passed unchanged. When the client does not open, it throws
// UserError with the client's message or a default one. A message returned alongside a successful
// opening is shown as information.
void TDMIVESK::PERS_InviaEmailOutlook(const rr_email& email) {
    MessaggioEmail m = messaggioDa(email);
    m.oggetto = email.Oggetto.isEmpty() ? QStringLiteral(" ") : email.Oggetto;
    const EsitoPostaDesktop esito = ClientePostaDesktop().apri(m);
    if (!esito.aperto) {
        throw UserError(esito.messaggio.isEmpty()
                            ? QStringLiteral("Impossibile aprire il programma di posta")
                            : esito.messaggio);
    }
    if (!esito.messaggio.isEmpty())
        KMessage(esito.messaggio, MsgType::Information);
}

} // namespace arv
