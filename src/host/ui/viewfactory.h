#pragma once

#include "windowview.h"

#include <functional>
#include <memory>

namespace arv {

class TfdlgBase;

/// Makes a view for a controller, owned by the view or kept by the caller (a modal dialog).
using ViewMaker = std::function<WindowView*(ControllerRef controller)>;

/// The view of a controller: the one registered for its window class, or the generic view of
/// its kind (code table, document, batch, dialog, print).
WindowView* createView(std::unique_ptr<WindowController> controller);
/// The view of a controller the caller keeps: the one registered for its class, or the generic
/// one of its kind.
WindowView* createView(WindowController& controller);
/// Shows a dialog's controller as a modal dialog until it asks to close ("Conferma" that went
/// through, or "Annulla"); true when it was confirmed.
bool execDialog(TfdlgBase& dialog, QWidget* parent = nullptr);
/// Registers a view of its own for a window class (a window whose layout the generic binder
/// does not give). A controller made without a class name is known by its C++ class's name.
void registerView(const QString& className, ViewMaker maker);

} // namespace arv
