#pragma once

#include "printtarget.h"

#include <QString>
#include <optional>

namespace arv {

/// Where a document window's print goes for the button pressed: the preview, the printer the
/// user picks or a PDF file he names (`nomePdf` proposed). Nothing when he cancelled the choice.
std::optional<PrintTarget> destinazioneStampa(PrintOutput output, const QString& nomePdf);

} // namespace arv
