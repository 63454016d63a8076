/*
 * Reads, tests and writes the five discounts of a ScontiRiga. Index i always maps to the field
 * Sconto(i+1).
 */
#include "discounts.h"

#include "masterrecord.h"
#include "platform/error.h"

namespace arv {

ScontiRiga scontiDi(const MasterRecord& record) {
    ScontiRiga out{};
    for (size_t i = 0; i < out.size(); ++i) {
        const QString field = QStringLiteral("Sconto%1").arg(i + 1);
        // A record without the field leaves that slot at a default Decimal.
        if (record.has(field))
            out[i] = record.decimal(field);
    }
    return out;
}

bool haSconti(const ScontiRiga& sconti) {
    for (const Decimal& s : sconti) {
        if (!s.isZero())
            return true;
    }
    return false;
}

void ScriviSconti(const ScontiRiga& sconti, int inUse,
                  const std::function<void(const QString&, const Decimal&)>& set) {
    if (inUse < 0 || inUse > 5)
        throw Error(QStringLiteral("Numero di sconti non valido: %1").arg(inUse));
    // Example: inUse 2 writes sconti[0] and sconti[1] to Sconto1 and Sconto2, then a default
    // Decimal to Sconto3..Sconto5.
    for (int i = 0; i < 5; ++i)
        set(QStringLiteral("Sconto%1").arg(i + 1),
            i < inUse ? sconti[static_cast<size_t>(i)] : Decimal());
}

} // namespace arv
