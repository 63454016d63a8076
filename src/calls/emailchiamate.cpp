/*
 * Builds and sends the mails for a call. InviaEMailCliTec reads the call head, builds the
 * account's address block and mail address, and gets the subject and body from VESK_CorpoEmail. It
 * then mails the technicians through VESK_InvioEmail and the customer through VESK_InvioEmailCli,
 * as the module settings FlEmailTec and FlEmailCli decide. Both senders start from an rr_email
 * filled with the module's SMTP settings and hand it to DMIVESK().PERS_InvioEmail. A missing
 * address or setting shows a warning, sends nothing and still returns true. An Error or
 * SilentAbort thrown while sending is caught for each mail separately, so a failed technician mail
 * does not stop the customer mail.
 */
#include "emailchiamate.h"

#include "anagraficachiamata.h"
#include "chiamaterepository.h"

#include "core/configurazione.h"
#include "core/dmivesk.h"
#include "core/modulo.h"
#include "host/company.h"
#include "host/host.h"
#include "host/kmessage.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

// Binds every named value, runs the query and returns the first column of the first row, trimmed.
// An empty result is the same empty string as an empty column.
QString valore(Db& db, const QString& sql, const QVariantMap& valori) {
    SqlQuery q(db, sql);
    for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// The technician's description. It is empty for a blank or unknown id, so the label lines built
// with `riga` drop out.
QString nomeTecnico(Db& db, const QString& id) {
    return valore(db, QStringLiteral("SELECT DsTecnico FROM PAST_Tecnici WHERE IdTecnico = :t"),
                  {{QStringLiteral(":t"), id.trimmed()}});
}

// An invalid or null date gives an empty string, not a placeholder.
QString data(const QVariant& v) {
    return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// The host and user id must be non-blank after trimming. The password is not trimmed, so a
// password made only of spaces counts as set.
bool smtpConfigurato() {
    return !VESK_CfgModulo.Host.trimmed().isEmpty() && !VESK_CfgModulo.UserId.trimmed().isEmpty() &&
           !VESK_CfgModulo.UserPassWord.isEmpty();
}

// Holds only the module-wide SMTP part; callers add the sender, recipients, texts and service
// type. A port of 0 or less falls back to 25, and read confirmation is on only when the flag is
// exactly 1.
rr_email emailModulo() {
    rr_email e;
    e.HostSMTP = VESK_CfgModulo.Host;
    e.PortaSMTP = VESK_CfgModulo.PortaSMTP > 0 ? VESK_CfgModulo.PortaSMTP : 25;
    e.UserIdSMTP = VESK_CfgModulo.UserId;
    e.PasswordSMTP = VESK_CfgModulo.UserPassWord;
    e.UserDescrSMTP = VESK_CfgModulo.UserDescrSMTP;
    e.FlConfermaLettura = VESK_CfgModulo.FlConfermaLettura == 1;
    return e;
}

/// A ";"-separated list without empty entries (a trailing ";" names nobody).
QString elenco(const QString& testo) {
    // SkipEmptyParts drops only the "" pieces, so blank pieces such as " " are removed by the trim
    // check. For example, "a; ;b;" becomes "a; b".
    QStringList out;
    for (const QString& a : testo.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!a.trimmed().isEmpty())
            out << a.trimmed();
    return out.join(QStringLiteral("; "));
}

} // namespace

QString VESK_RecuperaEmailAnagrafica(Db& db, int tipoCl, const QString& idContoTp,
                                     const QString& idConto, int idContatto, int idDestinazione) {
    // Without an account code no query runs.
    if (idConto.trimmed().isEmpty())
        return {};
    const QVariantMap conto{{QStringLiteral(":tp"), idContoTp.trimmed()},
                            {QStringLiteral(":c"), idConto.trimmed()}};
    // A tipoCl of 1 skips destinations and contacts. Once a destination or contact is chosen, its
    // address is returned as it is, even when empty, with no fallback to the account.
    if (tipoCl != 1 && idDestinazione > 0) {
        QVariantMap v = conto;
        v.insert(QStringLiteral(":d"), idDestinazione);
        return valore(db, QStringLiteral("SELECT EMail FROM Destinazioni WHERE IdContoTp = :tp "
                                         "AND IdConto = :c AND IdDestinazione = :d"),
                      v);
    }
    if (tipoCl != 1 && idContatto > 0) {
        QVariantMap v = conto;
        v.insert(QStringLiteral(":k"), idContatto);
        return valore(db, QStringLiteral("SELECT EMail FROM Contatti WHERE IdContoTp = :tp "
                                         "AND IdConto = :c AND Progressivo = :k"),
                      v);
    }
    // The table name comes from one of two literals; only the codes are bound.
    return valore(db,
                  QStringLiteral("SELECT EMail FROM %1 WHERE IdContoTp = :tp AND IdConto = :c")
                      .arg(tipoCl == 1 ? QStringLiteral("ClientiProvv") : QStringLiteral("Clienti")),
                  conto);
}

TestoEmailChiamata VESK_CorpoEmail(Db& db, int modo, const QVariantMap& c,
                                   const QStringList& anagrafica, const QString& indirizzoCliente) {
    const QString separatore(68, QLatin1Char('-'));
    // Everything before the first "@", or the whole address when it has none. A blank address
    // leaves the subject without a prefix.
    const QString prefisso = indirizzoCliente.section(QLatin1Char('@'), 0, 0).trimmed();
    const QString inizio = prefisso.isEmpty() ? QString() : prefisso + QStringLiteral(" - ");
    const QString testa = QStringLiteral("Chiamata n° %1 del %2 ora: %3")
                              .arg(c.value(QStringLiteral("IdChiamata")).toInt())
                              .arg(data(c.value(QStringLiteral("Data"))),
                                   c.value(QStringLiteral("OraInizio")).toString());
    TestoEmailChiamata t;
    // The closing subject puts "** CHIUSURA ** " between the customer prefix and the call heading.
    t.oggetto = inizio + (modo == 1 ? QStringLiteral("** CHIUSURA ** ") : QString()) + testa;
    QStringList r;
    // Adds a line only when the value is not blank. The value itself is added untrimmed, after its
    // label.
    const auto riga = [&](const QString& etichetta, const QString& v) {
        if (!v.trimmed().isEmpty())
            r << etichetta + v;
    };
    r << Host::current().company().name() << separatore;
    r << anagrafica << separatore;
    riga(QStringLiteral("Richiedente   : "), c.value(QStringLiteral("RifCliente")).toString());
    r << separatore;
    r << QStringLiteral("Data Chiamata : ") + data(c.value(QStringLiteral("Data"))) +
             QStringLiteral(" ora: ") + c.value(QStringLiteral("OraInizio")).toString();
    r << QStringLiteral("Chiamata nr.  : ") + c.value(QStringLiteral("IdChiamata")).toString();
    riga(QStringLiteral("Oggetto       : "), c.value(QStringLiteral("DsOggetto1")).toString());
    // The second object line goes under the first, and only when there is one.
    riga(QString(16, QLatin1Char(' ')), c.value(QStringLiteral("DsOggetto2")).toString());
    // The call notes get no label.
    riga(QString(), c.value(QStringLiteral("NoteChiamata")).toString());
    r << separatore;
    // Only `modo` 1 gives the closing text; any other value gives the opening text.
    if (modo == 1) {
        r << QStringLiteral("Attività Eseguita : ");
        // The movements come in date, time, then key order, so the last row read is the latest
        // movement.
        SqlQuery m(db, QStringLiteral("SELECT DataMov, NoteInt, IdTecnico, IdTecnicoIno FROM PAST_ChiamateD "
                                      "WHERE KChiamateT = :k ORDER BY DataMov, OraMov, KChiamateD"));
        m.bind(QStringLiteral(":k"), c.value(QStringLiteral("KChiamateT")).toInt()).exec();
        // Starts as the head's technician and becomes the IdTecnico of each movement in turn. The
        // closing "Operatore" is therefore the technician of the last movement, or the head's
        // technician when there are no movements.
        QString ultimo = c.value(QStringLiteral("IdTecnico")).toString();
        while (m.next()) {
            r << QStringLiteral("Intervento Del ") + data(m.date(QStringLiteral("DataMov")));
            riga(QString(), m.text(QStringLiteral("NoteInt")));
            r << QString(16, QLatin1Char('-'));
            const QString inoltro = m.text(QStringLiteral("IdTecnicoIno")).trimmed();
            // A movement forwarded to another technician shows that technician; otherwise it shows
            // the movement's own.
            r << QStringLiteral("Tecnico       : ") +
                     nomeTecnico(db, inoltro.isEmpty() ? m.text(QStringLiteral("IdTecnico")) : inoltro);
            r << QString(68, QLatin1Char('='));
            ultimo = m.text(QStringLiteral("IdTecnico"));
        }
        r << separatore;
        r << QStringLiteral("Chiusura chiamata alle ore : ") + c.value(QStringLiteral("OraChi")).toString() +
                 QStringLiteral(" del : ") + data(c.value(QStringLiteral("DataChi")));
        r << separatore;
        r << QStringLiteral("Operatore     : ") + nomeTecnico(db, ultimo);
    } else {
        // In the opening text the deadline line needs a valid DataScad. The expected date needs
        // both FlPrenIntervento 1 and a valid DataPrev.
        riga(QStringLiteral("Tecnico       : "), nomeTecnico(db, c.value(QStringLiteral("IdTecnicoAtt")).toString()));
        if (c.value(QStringLiteral("DataScad")).toDate().isValid())
            r << QStringLiteral("Scadenza      : da evadere entro le ore : ") +
                     c.value(QStringLiteral("OraFine")).toString() + QStringLiteral(" del : ") +
                     data(c.value(QStringLiteral("DataScad")));
        if (c.value(QStringLiteral("FlPrenIntervento")).toInt() == 1 &&
            c.value(QStringLiteral("DataPrev")).toDate().isValid())
            r << QStringLiteral("Data Prevista : Intervento previsto per il : ") +
                     data(c.value(QStringLiteral("DataPrev")));
        riga(QStringLiteral("Operatore     : "), nomeTecnico(db, c.value(QStringLiteral("IdTecnicoRic")).toString()));
    }
    t.corpo = r.join(QLatin1Char('\n'));
    return t;
}

// With FlEmailTec 0, technician mails are switched off and nothing is read.
bool VESK_InvioEmail(Db& db, const QString& tecnicoMittente, const QString& tecnicoDestinatario,
                     const QString& gruppo, const QString& corpo, const QString& oggetto) {
    if (VESK_CfgModulo.FlEmailTec == 0)
        return true;
    SqlQuery t(db, QStringLiteral("SELECT DsTecnico, EMail, FlRicEmail FROM PAST_Tecnici WHERE IdTecnico = :t"));
    t.bind(QStringLiteral(":t"), tecnicoMittente.trimmed()).exec();
    QString mittente;
    QString nome;
    if (t.next()) {
        // Only the first of the sender's ";"-separated addresses is used. The sender name is the
        // technician's description, and it stays empty when the module's DefEmail is used instead.
        mittente = t.text(QStringLiteral("EMail")).section(QLatin1Char(';'), 0, 0).trimmed();
        nome = t.text(QStringLiteral("DsTecnico"));
    }
    // The statement is reused for the recipient with a new binding, so its previous result is
    // released first.
    t.finish();
    if (mittente.isEmpty())
        mittente = VESK_CfgModulo.DefEmail.trimmed();
    if (mittente.isEmpty()) {
        KMessage(QStringLiteral("Indirizzo email mittente non specificato"), MsgType::Warning);
        return true;
    }
    QStringList destinatari;
    // A named technician takes precedence over the group. If that technician does not receive
    // mails, nobody gets the mail and the group is not tried.
    if (!tecnicoDestinatario.trimmed().isEmpty()) {
        t.bind(QStringLiteral(":t"), tecnicoDestinatario.trimmed()).exec();
        if (t.next() && t.integer(QStringLiteral("FlRicEmail")) == 1)
            destinatari << elenco(t.text(QStringLiteral("EMail")));
        t.finish();
    } else if (!gruppo.trimmed().isEmpty()) {
        // Each technician of the group who receives mails adds a normalized list of addresses.
        SqlQuery g(db, QStringLiteral("SELECT EMail FROM PAST_Tecnici WHERE IdGruppo = :g AND FlRicEmail = 1 "
                                      "ORDER BY IdTecnico"));
        g.bind(QStringLiteral(":g"), gruppo.trimmed()).exec();
        while (g.next())
            if (!g.text(QStringLiteral("EMail")).trimmed().isEmpty())
                destinatari << elenco(g.text(QStringLiteral("EMail")));
    }
    // An address list that `elenco` reduced to nothing, such as ";;", leaves an empty entry here.
    destinatari.removeAll(QString());
    if (destinatari.isEmpty()) {
        KMessage(QStringLiteral("Indirizzo email destinatario non specificato"), MsgType::Warning);
        return true;
    }
    // The SMTP settings are checked only for FlEmailTec 1. The flag's value itself becomes
    // TipoServizioEmail.
    if (VESK_CfgModulo.FlEmailTec == 1 && !smtpConfigurato()) {
        KMessage(QStringLiteral("Paramentri SMTP non configurati !"), MsgType::Warning);
        return true;
    }
    rr_email e = emailModulo();
    e.TipoServizioEmail = static_cast<qint16>(VESK_CfgModulo.FlEmailTec);
    e.FromAddressSMTP = mittente;
    // Replaces the module's UserDescrSMTP set by `emailModulo`.
    e.UserDescrSMTP = nome;
    e.Address_des = destinatari.join(QStringLiteral("; "));
    e.Oggetto = oggetto;
    e.Corpo = corpo;
    e.FlEmailInt = 0;
    DMIVESK().PERS_InvioEmail(e);
    // True in every case, so callers cannot tell whether a mail was sent.
    return true;
}

bool VESK_InvioEmailCli(Db& db, const QString& destinatari, const QString& oggetto,
                        const QString& corpo, const QString& copia) {
    (void)db;
    // Customer mails always come from the module's DefEmail.
    const QString mittente = VESK_CfgModulo.DefEmail.trimmed();
    if (mittente.isEmpty()) {
        KMessage(QStringLiteral("Indirizzo mittente non specificato"), MsgType::Warning);
        return true;
    }
    if (elenco(destinatari).isEmpty()) {
        KMessage(QStringLiteral("Indirizzo destinatario non specificato"), MsgType::Warning);
        return true;
    }
    // FlEmailCli 4 skips the SMTP check. In the next step, 1 to 3 select service 1 and any other
    // value selects service 2.
    if (VESK_CfgModulo.FlEmailCli != 4 && !smtpConfigurato()) {
        KMessage(QStringLiteral("Paramentri SMTP non configurati !"), MsgType::Warning);
        return true;
    }
    rr_email e = emailModulo();
    e.TipoServizioEmail = VESK_CfgModulo.FlEmailCli >= 1 && VESK_CfgModulo.FlEmailCli <= 3 ? 1 : 2;
    e.FromAddressSMTP = mittente;
    e.UserDescrSMTP = Host::current().company().name();
    // The recipient and copy lists are normalized the same way, with blank entries dropped.
    e.Address_des = elenco(destinatari);
    e.DestDefCC = elenco(copia);
    e.Oggetto = oggetto;
    e.Corpo = corpo;
    e.FlEmailInt = 1;
    DMIVESK().PERS_InvioEmail(e);
    return true;
}

void InviaEMailCliTec(Db& db, int kChiamateT, int modo, DestinatariEmailChiamata destinatari,
                      const ModificaEmail& modifica) {
    const std::optional<QVariantMap> c = leggiTestaChiamata(db, kChiamateT);
    // A call whose head cannot be read sends nothing and shows nothing.
    if (!c)
        return;
    const int tipoCl = c->value(QStringLiteral("TipoCl")).toInt();
    const QString tp = c->value(QStringLiteral("IdContoTp")).toString();
    const QString conto = c->value(QStringLiteral("IdConto")).toString();
    const int dest = c->value(QStringLiteral("IdDestinazione")).toInt();
    QStringList anagrafica;
    QString note;
    VESK_CompilaAnagrafica(db, tipoCl, tp, conto, note, anagrafica, dest);
    const QString indirizzo = VESK_RecuperaEmailAnagrafica(
        db, tipoCl, tp, conto, c->value(QStringLiteral("IdContatto")).toInt(), dest);
    const TestoEmailChiamata testo = VESK_CorpoEmail(db, modo, *c, anagrafica, indirizzo);
    const auto invia = [](const std::function<void()>& f) {
        // The call is saved already: a mail that fails only says so.
        try {
            f();
        } catch (const SilentAbort&) {
        } catch (const Error&) {
            // A SilentAbort passes without a message.
            KMessage(QStringLiteral("Errore durante invio e-mail!"), MsgType::Error);
        }
    };
    const int tec = VESK_CfgModulo.FlEmailTec;
    // Technicians are mailed unless only the customer is wanted. FlEmailTec 1 sends at once, 2
    // asks first, and other values send nothing. The mail goes from the call's receiving
    // technician to its technician, or to its group when it has none.
    if (destinatari != DestinatariEmailChiamata::Cliente &&
        (tec == 1 || (tec == 2 && KMessage(QStringLiteral("Conferma invio email al tecnico ?"),
                                           MsgType::Confirmation, MsgButtons::YesNo) == mrYes)))
        invia([&] {
            VESK_InvioEmail(db, c->value(QStringLiteral("IdTecnicoRic")).toString(),
                            c->value(QStringLiteral("IdTecnico")).toString(),
                            c->value(QStringLiteral("IdGruppo")).toString(), testo.corpo, testo.oggetto);
        });
    const int cli = VESK_CfgModulo.FlEmailCli;
    // The customer part is skipped for technician-only sends and for FlEmailCli outside 1 to 4.
    if (destinatari == DestinatariEmailChiamata::Tecnici || cli < 1 || cli > 4)
        return;
    // FlEmailCli 1 sends without asking; 2 to 4 need a "Yes".
    if (cli >= 2 && KMessage(QStringLiteral("Conferma invio email a cliente ?"), MsgType::Confirmation,
                             MsgButtons::YesNo) != mrYes)
        return;
    EmailDaModificare e{indirizzo, VESK_CfgModulo.DestDefCC, testo.oggetto, testo.corpo};
    // The destination's own copy list replaces the configured one.
    const QString ccDestinazione =
        valore(db, QStringLiteral("SELECT EmailCC FROM PAST_DatiCliDes WHERE IdContoTp = :tp "
                                  "AND IdConto = :c AND IdDestinazione = :d"),
               {{QStringLiteral(":tp"), tp}, {QStringLiteral(":c"), conto}, {QStringLiteral(":d"), dest}});
    if (!ccDestinazione.isEmpty())
        e.copia = ccDestinazione;
    // The recipient is checked after any editing, so an address added in the dialog is enough.
    // `db` is captured by reference, and `invia` by copy.
    const InvioEmailModificata inviaCliente = [&db, invia](const EmailDaModificare& m) {
        if (elenco(m.destinatario).isEmpty()) {
            KMessage(QStringLiteral("Nessun indirizzo email per il cliente specificato !"),
                     MsgType::Warning);
            return;
        }
        invia([&] { VESK_InvioEmailCli(db, m.destinatario, m.oggetto, m.corpo, m.copia); });
    };
    // FlEmailCli 3 with no `modifica` supplied sends the text unedited.
    if (cli == 3 && modifica)
        modifica(e, inviaCliente);
    else
        inviaCliente(e);
}

} // namespace arv
