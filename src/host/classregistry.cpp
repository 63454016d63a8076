/*
 * Keeps every registered factory in one hash whose key joins the space number and the upper-cased
 * name. The same name in two spaces never collides, and look-ups ignore case. put chooses between
 * replacing, throwing and ignoring; find returns a pointer into the hash, or null.
 */
#include "classregistry.h"

#include "platform/error.h"

namespace arv {

namespace {
QString keyOf(ClassRegistry::Space space, const QString& name) {
    // Space::Dialog with "Form" gives "1:FORM"; DataModule is 0 and Report is 2.
    return QString::number(static_cast<int>(space)) + QLatin1Char(':') + name.toUpper();
}
} // namespace

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::put(Space space, const QString& name, std::any factory, bool replace,
                        bool raise) {
    const QString key = keyOf(space, name);
    if (m_classes.contains(key) && !replace) {
        if (raise)
            throw Error(QStringLiteral("La classe '%1' è già stata registrata!").arg(name));
        return;
    }
    m_classes.insert(key, std::move(factory));
}

const std::any* ClassRegistry::find(Space space, const QString& name) const {
    const auto it = m_classes.constFind(keyOf(space, name));
    return it == m_classes.cend() ? nullptr : &it.value();
}

void ClassRegistry::unregister(Space space, const QString& name) {
    m_classes.remove(keyOf(space, name));
}

} // namespace arv
