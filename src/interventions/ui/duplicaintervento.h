#pragma once

#include "host/window/dialogcontroller.h"

namespace arv {

/// "Duplicazione Intervetno": asks the date of the copy ("Data Nuovo Intervento:", the working
/// date first) and, once confirmed, copies the intervention through the intervention service.
/// Opened by the intervention window's "Duplica", and by scripts as
/// `open VESKDUPLICAINTERVENTO;ANNO/NUMERO`.
class TFVeskViewDDuplicaIntervento : public TfdlgBase {
    Q_OBJECT
public:
    explicit TFVeskViewDDuplicaIntervento(int kInterventiT = 0);

    /// The intervention to copy by its year and number ("2026/15").
    bool initForm(const QString& keyText) override;
    /// The key of the copy; -1 until one was made.
    int nuovoIntervento() const { return m_nuovo; }

protected:
    void conferma() override;

private:
    int m_sorgente = 0;
    int m_nuovo = -1;
};

/// Shows the dialog for intervention `kInterventiT`; the key of the copy, or -1 when the dialog
/// was left without one.
int duplicaIntervento(int kInterventiT);

void registerDuplicationDialog();

} // namespace arv
