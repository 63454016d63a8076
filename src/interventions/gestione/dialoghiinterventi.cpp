/*
 * Three small confirmation dialogs for the intervention window: a list of a customer's contracts
 * that can be linked, a form that forces a document reference, and a picker for a single code.
 * Each constructor builds the fields and fills them in. Each conferma override either records the
 * choice or throws UserError when the input fails its check. The caller reads the result
 * afterwards through scelto, numero and data, or codice. The contract list runs its query once, in
 * the constructor, so changes to the contracts made later are only seen by a newly built dialog.
 */
#include "dialoghiinterventi.h"

#include "host/host.h"
#include "platform/error.h"
#include "platform/sqlquery.h"

namespace arv {

TFVeskViewDContrattiDaCollegare::TFVeskViewDContrattiDaCollegare(const QString& idContoTp,
                                                                 const QString& idConto,
                                                                 int idDestinazione,
                                                                 const QDate& data, QObject* parent)
    : TfdlgElenco({counterField("KContrattiT"), textField("IdContratto", "Numero", 8),
                   integerField("Anno", "Anno"), dateField("Data", "Data"),
                   dateField("DataScadenza", "Scadenza"),
                   textField("IdTipoContratto", "Tipo contratto", 8),
                   textField("DsContratto", "Descrizione", 50)},
                  QStringLiteral("KContrattiT"), parent) {
    setCaption(QStringLiteral("Ricerca Contratti  da collegare"));
    // Neither cancelled nor terminated at the intervention's date.
    SqlQuery q(Host::current().db(),
               QStringLiteral("SELECT KContrattiT, Anno, IdContratto, Data, DataScadenza, "
                              "IdTipoContratto, DsContratto FROM PAST_ContrattiT T "
                              "WHERE T.IdContoTp = :tp AND T.IdConto = :c AND T.IdDestinazione = :d "
                              "AND (T.DataAnnullamento IS NULL OR T.DataAnnullamento >= :a) "
                              "AND (T.DataInvioDisdetta IS NULL OR T.DataInvioDisdetta >= :i) "
                              "ORDER BY Anno DESC, LENGTH(IdContratto) DESC, IdContratto DESC"));
    // An invalid date falls back to the user's working date, and that one day is the reference for
    // both the cancellation filter and the termination filter.
    const QDate riferimento = data.isValid() ? data : Host::current().user().DataLavoro;
    // An empty account type is bound as CL. The reference date fills both :a and :i because each
    // named placeholder is bound on its own.
    q.bind(QStringLiteral(":tp"), idContoTp.isEmpty() ? QStringLiteral("CL") : idContoTp)
        .bind(QStringLiteral(":c"), idConto)
        .bind(QStringLiteral(":d"), idDestinazione)
        .bind(QStringLiteral(":a"), riferimento)
        .bind(QStringLiteral(":i"), riferimento)
        .exec();
    caricaQuery(q);
}

void TFVeskViewDContrattiDaCollegare::conferma() {
    // The message is passed for the case where no row is current. Otherwise the key comes from the
    // KContrattiT counter column, so scelto stays 0 until a row is confirmed.
    m_scelto = rigaCorrente(QStringLiteral("Contratto non trovato!"))
                   .value(QStringLiteral("KContrattiT"))
                   .toInt();
}

TFVeskViewDForzaRifIntervento::TFVeskViewDForzaRifIntervento(int numero, const QDate& data,
                                                             QObject* parent)
    : TfdlgBase(FieldSet({integerField("Numero", "Numero documento"),
                          dateField("DataDocumento", "Data documento")}),
                parent) {
    setCaption(QStringLiteral("Forza Rif. Documento"));
    setValue(QStringLiteral("Numero"), numero);
    setValue(QStringLiteral("DataDocumento"), data);
}

int TFVeskViewDForzaRifIntervento::numero() const {
    return value(QStringLiteral("Numero")).toInt();
}

QDate TFVeskViewDForzaRifIntervento::data() const {
    return value(QStringLiteral("DataDocumento")).toDate();
}

void TFVeskViewDForzaRifIntervento::conferma() {
    // Negative numbers are refused. Zero passes with any date, so 0 with an empty date is
    // accepted, while 15 with no date is refused by the next check.
    if (numero() < 0)
        throw UserError(QStringLiteral("Numero documento non valido"));
    if (numero() != 0 && !data().isValid())
        throw UserError(QStringLiteral("Indicare la data del documento"));
}

TFVeskViewDSceltaCodice::TFVeskViewDSceltaCodice(const QString& caption, const FieldDef& campo,
                                                 QObject* parent)
    : TfdlgBase(FieldSet({campo}), parent), m_campo(campo.name) {
    setCaption(caption);
}

QString TFVeskViewDSceltaCodice::codice() const {
    // The value is trimmed, so a code made only of spaces counts as empty in conferma.
    return value(m_campo).toString().trimmed();
}

void TFVeskViewDSceltaCodice::conferma() {
    if (codice().isEmpty())
        throw UserError(QStringLiteral("Indicare un codice"));
}

} // namespace arv
