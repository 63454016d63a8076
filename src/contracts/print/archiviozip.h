#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace arv {

/// The entries of a zip archive (a .docx is one), in their order: name and contents.
using VociZip = QList<QPair<QString, QByteArray>>;

/// Reads every entry of a zip archive (stored or deflated, without ZIP64), each checked against
/// its CRC. Throws Error naming the file when it is not a zip archive or is damaged.
VociZip leggiZip(const QString& percorso);
/// Writes a zip archive with the entries deflated. Throws Error naming the file.
void scriviZip(const QString& percorso, const VociZip& voci);

} // namespace arv
