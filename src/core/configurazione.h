#pragma once

#include "definizioni.h"
#include "trecord.h"

#include "host/configkeys.h"
#include "host/configstore.h"
#include "platform/db.h"

namespace arv {

/// The module's settings, read from the host configuration store (module "VESK", sections
/// "01" to "07") together with the current operator's technician data. Every part of the module
/// reads its settings from the one process-wide record VESK_CfgModulo.
struct TRVESK_ConfigurazioneModulo {
    int FlImpianti = 0;
    QString IdTipoImpianto;
    int FlDataRigaImpianto = 0;
    int FlImpiantiAttivi = 0;
    int FlImpiantiDocVen = 0;
    int FlOrigineImp = 0;
    int FlImpCostoCopieCRF = 0;
    QString lbImpFlag2R;
    QString lbImpFlag1R;
    int FlContratti = 0;
    QString IdTipoContratto;
    int FlDataRigaContratto = 0;
    QString IdListino;
    int FlContrattiAttivi = 0;
    QString DsRigaIstat;
    QString PathDocumenti;
    int FlAbilitaProgetti = 0;
    QString PathWordContratti;
    int FlDocImpianti = 0;
    int FlListiniCliFat = 0;
    QString lbConFlag1T;
    QString lbConFlag2T;
    int FlDominiEmail = 0;
    bool FlPopUpScadContr = false;
    bool FlPopUpChiApe = false;
    int FlPopUpGiorni = 0;
    int FlProvvigioniC = 0;
    bool FlPopUpScadGaranzie = false;
    int FlPopUpGiorniGarImp = 0;
    bool FlRinnovoRigheFrazionate = false;
    bool FlPopUpContrattiLettura = false;
    QString UserId;
    QString UserPassWord;
    QString Host;
    int PortaSMTP = 0;
    QString UserDescrSMTP;
    QString DefEmail;
    QString DestDefCC;
    int FlConfermaLettura = 0;
    int FlMeseFattura = 0;
    int FlStInterventi = 0;
    int FlTipoStampaInt = 0;
    int FlDuplicaIntervento = 0;
    QString DsFattura;
    int FlOrdStaInt = 0;
    int FlGenMovMag = 0;
    int IdMagazzino = 0;
    QString IdCausaleM;
    QString IdTipoIntervento;
    QString IdUM;
    int FlArrotonda = 0;
    Decimal DurataMinima;
    int TipoRigoImp = 0;
    int TipoRigoCon = 0;
    int FlFiltroTecnici = 0;
    QString PathPrgAss;
    int FlIntervento = 0;
    QString IdTipoInterventoAss;
    int FlModIntFat = 0;
    int FlTecnici = 0;
    int FlProvvigioni = 0;
    int FlNonFatturare = 0;
    int FlStChiamate = 0;
    int FlEmailTec = 0;
    int FlEmailCli = 0;
    int FlManInt = 0;
    QString IdEsitoChi;
    int FlEmailCliChi = 0;
    int IdStato = 0;
    int FlTecnicoIni = 0;
    int IdStatoChiCor = 0;
    int FlNoteChiamata = 0;
    QString IdCausaleFat;
    QString IdCausaleFatInt;
    int FlProgetti = 0;
    int FlStampaRigheImp = 0;
    int FlEstremiContratto = 0;
    int FlEstremiContrattoD1 = 0;
    int FlEstremiContrattoD2 = 0;
    int FlAdeguamento = 0;
    QString IdContoIstat;
    QString IdTipoRicavoIstat;
    QString IdIvaIstat;
    QString IdProdottoIstat;
    int FlTecnicoIntervento = 0;
    int FlEstremiChiamata = 0;
    int FlEstremiIntervento = 0;
    bool FlSelManualeInterventi = false;
    bool FlSelManualeContratti = false;
    bool FlEstremiRataContratto = false;
    bool FlInsertAutomatico = false;
    Decimal Quantita;
    int ActiveStart = 0;
    int ActiveEnd = 0;
    int DisplayUnit = 0;
    QString IdTecnico;
    QString IdGruppo;
    bool FlPopUpScadContrTec = false;
    bool FlPopUpScadGaranzieTec = false;
    bool FlPopUpChiApeTec = false;
    QChar SepOra;
    int FlAgendaOutlook = 0;
    bool FlGestLumo = false;
    bool FlSezioneApparato = false;
    QString IdTesto;
    int NrGiorni = 0;
    bool FlCopiaDaContratto = false;
    TNVESK_CollMatricola FlMatCollegata = TNVESK_CollMatricola::tnMatNonCollegato;

    void inizializza() { TRecord<TRVESK_ConfigurazioneModulo>::Clear(*this); }
    /// Every field in declaration order.
    static const RecordFields<TRVESK_ConfigurazioneModulo>& fields();
};

/// The process's module configuration, rewritten by VESK_LeggiParametri.
extern TRVESK_ConfigurazioneModulo VESK_CfgModulo;

/// Reads the whole configuration of the current host into VESK_CfgModulo: every key with its
/// conversion and default, then the technician of the current user from PAST_Tecnici.
void VESK_LeggiParametri();

/// The same reading from a given store and database, for user `idUtente`. A configured folder
/// that cannot be created is reported once (a warning) and reading goes on.
TRVESK_ConfigurazioneModulo leggiConfigurazione(const ConfigStore& store, Db& db, int idUtente);

/// The module's keys with their types, in the order VESK_LeggiParametri reads them (taken from
/// that reading, so that the list is the one the module uses).
QList<ConfigKeyInfo> chiaviConfigurazione();
/// Registers those keys with the host, for its configuration editor and `vesk config set`.
void registraChiaviConfigurazione();

} // namespace arv
