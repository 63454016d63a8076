#pragma once

#include "windowview.h"

#include <functional>
#include <memory>

namespace arv {

class TfdlgBase;

/// Makes a view for a controller.
using ViewMaker = std::function<WindowView*(std::unique_ptr<WindowController> controller)>;

/// The view of a controller: the one registered for its window class, or the generic view of
/// its kind (code table, document, batch, dialog, print).
WindowView* createView(std::unique_ptr<WindowController> controller);
/// The generic view of a controller the caller keeps.
WindowView* createView(WindowController& controller);
/// Shows a dialog's controller as a modal dialog until it asks to close ("Conferma" that went
/// through, or "Annulla"); true when it was confirmed.
bool execDialog(TfdlgBase& dialog, QWidget* parent = nullptr);
/// Registers a view of its own for a window class (a window whose layout the generic binder
/// does not give).
void registerView(const QString& className, ViewMaker maker);

} // namespace arv
