#pragma once

#include <QJsonObject>
#include <QString>

namespace arv::cli {

/// Writes one JSON object as a line on stdout; throws Error when stdout cannot take it (a full
/// disk, a closed pipe), and again for every later line.
void printJson(const QJsonObject& object);
/// Writes a human error line on stderr ("vesk: text").
void complain(const QString& text);
/// Flushes stdout; the reason when it or an earlier line could not be written, empty when all
/// went out.
QString outputFailure();

} // namespace arv::cli
