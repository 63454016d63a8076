/*
 * Writes JSON result lines to stdout and human error lines to stderr, and keeps the first stdout
 * write failure in one shared string. Once that string is set, printJson refuses every later line
 * and outputFailure returns the saved reason. printReport is the one place that clears it, after
 * dropping whatever is still buffered, so the command can still succeed.
 */
#include "output.h"

#include "platform/error.h"

#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdio_ext.h>

namespace arv::cli {

namespace {

// Empty until a write to stdout fails. A function-local static, so every caller in the process
// sees the same text.
QString& failure() {
    static QString text;
    return text;
}

QString failureText(int error) {
    return QStringLiteral("impossibile scrivere i risultati sull'uscita standard: %1")
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

void printJson(const QJsonObject& object) {
    if (!failure().isEmpty())
        throw Error(failure());
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    errno = 0;
    // Compares the byte count written with the line size, then flushes at once, so a full disk or
    // a closed pipe shows up on this very line.
    if (std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout) !=
            static_cast<size_t>(line.size()) ||
        std::fflush(stdout) != 0) {
        // Uses EIO when the failing call left errno at zero, so the text always names a reason.
        failure() = failureText(errno != 0 ? errno : EIO);
        throw Error(failure());
    }
}

bool printReport(const QJsonObject& object, const QString& done) {
    try {
        printJson(object);
        return true;
    } catch (const Error& e) {
        complain(QStringLiteral("%1; %2").arg(done, e.text()));
        // What stayed in the buffer is dropped: the report is lost, not the command's work.
        __fpurge(stdout);
        std::clearerr(stdout);
        failure().clear();
        return false;
    }
}

void complain(const QString& text) {
    const QByteArray line = QStringLiteral("vesk: %1\n").arg(text).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

QString outputFailure() {
    errno = 0;
    if (failure().isEmpty() && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        failure() = failureText(errno != 0 ? errno : EIO);
    return failure();
}

} // namespace arv::cli
