#pragma once

namespace arv {

/// Qt's own texts in Italian, as the rest of the program: Qt's Italian translations (file
/// dialogs, the menus of line edits, print dialogs, buttons of message boxes) loaded from Qt's
/// translations folder (Debian's qt6-translations-l10n). True when they were found; without
/// them Qt's dialogs stay in English and nothing else changes.
bool installaItaliano();

} // namespace arv
