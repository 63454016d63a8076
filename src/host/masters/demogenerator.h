#pragma once

#include "demodata.h"
#include "demonames.h"
#include "masterrecord.h"
#include "masterstore.h"

#include <QMap>
#include <QSet>
#include <span>

namespace arv::demo {

/// A reproducible stream of random numbers (SplitMix64): the same seed gives the same data on
/// every platform, which the standard distributions do not promise.
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next();
    /// 0 .. n-1.
    int below(int n);
    /// True `percent` times in a hundred.
    bool chance(int percent) { return below(100) < percent; }
    /// `count` random digits.
    QString digits(int count);
    template <class T> const T& pick(std::span<const T> items) {
        return items[static_cast<size_t>(below(static_cast<int>(items.size())))];
    }

private:
    quint64 m_state;
};

/// A record built column by column: Row("Clienti").set("IdConto", code).set("Sconto1", d).
class Row {
public:
    explicit Row(const char* table) : m_record(QString::fromLatin1(table)) {}
    Row& set(const char* column, const QString& v) { return put(column, QVariant(v)); }
    Row& set(const char* column, const char* v) {
        return put(column, QVariant(QString::fromUtf8(v)));
    }
    Row& set(const char* column, int v) { return put(column, QVariant(v)); }
    Row& set(const char* column, const Decimal& v) { return put(column, QVariant::fromValue(v)); }
    Row& set(const char* column, const QDate& v) { return put(column, QVariant(v)); }
    const MasterRecord& record() const { return m_record; }

private:
    Row& put(const char* column, const QVariant& v) {
        m_record.set(QString::fromLatin1(column), v);
        return *this;
    }
    MasterRecord m_record;
};

/// A decimal from C-locale text ("4.20").
Decimal num(const char* text);

/// The generator's state: the store it writes to, the random stream, the year and what it
/// has written, shared by the parts that make each group of tables.
class Generator {
public:
    Generator(Db& db, ConfigStore& config, const DemoOptions& options);

    DemoSummary run();

private:
    int add(const Row& row);

    void settings();
    void codeTables();
    void finance();
    void payments();
    void accounting();
    void rowTexts();
    void rowTypes();
    void catalogue();
    void prices();
    void parties();
    void customer(int number);
    void destinations(const QString& code, const QString& name, const QString& domain, int count,
                      const City& home);
    void contacts(const QString& code, const QString& domain, int count, const QString& ownerName,
                  const QString& ownerSurname);
    QString alnum(int count);
    void suppliersAndProspects();
    void agreements();
    void crmAgenda();
    void salesDocuments();

    QString vatNumber(const City& city);
    QString phone(const City& city);
    QString mobile();
    QString domain(const QString& name);
    const City& city();

    MasterStore m_store;
    ConfigStore& m_config;
    DemoOptions m_options;
    Random m_rng;
    int m_year;
    QMap<QString, int> m_counts;
    QSet<QString> m_vatNumbers;
    QSet<QString> m_domains;
    QStringList m_consumables; ///< articles priced by quantity
    QString m_firstCompany;    ///< the customer with the agreement
    QString m_publicBody;      ///< the customer with a public-procurement reference
    QString m_withDestination; ///< a customer with destinations, for a destination's price
};

/// The tax code of a person: surname, name, birth date and sex, town of birth, check letter.
QString codiceFiscalePersona(const QString& surname, const QString& name, const QDate& birth,
                             bool female, const QString& belfiore);

} // namespace arv::demo
