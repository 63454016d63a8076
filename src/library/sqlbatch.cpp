/*
 * Prepares script batches for the engine they run on. PostgreSQL receives a whole batch in one
 * exec. SQLite receives it split into single statements by splitSqliteStatements, and each ADD
 * COLUMN IF NOT EXISTS is either rewritten to a plain ADD COLUMN or skipped when the column is
 * already there. onlyComments decides which split pieces are dropped.
 */
#include "sqlbatch.h"

#include "platform/error.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace arv {

namespace {

/// True when the text holds nothing but blanks and comments.
bool onlyComments(const QString& text) {
    static const QRegularExpression comments(
        QStringLiteral("(--[^\\n]*)|(/\\*.*?\\*/)"),
        QRegularExpression::DotMatchesEverythingOption);
    QString rest = text;
    rest.remove(comments);
    rest.remove(QLatin1Char(';'));
    return rest.trimmed().isEmpty();
}

} // namespace

QStringList splitSqliteStatements(const QString& batch) {
    QStringList out;
    QString current;
    for (const QChar c : batch) {
        current += c;
        // Every semicolon is a candidate end, and sqlite3_complete confirms it. In "CREATE TRIGGER
        // t ... BEGIN UPDATE x SET a = 1; END;" the text is still incomplete at the first
        // semicolon, so the trigger stays in one piece until the second.
        if (c == QLatin1Char(';') && sqlite3_complete(current.toUtf8().constData())) {
            if (!onlyComments(current))
                out << current.trimmed();
            current.clear();
        }
    }
    // Text after the last complete statement, such as a final statement with no semicolon, is
    // still returned.
    if (!onlyComments(current))
        out << current.trimmed();
    return out;
}

void runSqlBatch(Db& db, const QString& batch) {
    // PostgreSQL receives the whole batch as one exec, without splitting or rewriting.
    if (!db.dialect().isSqlite()) {
        db.exec(batch);
        return;
    }
    static const QRegularExpression addColumn(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+ADD\\s+(COLUMN\\s+)?"
                       "IF\\s+NOT\\s+EXISTS\\s+([A-Za-z_][A-Za-z0-9_]*)\\s"),
        QRegularExpression::CaseInsensitiveOption);
    for (QString statement : splitSqliteStatements(batch)) {
        // Leading comment lines would hide the statement's first word from the pattern.
        static const QRegularExpression leadingComments(QStringLiteral("^(\\s*--[^\\n]*\\n)+"));
        statement.remove(leadingComments);
        const auto m = addColumn.match(statement);
        if (m.hasMatch()) {
            if (db.columnExists(m.captured(1), m.captured(3)))
                continue;
            // Example: "ALTER TABLE Clienti ADD IF NOT EXISTS Note TEXT" captures Clienti and
            // Note. If the column is missing, the matched prefix becomes "ALTER TABLE Clienti ADD
            // COLUMN Note " and the rest, "TEXT", is kept as it was.
            statement.replace(m.capturedStart(0), m.capturedLength(0),
                              QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 ")
                                  .arg(m.captured(1), m.captured(3)));
        }
        db.exec(statement);
    }
}

} // namespace arv
