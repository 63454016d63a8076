/*
 * Checks files on disk before the program relies on them: whether a file may be loaded with the
 * user's rights, which network file system a path lives on, and how to write a file so readers
 * never see it half done. The atomic write creates a hidden temporary beside the target, sets its
 * mode, writes and syncs it, then moves it into place with rename() when replacing or link() when
 * not, and finally syncs the folder. Every failure after the temporary exists removes it before
 * UserError is thrown.
 */
#include "fileguard.h"

#include "platform/error.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace arv {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Only read and write bits are carried over, so a written file never gets execute bits; e.g.
// ReadOwner|WriteOwner becomes 0600.
mode_t modeOf(QFileDevice::Permissions p) {
    mode_t m = 0;
    if (p.testFlag(QFileDevice::ReadOwner))
        m |= S_IRUSR;
    if (p.testFlag(QFileDevice::WriteOwner))
        m |= S_IWUSR;
    if (p.testFlag(QFileDevice::ReadGroup))
        m |= S_IRGRP;
    if (p.testFlag(QFileDevice::WriteGroup))
        m |= S_IWGRP;
    if (p.testFlag(QFileDevice::ReadOther))
        m |= S_IROTH;
    if (p.testFlag(QFileDevice::WriteOther))
        m |= S_IWOTH;
    return m;
}

/// Makes a rename or link in `folder` survive a crash.
void syncFolder(const QString& folder) {
    // Failing to open or sync the folder is not reported, since the file itself is already in
    // place by then.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString unsafeFileReason(const QFileInfo& info) {
    if (!info.isFile())
        return QStringLiteral("non è un file regolare");
    // Root counts as an acceptable owner as well as the running user; any other owner is refused
    // by name.
    const uint owner = info.ownerId();
    if (owner != static_cast<uint>(::getuid()) && owner != 0)
        return QStringLiteral("il file appartiene a un altro utente (%1)").arg(info.owner());
    const QFile::Permissions p = info.permissions();
    if (p.testFlag(QFile::WriteGroup) || p.testFlag(QFile::WriteOther))
        return QStringLiteral("il file è scrivibile dal gruppo o da altri utenti "
                              "(togliere il permesso con chmod go-w)");
    return {};
}

QString networkFileSystemName(unsigned long fsType) {
    switch (fsType) {
    case 0x6969UL:
        return QStringLiteral("NFS");
    case 0x517BUL:
        return QStringLiteral("SMB");
    case 0xFF534D42UL:
        return QStringLiteral("CIFS");
    case 0xFE534D42UL:
        return QStringLiteral("SMB2");
    default:
        return {};
    }
}

QString networkFileSystemOf(const QString& path) {
    // A value that is not valid hex parses as 0, which names no network file system, so the path
    // counts as local; a failing statfs below also counts as local.
    const QByteArray forced = qgetenv("ARV_TEST_FS_TYPE");
    if (!forced.isEmpty())
        return networkFileSystemName(forced.toULong(nullptr, 16));
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // A file or folder about to be created: its nearest existing parent decides.
    while (!info.exists() && !info.isRoot())
        info = QFileInfo(info.absolutePath());
    struct statfs fs {};
    if (::statfs(QFile::encodeName(info.absoluteFilePath()).constData(), &fs) != 0)
        return {};
    return networkFileSystemName(static_cast<unsigned long>(fs.f_type));
}

bool writeFileAtomically(const QString& path, const QByteArray& data,
                         QFileDevice::Permissions permissions, bool replace) {
    const QString target = QFileInfo(path).absoluteFilePath();
    if (!replace && QFileInfo::exists(target))
        return false;
    const QString folder = QFileInfo(target).absolutePath();
    const auto fail = [&](int error) {
        return UserError(QStringLiteral("Impossibile scrivere il file %1: %2")
                             .arg(target, systemError(error)));
    };
    // The temporary sits in the target's folder so rename() and link() stay on one file system;
    // e.g. /data/key.bin gets /data/.key.bin.XXXXXX, whose last six letters mkstemp replaces.
    QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.") +
                                        QFileInfo(target).fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw fail(errno);
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temp.constData());
        return fail(error);
    };
    // The mode is set before any byte is written: a key is never readable by others, not
    // even for an instant, whatever the umask.
    if (::fchmod(fd, modeOf(permissions)) != 0)
        throw abandon(errno);
    // write() may store fewer bytes than asked, so the loop resumes at the offset reached; EINTR
    // retries, and a zero return counts as EIO so the loop cannot spin. Empty data leaves an empty
    // file.
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw abandon(n < 0 ? errno : EIO);
        done += n;
    }
    if (::fsync(fd) != 0)
        throw abandon(errno);
    // After close() the descriptor is released whether or not it failed, so abandon(), which
    // closes again, is not used here.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        throw fail(error);
    }
    const QByteArray finalName = QFile::encodeName(target);
    if (replace) {
        if (::rename(temp.constData(), finalName.constData()) != 0) {
            const int error = errno;
            ::unlink(temp.constData());
            throw fail(error);
        }
    } else {
        // link() never replaces: a file another program put there meanwhile is kept.
        const int linked = ::link(temp.constData(), finalName.constData());
        // errno is read before unlink() can change it; the temporary name is removed either way,
        // since on success the target holds its own link to the data.
        const int error = errno;
        ::unlink(temp.constData());
        if (linked != 0) {
            if (error == EEXIST)
                return false;
            throw fail(error);
        }
    }
    syncFolder(folder);
    return true;
}

} // namespace arv
