/*
 * Builds the company block for prints from the "HOST"/"DITTA" configuration keys. The HostDitta
 * table is read only when the name is missing. The logo image is loaded from the company folder.
 */
#include "ditta.h"

#include "host/configstore.h"
#include "host/host.h"
#include "platform/sqlquery.h"

#include <QDir>
#include <QImage>

namespace arv {

QVariantMap bloccoDitta(Host& host) {
    const ConfigStore& cfg = host.config();
    const auto key = [&](const char* name) {
        return cfg.read(QStringLiteral("HOST"), QStringLiteral("DITTA"), QString::fromLatin1(name))
            .trimmed();
    };
    QVariantMap out;
    QString name = key("RagioneSociale");
    // The first HostDitta row supplies the name; with no row the name stays empty.
    if (name.isEmpty()) {
        SqlQuery q(host.db(), QStringLiteral("SELECT RagioneSociale FROM HostDitta"));
        q.exec();
        if (q.next())
            name = q.text(QStringLiteral("RagioneSociale"));
    }
    out.insert(QStringLiteral("_RagioneSocialeDT"), name);
    out.insert(QStringLiteral("_DatiAggiuntiviDT"), key("DatiAggiuntivi"));
    out.insert(QStringLiteral("_IndirizzoDT"), key("Indirizzo"));
    out.insert(QStringLiteral("_Indirizzo2DT"), key("Indirizzo2"));
    QStringList place;
    // Empty parts are skipped, so a missing province leaves no trailing space.
    for (const char* part : {"IdCAP", "Localita", "IdProvincia"}) {
        if (!key(part).isEmpty())
            place << key(part);
    }
    out.insert(QStringLiteral("_LocalitaDT"), place.join(QLatin1Char(' ')));
    out.insert(QStringLiteral("_CodiceFiscaleDT"), key("CodiceFiscale"));
    out.insert(QStringLiteral("_IdIsoDT"), key("IdIso"));
    out.insert(QStringLiteral("_PartitaIvaDT"), key("PartitaIva"));
    out.insert(QStringLiteral("_Telefono1DT"), key("Telefono1"));
    out.insert(QStringLiteral("_Telefono2DT"), key("Telefono2"));
    out.insert(QStringLiteral("_TelFaxDT"), key("TelFax"));
    // The text is cut to at most 255 characters.
    out.insert(QStringLiteral("_InfoGeneraliDT"), key("InfoGenerali").left(255));
    const QString logo = key("Logo");
    // A path containing ".." is refused, so the logo is read only relative to the company folder.
    // A file that does not load as an image leaves _LogoDT absent.
    if (!logo.isEmpty() && !logo.contains(QStringLiteral(".."))) {
        const QImage image(QDir(host.company().folder()).filePath(logo));
        if (!image.isNull())
            out.insert(QStringLiteral("_LogoDT"), image);
    }
    return out;
}

} // namespace arv
