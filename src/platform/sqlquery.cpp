#include "sqlquery.h"

#include "dberrors.h"
#include "error.h"
#include "where.h"

#include <QSqlError>
#include <QSqlField>

#include <charconv>
#include <cmath>

namespace arv {

namespace {

/// A REAL as SQLite prints it ("0.30000000000000004", "1.0e-06") turned into the decimal it
/// stands for: every value written is a decimal of at most 15 significant digits, and so is a
/// SUM of them while it stays within that size, so rounding to 15 digits gives it back exactly.
QVariant sqliteRealAsDecimalText(const QVariant& v) {
    const QByteArray text = v.toString().trimmed().toLatin1();
    double d = 0;
    const auto [end, ec] = std::from_chars(text.constData(), text.constData() + text.size(), d);
    if (ec != std::errc{} || end != text.constData() + text.size() || !std::isfinite(d))
        return v;
    try {
        return Decimal::fromDouble(d, SqlQuery::kMaxSignificantDigits).toString();
    } catch (const DecimalError&) {
        return v;
    }
}

} // namespace

SqlQuery::SqlQuery(Db& db, const QString& sql) : m_db(db), m_sql(sql), m_query(db.handle()) {
    // Numbers arrive as text so that NUMERIC columns reach Decimal without passing by double.
    m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    m_db.checkTransactionUsable();
    if (!m_query.prepare(sql)) {
        // PostgreSQL prepares on the server: a refused statement aborts the transaction there.
        const QSqlError error = m_query.lastError();
        statementFailed();
        fail(QStringLiteral("Istruzione non valida"), error);
    }
}

void SqlQuery::checkStorable(const Decimal& value) {
    const int integer = value.integerDigits();
    const int decimals = value.fractionalDigits();
    if (integer <= kMaxIntegerDigits && decimals <= kMaxDecimals &&
        integer + decimals <= kMaxSignificantDigits)
        return;
    throw UserError(QStringLiteral("Valore non memorizzabile esattamente: %1 (al massimo %2 cifre "
                                   "significative, %3 intere e %4 decimali)")
                        .arg(value.toItalian(decimals))
                        .arg(kMaxSignificantDigits)
                        .arg(kMaxIntegerDigits)
                        .arg(kMaxDecimals));
}

QVariant SqlQuery::toDbValue(const Dialect& dialect, const QVariant& value) {
    const int type = value.metaType().id();
    if (type == qMetaTypeId<Decimal>()) {
        const Decimal d = value.value<Decimal>();
        checkStorable(d);
        if (dialect.isPostgres())
            return d.toVariant();
        // SQLite compares a text with a number as "greater" unless a column's affinity
        // converts it first (never in SUM(...) > :x): bind the number SQLite stores, which
        // within the limits above is the exact decimal's nearest double.
        if (d.fractionalDigits() == 0)
            return QVariant(d.toLongLong());
        return QVariant(d.toString().toDouble());
    }
    if (type == QMetaType::QDate)
        return dialect.dateValue(value.toDate());
    if (type == QMetaType::QDateTime)
        return dialect.dateTimeValue(value.toDateTime());
    if (type == QMetaType::Bool)
        return QVariant(value.toBool() ? 1 : 0);
    // A null QString would bind as SQL NULL; an empty text is meant (NULL goes through bindNull).
    if (type == QMetaType::QString && value.toString().isNull())
        return QVariant(QString::fromLatin1(""));
    return value;
}

void SqlQuery::bindVariant(const QString& placeholder, const QVariant& value) {
    m_query.bindValue(placeholder, toDbValue(m_db.dialect(), value));
}

SqlQuery& SqlQuery::bindAt(int position, const QVariant& value) {
    m_query.bindValue(position, toDbValue(m_db.dialect(), value));
    return *this;
}

SqlQuery& SqlQuery::bind(const Where& where) {
    for (const auto& [name, value] : where.bindings())
        bindVariant(name, value);
    return *this;
}

SqlQuery& SqlQuery::bindNull(const QString& placeholder, QMetaType::Type type) {
    m_query.bindValue(placeholder, QVariant(QMetaType(type)));
    return *this;
}

void SqlQuery::statementFailed() {
    m_db.markStatementFailed();
    if (m_db.inTransaction() && m_db.dialect().isPostgres()) {
        m_db.parkFailedStatement(std::move(m_query));
        m_query = QSqlQuery(m_db.handle());
        m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        m_lostPreparation = true;
    }
}

SqlQuery& SqlQuery::exec() {
    m_db.checkTransactionUsable();
    // The same statement may give other columns (a SELECT * after the table changed).
    m_described = false;
    m_positions.clear();
    if (!m_query.exec()) {
        const QSqlError error = m_query.lastError();
        statementFailed();
        if (m_db.dialect().isUniqueViolation(error)) {
            throw UniqueViolation(QStringLiteral("Chiave già presente"), error.databaseText(),
                                  error.nativeErrorCode());
        }
        fail(QStringLiteral("Errore del database"), error);
    }
    return *this;
}

bool SqlQuery::next() {
    if (m_query.next())
        return true;
    const QSqlError error = m_query.lastError();
    if (error.isValid() && error.type() != QSqlError::NoError) {
        statementFailed();
        fail(QStringLiteral("Lettura non riuscita"), error);
    }
    return false;
}

int SqlQuery::rowsAffected() const {
    return m_query.numRowsAffected();
}

void SqlQuery::fail(const QString& what) const {
    fail(what, m_query.lastError());
}

void SqlQuery::fail(const QString& what, const QSqlError& e) const {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    const QString detail = text + QStringLiteral(" [") + m_sql.simplified() + QLatin1Char(']');
    if (m_db.dialect().isLockTimeout(e))
        throw LockTimeout(Db::lockTimeoutText(), detail, e.nativeErrorCode());
    const QString azione = azioneErroreDatabase(m_db.dialect(), e);
    if (!azione.isEmpty()) {
        LogTecnico::scrivi(detail);
        throw DbError(azione, {}, e.nativeErrorCode());
    }
    throw DbError(what, detail, e.nativeErrorCode());
}

void SqlQuery::describeResult() const {
    m_record = m_query.record();
    m_columnTypes.clear();
    m_columnTypes.reserve(m_record.count());
    for (int i = 0; i < m_record.count(); ++i)
        m_columnTypes << m_record.field(i).metaType().id();
    m_described = true;
}

int SqlQuery::columnIndex(const QString& column) const {
    if (!m_described)
        describeResult();
    const auto found = m_positions.constFind(column);
    if (found != m_positions.cend())
        return found.value();
    const int i = m_record.indexOf(column);
    if (i < 0) {
        throw DbError(QStringLiteral("Colonna inesistente"),
                      column + QStringLiteral(" [") + m_sql.simplified() + QLatin1Char(']'));
    }
    m_positions.insert(column, i);
    return i;
}

QVariant SqlQuery::value(const QString& column) const {
    return value(columnIndex(column));
}

QVariant SqlQuery::value(int index) const {
    const QVariant v = m_query.value(index);
    if (!m_db.dialect().isSqlite() || v.typeId() != QMetaType::QString)
        return v;
    // A REAL reaches us as SQLite's text of the double; a text column's value is left alone
    // (the driver types columns by their declaration, expressions by their first value).
    if (!m_described)
        describeResult();
    if (index >= 0 && index < m_columnTypes.size() && m_columnTypes.at(index) != QMetaType::QString)
        return sqliteRealAsDecimalText(v);
    return v;
}

bool SqlQuery::isNull(const QString& column) const {
    return m_query.isNull(columnIndex(column));
}

QString SqlQuery::text(const QString& column) const {
    return value(column).toString();
}

int SqlQuery::integer(const QString& column) const {
    return static_cast<int>(int64(column));
}

qint64 SqlQuery::int64(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok) {
        // High-precision policy may deliver integral NUMERIC values as text ("12.000000").
        return Decimal::fromVariant(v).toLongLong();
    }
    return n;
}

Decimal SqlQuery::decimal(const QString& column) const {
    const QVariant v = value(column);
    // A text column that holds a number (the calendars' times of day) starts as '': a blank is
    // no number yet, read as zero like a null.
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return {};
    return Decimal::fromVariant(v);
}

QDate SqlQuery::date(const QString& column) const {
    return Dialect::readDate(value(column));
}

QDateTime SqlQuery::dateTime(const QString& column) const {
    return Dialect::readDateTime(value(column));
}

} // namespace arv
