#include "menucatalog.h"

namespace arv {

QStringList menuAreas() {
    return {QStringLiteral("Contratti"), QStringLiteral("Interventi"),   QStringLiteral("Chiamate"),
            QStringLiteral("Impianti"),  QStringLiteral("Fatturazione"), QStringLiteral("Stampe"),
            QStringLiteral("Tabelle"),   QStringLiteral("Tabelle host"), QStringLiteral("Servizi")};
}

const QList<MenuEntry>& moduleMenu() {
    // Every code the module's entry point answers to, with the caption of the window it opens.
    // Two codes open one window in two ways and are told apart here: the list of contracts
    // ("_E") and the expiring contracts ("_S"), the missing schemes and their detail ("D").
    // The host window the module opens with the host's own caption (BBAS0153F) belongs to the
    // host's menu, not to this one.
    struct Raw {
        const char* area;
        const char* code;
        const char* caption;
    };
    static const Raw raw[] = {
        {"Contratti", "VESK0002F", "Gestione Contratti"},
        {"Contratti", "VESK0021F", "Rinnovo Contratti"},
        {"Contratti", "VESKAGGIORNACONTRATTI", "Aggiorna Contratti"},
        {"Contratti", "VESK0056D", "Aggiorna Condizioni Contratto"},
        {"Contratti", "VESK0060D", "Manutenzione Contratto"},
        {"Contratti", "VESKVIEWRILEVACONTATORICONTR", "Rilevazione Contatori su Contrato"},
        {"Contratti", "VESKVIEWCONTRATTILETTURA", "Lista contratti da leggere/confermare"},
        {"Contratti", "VESKVIEWCONTRATTIGENERASCHEMI", "Generazione Schemi Manutenzione Mancanti"},
        {"Contratti", "VESKVIEWCONTRATTIGENERASCHEMID",
         "Generazione Schemi Manutenzione Mancanti (dettaglio)"},
        {"Interventi", "VESK0016F", "Gestione Interventi"},
        {"Interventi", "VESKGESTIONEINTERVENTIFATTURATI", "Gestione Interventi Manutenzione"},
        {"Interventi", "VESK0045D", "Intervento in teleassistenza"},
        {"Interventi", "VESKAGENDA", "Agenda Interventi"},
        {"Interventi", "VESK0014D", "Generazione Interventi Programmati"},
        {"Interventi", "VESK0020F", "Generazione Interventi Programmati da Impianti"},
        {"Interventi", "VESKVIEWCONTRATTIGENERAINTERVENTI",
         "Generazione Interventi Programmati da Contratto"},
        {"Interventi", "VESKVIEWCONTRATTIELIMINAINTERVENTI",
         "Eliminazione Interventi Programmati da Contratto"},
        {"Interventi", "VESK0059D", "Aggiorna Interventi"},
        {"Interventi", "VESK0066D", "Ripristino Interventi"},
        {"Chiamate", "VESK0069F", "Gestione Chiamate"},
        {"Chiamate", "VESK0071F", "Movimentazione Chiamate"},
        {"Chiamate", "VESK0044F", "Chiamate da centralino"},
        {"Chiamate", "VESKVIEWCHIAMATEOUTLOOK", "Gestione Email MS Outlook"},
        {"Impianti", "VESK0012F", "Gestione Impianti"},
        {"Impianti", "VESK0054D", "Generazione Automatica Impianti"},
        {"Fatturazione", "VESK0022F", "Generazione fatture da contratti"},
        {"Fatturazione", "VESK0050D", "Fatturazione Interventi"},
        {"Fatturazione", "SVEN0001F_C", "DDT Clienti (Gestione Assistenze)"},
        {"Fatturazione", "SVEN0008F_F", "Fatture Clienti (Gestione Assistenze)"},
        {"Fatturazione", "SOFC0001F", "Offerte Clienti (Assistenze)"},
        {"Fatturazione", "SACQ0008F", "Fatture Acquisti (*)"},
        {"Stampe", "VESK0003D", "Ristampa Contratti"},
        {"Stampe", "VESK0057D_E", "Elenco Contratti"},
        {"Stampe", "VESK0057D_S", "Situazione contratti in scadenza"},
        {"Stampe", "VESK0058D", "Analisi Contratti Scadenza / Disdette"},
        {"Stampe", "VESK0028D", "Analisi Contratti"},
        {"Stampe", "VESKANALISICONTATORICONTR", "Analisi Contatori Contratti"},
        {"Stampe", "VESK0013D", "Stampa Impianti"},
        {"Stampe", "VESK0032D", "Stampa Etichette Impianti"},
        {"Stampe", "VESK0030D", "Analisi Impianti"},
        {"Stampe", "VESK0017D", "Stampa Interventi"},
        {"Stampe", "VESK0033D", "Stampa Interventi Annuali"},
        {"Stampe", "VESK0024D", "Interventi per Zona"},
        {"Stampe", "VESK0037D", "Elenco calendario interventi"},
        {"Stampe", "VESK0038D", "Stampa Storico Interventi Prodotti"},
        {"Stampe", "VESK0018D", "Stampa Hit Parade"},
        {"Stampe", "VESKVIEWANALISIINTERCOSTI", "Analisi Interventi - Costi"},
        {"Stampe", "VESK0072D", "Statistiche Chiamate"},
        {"Stampe", "VESK0049D", "Analisi Knowledge Base"},
        {"Stampe", "VESK0200D", "Stampa domini"},
        {"Tabelle", "VESK0004F", "Anagrafica Operatori / Tecnici"},
        {"Tabelle", "VESK0061F", "Gestione Gruppi Operatori"},
        {"Tabelle", "VESK0005F", "Calendari Aziendali"},
        {"Tabelle", "VESK0029F", "Elenco Festività"},
        {"Tabelle", "VESKVIEWDATEFESTIVITA", "Festivita Calendario Contratti"},
        {"Tabelle", "VESK0006F", "Indici di Ricalcolo Prezzi"},
        {"Tabelle", "VESK0008F", "Tipi di Contratto"},
        {"Tabelle", "VESK0051F", "Categorie Contratti"},
        {"Tabelle", "VESKVIEWTIPOCONTATORICONTRATTI", "Tipologie Contatori Contratti"},
        {"Tabelle", "VESK0007F", "Tipi di Chiamata"},
        {"Tabelle", "VESK0062F", "Gestione stati chiamata"},
        {"Tabelle", "VESK0063F", "Mezzi di comunicazione chiamate"},
        {"Tabelle", "VESK0064F", "Oggetti Chiamata"},
        {"Tabelle", "VESK0065F", "Gestione Esito"},
        {"Tabelle", "VESK0009F", "Tipi di Guasto"},
        {"Tabelle", "VESK0010F", "Tipi di Impianto"},
        {"Tabelle", "VESK0011F", "Tipi di Intervento"},
        {"Tabelle", "VESK0019F", "Schema Interventi Manutenzione Programmata"},
        {"Tabelle", "VESK0040F", "Gestione Ubicazioni Interventi"},
        {"Tabelle", "VESK0042F", "Rilevazione Stato impianti su interventi"},
        {"Tabelle", "VESK0031F", "Gestione Apparati"},
        {"Tabelle", "VESK0041F", "Gestione Modelli"},
        {"Tabelle", "VESK0055F", "Abbinamento Categorie Merc./Tipi Impianto"},
        {"Tabelle", "VESK0047F", "Gestione Argomenti Knowledge Base"},
        {"Tabelle", "VESK0048F", "Gestione Sottoargomenti Knowledge Base"},
        {"Tabelle", "VESK0052F", "Dati Aggiuntivi Clienti / Destinazioni"},
        {"Tabelle", "VESK0053F", "Dati Aggiuntivi Articoli"},
        {"Tabelle", "VESKCLIPRO", "Clienti Provvisori Assistenza"},
        {"Tabelle", "VESK0200F", "Domini"},
        {"Tabelle", "VESK0202F", "Indirizzi posta elettronica"},
        {"Tabelle", "VESK0203F", "Dati LAR"},
        {"Servizi", "VESK0026F", "Ricerca documenti"},
        {"Servizi", "VESK0025F", "Manutenzione Progressivi"},
        {"Servizi", "VESK0043D", "Ditte abilitate Centralino"},
        {"Servizi", "VESKVIEWTESTIEMAIL", "Testi invio email"},
        {"Servizi", "VESKVIEWUTENTIPREFERENZE", "Preferenze Utenti/Operatori"},
    };
    static const QList<MenuEntry> entries = [] {
        QList<MenuEntry> list;
        for (const Raw& r : raw) {
            list.append({QString::fromUtf8(r.area), QString::fromUtf8(r.code),
                         QString::fromUtf8(r.caption)});
        }
        return list;
    }();
    return entries;
}

} // namespace arv
