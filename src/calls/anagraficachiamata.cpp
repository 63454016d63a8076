/*
 * Fills the address lines and the note of a call's account from one row of Destinazioni,
 * ClientiProvv or Clienti, chosen by destination and customer kind. The lines are built in a fixed
 * order from named columns. Each column is read through a helper that yields an empty string when
 * the row lacks it.
 */
#include "anagraficachiamata.h"

#include "platform/sqlquery.h"

namespace arv {

void VESK_CompilaAnagrafica(Db& db, int tipoCl, const QString& idContoTp, const QString& idConto,
                            QString& note, QStringList& righe, int idDestinazione) {
    // Both outputs are cleared first, so every early return leaves them empty.
    righe.clear();
    note.clear();
    if (idConto.trimmed().isEmpty())
        return;
    // Table names are program text chosen by kind, never input.
    const QString tabella = idDestinazione != 0 ? QStringLiteral("Destinazioni")
                            : tipoCl == 1       ? QStringLiteral("ClientiProvv")
                                                : QStringLiteral("Clienti");
    // Only the table name is pasted into the text; every value is bound. With no destination, any
    // tipoCl other than 1 reads Clienti.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE IdContoTp = :tp AND IdConto = :c").arg(tabella);
    if (idDestinazione != 0)
        sql += QStringLiteral(" AND IdDestinazione = :d");
    SqlQuery q(db, sql);
    q.bind(QStringLiteral(":tp"), idContoTp.trimmed()).bind(QStringLiteral(":c"), idConto.trimmed());
    if (idDestinazione != 0)
        q.bind(QStringLiteral(":d"), idDestinazione);
    q.exec();
    // Only the first matching row is used.
    if (!q.next())
        return;
    const auto campo = [&](const char* c) {
        const QString n = QString::fromLatin1(c);
        // The lower-case name is also tried, because PostgreSQL returns folded names. A missing
        // column gives an empty string, so for example a table without Note01 leaves note empty.
        return q.record().indexOf(n) >= 0 || q.record().indexOf(n.toLower()) >= 0 ? q.text(n) : QString();
    };
    righe << campo("RagioneSociale");
    if (!campo("DatiAggiuntivi").isEmpty())
        righe << campo("DatiAggiuntivi");
    righe << campo("Indirizzo");
    // Parts are trimmed but empty ones still take a blank: "00100", "Roma" and an empty province
    // give "00100 Roma ".
    righe << QStringList{campo("IdCap").trimmed(), campo("Localita").trimmed(),
                         campo("IdProvincia").trimmed()}
                 .join(QLatin1Char(' '));
    righe << QStringLiteral(" ");
    righe << QStringLiteral("Telefono : ") + campo("Telefono1") + QStringLiteral("   Fax : ") +
                 campo("TelFax");
    if (!campo("TelCellulare").isEmpty())
        righe << QStringLiteral("Cellulare: ") + campo("TelCellulare");
    if (!campo("EMail").isEmpty())
        righe << QStringLiteral("e-mail   : ") + campo("EMail");
    note = campo("Note01");
}

} // namespace arv
