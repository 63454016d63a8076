#include "finestrechiamate.h"

#include "finestrachiamate.h"
#include "stampachiamata.h"

#include "calls/tabellechiamate.h"
#include "host/host.h"
#include "host/masters/ui/masterdescriptions.h"
#include "host/masters/ui/mastersources.h"
#include "host/window/codetablecontroller.h"
#include "host/window/windowregistry.h"

namespace arv {

TableDescription clientiProvvisoriDescription() {
    TableDescription d = masterDescription(QStringLiteral("ClientiProvv"),
                                           QStringLiteral("Clienti Provvisori Assistenza"));
    // The list shows who the provisional customer is and the customer it has become.
    const QStringList elenco{QStringLiteral("IdConto"), QStringLiteral("RagioneSociale"),
                             QStringLiteral("Localita"), QStringLiteral("IdCliente")};
    for (FieldDef& f : d.fields)
        f.inList = elenco.contains(f.name, Qt::CaseInsensitive);
    // The customer code is what this window is for: it comes right after the name.
    const FieldSet campi = d.fieldSet();
    const int cliente = campi.indexOf(QStringLiteral("IdCliente"));
    const int nome = campi.indexOf(QStringLiteral("RagioneSociale"));
    if (cliente > nome && nome >= 0)
        d.fields.move(cliente, nome + 1);
    d.searchColumns = {QStringLiteral("IdConto"), QStringLiteral("RagioneSociale"),
                       QStringLiteral("IdCliente")};
    // Every record is a "CP" account: users know it by its code alone.
    d.userCode = QStringLiteral("IdConto");
    d.emptyText = QStringLiteral("Nessun cliente provvisorio");
    return d;
}

void registerCallWindows() {
    WindowRegistry& r = WindowRegistry::instance();
    for (const TabellaChiamate& t : tabelleChiamate())
        r.registerClass(codeTableClass(t.windowClass, t.description));
    const TableDescription provvisori = clientiProvvisoriDescription();
    r.registerClass(WindowClass{
        QStringLiteral("TFVeskViewClientiProvvisori"), provvisori.caption, [provvisori] {
            return std::unique_ptr<WindowController>(std::make_unique<CodeTableController>(
                provvisori, std::make_unique<MasterRecordSource>(Host::current().db(),
                                                                 QStringLiteral("ClientiProvv"))));
        }});
    registerCallDocumentWindows();
    registraStampaChiamate();
}

} // namespace arv
