#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QFileInfo>
#include <QString>

namespace arv {

/// Why a file must not be run or loaded with the user's rights (a customisation package, an
/// upgrade script), or an empty text when it may: it must be a regular file owned by the user or
/// root and not writable by group or others, so that nobody else may have written it.
QString unsafeFileReason(const QFileInfo& info);

/// The name of a network file system ("NFS", "SMB", "CIFS", "SMB2") for a statfs f_type, empty
/// for any other: SQLite's locks and WAL's shared memory do not work across machines there.
QString networkFileSystemName(unsigned long fsType);
/// The network file system `path` (or its nearest existing parent) lives on, empty when local.
/// ARV_TEST_FS_TYPE (a hexadecimal f_type) stands for the real answer in tests.
QString networkFileSystemOf(const QString& path);

/// Writes `data` to `path` through a temporary file in the same folder (written, synced, given
/// `permissions`, then renamed), so readers see the old file or the new one, never half. With
/// `replace` false an existing file is never touched: returns false and writes nothing. Throws
/// UserError naming the file when it cannot be written.
bool writeFileAtomically(const QString& path, const QByteArray& data,
                         QFileDevice::Permissions permissions, bool replace);

} // namespace arv
