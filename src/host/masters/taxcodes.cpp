#include "taxcodes.h"

#include <QRegularExpression>
#include <array>

namespace arv {

namespace {

bool allDigits(const QString& s) {
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

/// Values of the characters in odd places (1st, 3rd, ...) of a tax code; digits take the value
/// of the letter in the same place of the alphabet.
constexpr std::array<int, 26> kOddValues{1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                         20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

int alphaIndex(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return c.unicode() - 'A';
    return -1;
}

/// The check letter shared by tax codes and bank CINs: odd places through the table above,
/// even places by their index, the sum modulo 26 as a letter.
QChar oddEvenCheck(const QString& text) {
    int sum = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int idx = alphaIndex(text.at(i).toUpper());
        if (idx < 0)
            return {};
        sum += (i % 2 == 0) ? kOddValues[static_cast<size_t>(idx)] : idx;
    }
    return QChar(QLatin1Char(static_cast<char>('A' + sum % 26)));
}

} // namespace

int partitaIvaCheckDigit(const QString& firstTen) {
    if (firstTen.size() != 10 || !allDigits(firstTen))
        return -1;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        int d = firstTen.at(i).unicode() - '0';
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    return (10 - sum % 10) % 10;
}

bool isValidPartitaIva(const QString& text) {
    const QString s = text.trimmed();
    if (s.size() != 11 || !allDigits(s) || s == QLatin1String("00000000000"))
        return false;
    return partitaIvaCheckDigit(s.left(10)) == s.at(10).unicode() - '0';
}

QChar codiceFiscaleCheckChar(const QString& firstFifteen) {
    if (firstFifteen.size() != 15)
        return {};
    return oddEvenCheck(firstFifteen);
}

bool isValidCodiceFiscale(const QString& text) {
    const QString s = text.trimmed().toUpper();
    if (s.size() == 11)
        return isValidPartitaIva(s);
    // Places of the number parts accept the substitute letters of homonym codes.
    static const QRegularExpression form(
        QStringLiteral("^[A-Z]{6}[0-9LMNPQRSTUV]{2}[ABCDEHLMPRST][0-9LMNPQRSTUV]{2}[A-Z][0-"
                       "9LMNPQRSTUV]{3}[A-Z]$"));
    if (!form.match(s).hasMatch())
        return false;
    return codiceFiscaleCheckChar(s.left(15)) == s.at(15);
}

QChar cinItaliano(const QString& abi, const QString& cab, const QString& conto) {
    if (abi.size() != 5 || cab.size() != 5 || conto.size() != 12)
        return {};
    return oddEvenCheck(abi + cab + conto.toUpper());
}

QString ibanItaliano(const QString& abi, const QString& cab, const QString& conto) {
    const QChar cin = cinItaliano(abi, cab, conto);
    if (cin.isNull())
        return {};
    const QString bban = QString(cin) + abi + cab + conto.toUpper();
    // Check digits: 98 minus the remainder of BBAN + "IT00" with letters as 10..35.
    int rest = 0;
    for (const QChar c : bban + QStringLiteral("IT00")) {
        const QString digits = c.isDigit() ? QString(c) : QString::number(c.unicode() - 'A' + 10);
        for (const QChar d : digits)
            rest = (rest * 10 + (d.unicode() - '0')) % 97;
    }
    return QStringLiteral("IT%1%2").arg(98 - rest, 2, 10, QLatin1Char('0')).arg(bban);
}

bool isValidIban(const QString& text) {
    QString s = text.toUpper();
    s.remove(QLatin1Char(' '));
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    if (!form.match(s).hasMatch())
        return false;
    int rest = 0;
    for (const QChar c : s.mid(4) + s.left(4)) {
        const QString digits = c.isDigit() ? QString(c) : QString::number(c.unicode() - 'A' + 10);
        for (const QChar d : digits)
            rest = (rest * 10 + (d.unicode() - '0')) % 97;
    }
    return rest == 1;
}

bool isValidEmail(const QString& text) {
    static const QRegularExpression mail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return mail.match(text.trimmed()).hasMatch();
}

} // namespace arv
