/*
 * Turns one Colonna entry into settings of a FieldDef: the caption always, the section when one is
 * given, and then, by the column's kind, the hidden, read-only or time-of-day flags, a check-box
 * or lookup type, or a long-text layout.
 */
#include "colonne.h"

namespace arv {

void applicaColonna(FieldDef& f, const Colonna& c) {
    f.caption = QString::fromUtf8(c.caption);
    if (c.section)
        f.section = QString::fromUtf8(c.section);
    switch (c.modo) {
    case ModoColonna::Come:
        break;
    case ModoColonna::Nascosto:
        f.hidden = true;
        break;
    case ModoColonna::Flag:
        f.type = FieldType::Flag;
        f.defaultValue = 0;
        break;
    case ModoColonna::Scelta:
        f.type = FieldType::Lookup;
        // Named values are stored as whole-number codes, so the field starts at 0.
        f.lookup = LookupDef{.choices = c.scelte(), .integerCode = true};
        f.defaultValue = 0;
        break;
    case ModoColonna::Codice: {
        // The lookup is built by lookupField from the column's table, code and description, and
        // only its lookup part is kept on `f`.
        const FieldDef l = lookupField(f.name.toUtf8().constData(), c.caption, c.table, c.code,
                                       c.text, c.intero);
        f.type = FieldType::Lookup;
        f.lookup = l.lookup;
        if (c.missing)
            f.lookup.missing = QString::fromUtf8(c.missing);
        // Codes of PianoConti are offered only among the rows whose IdContoTp is SC.
        if (QLatin1String(c.table) == QLatin1String("PianoConti"))
            f.lookup.where = {{QStringLiteral("IdContoTp"), QStringLiteral("SC")}};
        if (c.intero)
            f.defaultValue = 0;
        break;
    }
    case ModoColonna::SolaLettura:
        f.readOnly = true;
        break;
    case ModoColonna::Ora:
        f.timeOfDay = true;
        f.decimals = 2;
        break;
    case ModoColonna::Memo:
        // A long text, edited on several lines.
        f.type = FieldType::Text;
        f.length = 0;
        f.width = 60;
        break;
    }
}

} // namespace arv
