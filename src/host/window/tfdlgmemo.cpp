/*
 * Edits one memo text in a dialog. The constructor fills the single Testo field with the starting
 * text, and conferma stores the confirmed text. modificaTesto shows the dialog and calls back only
 * with a changed text from an editable dialog.
 */
#include "tfdlgmemo.h"

namespace arv {

namespace {

const QString kTesto = QStringLiteral("Testo");

FieldSet campo(const QString& didascalia) {
    FieldDef f = memoField("Testo", "Testo");
    // A blank or all-space caption keeps the field's own caption.
    if (!didascalia.trimmed().isEmpty())
        f.caption = didascalia;
    return FieldSet{f};
}

} // namespace

TfdlgMemo::TfdlgMemo(const QString& didascalia, const QString& testo, bool soloLettura,
                     QObject* parent)
    : TfdlgBase(campo(didascalia), parent), m_originale(testo), m_soloLettura(soloLettura) {
    setCaption(didascalia);
    putValue(kTesto, testo);
}

bool TfdlgMemo::isReadOnly(const QString& field) const {
    // The field name is compared without case.
    return (m_soloLettura && field.compare(kTesto, Qt::CaseInsensitive) == 0) ||
           TfdlgBase::isReadOnly(field);
}

void TfdlgMemo::conferma() {
    // Browsing changes nothing, whatever reached the field.
    m_confermato = m_soloLettura ? m_originale : value(kTesto).toString();
}

void modificaTesto(const QString& didascalia, const QString& testo, bool soloLettura,
                   std::function<void(const QString& testo)> confermato) {
    presentaDialogo(std::make_unique<TfdlgMemo>(didascalia, testo, soloLettura),
                    [confermato = std::move(confermato), testo, soloLettura](TfdlgBase& d) {
                        const QString nuovo = static_cast<TfdlgMemo&>(d).testo();
                        // No call is made for a read-only dialog, an empty callback or a text
                        // equal to the starting one; confirming "abc" unchanged calls nothing.
                        if (confermato && !soloLettura && nuovo != testo)
                            confermato(nuovo);
                    });
}

} // namespace arv
