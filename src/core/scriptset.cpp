#include "scriptset.h"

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
        if (existing.exists()) {
            if (readAll(target) == shipped)
                continue;
            if (existing.lastModified() >= QFileInfo(shippedPath).lastModified())
                continue;
        }
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(shipped) != shipped.size() ||
            !out.flush()) {
            throw UserError(QStringLiteral("Impossibile scrivere lo script %1").arg(target));
        }
        written << name;
    }
    return written;
}

QList<QPair<QString, QStringList>> ScriptSet::tables() {
    QList<QPair<QString, QStringList>> out;
    const QString text = QString::fromUtf8(readAll(QStringLiteral(":/dbscripts/tables.txt")));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        out.append({line.left(colon).trimmed(),
                    line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
    }
    return out;
}

} // namespace arv
