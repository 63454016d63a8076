#pragma once

#include <QString>

#include <stdexcept>

namespace arv {

/// Base of every error the program throws on purpose. `text()` is what a user may read.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

/// A check that refuses: carries the exact user text. The window shows it through KMessage and
/// leaves the record in editing.
class UserError : public Error {
public:
    using Error::Error;
};

/// A refusal whose message was already shown: ends the operation silently.
class SilentAbort : public Error {
public:
    SilentAbort() : Error(QStringLiteral("Operazione annullata")) {}
};

/// Arithmetic out of range, division by zero or a text that is not a number.
class DecimalError : public Error {
public:
    using Error::Error;
};

/// A database call that failed. `text()` is the user text; `detail()` the driver's message and
/// the statement (never the bound values, which may hold secrets).
class DbError : public Error {
public:
    DbError(const QString& text, const QString& detail, const QString& nativeCode = {})
        : Error(text + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail)),
          m_detail(detail), m_nativeCode(nativeCode) {}
    const QString& detail() const { return m_detail; }
    const QString& nativeCode() const { return m_nativeCode; }

private:
    QString m_detail;
    QString m_nativeCode;
};

/// An insert or update refused by a unique index: the caller may retry with another key.
class UniqueViolation : public DbError {
public:
    using DbError::DbError;
};

/// A statement gave up waiting for data another connection holds (PostgreSQL lock_timeout,
/// SQLite busy timeout): nothing was changed, the user may try again.
class LockTimeout : public DbError {
public:
    using DbError::DbError;
};

/// A message that may name a value with "%1" (texts of descriptions and of the module's tables,
/// often without it): the value takes the place of "%1" when it is there, and a text without it
/// is left as it is (QString::arg would complain "Argument missing" and keep the text).
inline QString withValue(const QString& text, const QString& value) {
    return text.contains(QLatin1String("%1")) ? text.arg(value) : text;
}

} // namespace arv
