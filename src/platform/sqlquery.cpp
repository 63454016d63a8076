#include "sqlquery.h"

#include "error.h"
#include "where.h"

#include <QSqlError>

namespace arv {

SqlQuery::SqlQuery(Db& db, const QString& sql) : m_db(db), m_sql(sql), m_query(db.handle()) {
    // Numbers arrive as text so that NUMERIC columns reach Decimal without passing by double.
    m_query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!m_query.prepare(sql))
        fail(QStringLiteral("Istruzione non valida"));
}

QVariant SqlQuery::toDbValue(const Dialect& dialect, const QVariant& value) {
    const int type = value.metaType().id();
    if (type == qMetaTypeId<Decimal>())
        return value.value<Decimal>().toVariant();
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

SqlQuery& SqlQuery::bind(const Where& where) {
    for (const auto& [name, value] : where.bindings())
        bindVariant(name, value);
    return *this;
}

SqlQuery& SqlQuery::bindNull(const QString& placeholder, QMetaType::Type type) {
    m_query.bindValue(placeholder, QVariant(QMetaType(type)));
    return *this;
}

SqlQuery& SqlQuery::exec() {
    if (!m_query.exec()) {
        m_db.markStatementFailed();
        const QSqlError error = m_query.lastError();
        if (m_db.inTransaction() && m_db.dialect().isPostgres()) {
            m_db.parkFailedStatement(std::move(m_query));
            m_query = QSqlQuery(m_db.handle());
        }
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
    if (m_query.lastError().isValid() && m_query.lastError().type() != QSqlError::NoError)
        fail(QStringLiteral("Lettura non riuscita"));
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
    throw DbError(what, text + QStringLiteral(" [") + m_sql.simplified() + QLatin1Char(']'),
                  e.nativeErrorCode());
}

int SqlQuery::columnIndex(const QString& column) const {
    const int i = m_query.record().indexOf(column);
    if (i < 0) {
        throw DbError(QStringLiteral("Colonna inesistente"),
                      column + QStringLiteral(" [") + m_sql.simplified() + QLatin1Char(']'));
    }
    return i;
}

QVariant SqlQuery::value(const QString& column) const {
    return m_query.value(columnIndex(column));
}

QVariant SqlQuery::value(int index) const {
    return m_query.value(index);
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
    return Decimal::fromVariant(value(column));
}

QDate SqlQuery::date(const QString& column) const {
    return Dialect::readDate(value(column));
}

QDateTime SqlQuery::dateTime(const QString& column) const {
    return Dialect::readDateTime(value(column));
}

} // namespace arv
