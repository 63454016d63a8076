#pragma once

#include <QVariantMap>

namespace arv {

class Host;

/// The company block of the prints, read from the host configuration (module "HOST", section
/// "DITTA": RagioneSociale, DatiAggiuntivi, Indirizzo, Indirizzo2, IdCAP, Localita,
/// IdProvincia, CodiceFiscale, IdIso, PartitaIva, Telefono1, Telefono2, TelFax, InfoGenerali,
/// Logo — a picture file, relative to the company folder), the name falling back on the
/// company's own. Keys: `_RagioneSocialeDT`, `_DatiAggiuntiviDT`, `_IndirizzoDT`,
/// `_Indirizzo2DT`, `_LocalitaDT` (postal code + " " + town + " " + province),
/// `_CodiceFiscaleDT`, `_IdIsoDT`, `_PartitaIvaDT`, `_Telefono1DT`, `_Telefono2DT`,
/// `_TelFaxDT`, `_InfoGeneraliDT` (its first 255 characters) and `_LogoDT` (a QImage, absent
/// without a readable logo).
QVariantMap bloccoDitta(Host& host);

} // namespace arv
