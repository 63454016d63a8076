#pragma once

#include "host/window/dialogcontroller.h"
#include "host/window/tfdlgelenco.h"

#include <QDate>

namespace arv {

/// "Ricerca Contratti  da collegare": the customer's contracts at the destination that are
/// neither cancelled nor terminated at the intervention's date; "Conferma" takes the current one.
class TFVeskViewDContrattiDaCollegare : public TfdlgElenco {
    Q_OBJECT
public:
    TFVeskViewDContrattiDaCollegare(const QString& idContoTp, const QString& idConto,
                                    int idDestinazione, const QDate& data, QObject* parent = nullptr);
    /// The contract chosen by "Conferma", 0 before.
    int scelto() const { return m_scelto; }

protected:
    void conferma() override;

private:
    int m_scelto = 0;
};

/// "Forza Rif. Documento": the invoice reference of an intervention typed by hand (number 0
/// clears it).
class TFVeskViewDForzaRifIntervento : public TfdlgBase {
    Q_OBJECT
public:
    TFVeskViewDForzaRifIntervento(int numero, const QDate& data, QObject* parent = nullptr);
    int numero() const;
    QDate data() const;

protected:
    void conferma() override;
};

/// A code picked by its look-up ("Testi Fissi", "Voci di Recupero"): one field with its search;
/// "Conferma" takes the code, which must exist.
class TFVeskViewDSceltaCodice : public TfdlgBase {
    Q_OBJECT
public:
    TFVeskViewDSceltaCodice(const QString& caption, const FieldDef& campo, QObject* parent = nullptr);
    QString codice() const;

protected:
    void conferma() override;

private:
    QString m_campo;
};

} // namespace arv
