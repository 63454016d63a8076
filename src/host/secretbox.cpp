/*
 * Encrypts short text values with AES-256-GCM under a 32-byte key kept hex-encoded in a file, and
 * marks them with a fixed prefix. The constructor loads and checks the key, and createKeyFile
 * makes a new random key only where no file exists. protect stores a fresh random nonce, the
 * ciphertext and the tag in base64 after the prefix. reveal passes unprefixed text through
 * unchanged, and otherwise splits, decrypts and verifies the value.
 */
#include "secretbox.h"

#include "fileguard.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace arv {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QString kPrefix = QStringLiteral("enc1:");

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx newCtx() {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw Error(QStringLiteral("Cifratura non disponibile"));
    return ctx;
}

const unsigned char* bytes(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}
unsigned char* bytes(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

} // namespace

SecretBox::SecretBox(const QString& keyFile) {
    QFile f(keyFile);
    if (!f.exists())
        throw Error(QStringLiteral("Chiave dei valori protetti mancante: %1").arg(keyFile));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Chiave dei valori protetti non leggibile: %1").arg(keyFile));
    // Trimming drops surrounding whitespace before decoding. Any content that does not decode to
    // exactly 32 bytes is rejected, an empty file included.
    m_key = QByteArray::fromHex(f.readAll().trimmed());
    if (m_key.size() != kKeySize) {
        throw Error(QStringLiteral("Chiave dei valori protetti vuota o danneggiata: %1 (i valori "
                                   "protetti non si possono leggere né scrivere)")
                        .arg(keyFile));
    }
}

// Returns false without touching an existing file. Otherwise it creates the parent directory,
// draws 32 random bytes and writes them as hex, readable and writable by the owner only.
bool SecretBox::createKeyFile(const QString& keyFile) {
    if (QFileInfo::exists(keyFile))
        return false;
    if (!QDir().mkpath(QFileInfo(keyFile).absolutePath()))
        throw Error(QStringLiteral("Impossibile scrivere la chiave: %1").arg(keyFile));
    QByteArray key(kKeySize, '\0');
    if (RAND_bytes(bytes(key), kKeySize) != 1)
        throw Error(QStringLiteral("Impossibile generare la chiave dei valori protetti"));
    // Never over an existing key: the values it protects could not be read any more.
    return writeFileAtomically(keyFile, key.toHex(),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner, false);
}

bool SecretBox::isProtected(const QString& stored) {
    return stored.startsWith(kPrefix);
}

QString SecretBox::protect(const QString& plain) const {
    const QByteArray in = plain.toUtf8();
    // Each call draws a new 12-byte nonce, so the same text protects to different strings each
    // time.
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(bytes(nonce), kNonceSize) != 1)
        throw Error(QStringLiteral("Cifratura non riuscita"));
    // The buffer has 16 bytes of slack, but GCM adds no padding, so total ends equal to the input
    // size before truncation.
    QByteArray out(in.size() + 16, '\0');
    QByteArray tag(kTagSize, '\0');
    auto ctx = newCtx();
    int len = 0;
    int total = 0;
    bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(m_key), bytes(nonce)) == 1 &&
              EVP_EncryptUpdate(ctx.get(), bytes(out), &len, bytes(in), static_cast<int>(in.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), bytes(out) + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
    if (!ok)
        throw Error(QStringLiteral("Cifratura non riuscita"));
    out.truncate(total);
    return kPrefix + QString::fromLatin1((nonce + out + tag).toBase64());
}

QString SecretBox::reveal(const QString& stored) const {
    if (!isProtected(stored))
        return stored;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // Anything shorter than nonce plus tag cannot be a protected value. An empty ciphertext, from
    // empty text, is accepted.
    if (raw.size() < kNonceSize + kTagSize)
        throw Error(QStringLiteral("Valore protetto danneggiato"));
    const QByteArray nonce = raw.left(kNonceSize);
    QByteArray tag = raw.right(kTagSize);
    const QByteArray cipher = raw.mid(kNonceSize, raw.size() - kNonceSize - kTagSize);
    QByteArray out(cipher.size() + 16, '\0');
    auto ctx = newCtx();
    int len = 0;
    int total = 0;
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(m_key), bytes(nonce)) == 1 &&
              EVP_DecryptUpdate(ctx.get(), bytes(out), &len, bytes(cipher),
                                static_cast<int>(cipher.size())) == 1;
    total = len;
    // The expected tag must be set before the final call. That call fails when the tag, key or
    // data do not match, and no text is returned.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), bytes(out) + total, &len) == 1;
    if (!ok)
        throw Error(QStringLiteral("Valore protetto non decifrabile con la chiave della ditta"));
    total += len;
    out.truncate(total);
    return QString::fromUtf8(out);
}

} // namespace arv
