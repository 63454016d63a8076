#include "viewfactory.h"

#include "host/window/dialogcontroller.h"
#include "views.h"

#include <QDialog>
#include <QHash>
#include <QVBoxLayout>

namespace arv {

namespace {

QHash<QString, ViewMaker>& makers() {
    static QHash<QString, ViewMaker> m;
    return m;
}

WindowView* makeView(ControllerRef controller) {
    switch (controller.get().kind()) {
    case WindowKind::CodeTable:
        return new CodeTableView(std::move(controller));
    case WindowKind::Document:
        return new DocumentView(std::move(controller));
    case WindowKind::Batch:
        return new BatchView(std::move(controller));
    case WindowKind::Dialog:
    case WindowKind::Print:
        return new ParameterView(std::move(controller));
    }
    return nullptr;
}

/// The class a view is registered under: the window class it was opened as, else the name of
/// its C++ class (a dialog made on the caller's stack).
QString viewClassOf(const WindowController& controller) {
    if (!controller.className().isEmpty())
        return controller.className();
    return QString::fromLatin1(controller.metaObject()->className())
        .section(QStringLiteral("::"), -1);
}

WindowView* viewOf(ControllerRef controller) {
    const QString cls = viewClassOf(controller.get());
    if (const auto it = makers().constFind(cls); it != makers().constEnd())
        return it.value()(std::move(controller));
    return makeView(std::move(controller));
}

} // namespace

void registerView(const QString& className, ViewMaker maker) {
    makers().insert(className, std::move(maker));
}

WindowView* createView(WindowController& controller) {
    return viewOf(controller);
}

bool execDialog(TfdlgBase& dialog, QWidget* parent) {
    QDialog box(parent);
    box.setWindowTitle(dialog.caption());
    auto* layout = new QVBoxLayout(&box);
    layout->setContentsMargins(0, 0, 0, 0);
    WindowView* view = createView(dialog);
    layout->addWidget(view);
    // The dialog ends when the controller asks (confirmed or cancelled); closing its frame
    // leaves the controller unconfirmed, as "Annulla" does.
    QObject::connect(&dialog, &WindowController::closeRequested, &box, [&box, &dialog] {
        box.done(dialog.accepted() ? QDialog::Accepted : QDialog::Rejected);
    });
    box.resize(view->preferredSize());
    box.exec();
    delete view;
    return dialog.accepted();
}

WindowView* createView(std::unique_ptr<WindowController> controller) {
    return viewOf(std::move(controller));
}

} // namespace arv
