#pragma once

#include "host/window/documentcontroller.h"

#include <QDate>

namespace arv {

class ImpiantiStore;

/// "Gestione Impianti": the head and its rows.
DocumentDescription impiantiDescription();
/// The head fields the free address (`FlTipoDest` 2) is typed in, in the order of its lines.
QStringList campiConsegnaMerce();

/// The installation window (VESK0012F). The type sets series and, with automatic numbering, the
/// proposed number while the head is new; rows are numbered by (ceil(max / 1024) + 1) x 1024
/// over every stored row; a serial is accepted only when the article check passes and no other
/// installation holds it; the save checks the head's destination and writes head and rows in
/// one transaction. "VESK0012F;<counter>" opens an installation; "Apri" takes its number.
class TFVeskViewGestioneImpianti : public DocumentController {
    Q_OBJECT
public:
    TFVeskViewGestioneImpianti();

    bool followUp(const QString& operation, const QVariantList& arguments) override;
    void appendRow() override;
    void setRowValue(const QString& field, const QVariant& value) override;
    bool selectRow(int row) override;
    bool isActionEnabled(const QString& name) const override;

    /// The warranty label of the current row ("" without a row or for a row out of service).
    QString etichettaGaranzia() const;
    /// The header rules of the save; throws UserError, or SilentAbort when the user said No.
    void ControlliTesta();
    /// The checks of row `riga`; throws UserError with the message.
    void ControllaRighe(int riga);
    /// Links the head (`riga` -1) or a row to one of the customer's contracts at the same
    /// destination, chosen in its dialog.
    void collegaContratto(int riga);
    /// Appends copies of rows of another installation: the columns CFGCopiaRigheImpianti.ini
    /// does not exclude, the article's unit and customer code read again, serials through the
    /// same checks as typed ones (a refused one stays empty and is listed).
    void copiaRighe(const QList<QVariantMap>& sorgenti);
    /// The current row's linked document: a file asked for and filed in the documents folder
    /// (VESK_PreparaFile, prefix "IMP"), or opened.
    void collegaDocumento();
    void apriDocumento();

protected:
    void onRowValueChanged(const FieldDef& field) override;
    void onValueChanged(const FieldDef& field) override;
    void beforeValueChange(const FieldDef& field) override;
    void doNew() override;
    void doSave() override;
    void computeTotals() override;
    /// Another user's reservation refuses the editing with this window's own message.
    void doEdit() override;

private:
    explicit TFVeskViewGestioneImpianti(ImpiantiStore* store);
    void leggiTipo(bool numera);
    void aggiornaGaranzia();
    void aggiornaContratto();
    int chiaveProvvisoria() const;
    int prossimoNumOrdine() const;
    /// Whether the serial column `campo` is checked (the one FlModuloMatricole follows).
    static bool matricolaControllata(const QString& campo);
    /// Whether the serial `valore` may be set on the current row.
    bool matricolaAccettata(const QString& valore);

    ImpiantiStore* m_store = nullptr;
    QDate m_oggi;
    QVariant m_valorePrecedente;
};

/// "Tipi di Impianto", "Abbinamento Categorie Merc./Tipi Impianto", "Gestione Apparati",
/// "Gestione Modelli".
TableDescription tipiImpiantoDescription();
TableDescription categorieTipiImpiantoDescription();
TableDescription apparatiDescription();
TableDescription modelliDescription();
void registerInstallationTableWindows();

/// Registers the installation windows under the class names of the module's choice table.
void registerInstallationWindows();

} // namespace arv
