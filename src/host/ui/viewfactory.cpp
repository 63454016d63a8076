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

} // namespace

void registerView(const QString& className, ViewMaker maker) {
    makers().insert(className, std::move(maker));
}

WindowView* createView(WindowController& controller) {
    return makeView(controller);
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
    if (const auto it = makers().constFind(controller->className()); it != makers().constEnd())
        return it.value()(std::move(controller));
    return makeView(std::move(controller));
}

} // namespace arv
