/*
 * Implements the dialog that copies an intervention to a new date, plus helpers that open and
 * register it. The dialog has a single date field, seeded with the user's working date. Its source
 * key comes from the constructor, or from initForm, which looks up a "year/number" text in
 * PAST_InterventiT. conferma checks the date, asks the user, and calls the intervention service's
 * DuplicazioneIntervento, keeping the returned key for nuovoIntervento. duplicaIntervento shows
 * the dialog and reads that key in its callback; the registered factory builds a default dialog
 * whose source is set by initForm.
 */
#include "duplicaintervento.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "host/window/windowregistry.h"
#include "interventions/gestioneinterventi.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

namespace {

FieldSet campiDuplicazione() {
    return {dateField("Data", "Data Nuovo Intervento:")};
}

} // namespace

TFVeskViewDDuplicaIntervento::TFVeskViewDDuplicaIntervento(int kInterventiT)
    : TfdlgBase(campiDuplicazione()), m_sorgente(kInterventiT) {
    setCaption(QStringLiteral("Duplicazione Intervetno"));
    setValue(QStringLiteral("Data"), gUtente().DataLavoro);
}

bool TFVeskViewDDuplicaIntervento::initForm(const QString& keyText) {
    // Text before the first slash is the year and text after it is the number: "2026/15" gives
    // 2026 and 15. With no slash the number is empty, toInt turns it into 0, and the lookup finds
    // nothing.
    const QString anno = keyText.section(QLatin1Char('/'), 0, 0).trimmed();
    const QString numero = keyText.section(QLatin1Char('/'), 1, 1).trimmed();
    SqlQuery q(Host::current().db(), QStringLiteral("SELECT KInterventiT FROM PAST_InterventiT "
                                                    "WHERE Anno = :a AND IdIntervento = :n"));
    q.bind(QStringLiteral(":a"), anno.toInt()).bind(QStringLiteral(":n"), numero.toInt()).exec();
    if (!q.next()) {
        KMessage(QStringLiteral("Intervento non trovato: ") + keyText, MsgType::Warning);
        return false;
    }
    m_sorgente = q.integer(QStringLiteral("KInterventiT"));
    return true;
}

void TFVeskViewDDuplicaIntervento::conferma() {
    const QDate data = value(QStringLiteral("Data")).toDate();
    if (!data.isValid())
        throw UserError(QStringLiteral("Attenzione. Nessuna Data impostata"));
    if (KMessage(QStringLiteral("Confermi Duplicazione Intervento"), MsgType::Confirmation,
                 MsgButtons::YesNo) != mrYes)
        throw SilentAbort();
    // The failure was shown by the service, which rolled everything back.
    const int nuovo = creaGestioneInterventi()->DuplicazioneIntervento(m_sorgente, data);
    // A negative key means the service failed and already showed why. SilentAbort ends the dialog
    // without a second message and leaves m_nuovo at -1.
    if (nuovo < 0)
        throw SilentAbort();
    m_nuovo = nuovo;
}

int duplicaIntervento(int kInterventiT) {
    int nuovo = -1;
    presentaDialogo(std::make_unique<TFVeskViewDDuplicaIntervento>(kInterventiT),
                    [&nuovo](TfdlgBase& d) {
                        nuovo = static_cast<TFVeskViewDDuplicaIntervento&>(d).nuovoIntervento();
                    });
    return nuovo;
}

void registerDuplicationDialog() {
    WindowRegistry::instance().add(
        QStringLiteral("VESKDUPLICAINTERVENTO"),
        {QStringLiteral("TFVeskViewDDuplicaIntervento"), QStringLiteral("Duplicazione Intervetno"),
         [] {
             return std::unique_ptr<WindowController>(
                 std::make_unique<TFVeskViewDDuplicaIntervento>());
         }},
        OpenMode::Document);
}

} // namespace arv
