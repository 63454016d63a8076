#pragma once

#include <QJsonObject>
#include <QString>

namespace arv::cli {

/// Writes one JSON object as a line on stdout; throws Error when stdout cannot take it (a full
/// disk, a closed pipe), and again for every later line.
void printJson(const QJsonObject& object);
/// Writes the report of something already done and kept (a user added): when stdout cannot
/// take it, the reason goes to stderr and the command still succeeds, so that a job that
/// retries on failure does not do it twice. False when the report was lost.
bool printReport(const QJsonObject& object, const QString& done);
/// Writes a human error line on stderr ("vesk: text").
void complain(const QString& text);
/// Flushes stdout; the reason when it or an earlier line could not be written, empty when all
/// went out.
QString outputFailure();

} // namespace arv::cli
