#pragma once

#include <QHash>
#include <QString>

#include <any>
#include <functional>
#include <memory>

namespace arv {

/// The host's class registry: a customisation package replaces a class by registering a
/// subclass under the class's name; whoever creates the class asks the registry, which gives the
/// registered subclass or the class itself. Separate spaces for data modules, dialogs and
/// reports. Names compare without case.
class ClassRegistry {
public:
    enum class Space { DataModule, Dialog, Report };

    /// Registers `factory` under `name`. An existing registration is replaced when `replace`;
    /// otherwise, with `raise`, registering the name twice throws Error; else it is ignored.
    template <class Base>
    void registerClass(Space space, const QString& name,
                       std::function<std::unique_ptr<Base>()> factory, bool replace = true,
                       bool raise = false) {
        put(space, name, std::any(std::move(factory)), replace, raise);
    }

    /// Creates the class registered under `name`, or `Default` when none is (or the registered
    /// one was made for another base).
    template <class Base, class Default = Base>
    std::unique_ptr<Base> create(Space space, const QString& name) const {
        if (const std::any* f = find(space, name)) {
            if (auto fn = std::any_cast<std::function<std::unique_ptr<Base>()>>(f))
                return (*fn)();
        }
        return std::make_unique<Default>();
    }

    bool isRegistered(Space space, const QString& name) const { return find(space, name); }
    void unregister(Space space, const QString& name);

    /// The process's registry.
    static ClassRegistry& instance();

private:
    void put(Space space, const QString& name, std::any factory, bool replace, bool raise);
    const std::any* find(Space space, const QString& name) const;

    QHash<QString, std::any> m_classes;
};

/// Registers a data-module subclass `Sub` in place of the class named `name`.
template <class Base, class Sub> void XRegisterDMClass(const QString& name, bool replace = true,
                                                       bool raise = false) {
    ClassRegistry::instance().registerClass<Base>(
        ClassRegistry::Space::DataModule, name,
        [] { return std::unique_ptr<Base>(std::make_unique<Sub>()); }, replace, raise);
}

/// Creates the data module registered under `name`, or `Base` itself.
template <class Base> std::unique_ptr<Base> XGetDMClass(const QString& name) {
    return ClassRegistry::instance().create<Base>(ClassRegistry::Space::DataModule, name);
}

template <class Base, class Sub> void XRegisterDialogClass(const QString& name) {
    ClassRegistry::instance().registerClass<Base>(
        ClassRegistry::Space::Dialog, name,
        [] { return std::unique_ptr<Base>(std::make_unique<Sub>()); });
}

template <class Base> std::unique_ptr<Base> XGetDialogClass(const QString& name) {
    return ClassRegistry::instance().create<Base>(ClassRegistry::Space::Dialog, name);
}

template <class Base, class Sub> void XRegisterReportClass(const QString& name) {
    ClassRegistry::instance().registerClass<Base>(
        ClassRegistry::Space::Report, name,
        [] { return std::unique_ptr<Base>(std::make_unique<Sub>()); });
}

template <class Base> std::unique_ptr<Base> XGetReportClass(const QString& name) {
    return ClassRegistry::instance().create<Base>(ClassRegistry::Space::Report, name);
}

} // namespace arv
