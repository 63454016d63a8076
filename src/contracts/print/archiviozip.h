#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace arv {

/// The entries of a zip archive (a .docx is one), in their order: name and contents.
using VociZip = QList<QPair<QString, QByteArray>>;

/// Reads every entry of a zip archive (stored or deflated, without ZIP64), each checked against
/// its CRC. Throws Error naming the file when it is not a zip archive or is damaged, and
/// UserError naming it for an entry whose name leaves the archive (absolute, ".."), entries
/// that overlap, or more than 50 MB in an entry or 100 MB in all once decompressed (checked
/// on the declared sizes before decompressing; the decompression never exceeds them).
VociZip leggiZip(const QString& percorso);
/// Writes a zip archive with the entries deflated. Throws Error naming the file.
void scriviZip(const QString& percorso, const VociZip& voci);

} // namespace arv
