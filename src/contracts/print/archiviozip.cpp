// Zip archives through zlib alone. The zip libraries at hand cannot share a process: the one
// the list export uses and a Qt zip library both export the same minizip function names with
// different arguments, and the program crashed on whichever lost.
#include "archiviozip.h"

#include "platform/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <zlib.h>

namespace arv {

namespace {

// Signatures of the three zip records the code reads and writes, each stored little-endian: the
// local header before an entry's data, the central directory entry, and the end record that closes
// the archive.
constexpr quint32 kLocale = 0x04034b50;
constexpr quint32 kCentrale = 0x02014b50;
constexpr quint32 kFine = 0x06054b50;

// The Error thrown for every structural failure, whether the file is not a zip at all or is
// damaged. It names the file in the platform's separators.
Error danneggiato(const QString& percorso) {
    return Error(QStringLiteral("Il file %1 non è un archivio zip leggibile (documento Word "
                                ".docx)")
                     .arg(QDir::toNativeSeparators(percorso)));
}

// Reads an unsigned little-endian value of `n` bytes (2 or 4 here) at offset `at`, building it
// from the last byte down: bytes 0x34 0x12 with n 2 give 0x1234. The caller checks beforehand that
// the bytes lie inside `b`.
quint32 le(const QByteArray& b, qsizetype at, int n) {
    quint32 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(b.at(at + i));
    return v;
}

// Appends the low `n` bytes of `v`, least significant first, which is the byte order of every zip
// field. Any bits above `n` bytes are dropped.
void metti(QByteArray& b, quint32 v, int n) {
    for (int i = 0; i < n; ++i) {
        b.append(static_cast<char>(v & 0xff));
        v >>= 8;
    }
}

// CRC-32 of the uncompressed bytes, started from zlib's initial value 0. The reader compares it
// with the stored CRC, and the writer stores it in both headers.
quint32 crc(const QByteArray& dati) {
    return static_cast<quint32>(crc32(0L, reinterpret_cast<const Bytef*>(dati.constData()),
                                      static_cast<uInt>(dati.size())));
}

// A template is a few hundred KiB of text and pictures: a file that claims more is refused
// before anything is decompressed (a small archive can declare gigabytes).
constexpr qint64 kMassimoVoce = 50LL * 1024 * 1024;
// The total limit counts the declared uncompressed sizes of all entries, so it bounds an archive
// made of many parts as a whole.
constexpr qint64 kMassimoTotale = 100LL * 1024 * 1024;

QString nomeFile(const QString& percorso) {
    return QDir::toNativeSeparators(percorso);
}

/// A name that would leave the archive's own tree when unpacked: absolute, with a drive, or
/// with a ".." step.
bool nomeNonAmmesso(const QString& nome) {
    // Empty names are refused, as are names starting with a slash or backslash and names whose
    // second character is a colon (a drive letter). All of this is checked before the name is
    // split.
    if (nome.isEmpty() || nome.startsWith(QLatin1Char('/')) || nome.startsWith(QLatin1Char('\\')) ||
        (nome.size() > 1 && nome.at(1) == QLatin1Char(':')))
        return true;
    // Backslashes become slashes first, so `a\..\b` splits like `a/../b`. Only a step that is
    // exactly ".." is refused; a step such as "..x" passes.
    const QStringList passi = QString(nome).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'));
    return passi.contains(QStringLiteral(".."));
}

// Inflates a raw deflate stream into a buffer sized to the declared size `atteso`. The negative
// window bits mean no zlib header, which is how zip stores deflated data. With a single Z_FINISH
// call, a stream that would produce more than `atteso` bytes runs out of output and never reaches
// Z_STREAM_END, so it fails. Success requires exactly `atteso` bytes out.
bool inflaGrezzo(const QByteArray& in, qsizetype atteso, QByteArray& out) {
    out.resize(atteso);
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
        return false;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&s, Z_FINISH);
    const bool ok = r == Z_STREAM_END && s.total_out == static_cast<uLong>(atteso);
    inflateEnd(&s);
    return ok;
}

// Deflates `in` as one raw stream at the default level. deflateBound sizes the output so that a
// single Z_FINISH call has room for everything, and the buffer is then cut to the bytes actually
// written. Throws Error if zlib cannot start or cannot finish.
QByteArray deflaGrezzo(const QByteArray& in) {
    z_stream s{};
    if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw Error(QStringLiteral("Compressione non disponibile"));
    QByteArray out;
    out.resize(static_cast<qsizetype>(deflateBound(&s, static_cast<uLong>(in.size()))));
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    const int r = deflate(&s, Z_FINISH);
    out.resize(static_cast<qsizetype>(s.total_out));
    deflateEnd(&s);
    if (r != Z_STREAM_END)
        throw Error(QStringLiteral("Compressione non riuscita"));
    return out;
}

} // namespace

// Reads the whole file into memory, finds the end record, then walks the central directory. For
// each entry it checks the name, the declared sizes and any overlap before touching the data, then
// decompresses the entry and verifies its CRC. Entries are returned in central-directory order.
VociZip leggiZip(const QString& percorso) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw danneggiato(percorso);
    const QByteArray b = f.readAll();
    // The end record is in the last 64 KiB (its comment at most that long).
    qsizetype fine = -1;
    // The end record takes at least 22 bytes, so the scan starts 22 bytes before the end of the
    // file and moves backwards over at most 65535 more offsets (the longest possible comment). The
    // match nearest the end wins, and a file shorter than 22 bytes skips the loop and is refused.
    for (qsizetype at = b.size() - 22; at >= 0 && at >= b.size() - 22 - 65535; --at) {
        if (le(b, at, 4) == kFine) {
            fine = at;
            break;
        }
    }
    if (fine < 0)
        throw danneggiato(percorso);
    // The entry count comes from offset 10 of the end record and the directory start from offset
    // 16. The start offset is not checked here; the bounds check on each entry below catches one
    // that lies outside the file.
    const quint32 quante = le(b, fine + 10, 2);
    qsizetype at = le(b, fine + 16, 4);
    VociZip voci;
    qint64 totale = 0;
    QList<QPair<qsizetype, qsizetype>> occupati; // each entry's bytes, local header to data end
    for (quint32 i = 0; i < quante; ++i) {
        // Each central entry has a 46-byte fixed part. A missing signature at the expected offset
        // means the count is wrong or the directory is damaged.
        if (at + 46 > b.size() || le(b, at, 4) != kCentrale)
            throw danneggiato(percorso);
        const quint32 metodo = le(b, at + 10, 2);
        const quint32 crcAtteso = le(b, at + 16, 4);
        const quint32 compressa = le(b, at + 20, 4);
        const quint32 intera = le(b, at + 24, 4);
        const quint32 lNome = le(b, at + 28, 2);
        const quint32 lExtra = le(b, at + 30, 2);
        const quint32 lNota = le(b, at + 32, 2);
        const qsizetype locale = le(b, at + 42, 4);
        // Sizes of 0xffffffff mark ZIP64 fields, which this reader does not handle, so such
        // archives are refused. The entry's name must also fit inside the file.
        if (at + 46 + lNome > b.size() || compressa == 0xffffffffu || intera == 0xffffffffu)
            throw danneggiato(percorso);
        // Names are decoded as UTF-8 regardless of what the entry's flags say.
        const QString nome = QString::fromUtf8(b.mid(at + 46, lNome));
        if (nomeNonAmmesso(nome))
            throw UserError(QStringLiteral("Il file %1 contiene una voce con un nome non "
                                           "ammesso (percorso assoluto o \"..\"): %2")
                                .arg(nomeFile(percorso), nome));
        // The running total adds each declared size before checking the limits. For example, three
        // entries of 40 MB each pass the per-entry limit, but the third brings the total to 120 MB
        // and is refused, before anything has been decompressed.
        totale += intera;
        if (intera > kMassimoVoce || totale > kMassimoTotale)
            throw UserError(QStringLiteral("Il file %1 è troppo grande una volta decompresso "
                                           "(al massimo 50 MB per voce e 100 MB in tutto)")
                                .arg(nomeFile(percorso)));
        // Advances to the next central entry, past this one's name, extra field and comment. This
        // happens before the current entry's data is read.
        at += 46 + lNome + lExtra + lNota;
        // The local header has a 30-byte fixed part. Its own name and extra lengths (at offsets 26
        // and 28) can differ from the central ones, so the data start is computed from the local
        // values.
        if (locale + 30 > b.size() || le(b, locale, 4) != kLocale)
            throw danneggiato(percorso);
        const qsizetype dati = locale + 30 + le(b, locale + 26, 2) + le(b, locale + 28, 2);
        if (dati + compressa > b.size())
            throw danneggiato(percorso);
        // Entries that share bytes make a small file unpack into much more than it holds.
        for (const auto& [da, a] : std::as_const(occupati))
            if (locale < a && da < dati + qsizetype(compressa))
                throw UserError(QStringLiteral("Il file %1 contiene voci sovrapposte: non è un "
                                               "documento Word valido")
                                    .arg(nomeFile(percorso)));
        // Records this entry's span, from its local header to the end of its compressed data. The
        // spans are half-open, so an entry that starts exactly where another ends is accepted.
        occupati.append({locale, dati + qsizetype(compressa)});
        const QByteArray grezzi = b.mid(dati, compressa);
        QByteArray contenuto;
        // Method 0 (stored) keeps the bytes as they are, method 8 (deflate) is inflated to exactly
        // the declared size, and any other method is refused as damaged.
        if (metodo == 0)
            contenuto = grezzi;
        else if (metodo != 8 || !inflaGrezzo(grezzi, intera, contenuto))
            throw danneggiato(percorso);
        // The CRC check also covers stored entries, whose declared uncompressed size is not
        // compared with their contents anywhere else.
        if (crc(contenuto) != crcAtteso)
            throw danneggiato(percorso);
        voci.append({nome, contenuto});
    }
    return voci;
}

// Builds the whole archive in memory. Each entry's local header and deflated data go into `out`,
// while its central entry accumulates in `centrale`; that directory is appended after the last
// entry and followed by the end record. The file is written only at the very end.
void scriviZip(const QString& percorso, const VociZip& voci) {
    const QDateTime ora = QDateTime::currentDateTime();
    const QDate d = ora.date();
    const QTime t = ora.time();
    // Every entry gets the current local time in DOS format, with the year counted from 1980 in
    // the top 7 bits and month and day below. Seconds are halved, so 14:30:07 is stored as hour
    // 14, minute 30, 3.
    const quint32 data =
        static_cast<quint32>(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    const quint32 tempo =
        static_cast<quint32>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    QByteArray out;
    QByteArray centrale;
    for (const auto& [nome, contenuto] : voci) {
        const QByteArray n = nome.toUtf8();
        const QByteArray compressa = deflaGrezzo(contenuto);
        const quint32 c = crc(contenuto);
        // Offset of this entry's local header, which is stored in its central entry so that
        // readers can find the data.
        const quint32 offset = static_cast<quint32>(out.size());
        // The fields from "version needed" through the name length are identical in the local
        // header and the central entry, so they are built once in `testa` and copied into both.
        QByteArray testa;
        metti(testa, 20, 2);     // version needed
        metti(testa, 0x0800, 2); // UTF-8 names
        metti(testa, 8, 2);      // deflate
        metti(testa, tempo, 2);
        metti(testa, data, 2);
        metti(testa, c, 4);
        metti(testa, static_cast<quint32>(compressa.size()), 4);
        metti(testa, static_cast<quint32>(contenuto.size()), 4);
        metti(testa, static_cast<quint32>(n.size()), 2);
        metti(out, kLocale, 4);
        out += testa;
        metti(out, 0, 2); // extra
        out += n;
        out += compressa;
        metti(centrale, kCentrale, 4);
        metti(centrale, 20, 2); // made by
        centrale += testa;
        metti(centrale, 0, 2); // extra
        metti(centrale, 0, 2); // comment
        metti(centrale, 0, 2); // disk
        metti(centrale, 0, 2); // internal attributes
        metti(centrale, 0, 4); // external attributes
        metti(centrale, offset, 4);
        centrale += n;
    }
    // The central directory starts where the last entry's data ends. The end record gives this
    // offset and the directory's size, the entry count twice (this disk and all disks), zero disk
    // numbers and an empty comment.
    const quint32 inizio = static_cast<quint32>(out.size());
    out += centrale;
    metti(out, kFine, 4);
    metti(out, 0, 2);
    metti(out, 0, 2);
    metti(out, static_cast<quint32>(voci.size()), 2);
    metti(out, static_cast<quint32>(voci.size()), 2);
    metti(out, static_cast<quint32>(centrale.size()), 4);
    metti(out, inizio, 4);
    metti(out, 0, 2);
    // Truncate replaces any previous contents of the file. A failed open, a short write or a
    // failed flush throws Error naming the file.
    QFile f(percorso);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size() ||
        !f.flush())
        throw Error(QStringLiteral("Impossibile scrivere il documento %1")
                        .arg(QDir::toNativeSeparators(percorso)));
}

} // namespace arv
