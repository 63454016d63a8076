#pragma once

#include "host/print/printtarget.h"
#include "host/print/report.h"
#include "host/window/parscontroller.h"

#include <memory>

namespace arv {

class Host;

/// Base of the print windows: a one-record parameter table named after the window's menu code
/// and kept for each user between uses, "Esegui" printing to the window's destination (the
/// preview by default; "Stampa" and "PDF" choose a printer or a file first). A derived window
/// builds the print in preparaStampa():
///
///     std::unique_ptr<Report> preparaStampa() override {
///         CondizioniStampa c; ...
///         if (nothing found) { KMessage(nessunDocumentoText(), MsgType::Error); return {}; }
///         auto r = std::make_unique<Report>(ReportLayout::load("contratti", companyFolder()));
///         ...
///         return r;
///     }
///
/// Headless (`vesk print CODE --set F=V --pdf FILE`) the destination is set first with
/// setDestinazione() and "Esegui" runs.
class TFDBChildParsStampa : public TFDBChildPars {
    Q_OBJECT
public:
    static QString nessunDocumentoText() { return QStringLiteral("Nessun documento da stampare"); }

    /// Where the next "Esegui" prints.
    void setDestinazione(const PrintTarget& target) { m_target = target; }
    const PrintTarget& destinazione() const { return m_target; }
    /// Whether the last run printed something (false: nothing to print or refused).
    bool stampato() const { return m_printed; }
    /// Restores the parameters kept for the user (after the window's own defaults).
    void load() override;
    /// Puts every parameter back to the window's own default, forgetting the kept ones (a
    /// scheduled run that must not depend on what a user typed last).
    void parametriPredefiniti();

protected:
    explicit TFDBChildParsStampa(const FieldSet& parameters, QObject* parent = nullptr);
    /// Builds the print from the parameters; null when there is nothing to print (the message
    /// already shown) or the print went elsewhere (a word-processor export). Throws UserError
    /// to refuse.
    virtual std::unique_ptr<Report> preparaStampa() = 0;
    /// Before the run (`DataRif` empty becomes the working date, ...); the base does nothing.
    virtual void completaParametri() {}
    /// The table the parameters are kept under: the window's menu code by default.
    virtual QString nomeTabellaParametri() const;
    /// The current host (throws when no company is open).
    Host& host() const;
    QString companyFolder() const;
    /// The parameters as a record (field name -> value).
    QVariantMap parametri() const;
    /// The run printed something other than the report (a word-processor export).
    void segnaStampato() { m_printed = true; }

    void esegui(RunLog& log) override;

private:
    void saveParameters();
    PrintTarget m_target;
    bool m_printed = false;
};

} // namespace arv
