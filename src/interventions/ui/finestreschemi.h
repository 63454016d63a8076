#pragma once

#include "host/window/documentcontroller.h"
#include "host/window/parscontroller.h"
#include "host/window/tabledescription.h"

namespace arv {

/// "Schema Interventi Manutenzione Programmata": a scheme and its numbered jobs.
DocumentDescription schemaManutenzioneDescription();

/// The template window: technicians are checked with the module's own refusal and a new job
/// is numbered (⌈highest / 1024⌉ + 1) × 1024, so jobs keep room between them.
class TFVeskViewSchemaManutProgrammata : public DocumentController {
    Q_OBJECT
public:
    TFVeskViewSchemaManutProgrammata();
    void appendRow() override;
    void setRowValue(const QString& field, const QVariant& value) override;
};

/// "Generazione Schemi Manutenzione Mancanti": copies the schemes of contract rows that have
/// none (mode 0, optionally with their dates) or plans the dates of copies without any (mode 1,
/// "Generazione Dettaglio Schemi mancanti"), all in one transaction.
class TFVeskViewContrattiGeneraSchemi : public TFDBChildParsPage {
    Q_OBJECT
public:
    enum Modo { tnGeneraSchema = 0, tnGeneraDettaglio = 1 };

    TFVeskViewContrattiGeneraSchemi();
    /// "EseguiUI" with the mode.
    bool followUp(const QString& operation, const QVariantList& arguments) override;
    Modo modo() const { return m_modo; }

protected:
    QList<QVariantMap> loadSelection() override;
    void esegui(RunLog& log) override;

private:
    Modo m_modo = tnGeneraSchema;
};

/// Registers the scheme windows under the class names of the module's choice table.
void registerSchemeWindows();

} // namespace arv
