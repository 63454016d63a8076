#pragma once

#include "host/window/tabledescription.h"

#include <QList>

namespace arv {

/// The code tables of calls, each a plain one-table window: the window class of the module's
/// choice table and the table's description (fields, checks, uses that forbid a delete). The
/// demo writes the same tables through the same descriptions.
struct TabellaChiamate {
    QString windowClass;
    TableDescription description;
};

TableDescription tipiChiamataDescription();
TableDescription tipiGuastoDescription();
TableDescription gruppiDescription();
TableDescription statiChiamataDescription();
TableDescription mezziComunicazioneDescription();
TableDescription oggettiChiamataDescription();
TableDescription esitiDescription();
TableDescription ubicazioniDescription();
TableDescription argomentiDescription();
TableDescription sottoargomentiDescription();

/// The ten windows, in menu order.
QList<TabellaChiamate> tabelleChiamate();

/// Writes a record through a table's description, as its window does: the description's
/// checks, then the insert, in one transaction. Throws UserError with the window's message.
QVariantMap inserisciCodice(Db& db, const TableDescription& description, const QVariantMap& record);

} // namespace arv
