/*
 * A parameters window that ends in a print: it restores the user's last parameters on load, saves
 * them before each run and sends the prepared report to its current target. Two extra actions,
 * Stampa and PDF, ask for a printer or a file, swap that target in for one run and put the
 * previous one back. esegui completes, saves, prepares and prints in that order, and only a
 * printed report sets m_printed and writes a result to the log.
 */
#include "tfdbchildparsstampa.h"

#include "host/host.h"
#include "host/kmessage.h"
#include "parametristampa.h"
#include "platform/decimal.h"
#include "platform/error.h"

namespace arv {

namespace {

/// A kept text back in the field's type; invalid when it no longer reads.
QVariant fromKept(const FieldDef& field, const QString& text) {
    // A date that no longer reads gives a typed null date, a decimal or number that fails gives an
    // invalid value, and text and lookup fields come back as they were kept.
    switch (field.type) {
    case FieldType::Date: {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
    }
    case FieldType::Decimal: {
        const auto d = Decimal::parse(text);
        return d ? QVariant::fromValue(*d) : QVariant();
    }
    case FieldType::Integer:
    case FieldType::Flag: {
        bool ok = false;
        const int n = text.toInt(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    case FieldType::Text:
    case FieldType::Lookup:
        break;
    }
    return text;
}

} // namespace

TFDBChildParsStampa::TFDBChildParsStampa(const FieldSet& parameters, QObject* parent)
    : TFDBChildPars(parameters, parent) {
    const QString group = QStringLiteral("print");
    // "Esegui" prints to the window's destination (the preview); these two choose another one.
    addAction({QStringLiteral("Stampa"), QStringLiteral("Stampa"), group, QStringLiteral("Ctrl+P"),
               QStringLiteral("print")},
              [this] {
                  bool chosen = false;
                  const QString printer = choosePrinter(&chosen);
                  // With a preview handler, a null answer means the dialog was dismissed; without
                  // one, the empty name goes on as the printer target.
                  if (hasPreviewHandler() && !chosen)
                      return; // the user closed the printer dialog
                  const PrintTarget before = m_target;
                  m_target = PrintTarget::printer(printer);
                  runBatch();
                  m_target = before;
              });
    addAction(
        {QStringLiteral("PDF"), QStringLiteral("PDF"), group, QString(), QStringLiteral("pdf")},
        [this] {
            // Suggested from the parameters table: code "VENDITE;2" suggests VENDITE.pdf; an empty
            // answer cancels.
            const QString path = choosePdfPath(nomeTabellaParametri() + QStringLiteral(".pdf"));
            if (path.isEmpty())
                return;
            const PrintTarget before = m_target;
            m_target = PrintTarget::pdf(path);
            runBatch();
            m_target = before;
        });
}

QString TFDBChildParsStampa::nomeTabellaParametri() const {
    // The part of the code before any ';', upper case; it names the saved parameters.
    return code().section(QLatin1Char(';'), 0, 0).toUpper();
}

Host& TFDBChildParsStampa::host() const {
    return Host::current();
}

QString TFDBChildParsStampa::companyFolder() const {
    return Host::hasCurrent() ? Host::current().company().folder() : QString();
}

QVariantMap TFDBChildParsStampa::parametri() const {
    QVariantMap out;
    for (const FieldDef& f : fields())
        out.insert(f.name, value(f.name));
    return out;
}

void TFDBChildParsStampa::load() {
    TFDBChildPars::load();
    // Without an open company or a table name there is nowhere to read from, so the window keeps
    // its defaults.
    if (!Host::hasCurrent() || nomeTabellaParametri().isEmpty())
        return;
    const QVariantMap kept =
        ParametriStampa(host().db(), gUtente().IdUtente).leggi(nomeTabellaParametri());
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it) {
        const FieldDef* f = fields().find(it.key());
        // Keys that match no field and read-only fields are skipped; each kept text is turned back
        // into the field's type first.
        if (!f || f->readOnly)
            continue;
        const QVariant v = fromKept(*f, it.value().toString());
        try {
            setValue(f->name, v);
        } catch (const UserError&) {
            // A code that no longer exists is simply not proposed again.
        }
    }
}

// Resets editable fields one by one, so a refused value does not stop the rest.
void TFDBChildParsStampa::parametriPredefiniti() {
    for (const FieldDef& f : fields()) {
        if (f.readOnly)
            continue;
        try {
            setValue(f.name, f.initialValue());
        } catch (const UserError&) {
            // A default the field's own rules refuse stays as it is.
        }
    }
}

void TFDBChildParsStampa::saveParameters() {
    if (!Host::hasCurrent() || nomeTabellaParametri().isEmpty())
        return;
    try {
        ParametriStampa(host().db(), gUtente().IdUtente)
            .scrivi(nomeTabellaParametri(), parametri());
    } catch (const Error&) {
        // A company opened read-only still prints; its parameters are just not kept.
    }
}

void TFDBChildParsStampa::esegui(RunLog& log) {
    // Reset first, so a run that prepares no report or throws leaves it false.
    m_printed = false;
    completaParametri();
    saveParameters();
    std::unique_ptr<Report> report = preparaStampa();
    if (!report)
        return;
    // The window caption becomes the default title, later the PDF's title or the printer's
    // document name.
    if (report->title().isEmpty())
        report->setTitle(caption());
    stampaReport(*report, m_target);
    m_printed = true;
    // A preview writes nothing to the log.
    switch (m_target.output) {
    case PrintOutput::Pdf:
        log.result(QStringLiteral("PDF scritto: %1").arg(m_target.pdfPath));
        break;
    case PrintOutput::Printer:
        log.result(QStringLiteral("Stampa inviata"));
        break;
    case PrintOutput::Preview:
        break;
    }
}

} // namespace arv
