/*
 * Reads the SQL scripts embedded as Qt resources, one resource folder per dialect, and installs
 * them into a folder on disk. files, text and install all resolve paths through resourceFolder.
 * tables parses a resource list of tables and their columns.
 */
#include "scriptset.h"

#include "host/fileguard.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace arv {

namespace {

QString resourceFolder(const Dialect& dialect) {
    return dialect.isSqlite() ? QStringLiteral(":/dbscripts/sqlite")
                              : QStringLiteral(":/dbscripts/postgresql");
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so text returns an empty string for an unknown
    // name.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

QStringList ScriptSet::files(const Dialect& dialect) {
    return QDir(resourceFolder(dialect))
        .entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
}

QString ScriptSet::text(const Dialect& dialect, const QString& file) {
    return QString::fromUtf8(readAll(QDir(resourceFolder(dialect)).filePath(file)));
}

QStringList ScriptSet::install(const Dialect& dialect, const QString& folder) {
    if (!QDir().mkpath(folder))
        throw UserError(QStringLiteral("Impossibile creare la cartella degli script: %1").arg(folder));
    QStringList written;
    const QDir source(resourceFolder(dialect));
    for (const QString& name : files(dialect)) {
        const QString shippedPath = source.filePath(name);
        const QString target = QDir(folder).filePath(name);
        const QByteArray shipped = readAll(shippedPath);
        const QFileInfo existing(target);
        // An existing file is kept in two cases: it has the shipped text and passes
        // unsafeFileReason, or its text differs and it is not older than the shipped resource.
        // Every other case is rewritten.
        if (existing.exists()) {
            // A copy of the shipped text that is not safe to run (another owner, writable by
            // others) is replaced by a safe one: its text is ours anyway.
            const bool same = readAll(target) == shipped;
            if (same && unsafeFileReason(existing).isEmpty())
                continue;
            if (!same && existing.lastModified() >= QFileInfo(shippedPath).lastModified())
                continue;
        }
        // Never half a script, and never one others may change before it runs.
        writeFileAtomically(target, shipped,
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ReadGroup | QFileDevice::ReadOther,
                            true);
        written << name;
    }
    return written;
}

QList<QPair<QString, QStringList>> ScriptSet::tables() {
    QList<QPair<QString, QStringList>> out;
    const QString text = QString::fromUtf8(readAll(QStringLiteral(":/dbscripts/tables.txt")));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Lines with no colon, or starting with one, are skipped. Example: "clienti: id nome"
        // gives ("clienti", ["id", "nome"]).
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        out.append({line.left(colon).trimmed(),
                    line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
    }
    return out;
}

} // namespace arv
