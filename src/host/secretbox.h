#pragma once

#include <QByteArray>
#include <QString>

namespace arv {

/// Protects secrets at rest (passwords in the configuration store) with AES-256-GCM and a
/// per-company key file readable by its owner only. A protected value is stored as
/// "enc1:" + base64(nonce | ciphertext | tag).
class SecretBox {
public:
    /// Loads the key; throws Error when the file is missing, empty or not a key.
    explicit SecretBox(const QString& keyFile);

    /// Writes a new random key file (mode 0600, atomically) when none exists; an existing one
    /// is never replaced. True when a key was written.
    static bool createKeyFile(const QString& keyFile);
    static bool isProtected(const QString& stored);

    QString protect(const QString& plain) const;
    /// The plain text of a protected value; a value stored before protection (no prefix) is
    /// returned as it is. Throws Error when the value was altered or the key is another.
    QString reveal(const QString& stored) const;

private:
    QByteArray m_key;
};

} // namespace arv
