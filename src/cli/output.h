#pragma once

#include <QJsonObject>
#include <QString>

namespace arv::cli {

/// Writes one JSON object as a line on stdout.
void printJson(const QJsonObject& object);
/// Writes a human error line on stderr ("vesk: text").
void complain(const QString& text);

} // namespace arv::cli
