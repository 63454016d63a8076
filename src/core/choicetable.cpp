/*
 * Holds the module's choice table, which maps menu choice codes to window classes, captions,
 * main-menu entries and an optional follow-up operation. `choiceTable` builds every row once from
 * the helpers `plain`, `keyed`, `salesWindow` and `schemi`, and `inMenu` adds each row's menu
 * entry. `ChoiceRow::matches` tests an incoming choice against a row's codes by exact or prefix
 * comparison. `choiceKey` and `choiceText` parse whatever follows the first ';' of a choice. A
 * row's `followUp` receives the choice, an integer key and a text, and returns the operation name
 * and arguments for the row's window, or nothing.
 */
#include "choicetable.h"

namespace arv {

namespace {

// Rows 32 and 33 share this text, so both call windows report the same message.
const QString kChiamateAttiva = QStringLiteral("Gestione manutenzione chiamate già attiva");

// This always returns an engaged optional; follow-ups return `std::optional` so that one of them,
// row 19, can also return `std::nullopt`.
std::optional<FollowUpCall> call(const QString& operation, QVariantList arguments) {
    return FollowUpCall{operation, std::move(arguments)};
}

/// The form variable of a window class: its name without the leading "T".
QString variableOf(const QString& windowClass) {
    // `startsWith` is case-sensitive here, so only an uppercase 'T' is dropped:
    // "TFVeskViewContratti" gives "FVeskViewContratti" and "Tfvesk0003d" gives "fvesk0003d". A
    // class without a leading 'T' is kept whole.
    return windowClass.startsWith(QLatin1Char('T')) ? windowClass.mid(1) : windowClass;
}

// Only the fields every row has are set here. Match mode, key kind, condition, single message,
// follow-up and menu keep `ChoiceRow`'s defaults unless a helper or the table sets them.
ChoiceRow plain(int numero, QStringList codes, const QString& windowClass, const QString& caption,
                int mode) {
    ChoiceRow r;
    r.numero = numero;
    r.codes = std::move(codes);
    r.windowClass = windowClass;
    r.variable = variableOf(windowClass);
    r.caption = caption;
    r.mode = mode;
    return r;
}

// The follow-up ignores the choice, the key and the text, and always returns the same call. The
// operation and arguments are captured by value, so the lambda stays valid after this function
// returns.
auto fixed(const QString& operation, QVariantList arguments) {
    return [operation, arguments](const QString&, int, const QString&) {
        return call(operation, arguments);
    };
}

/// A document window opened on the record whose key follows the code.
ChoiceRow keyed(int numero, const QString& code, const QString& windowClass, const QString& caption,
                const QString& single) {
    // Each code passed here is nine characters long, so `Prefix9` lets a choice carry a suffix:
    // "VESK0012F;57" keeps "VESK0012F" and matches. `choiceKey` of that choice is 57, and with 57
    // as the key the follow-up is `InitForm(57)`.
    ChoiceRow r = plain(numero, {code}, windowClass, caption, 3);
    r.match = ChoiceMatch::Prefix9;
    r.singleMessage = single;
    r.key = ChoiceKey::Integer;
    r.followUp = [](const QString&, int key, const QString&) {
        return call(QStringLiteral("InitForm"), {key});
    };
    return r;
}

/// The module's own versions of the host's sales windows, used when FlDocImpianti is 1.
ChoiceRow salesWindow(int numero, const QString& code, ChoiceMatch match, const QString& windowClass,
                      const QString& caption, const QString& single,
                      std::function<QVariantList(int)> arguments) {
    // Only the argument list differs between these rows. For key 42, row 35 gets {0, 42, 0}, row
    // 36 {0, 42}, row 37 {42} and row 38 {1, 42}. The match mode is passed in because the codes
    // have different lengths: the 11-character codes use `Prefix11` and the 9-character codes use
    // `Prefix9`.
    ChoiceRow r = plain(numero, {code}, windowClass, caption, 3);
    r.match = match;
    r.singleMessage = single;
    r.key = ChoiceKey::Integer;
    r.condition = ChoiceCondition::FlDocImpianti;
    r.closeIfFalse = true;
    // `arguments` is copied into the lambda, so the caller's `std::function` need not outlive the
    // row.
    r.followUp = [arguments](const QString&, int key, const QString&) {
        return call(QStringLiteral("InitForm"), arguments(key));
    };
    return r;
}

/// Rows 81 and 82 share one window: missing schemes, or their detail.
ChoiceRow schemi(int numero, const QString& code, int tipo) {
    // Rows 81 and 82 share the window class and caption and differ only in their code and in
    // `tipo`. Row 81 calls `EseguiUI(0)` and row 82 calls `EseguiUI(1)`. Row 82 gets its own menu
    // caption through `inMenu`.
    ChoiceRow r = plain(numero, {code}, QStringLiteral("TFVeskViewContrattiGeneraSchemi"),
                        QStringLiteral("Generazione Schemi Manutenzione Mancanti"), 3);
    r.singleMessage = QStringLiteral("Gestione generazione schemi Attiva");
    r.followUp = fixed(QStringLiteral("EseguiUI"), {tipo});
    return r;
}

/// The row as one entry of the main menu: its first code, under `area` at `position`; `caption`
/// when the menu names it otherwise than the window.
ChoiceRow inMenu(const char* area, int position, ChoiceRow r, const char* caption = nullptr) {
    // `codes.value(0)` gives an empty string instead of failing when a row has no codes. When no
    // menu caption is given, a null `QString` is stored. The entry is appended, so any entries the
    // row already has are kept.
    r.menu.append({r.codes.value(0), QString::fromUtf8(area), position,
                   caption ? QString::fromUtf8(caption) : QString()});
    return r;
}

} // namespace

// Codes are tried in order, and the first that matches returns true. A prefix mode compares the
// first 9 or 11 characters, so a code of any other length never matches. A shorter choice is
// compared whole by `left`, so "VESK0002" does not match "VESK0002F". For example,
// "SVEN0001F_C;10".left(11) is "SVEN0001F_C", which matches row 35.
bool ChoiceRow::matches(const QString& choice) const {
    for (const QString& code : codes) {
        switch (match) {
        case ChoiceMatch::Exact:
            if (choice == code)
                return true;
            break;
        case ChoiceMatch::Prefix9:
            if (choice.left(9) == code)
                return true;
            break;
        case ChoiceMatch::Prefix11:
            if (choice.left(11) == code)
                return true;
            break;
        }
    }
    return false;
}

// Only the text after the first ';' is parsed. "VESK0016F;305" gives 305, while "VESK0016F",
// "VESK0016F;abc" and "VESK0016F;1;2" all give 0, because "1;2" is not a number. A result of 0
// therefore cannot be told apart from an explicit key of 0.
int choiceKey(const QString& choice) {
    const qsizetype semi = choice.indexOf(QLatin1Char(';'));
    if (semi < 0)
        return 0;
    bool ok = false;
    const int key = choice.mid(semi + 1).toInt(&ok);
    return ok ? key : 0;
}

// The split is the same as in `choiceKey`, but the rest is kept as text, further semicolons
// included. With no ';' the result is a null `QString`, and a trailing ';' gives an empty one.
QString choiceText(const QString& choice) {
    const qsizetype semi = choice.indexOf(QLatin1Char(';'));
    return semi < 0 ? QString() : choice.mid(semi + 1);
}

const QList<ChoiceRow>& choiceTable() {
    // This is a function-local static, so it is built on the first call and the initialisation is
    // thread-safe. The reference stays valid for the program's life. Rows are numbered 1 to 86 in
    // list order. Each menu position is given explicitly and does not follow list order: row 7
    // sits at Tabelle 60, after row 8 at 57.
    static const QList<ChoiceRow> rows = {
        inMenu("Contratti", 1, keyed(1, QStringLiteral("VESK0002F"), QStringLiteral("TFVeskViewContratti"),
              QStringLiteral("Gestione Contratti"), QStringLiteral("Gestione contratti già attiva"))),
        inMenu("Stampe", 32, plain(2, {QStringLiteral("VESK0003D")}, QStringLiteral("Tfvesk0003d"), QStringLiteral("Ristampa Contratti"), 3)),
        [] {
            // Row 3 sets `menu` directly instead of going through `inMenu`, so each of its two
            // codes gets an entry. The "_E" entry has no caption of its own, while "_S" gets a
            // separate one.
            ChoiceRow r = plain(3, {QStringLiteral("VESK0057D_S"), QStringLiteral("VESK0057D_E")},
                                QStringLiteral("Tfvesk0057d"), QStringLiteral("Elenco Contratti"), 3);
            // "_S" lists the contracts about to expire, "_E" all of them: two entries of the menu.
            r.menu = {{QStringLiteral("VESK0057D_E"), QStringLiteral("Stampe"), 33, {}},
                      {QStringLiteral("VESK0057D_S"), QStringLiteral("Stampe"), 34,
                       QStringLiteral("Situazione contratti in scadenza")}};
            r.followUp = [](const QString& choice, int, const QString&) {
                // `endsWith` decides the argument: "VESK0057D_S" gives `InitForm(0)`, and any
                // other choice that reaches this row gives `InitForm(1)`.
                return call(QStringLiteral("InitForm"), {choice.endsWith(QLatin1String("_S")) ? 0 : 1});
            };
            return r;
        }(),
        inMenu("Tabelle", 51, plain(4, {QStringLiteral("VESK0004F")}, QStringLiteral("TFVeskViewGestioneTecnici"), QStringLiteral("Anagrafica Operatori / Tecnici"), 0)),
        inMenu("Tabelle", 53, plain(5, {QStringLiteral("VESK0005F")}, QStringLiteral("Tfvesk0005f"), QStringLiteral("Calendari Aziendali"), 0)),
        inMenu("Tabelle", 56, plain(6, {QStringLiteral("VESK0006F")}, QStringLiteral("TFVeskViewIndiciIstat"), QStringLiteral("Indici di Ricalcolo Prezzi"), 0)),
        inMenu("Tabelle", 60, plain(7, {QStringLiteral("VESK0007F")}, QStringLiteral("Tfvesk0007f"), QStringLiteral("Tipi di Chiamata"), 0)),
        inMenu("Tabelle", 57, plain(8, {QStringLiteral("VESK0008F")}, QStringLiteral("TFVeskViewTipiContratto"), QStringLiteral("Tipi di Contratto"), 0)),
        inMenu("Tabelle", 65, plain(9, {QStringLiteral("VESK0009F")}, QStringLiteral("Tfvesk0009f"), QStringLiteral("Tipi di Guasto"), 0)),
        inMenu("Tabelle", 66, plain(10, {QStringLiteral("VESK0010F")}, QStringLiteral("TFVesk0010F"), QStringLiteral("Tipi di Impianto"), 0)),
        inMenu("Tabelle", 67, plain(11, {QStringLiteral("VESK0011F")}, QStringLiteral("TFVeskViewTipiIntervento"), QStringLiteral("Tipi di Intervento"), 0)),
        inMenu("Impianti", 24, keyed(12, QStringLiteral("VESK0012F"), QStringLiteral("TFVeskViewGestioneImpianti"),
              QStringLiteral("Gestione Impianti"), QStringLiteral("Gestione impianti già attiva"))),
        inMenu("Stampe", 38, plain(13, {QStringLiteral("VESK0013D")}, QStringLiteral("TFvesk0013D"), QStringLiteral("Stampa Impianti"), 3)),
        inMenu("Stampe", 39, plain(14, {QStringLiteral("VESK0032D")}, QStringLiteral("Tfvesk0032D"), QStringLiteral("Stampa Etichette Impianti"), 3)),
        inMenu("Interventi", 12, plain(15, {QStringLiteral("VESK0045D")}, QStringLiteral("TfveskviewInterventiTeleassistenza"), QStringLiteral("Intervento in teleassistenza"), 3)),
        inMenu("Interventi", 10, keyed(16, QStringLiteral("VESK0016F"), QStringLiteral("TFVeskViewGestioneInterventi"),
              QStringLiteral("Gestione Interventi"), QStringLiteral("Gestione interventi già attiva"))),
        inMenu("Stampe", 41, plain(17, {QStringLiteral("VESK0017D")}, QStringLiteral("TFvesk0017D"), QStringLiteral("Stampa Interventi"), 3)),
        inMenu("Interventi", 11, [] {
            // The follow-up is fixed, so this row always calls `InitForm(0)` whatever key the
            // choice carries.
            ChoiceRow r = plain(18, {QStringLiteral("VESKGESTIONEINTERVENTIFATTURATI")},
                                QStringLiteral("TFVeskViewGestioneInterventiManutenzione"),
                                QStringLiteral("Gestione Interventi Manutenzione"), 3);
            r.singleMessage = QStringLiteral("Gestione interventi Manutenzione già attiva");
            r.followUp = fixed(QStringLiteral("InitForm"), {0});
            return r;
        }()),
        inMenu("Stampe", 46, [] {
            ChoiceRow r = plain(19, {QStringLiteral("VESK0018D")}, QStringLiteral("TFvesk0018d"),
                                QStringLiteral("Stampa Hit Parade"), 3);
            // The prefix mode is needed so that the suffixed choices "VESK0018D_I" and
            // "VESK0018D_C" reach this row at all.
            r.match = ChoiceMatch::Prefix9;
            // "_I" and "_C" choose what the ranking is of; any other choice opens it as it is.
            r.followUp = [](const QString& choice, int, const QString&) -> std::optional<FollowUpCall> {
                // The follow-up compares whole choices, so "VESK0018D" alone, or "VESK0018D;5",
                // matches the row but gives no call.
                if (choice == QLatin1String("VESK0018D_I"))
                    return call(QStringLiteral("InitForm"), {0});
                if (choice == QLatin1String("VESK0018D_C"))
                    return call(QStringLiteral("InitForm"), {1});
                return std::nullopt;
            };
            return r;
        }()),
        inMenu("Tabelle", 68, plain(20, {QStringLiteral("VESK0019F")}, QStringLiteral("TFVeskViewSchemaManutProgrammata"), QStringLiteral("Schema Interventi Manutenzione Programmata"), 0)),
        inMenu("Contratti", 2, plain(21, {QStringLiteral("VESK0021F")}, QStringLiteral("TFVeskViewContrattiRinnovo"), QStringLiteral("Rinnovo Contratti"), 3)),
        inMenu("Fatturazione", 26, plain(22, {QStringLiteral("VESK0022F")}, QStringLiteral("TfVeskViewContrattiFatturazione"), QStringLiteral("Generazione fatture da contratti"), 3)),
        inMenu("Tabelle", 54, plain(23, {QStringLiteral("VESK0029F")}, QStringLiteral("Tfvesk0029F"), QStringLiteral("Elenco Festività"), 0)),
        inMenu("Interventi", 15, plain(24, {QStringLiteral("VESK0020F")}, QStringLiteral("Tfvesk0020F"), QStringLiteral("Generazione Interventi Programmati da Impianti"), 3)),
        inMenu("Interventi", 14, plain(25, {QStringLiteral("VESK0014D")}, QStringLiteral("TFvesk0014d"), QStringLiteral("Generazione Interventi Programmati"), 3)),
        inMenu("Stampe", 42, plain(26, {QStringLiteral("VESK0033D")}, QStringLiteral("Tfvesk0033D"), QStringLiteral("Stampa Interventi Annuali"), 0)),
        inMenu("Tabelle", 52, plain(27, {QStringLiteral("VESK0061F")}, QStringLiteral("Tfvesk0061F"), QStringLiteral("Gestione Gruppi Operatori"), 0)),
        inMenu("Tabelle", 61, plain(28, {QStringLiteral("VESK0062F")}, QStringLiteral("Tfvesk0062F"), QStringLiteral("Gestione stati chiamata"), 0)),
        inMenu("Tabelle", 62, plain(29, {QStringLiteral("VESK0063F")}, QStringLiteral("TFvesk0063f"), QStringLiteral("Mezzi di comunicazione chiamate"), 0)),
        inMenu("Tabelle", 63, plain(30, {QStringLiteral("VESK0064F")}, QStringLiteral("Tfvesk0064F"), QStringLiteral("Oggetti Chiamata"), 0)),
        inMenu("Tabelle", 64, plain(31, {QStringLiteral("VESK0065F")}, QStringLiteral("Tfvesk0065F"), QStringLiteral("Gestione Esito"), 0)),
        inMenu("Chiamate", 20, [] {
            // Row 32 takes the keyed defaults (`Prefix9`, integer key, `InitForm(key)`), then
            // changes the icon to `MsgType::Error` and sets `closeIfFalse`.
            ChoiceRow r = keyed(32, QStringLiteral("VESK0069F"), QStringLiteral("TFVeskViewGestioneChiamate"),
                                QStringLiteral("Gestione Chiamate"), kChiamateAttiva);
            r.singleIcon = MsgType::Error;
            r.closeIfFalse = true;
            return r;
        }()),
        inMenu("Chiamate", 21, [] {
            // Unlike row 32, this row takes no key, and its follow-up is `InitForm` with an empty
            // argument list.
            ChoiceRow r = plain(33, {QStringLiteral("VESK0071F")}, QStringLiteral("Tfvesk0071F"),
                                QStringLiteral("Movimentazione Chiamate"), 3);
            r.singleMessage = kChiamateAttiva;
            r.singleIcon = MsgType::Error;
            r.followUp = fixed(QStringLiteral("InitForm"), {});
            return r;
        }()),
        inMenu("Stampe", 48, plain(34, {QStringLiteral("VESK0072D")}, QStringLiteral("Tfvesk0072D"), QStringLiteral("Statistiche Chiamate"), 3)),
        inMenu("Fatturazione", 28, salesWindow(35, QStringLiteral("SVEN0001F_C"), ChoiceMatch::Prefix11, QStringLiteral("TFSVen0001f_vesk"),
                    QStringLiteral("DDT Clienti (Gestione Assistenze)"),
                    QStringLiteral("Gestione bolle uscita già attiva"),
                    [](int key) { return QVariantList{0, key, 0}; })),
        inMenu("Fatturazione", 29, salesWindow(36, QStringLiteral("SVEN0008F_F"), ChoiceMatch::Prefix11, QStringLiteral("TFSVen0008f_vesk"),
                    QStringLiteral("Fatture Clienti (Gestione Assistenze)"),
                    QStringLiteral("Gestione fatture già attiva"),
                    [](int key) { return QVariantList{0, key}; })),
        inMenu("Fatturazione", 30, salesWindow(37, QStringLiteral("SOFC0001F"), ChoiceMatch::Prefix9, QStringLiteral("TFSOfc0001f_vesk"),
                    QStringLiteral("Offerte Clienti (Assistenze)"),
                    QStringLiteral("Gestione offerte clienti già attiva"),
                    [](int key) { return QVariantList{key}; })),
        inMenu("Fatturazione", 31, salesWindow(38, QStringLiteral("SACQ0008F"), ChoiceMatch::Prefix9, QStringLiteral("TFSAcq0008f_vesk"),
                    QStringLiteral("Fatture Acquisti (*)"),
                    QStringLiteral("Gestione fatture fornitori già attiva"),
                    [](int key) { return QVariantList{1, key}; })),
        inMenu("Stampe", 43, plain(39, {QStringLiteral("VESK0024D")}, QStringLiteral("Tfvesk0024d"), QStringLiteral("Interventi per Zona"), 3)),
        inMenu("Stampe", 44, plain(40, {QStringLiteral("VESK0037D")}, QStringLiteral("Tfvesk0037d"), QStringLiteral("Elenco calendario interventi"), 3)),
        inMenu("Stampe", 45, plain(41, {QStringLiteral("VESK0038D")}, QStringLiteral("Tfvesk0038d"), QStringLiteral("Stampa Storico Interventi Prodotti"), 3)),
        inMenu("Tabelle", 69, plain(42, {QStringLiteral("VESK0040F")}, QStringLiteral("Tfvesk0040f"), QStringLiteral("Gestione Ubicazioni Interventi"), 0)),
        inMenu("Tabelle", 70, plain(43, {QStringLiteral("VESK0042F")}, QStringLiteral("Tfvesk0042f"), QStringLiteral("Rilevazione Stato impianti su interventi"), 0)),
        inMenu("Servizi", 84, plain(44, {QStringLiteral("VESK0043D")}, QStringLiteral("Tfvesk0043d"), QStringLiteral("Ditte abilitate Centralino"), 0)),
        inMenu("Chiamate", 22, plain(45, {QStringLiteral("VESK0044F")}, QStringLiteral("Tfveskviewchiamatecentralino"), QStringLiteral("Chiamate da centralino"), 3)),
        inMenu("Tabelle", 74, plain(46, {QStringLiteral("VESK0047F")}, QStringLiteral("Tfvesk0047f"), QStringLiteral("Gestione Argomenti Knowledge Base"), 0)),
        inMenu("Tabelle", 75, plain(47, {QStringLiteral("VESK0048F")}, QStringLiteral("Tfvesk0048f"), QStringLiteral("Gestione Sottoargomenti Knowledge Base"), 0)),
        inMenu("Stampe", 49, plain(48, {QStringLiteral("VESK0049D")}, QStringLiteral("Tfvesk0049d"), QStringLiteral("Analisi Knowledge Base"), 3)),
        inMenu("Fatturazione", 27, plain(49, {QStringLiteral("VESK0050D")}, QStringLiteral("TFVeskViewInterventiFatturazione"), QStringLiteral("Fatturazione Interventi"), 3)),
        inMenu("Tabelle", 58, plain(50, {QStringLiteral("VESK0051F")}, QStringLiteral("TFvesk0051f"), QStringLiteral("Categorie Contratti"), 0)),
        inMenu("Tabelle", 76, plain(51, {QStringLiteral("VESK0052F")}, QStringLiteral("TFvesk0052f"), QStringLiteral("Dati Aggiuntivi Clienti / Destinazioni"), 0)),
        inMenu("Tabelle", 77, plain(52, {QStringLiteral("VESK0053F")}, QStringLiteral("TFvesk0053f"), QStringLiteral("Dati Aggiuntivi Articoli"), 0)),
        inMenu("Impianti", 25, plain(53, {QStringLiteral("VESK0054D")}, QStringLiteral("TFvesk0054d"), QStringLiteral("Generazione Automatica Impianti"), 3)),
        inMenu("Interventi", 13, plain(54, {QStringLiteral("VESKAGENDA")}, QStringLiteral("TFVeskViewAgenda"), QStringLiteral("Agenda Interventi"), 3)),
        inMenu("Servizi", 83, plain(55, {QStringLiteral("VESK0025F")}, QStringLiteral("TFvesk0025f"), QStringLiteral("Manutenzione Progressivi"), 0)),
        inMenu("Servizi", 82, plain(56, {QStringLiteral("VESK0026F")}, QStringLiteral("TfVesk0026f"), QStringLiteral("Ricerca documenti"), 3)),
        inMenu("Stampe", 36, plain(57, {QStringLiteral("VESK0028D")}, QStringLiteral("TFveskviewanalisicontratti"), QStringLiteral("Analisi Contratti"), 3)),
        inMenu("Stampe", 40, plain(58, {QStringLiteral("VESK0030D")}, QStringLiteral("TFvesk0030d"), QStringLiteral("Analisi Impianti"), 3)),
        inMenu("Tabelle", 78, plain(59, {QStringLiteral("VESKCLIPRO")}, QStringLiteral("TFVeskViewClientiProvvisori"), QStringLiteral("Clienti Provvisori Assistenza"), 0)),
        inMenu("Tabelle", 79, [] {
            // Row 60 is the only one in this table with a text key: the follow-up passes the
            // choice's text, not a number, to the window.
            ChoiceRow r = plain(60, {QStringLiteral("VESK0200F")}, QStringLiteral("TFVesk0200f"),
                                QStringLiteral("Domini"), 0);
            r.match = ChoiceMatch::Prefix9;
            r.singleMessage = QStringLiteral("Gestione domini già attivo");
            r.key = ChoiceKey::Text;
            r.closeIfFalse = true;
            // The window filters its domains on this account by value.
            r.followUp = [](const QString&, int, const QString& text) {
                // The text is passed on unchanged. A choice without a ';' gives a null `QString`
                // if the caller uses `choiceText`.
                return call(QStringLiteral("InitForm"), {text});
            };
            return r;
        }()),
        inMenu("Tabelle", 80, plain(61, {QStringLiteral("VESK0202F")}, QStringLiteral("TFvesk0202f"), QStringLiteral("Indirizzi posta elettronica"), 0)),
        inMenu("Tabelle", 81, plain(62, {QStringLiteral("VESK0203F")}, QStringLiteral("TFvesk0203f"), QStringLiteral("Dati LAR"), 0)),
        inMenu("Stampe", 50, plain(63, {QStringLiteral("VESK0200D")}, QStringLiteral("TFvesk0200d"), QStringLiteral("Stampa domini"), 0)),
        inMenu("Tabelle", 73, plain(64, {QStringLiteral("VESK0055F")}, QStringLiteral("TFvesk0055f"), QStringLiteral("Abbinamento Categorie Merc./Tipi Impianto"), 0)),
        inMenu("Tabelle", 71, plain(65, {QStringLiteral("VESK0031F")}, QStringLiteral("TFvesk0031f"), QStringLiteral("Gestione Apparati"), 0)),
        inMenu("Tabelle", 72, plain(66, {QStringLiteral("VESK0041F")}, QStringLiteral("TFvesk0041f"), QStringLiteral("Gestione Modelli"), 0)),
        inMenu("Contratti", 4, plain(67, {QStringLiteral("VESK0056D")}, QStringLiteral("TFvesk0056d"), QStringLiteral("Aggiorna Condizioni Contratto"), 3)),
        inMenu("Stampe", 35, plain(68, {QStringLiteral("VESK0058D")}, QStringLiteral("TFvesk0058d"), QStringLiteral("Analisi Contratti Scadenza / Disdette"), 3)),
        inMenu("Interventi", 18, plain(69, {QStringLiteral("VESK0059D")}, QStringLiteral("TFvesk0059d"), QStringLiteral("Aggiorna Interventi"), 3)),
        inMenu("Contratti", 5, plain(70, {QStringLiteral("VESK0060D")}, QStringLiteral("TFVeskViewContrattiManutenzione"), QStringLiteral("Manutenzione Contratto"), 3)),
        inMenu("Interventi", 19, plain(71, {QStringLiteral("VESK0066D")}, QStringLiteral("TFvesk0066D"), QStringLiteral("Ripristino Interventi"), 3)),
        inMenu("Stampe", 47, plain(72, {QStringLiteral("VESKVIEWANALISIINTERCOSTI")}, QStringLiteral("TFVeskViewAnalisiInterCosti"), QStringLiteral("Analisi Interventi - Costi"), 3)),
        inMenu("Tabelle", 59, plain(73, {QStringLiteral("VESKVIEWTIPOCONTATORICONTRATTI")}, QStringLiteral("TFVeskViewTipoContatoriContratti"), QStringLiteral("Tipologie Contatori Contratti"), 0)),
        inMenu("Contratti", 6, plain(74, {QStringLiteral("VESKVIEWRILEVACONTATORICONTR")}, QStringLiteral("TFVeskViewRilevaContatoriContr"), QStringLiteral("Rilevazione Contatori su Contrato"), 3)),
        inMenu("Servizi", 85, plain(75, {QStringLiteral("VESKVIEWTESTIEMAIL")}, QStringLiteral("TFVeskViewTestiEmail"), QStringLiteral("Testi invio email"), 3)),
        inMenu("Stampe", 37, plain(76, {QStringLiteral("VESKANALISICONTATORICONTR")}, QStringLiteral("TFVeskViewAnalisiContatoriContr"), QStringLiteral("Analisi Contatori Contratti"), 0)),
        inMenu("Contratti", 3, plain(77, {QStringLiteral("VESKAGGIORNACONTRATTI")}, QStringLiteral("TFVeskViewAggiornaContratti"), QStringLiteral("Aggiorna Contratti"), 3)),
        inMenu("Tabelle", 55, plain(78, {QStringLiteral("VESKVIEWDATEFESTIVITA")}, QStringLiteral("TFVeskViewDateFestivita"), QStringLiteral("Festivita Calendario Contratti"), 0)),
        [] {
            // This row passes an empty caption and mode 0 and is not wrapped in `inMenu`, so its
            // single menu entry has an empty area and position 0.
            ChoiceRow r = plain(79, {QStringLiteral("BBAS0153F")}, QStringLiteral("TFBBas0153f"), QString(), 0);
            // This equals what `variableOf` already derives from "TFBBas0153f", since the class
            // starts with 'T'.
            r.variable = QStringLiteral("FBBas0153f");
            // The host's own window: in the host's menu, not in the module's; listed with a
            // caption of its own since the window keeps the host's.
            r.menu = {{QStringLiteral("BBAS0153F"), QString(), 0,
                       QStringLiteral("Finestra dell'host TFBBas0153f")}};
            return r;
        }(),
        inMenu("Interventi", 16, plain(80, {QStringLiteral("VESKVIEWCONTRATTIGENERAINTERVENTI")}, QStringLiteral("TFVeskViewContrattiGeneraInterventi"), QStringLiteral("Generazione Interventi Programmati da Contratto"), 3)),
        inMenu("Contratti", 8, schemi(81, QStringLiteral("VESKVIEWCONTRATTIGENERASCHEMI"), 0)),
        inMenu("Contratti", 9, schemi(82, QStringLiteral("VESKVIEWCONTRATTIGENERASCHEMID"), 1), "Generazione Schemi Manutenzione Mancanti (dettaglio)"),
        inMenu("Interventi", 17, plain(83, {QStringLiteral("VESKVIEWCONTRATTIELIMINAINTERVENTI")}, QStringLiteral("TFVeskViewContrattiEliminaInterventi"), QStringLiteral("Eliminazione Interventi Programmati da Contratto"), 3)),
        inMenu("Contratti", 7, [] {
            // The follow-up takes no arguments, so the choice's key and text are not passed to
            // `EseguiUI`.
            ChoiceRow r = plain(84, {QStringLiteral("VESKVIEWCONTRATTILETTURA")},
                                QStringLiteral("TFVeskViewContrattiLettura"),
                                QStringLiteral("Lista contratti da leggere/confermare"), 3);
            r.condition = ChoiceCondition::LetturaContratti;
            r.closeIfFalse = true;
            r.followUp = fixed(QStringLiteral("EseguiUI"), {});
            return r;
        }()),
        inMenu("Chiamate", 23, [] {
            // Row 85 has no condition or single message of its own; only its follow-up, `EseguiUI`
            // with no arguments, is set.
            ChoiceRow r = plain(85, {QStringLiteral("VESKVIEWCHIAMATEOUTLOOK")},
                                QStringLiteral("TFVeskViewChiamateOutlook"),
                                QStringLiteral("Gestione Email MS Outlook"), 3);
            r.followUp = fixed(QStringLiteral("EseguiUI"), {});
            return r;
        }()),
        inMenu("Servizi", 86, plain(86, {QStringLiteral("VESKVIEWUTENTIPREFERENZE")}, QStringLiteral("TFVeskViewUtentiPreferenze"), QStringLiteral("Preferenze Utenti/Operatori"), 0)),
    };
    // The same list is returned on every call; changes to the table take effect only through this
    // initialiser.
    return rows;
}

} // namespace arv
