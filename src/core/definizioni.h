#pragma once

#include "trecord.h"

#include <QDateTime>
#include <QString>

namespace arv {

/// Kinds of document a serial-number check or a mail refers to.
enum class TNVESK_TipoDoc {
    tnGenerico = 0,
    tnIntervento = 1,
    tnContratto = 2,
    tnChiamata = 3,
    tnImpianto = 4,
    tnFatturaIntervento = 5,
    tnFatturaContratto = 6
};
/// How hard a check stops the user.
enum class TNVESK_TipoBlocco { tnNessuno = 0, tnAvviso = 1, tnRichiedi = 2, tnBloccante = 3 };
/// Which serial number the checks follow.
enum class TNVESK_CollMatricola {
    tnMatNonCollegato = 0,
    tnMatProduttore = 1,
    tnMatInterna = 2,
    tnMatEntrambe = 3
};
enum class TNVESK_TipoLavGenManCon { tnGeneraSchema = 0, tnGeneraDettaglio = 1 };
/// Equal monthly instalments computed by the module, or instalments entered in the dialog.
enum class TNVESK_TipoFrazionamento { tnFrazionamento = 0, tnRipartizione = 1 };

QStringList tipoDocNames();
QStringList tipoBloccoNames();
QStringList collMatricolaNames();

/// The operator's technician data.
struct TRVESK_Tecnico {
    QString IdCalendario;
    int Turno = 0;
    QString Email;
    QString EmailAgg;
    QString DsTecnico;
    int FlRicEmail = 0;
    int IdMagazzino = 0;
    QString telcellulare;
    int FlPopUpScadContr = 0;
    int FlAmministratore = 0;
};

/// Working weekdays of a calendar and its holiday table.
struct TRVESK_Calendario {
    int FlDomenica = 0;
    int FlLunedi = 0;
    int FlMartedi = 0;
    int FlMercoledi = 0;
    int FlGiovedi = 0;
    int FlVenerdi = 0;
    int FlSabato = 0;
    QString IdFestivita;
};

/// One intervention as the agenda moves it.
struct TRVESK_AgendaInt {
    QDateTime DataPrev;
    QDateTime DataInter;
    QString IdTecnico;
    Decimal OraIni;
    Decimal OraFin;
    Decimal Durata;
    int KInterventiT = 0;
    QString IdContoTp;
    QString IdConto;
    int IdDestinazione = 0;
    int IdContatto = 0;
    QString Note;
};

struct TRVESK_CheckMatricola {
    TNVESK_TipoDoc FlTipoDoc = TNVESK_TipoDoc::tnGenerico;
    int KTestaDoc = 0;
    QString IdProdotto;
    QString IdMatricola;
    QString IdContoTp;
    QString IdConto;
    int IdDestinazione = 0;
    TNVESK_TipoBlocco FlTipoBlocco = TNVESK_TipoBlocco::tnNessuno;

    /// A generic check of a customer's serial ("CL", no document yet) that asks before going on.
    void Inizializza() {
        TRecord<TRVESK_CheckMatricola>::Clear(*this);
        KTestaDoc = -1;
        IdContoTp = QStringLiteral("CL");
        FlTipoBlocco = TNVESK_TipoBlocco::tnRichiedi;
    }
    static const RecordFields<TRVESK_CheckMatricola>& fields();
};

struct TRVESK_RifNuovoImpianto {
    QString IdImpianto;
    int Serie = 0;
    QDateTime Data;
    int KImpiantiT = 0;
    int KContrattiT = 0;

    void Inizializza() { TRecord<TRVESK_RifNuovoImpianto>::Clear(*this); }
    static const RecordFields<TRVESK_RifNuovoImpianto>& fields();
};

struct TRVESK_ManProContrattiDataInizio {
    int FlTipoDataIniziale = 0;
    QString FlGi_me_an;
    int GGInizio = 0;
    int MMInizio = 0;
    int Ritardo = 0;
    QDateTime DataInizioContratto;
    QDateTime DataInizio;

    void Inizializza() { TRecord<TRVESK_ManProContrattiDataInizio>::Clear(*this); }
    static const RecordFields<TRVESK_ManProContrattiDataInizio>& fields();
};

struct TRVESK_AnagraficaEmail {
    QString IdContoTp;
    QString IdConto;
    int IdDestinazione = 0;
    int IdContatto = 0;

    void Inizializza() { TRecord<TRVESK_AnagraficaEmail>::Clear(*this); }
    static const RecordFields<TRVESK_AnagraficaEmail>& fields();
};

struct TRVESK_RinnovoFrazionate {
    int KContrattiR = 0;
    int KContrattiT = 0;
    QString IdRigaFrazionata;
};

} // namespace arv
