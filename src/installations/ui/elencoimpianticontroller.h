#pragma once

#include "host/window/dialogcontroller.h"
#include "host/window/editingcopy.h"
#include "installations/elencoimpianti.h"

#include <functional>

namespace arv {

/// "Elenco Impianti": installations of a condition and the rows of the current one, for the
/// windows that embed it (a call's account and destination, a customer's installations in the
/// contract window, the selection dialog, the analysis). Rows follow FlImpiantiAttivi: only
/// those in service at the working date.
class TFFrameImpiantiElenco {
public:
    /// How an installation is opened from a list in working kind 1: the program runs
    /// "VESK0012F;" + counter. Empty (tests, vesk without a shell): nothing opens.
    using ApriImpianto = std::function<bool(int kImpiantiT)>;
    static ApriImpianto& apriImpianto();

    /// The installations of an account and destination (working kind 0: an embedded list).
    void InitForm_DaChiamate(int tipoLavoro, const QString& idContoTp, const QString& idConto,
                             int idDestinazione);
    /// A customer's installations.
    void InitForm_DaContrattiCli(int tipoLavoro, const QString& idConto);
    /// The installations of the analysis' conditions (working kind 1).
    void InitForm_DaAnalisi(int tipoLavoro, const FiltroImpianti& filtro);

    const QList<QVariantMap>& teste() const { return m_teste; }
    /// The rows of head `indice`, read when asked.
    QList<QVariantMap> righe(int indice) const;
    /// Working kind 1: opens the installation of head `indice`; false otherwise.
    bool apri(int indice) const;

    /// The columns of the heads' and the rows' grids, with their captions.
    static FieldSet colonneTeste();
    static FieldSet colonneRighe();

private:
    void carica(int tipoLavoro, const FiltroImpianti& filtro);

    int m_tipoLavoro = 0;
    QList<QVariantMap> m_teste;
};

/// A dialog over a list of installations: the heads, "Conferma" takes the current one (in an
/// analysis it opens it).
class ElencoImpiantiDialogo : public TfdlgBase {
    Q_OBJECT
public:
    const FieldSet* rowFields() const override { return &m_righe.fields(); }
    int rowCount() const override { return m_righe.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;
    /// The installation chosen by "Conferma", 0 before.
    int scelto() const { return m_scelto; }
    const TFFrameImpiantiElenco& elenco() const { return m_elenco; }

protected:
    ElencoImpiantiDialogo(const FieldSet& campi, QObject* parent);
    void mostra();
    void mostra(const QList<QVariantMap>& teste);
    void conferma() override;

    TFFrameImpiantiElenco m_elenco;

private:
    EditingCopy m_righe;
    int m_corrente = -1;
    int m_scelto = 0;
};

/// The installation selection dialog: the installations of a condition its caller gives.
class Tfvesk0034d : public ElencoImpiantiDialogo {
    Q_OBJECT
public:
    explicit Tfvesk0034d(const FiltroImpianti& filtro, QObject* parent = nullptr);
    /// The installations of another condition (the account of the call shown changed).
    void filtra(const FiltroImpianti& filtro);
};

/// "Analisi Impianti" (VESK0030D): customer, type, year, series and number ranges, date range;
/// "Esegui" lists the installations, "Conferma" (a double click) opens the current one.
class TFvesk0030d : public ElencoImpiantiDialogo {
    Q_OBJECT
public:
    explicit TFvesk0030d(QObject* parent = nullptr);
    /// The conditions of the parameters typed; refuses a customer or type not found.
    FiltroImpianti filtro() const;
    void esegui();

protected:
    void conferma() override;
};

/// "Impianti - Controllo garanzie in scadenza": installations with a row whose warranty ends
/// within FlPopUpGiorniGarImp days of the working date, the dates in the caption.
class TFVeskViewScadenzeGaranzie : public ElencoImpiantiDialogo {
    Q_OBJECT
public:
    explicit TFVeskViewScadenzeGaranzie(QObject* parent = nullptr);
    bool vuoto() const { return rowCount() == 0; }

protected:
    void conferma() override;
};

/// A customer's installations, as the contract window shows them: "Conferma" (or a double
/// click) opens the installation chosen.
class TFVeskViewImpiantiCliente : public ElencoImpiantiDialogo {
    Q_OBJECT
public:
    explicit TFVeskViewImpiantiCliente(const QString& idConto, QObject* parent = nullptr);

protected:
    void conferma() override;
};

/// The rows of installations to pick from (the calls window's "Righe da Impianto"): every row
/// of the installations of the condition, a tick each; "Conferma" wants one ticked at least.
class TFVeskViewDRigheImpianto : public TfdlgBase {
    Q_OBJECT
public:
    explicit TFVeskViewDRigheImpianto(const FiltroImpianti& filtro, QObject* parent = nullptr);

    const FieldSet* rowFields() const override { return &m_righe.fields(); }
    int rowCount() const override { return m_righe.count(); }
    QVariant rowValue(int row, const QString& field) const override;
    int currentRow() const override { return m_corrente; }
    bool selectRow(int row) override;
    bool rowsEditable() const override { return true; }
    bool isRowReadOnly(const QString& field) const override;
    /// Only the tick ("FlSeleziona") is typed.
    void setRowValue(const QString& field, const QVariant& value) override;
    void appendRow() override {}
    void deleteRow() override {}
    /// The rows ticked, with every column of PAST_ImpiantiR and the head's number.
    QList<QVariantMap> scelte() const;

protected:
    void conferma() override;

private:
    void selezionaTutte(bool si);

    EditingCopy m_righe;
    int m_corrente = -1;
};

/// Registers "Analisi Impianti" and the warranty pop-up.
void registerInstallationListWindows();

} // namespace arv
