#include "formatinumeri.h"

#include "host/numeric.h"

#include <QDate>
#include <QStringList>

namespace arv {

namespace {

struct Schema {
    bool raggruppa = false;
    int cifreIntere = 0; ///< mandatory integer digits ("0" before the point)
    int minDecimali = 0; ///< "0" after the point
    int maxDecimali = 0; ///< "0" and "#" after the point
};

Schema leggiSchema(const QString& sezione) {
    Schema s;
    const qsizetype punto = sezione.indexOf(QLatin1Char('.'));
    const QString intera = punto < 0 ? sezione : sezione.left(punto);
    const QString decimale = punto < 0 ? QString() : sezione.mid(punto + 1);
    s.raggruppa = intera.contains(QLatin1Char(','));
    s.cifreIntere = static_cast<int>(intera.count(QLatin1Char('0')));
    for (const QChar c : decimale) {
        if (c == QLatin1Char('0')) {
            ++s.minDecimali;
            ++s.maxDecimali;
        } else if (c == QLatin1Char('#')) {
            ++s.maxDecimali;
        }
    }
    return s;
}

QString applica(const Decimal& positivo, const Schema& s) {
    const Decimal v = KRound(positivo, s.maxDecimali);
    QString t = v.toItalian(s.maxDecimali, s.raggruppa);
    // Optional decimals go when they are zeros.
    if (s.maxDecimali > s.minDecimali) {
        int togli = 0;
        while (togli < s.maxDecimali - s.minDecimali &&
               t.at(t.size() - 1 - togli) == QLatin1Char('0'))
            ++togli;
        t.chop(togli);
        if (t.endsWith(QLatin1Char(',')))
            t.chop(1);
    }
    // No mandatory integer digit: a zero integer part is not written.
    if (s.cifreIntere == 0 && (t == QLatin1String("0") || t.startsWith(QLatin1String("0,"))))
        t.remove(0, 1);
    return t;
}

} // namespace

QString formattaNumero(const Decimal& value, const QString& pattern) {
    QString p = pattern;
    bool zeroVuoto = false;
    if (p.endsWith(QLatin1String("|#"))) {
        p.chop(2);
        zeroVuoto = true;
    }
    const QStringList sezioni = p.split(QLatin1Char(';'));
    if (sezioni.size() >= 3 && sezioni.at(2) == QLatin1String("#"))
        zeroVuoto = true;
    if (value.isZero() && zeroVuoto)
        return {};
    const bool negativo = value.isNegative();
    if (negativo && sezioni.size() >= 2 && !sezioni.at(1).isEmpty())
        return applica(value.abs(), leggiSchema(sezioni.at(1)));
    const QString t = applica(value.abs(), leggiSchema(sezioni.first()));
    return negativo && !KRound(value, leggiSchema(sezioni.first()).maxDecimali).isZero()
               ? QLatin1Char('-') + t
               : t;
}

QString formattaValore(const QVariant& value, const QString& pattern) {
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return formattaNumero(value.value<Decimal>(), pattern.isEmpty() ? QStringLiteral("0.######")
                                                                          : pattern);
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        if (!pattern.isEmpty())
            return formattaNumero(Decimal::fromVariant(value), pattern);
        return value.metaType().id() == QMetaType::Double
                   ? formattaNumero(Decimal::fromVariant(value), QStringLiteral("0.######"))
                   : value.toString();
    default:
        break;
    }
    const QString testo = value.toString();
    if (!pattern.isEmpty()) {
        if (const auto d = Decimal::parse(testo))
            return formattaNumero(*d, pattern);
    }
    return testo;
}

} // namespace arv
