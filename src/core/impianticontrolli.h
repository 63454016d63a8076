#pragma once

#include <QDate>
#include <QString>

namespace arv {

class Db;

/// The warranty label of an installation row at `oggi`: empty for a row with an obsolescence
/// date (it is no longer in service), else "[ Prodotto non in garanzia ]" without a warranty
/// end, "[ Garanzia prodotto in scadenza ]" from `giorniAvviso` days before the end up to the
/// end itself, "[ Prodotto in garanzia ]" before that, "[ Garanzia prodotto scaduta ]" after.
QString VESK_EtichettaGaranzia(const QDate& dataScGaranzia, const QDate& dataObsolescenza,
                               int giorniAvviso, const QDate& oggi);

/// Kinds of record VESK_VerificaCancellazioneConImp checks.
enum class TipoCancellazione { Impianto = 0, Contratto = 1, Chiamata = 3 };

/// True when the record may be deleted: an installation (kind 0) no intervention refers to, a
/// call (kind 3) no intervention was made from. A refusal shows its message and gives false.
/// Contracts have their own rules (ContrattiRepository); kind 1 gives true here.
bool VESK_VerificaCancellazioneConImp(Db& db, TipoCancellazione tipo, int chiave);

/// True when the installation and the contract are linked (vVESK_ImpiantiContratti has the
/// pair: the contract is the head's or a row's).
bool VESK_VerificaContrattoImpianto(Db& db, int kContrattiT, int kImpiantiT);

/// "IdImpianto/Serie  DEL: dd/MM/yyyy - DsImpianto"; empty for 0 or an installation not found.
QString VESK_RiportaEstremiImpianto(Db& db, int kImpiantiT);

} // namespace arv
