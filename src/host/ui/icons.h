#pragma once

#include <QIcon>
#include <QString>

namespace arv {

/// The icon of an action's icon hint ("new", "save", "run", ...), from the style's own set so
/// that it exists on every platform, offscreen included. Unknown hints give no icon.
QIcon actionIcon(const QString& hint);

} // namespace arv
