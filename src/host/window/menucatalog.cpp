/*
 * Builds the main menu's contents from two sources, the registered module entry's choice table and
 * the host's window registry. moduleEntries turns the choices into entries; menuEntries adds one
 * entry per registered window and merges both lists by area. menuAreas and mainMenuEntries are
 * derived from that merged list, while withMnemonics and normalizedChoice prepare captions and
 * typed codes for the menu runner.
 */
#include "menucatalog.h"

#include "windowshell.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace arv {

namespace {

/// The menu bar's layout: where each area sits. Which codes an area holds comes from the
/// choice table and the window registry.
const QStringList& areaOrder() {
    static const QStringList areas = {
        QStringLiteral("Contratti"), QStringLiteral("Interventi"),   QStringLiteral("Chiamate"),
        QStringLiteral("Impianti"),  QStringLiteral("Fatturazione"), QStringLiteral("Stampe"),
        QStringLiteral("Tabelle"),   QStringLiteral("Vendite host"), QStringLiteral("Tabelle host"),
        QStringLiteral("Servizi")};
    return areas;
}

QList<MenuEntry> moduleEntries() {
    ModuleEntry* module = moduleEntry();
    if (!module)
        return {};
    QList<ModuleChoice> choices = module->choices();
    // A stable sort keeps choices with equal positions in their table order.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const ModuleChoice& a, const ModuleChoice& b) {
                         return a.position < b.position;
                     });
    const WindowRegistry& registry = WindowRegistry::instance();
    QList<MenuEntry> out;
    for (const ModuleChoice& c : choices) {
        // A choice counts as built only when it is not flagged unbuilt and its window class is
        // found in the registry; otherwise it is shown disabled.
        const bool built = !c.unbuilt && registry.findClass(c.windowClass);
        out.append({c.area, c.code, c.caption, false, built, c.windowClass});
    }
    return out;
}

} // namespace

QStringList menuAreas() {
    QStringList areas = areaOrder();
    // The fixed areas come first; an area no entry uses still stays in the list.
    for (const MenuEntry& e : menuEntries())
        if (!e.area.isEmpty() && !areas.contains(e.area))
            areas.append(e.area);
    return areas;
}

QList<MenuEntry> menuEntries() {
    const QList<MenuEntry> module = moduleEntries();
    QList<MenuEntry> host;
    for (const WindowEntry& e : WindowRegistry::instance().entries())
        host.append({e.area, e.code, e.windowClass.caption, true, true, e.windowClass.className});
    // The order of these two lists decides order within an area: the module's entries come before
    // the host's.
    const std::array<const QList<MenuEntry>*, 2> parts = {&module, &host};
    QStringList areas = areaOrder();
    for (const QList<MenuEntry>* part : parts)
        for (const MenuEntry& e : *part)
            if (!e.area.isEmpty() && !areas.contains(e.area))
                areas.append(e.area);
    QList<MenuEntry> out;
    // For example, "Tabelle" yields its module choices in position order, then the host windows
    // registered under "Tabelle". The next area follows.
    for (const QString& area : areas)
        for (const QList<MenuEntry>* part : parts)
            for (const MenuEntry& e : *part)
                if (e.area == area)
                    out.append(e);
    // Entries with no area go last, the module's before the host's; mainMenuEntries drops them
    // again.
    for (const QList<MenuEntry>* part : parts)
        for (const MenuEntry& e : *part)
            if (e.area.isEmpty())
                out.append(e);
    return out;
}

QList<MenuEntry> mainMenuEntries() {
    QList<MenuEntry> out = menuEntries();
    out.removeIf([](const MenuEntry& e) { return e.area.isEmpty(); });
    return out;
}

QStringList withMnemonics(const QStringList& captions) {
    QSet<QChar> taken;
    QStringList out;
    for (const QString& caption : captions) {
        QString text = caption;
        // The "&" is doubled before the mnemonic is chosen; "&" is not a letter or digit, so it is
        // never picked. "Fatture & note" becomes "&Fatture && note", and a later "Fornitori" finds
        // "f" taken and becomes "F&ornitori".
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Letters are compared in lower case, so "F" and "f" claim the same Alt letter.
            const QChar c = text.at(i).toLower();
            if (!c.isLetterOrNumber() || taken.contains(c))
                continue;
            taken.insert(c);
            text.insert(i, QLatin1Char('&'));
            break;
        }
        out.append(text);
    }
    return out;
}

QString normalizedChoice(const QString& typed) {
    const QString t = typed.trimmed();
    const qsizetype semi = t.indexOf(QLatin1Char(';'));
    if (semi < 0)
        return t.toUpper();
    // " ab12 ; Key " becomes "AB12; Key": only the code is trimmed and capitalised, and the ";"
    // and key are kept as typed.
    return t.left(semi).trimmed().toUpper() + t.mid(semi);
}

} // namespace arv
