#pragma once

#include "dialogcontroller.h"

#include <functional>

namespace arv {

/// One long text in a dialog of its own ("Descrizione aggiuntiva fattura"): the caption names
/// the text, the field is `Testo`. Read-only when the caller is only browsing. "Conferma" gives
/// the text as typed (testo()); "Annulla" leaves the text the dialog was opened with.
class TfdlgMemo : public TfdlgBase {
    Q_OBJECT
public:
    TfdlgMemo(const QString& didascalia, const QString& testo, bool soloLettura,
              QObject* parent = nullptr);

    bool isReadOnly(const QString& field) const override;
    bool soloLettura() const { return m_soloLettura; }
    /// The confirmed text; the text it was opened with until "Conferma" went through.
    QString testo() const { return accepted() ? m_confermato : m_originale; }

protected:
    void conferma() override;

private:
    QString m_originale;
    QString m_confermato;
    bool m_soloLettura;
};

/// Shows the memo dialog through presentaDialogo (modal in arv, driven by a vesk script) and
/// calls `confermato` with the new text when it is confirmed and the text changed; nothing
/// happens on "Annulla" or while read-only.
void modificaTesto(const QString& didascalia, const QString& testo, bool soloLettura,
                   std::function<void(const QString& testo)> confermato);

} // namespace arv
