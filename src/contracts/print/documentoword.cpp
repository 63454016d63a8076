/*
 * Loads a .docx template's zip entries, parses the body, header and footer parts into pugixml
 * trees, edits those trees in place, and writes every entry back in its original order. The
 * constructor fills m_voci with every entry and m_parti with the parsed text parts. riempiTabella,
 * unisci and sostituisci change only the trees in m_parti, and salva swaps each tree's serialized
 * XML in for that entry's original bytes. Field values pass through valore, which applies the
 * pattern stored by registraFormato under the lower-cased "dataset.field" key. testoDocumento
 * reads a finished file back as plain lines.
 */
#include "documentoword.h"

#include "archiviozip.h"
#include "formatinumeri.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <pugixml.hpp>
#include <string>

namespace arv {

namespace {

QString qs(const char* s) {
    return QString::fromUtf8(s);
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

/// The parts that hold the document's text: body, headers, footers.
bool parteDiTesto(const QString& nome) {
    // Matches only word/document.xml and headers or footers with or without a number; styles,
    // media and every other entry are never parsed and go out byte for byte.
    static const QRegularExpression re(
        QStringLiteral("^word/(document|header[0-9]*|footer[0-9]*)\\.xml$"));
    return re.match(nome).hasMatch();
}

/// The field a merge instruction names: " MERGEFIELD qMain.X \* MERGEFORMAT " -> "qMain.X".
QString campoUnione(const QString& istruzione) {
    // Takes a quoted name (group 2) or a bare token (group 3), so MERGEFIELD "qMain.Nome" also
    // gives qMain.Nome. An instruction that is not a MERGEFIELD gives an empty name, which never
    // starts with a "dataset." prefix, so the callers leave that field alone.
    static const QRegularExpression re(QStringLiteral("^\\s*MERGEFIELD\\s+(\"([^\"]*)\"|(\\S+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(istruzione);
    if (!m.hasMatch())
        return {};
    return m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
}

/// Writes `testo` into a run: its formatting stays, the text goes into w:t elements with the
/// line breaks as w:br.
void scriviTesto(pugi::xml_node run, const QString& testo) {
    // The next sibling is read before the removal, since c is detached afterwards. Every child
    // except w:rPr goes, so old text, breaks and field characters vanish and only the formatting
    // stays.
    for (pugi::xml_node c = run.first_child(); c;) {
        pugi::xml_node prossimo = c.next_sibling();
        if (std::string(c.name()) != "w:rPr")
            run.remove_child(c);
        c = prossimo;
    }
    // Any line ending splits: "A\nB" gives w:t "A", w:br, w:t "B", and an empty text gives one
    // empty w:t.
    const QStringList righe = testo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (int i = 0; i < righe.size(); ++i) {
        if (i > 0)
            run.append_child("w:br");
        pugi::xml_node t = run.append_child("w:t");
        // Without xml:space="preserve", leading and trailing spaces of a value would be dropped
        // when the document is displayed.
        t.append_attribute("xml:space") = "preserve";
        t.text().set(utf8(righe.at(i)).c_str());
    }
}

/// A new run before `prima` with the formatting of `modello` (may be null) and `testo`.
void runPrima(pugi::xml_node prima, pugi::xml_node modello, const QString& testo) {
    // The run is inserted under prima's parent just before it, so the value sits where the field
    // began; only modello's w:rPr is copied, never its text.
    pugi::xml_node run = prima.parent().insert_child_before("w:r", prima);
    if (modello) {
        if (pugi::xml_node rpr = modello.child("w:rPr"))
            run.append_copy(rpr);
    }
    scriviTesto(run, testo);
}

QString testoNodo(pugi::xml_node n) {
    QString out;
    // Joins every w:t below n in document order; riempiTabella uses it to read a first cell's
    // visible text.
    for (pugi::xpath_node t : n.select_nodes(".//w:t"))
        out += qs(t.node().text().get());
    return out;
}

QString tipoFldChar(pugi::xml_node run) {
    // Gives "begin", "separate" or "end" for a field character run, and an empty text for every
    // other run.
    pugi::xml_node f = run.child("w:fldChar");
    return f ? qs(f.attribute("w:fldCharType").value()) : QString();
}

using Valore = std::function<std::optional<QString>(const QString& campo)>;

/// Replaces the merge fields under `radice` whose value `valore` gives.
void unisciCampi(pugi::xml_node radice, const Valore& valore) {
    // Simple fields.
    QList<pugi::xml_node> semplici;
    // Fields are collected first because the loop removes nodes, which would disturb a live walk
    // of the tree.
    for (pugi::xpath_node n : radice.select_nodes(".//w:fldSimple"))
        semplici << n.node();
    for (pugi::xml_node f : semplici) {
        const auto v = valore(campoUnione(qs(f.attribute("w:instr").value())));
        // No value means a field of another dataset: it stays for a later call.
        if (!v)
            continue;
        // The value takes the formatting of the field's first run, then the whole w:fldSimple is
        // removed.
        runPrima(f, f.child("w:r"), *v);
        f.parent().remove_child(f);
    }
    // Complex fields: begin, instruction runs, separate, result runs, end.
    QList<pugi::xml_node> run;
    // The run list is taken once; runs removed later stay in it but are never visited again,
    // because i jumps to the field's end.
    for (pugi::xpath_node n : radice.select_nodes(".//w:r"))
        run << n.node();
    for (qsizetype i = 0; i < run.size(); ++i) {
        if (tipoFldChar(run.at(i)) != QLatin1String("begin"))
            continue;
        // livello pairs nested begin and end marks so the outer end is found. A field holding
        // another field (annidato) is never replaced, since its instruction text would mix both.
        int livello = 1;
        bool annidato = false;
        bool separato = false;
        QString istruzione;
        pugi::xml_node formato = run.at(i);
        qsizetype fine = -1;
        for (qsizetype k = i + 1; k < run.size(); ++k) {
            const QString tipo = tipoFldChar(run.at(k));
            if (tipo == QLatin1String("begin")) {
                ++livello;
                annidato = true;
            } else if (tipo == QLatin1String("end")) {
                if (--livello == 0) {
                    fine = k;
                    break;
                }
            } else if (tipo == QLatin1String("separate") && livello == 1) {
                separato = true;
            } else if (livello == 1 && !separato) {
                // Instruction text is gathered only at the outer level and before "separate"; it
                // may be split over several runs, which are joined.
                if (pugi::xml_node t = run.at(k).child("w:instrText")) {
                    istruzione += qs(t.text().get());
                    formato = run.at(k);
                }
            } else if (livello == 1 && separato && run.at(k).child("w:t")) {
                // A result run with text overrides the formatting, so the value looks like the
                // result Word showed.
                formato = run.at(k);
            }
        }
        // A begin without its end stops the scan of this tree; later fields stay as they are.
        if (fine < 0)
            break;
        const auto v = annidato ? std::nullopt : valore(campoUnione(istruzione));
        if (v) {
            runPrima(run.at(i), formato, *v);
            // Removes begin through end, instruction and result runs included, each from its own
            // parent.
            for (qsizetype k = i; k <= fine; ++k)
                run.at(k).parent().remove_child(run.at(k));
        }
        // The loop's ++i then resumes right after the field's end.
        i = fine;
    }
}

/// Whether a merge field of `dataset` is under `nodo`.
bool haCampiDi(pugi::xml_node nodo, const QString& dataset) {
    const QString prefisso = dataset + QLatin1Char('.');
    for (pugi::xpath_node f : nodo.select_nodes(".//w:fldSimple"))
        if (campoUnione(qs(f.node().attribute("w:instr").value()))
                .startsWith(prefisso, Qt::CaseInsensitive))
            return true;
    // Complex instructions may be split over runs, so any instrText containing the prefix counts.
    for (pugi::xpath_node t : nodo.select_nodes(".//w:instrText"))
        if (qs(t.node().text().get()).contains(prefisso, Qt::CaseInsensitive))
            return true;
    return false;
}

/// Replaces `cerca` in one paragraph, across its text runs.
void sostituisciInParagrafo(pugi::xml_node p, const QString& cerca, const QString& con) {
    QList<pugi::xml_node> testi;
    QString tutto;
    QList<qsizetype> inizi;
    // Builds the paragraph's whole text and each w:t's start offset: runs "$Tot" and "Qta$" give
    // tutto "$TotQta$" and inizi 0 and 4.
    for (pugi::xpath_node t : p.select_nodes(".//w:t")) {
        inizi << tutto.size();
        testi << t.node();
        tutto += qs(t.node().text().get());
    }
    if (!tutto.contains(cerca))
        return;
    QList<qsizetype> trovati;
    // Matches never overlap: each search resumes after the previous match's end.
    for (qsizetype at = tutto.indexOf(cerca); at >= 0; at = tutto.indexOf(cerca, at + cerca.size()))
        trovati << at;
    // From the last match back, so the offsets of the earlier ones stay right.
    for (qsizetype m = trovati.size() - 1; m >= 0; --m) {
        const qsizetype inizio = trovati.at(m);
        const qsizetype fine = inizio + cerca.size();
        // Every w:t overlapping [inizio, fine) is edited. Tracing "$TotQta$" over "$Tot" and
        // "Qta$": the first node starts at or before the match, so it becomes left(0) + value +
        // mid(4), which is the value; the second starts inside, so it loses its matched part and
        // becomes empty.
        for (qsizetype n = 0; n < testi.size(); ++n) {
            const qsizetype a = inizi.at(n);
            QString testo = qs(testi.at(n).text().get());
            const qsizetype b = a + testo.size();
            if (b <= inizio || a >= fine)
                continue;
            const qsizetype da = qMax(inizio, a) - a;
            const qsizetype a2 = qMin(fine, b) - a;
            testo = testo.left(da) + (a <= inizio ? con : QString()) + testo.mid(a2);
            pugi::xml_node nodo = testi.at(n);
            nodo.text().set(utf8(testo).c_str());
            // The edited text may now begin or end with spaces, so preserve is added where
            // missing.
            if (!nodo.attribute("xml:space"))
                nodo.append_attribute("xml:space") = "preserve";
        }
    }
}

} // namespace

// One parsed text part: the zip entry name salva matches it by, and its XML tree.
struct DocumentoWord::Parte {
    QString nome;
    pugi::xml_document xml;
};

DocumentoWord::DocumentoWord(const QString& modello) : m_modello(modello) {
    VociZip voci;
    try {
        voci = leggiZip(modello);
    } catch (const UserError&) {
        // A user error goes up unchanged; any other read error becomes a message naming the
        // template.
        throw;
    } catch (const Error&) {
        throw Error(QStringLiteral("Il modello %1 non è un documento Word (.docx) leggibile")
                        .arg(QDir::toNativeSeparators(modello)));
    }
    for (const auto& [nome, dati] : voci) {
        m_voci.append({nome, dati});
        if (parteDiTesto(nome)) {
            auto parte = std::make_unique<Parte>();
            parte->nome = nome;
            // parse_ws_pcdata_single keeps a whitespace-only text that is its element's only
            // child, so a w:t holding just a space survives.
            const pugi::xml_parse_result r =
                parte->xml.load_buffer(dati.constData(), static_cast<size_t>(dati.size()),
                                       pugi::parse_default | pugi::parse_ws_pcdata_single);
            if (!r)
                throw Error(QStringLiteral("Il modello %1 è danneggiato (%2: %3)")
                                .arg(QDir::toNativeSeparators(modello), nome,
                                     QString::fromUtf8(r.description())));
            m_parti.push_back(std::move(parte));
        }
    }
    // The template must yield word/document.xml among the parsed parts; a zip with only headers,
    // or none, is rejected.
    if (m_parti.empty() || m_parti.front()->nome.isEmpty() ||
        std::none_of(m_parti.begin(), m_parti.end(),
                     [](const auto& p) { return p->nome == QLatin1String("word/document.xml"); }))
        throw Error(QStringLiteral("Il modello %1 non è un documento Word (.docx) leggibile")
                        .arg(QDir::toNativeSeparators(modello)));
}

DocumentoWord::~DocumentoWord() = default;

void DocumentoWord::registraFormato(const QString& campo, const QString& pattern) {
    // Keys are lower-cased, so "qRighe.Prezzo" and "QRIGHE.prezzo" reach the same pattern in
    // valore.
    m_formati.insert(campo.toLower(), pattern);
}

QString DocumentoWord::valore(const QString& dataset, const QString& campo,
                              const RecordStampa& r) const {
    // An unregistered field gets an empty pattern.
    const QString pattern = m_formati.value((dataset + QLatin1Char('.') + campo).toLower());
    return formattaValore(r.value(campo), pattern);
}

bool DocumentoWord::riempiTabella(const QString& nome, const QString& dataset,
                                  const QList<RecordStampa>& record) {
    bool trovata = false;
    for (auto& parte : m_parti) {
        QList<pugi::xml_node> tabelle;
        // Tables, nested ones included, are listed before editing, since rows are inserted and
        // removed below.
        for (pugi::xpath_node t : parte->xml.select_nodes("//w:tbl"))
            tabelle << t.node();
        for (pugi::xml_node tbl : tabelle) {
            const QString titolo =
                qs(tbl.child("w:tblPr").child("w:tblCaption").attribute("w:val").value());
            pugi::xml_node primaRiga = tbl.child("w:tr");
            const bool perTitolo = titolo.trimmed().compare(nome, Qt::CaseInsensitive) == 0;
            const bool perCella =
                primaRiga &&
                testoNodo(primaRiga.child("w:tc")).trimmed().compare(nome, Qt::CaseInsensitive) ==
                    0;
            if (!perTitolo && !perCella)
                continue;
            trovata = true;
            // Matched by its first cell only, the marker row is dropped; matched by title, the
            // first row stays even when its cell also reads the name.
            if (!perTitolo && perCella)
                tbl.remove_child(primaRiga);
            pugi::xml_node modello;
            pugi::xml_node ultima;
            // The template row is the first one with a field of the dataset, else the last row.
            for (pugi::xml_node tr = tbl.child("w:tr"); tr; tr = tr.next_sibling("w:tr")) {
                ultima = tr;
                if (!modello && haCampiDi(tr, dataset))
                    modello = tr;
            }
            if (!modello)
                modello = ultima;
            // A table with no rows counts as found but is left as it is.
            if (!modello)
                continue;
            for (const RecordStampa& r : record) {
                // Each copy goes before the template row, so records appear in order above it; the
                // template row is then removed, so an empty record list leaves no data row.
                pugi::xml_node copia = tbl.insert_copy_before(modello, modello);
                // In a copy only this dataset's fields are filled; others, such as qMain fields,
                // remain for unisci.
                unisciCampi(copia, [&](const QString& campo) -> std::optional<QString> {
                    const QString prefisso = dataset + QLatin1Char('.');
                    if (!campo.startsWith(prefisso, Qt::CaseInsensitive))
                        return std::nullopt;
                    return valore(dataset, campo.mid(prefisso.size()), r);
                });
            }
            tbl.remove_child(modello);
        }
    }
    return trovata;
}

void DocumentoWord::sostituisci(const QString& testo, const QString& valore) {
    for (auto& parte : m_parti) {
        // Each paragraph is searched alone, so a text spanning two paragraphs is never replaced.
        for (pugi::xpath_node p : parte->xml.select_nodes("//w:p"))
            sostituisciInParagrafo(p.node(), testo, valore);
    }
}

void DocumentoWord::unisci(const QString& dataset, const RecordStampa& record) {
    const QString prefisso = dataset + QLatin1Char('.');
    // Walks each whole part; called with the table's dataset before riempiTabella, it would empty
    // the template row's fields so haCampiDi could no longer find that row.
    for (auto& parte : m_parti)
        unisciCampi(parte->xml.document_element(),
                    [&](const QString& campo) -> std::optional<QString> {
                        if (!campo.startsWith(prefisso, Qt::CaseInsensitive))
                            return std::nullopt;
                        return valore(dataset, campo.mid(prefisso.size()), record);
                    });
}

namespace {

// Collects pugixml's serialized output in memory for the zip entry.
struct Scrittore : pugi::xml_writer {
    QByteArray dati;
    void write(const void* data, size_t size) override {
        dati.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

} // namespace

void DocumentoWord::salva(const QString& percorso) const {
    // Writing to a ".tmp" sibling first means an existing document is replaced only once the whole
    // archive is written.
    const QString provvisorio = percorso + QStringLiteral(".tmp");
    QFile::remove(provvisorio);
    VociZip voci;
    for (const auto& [nome, dati] : m_voci) {
        QByteArray contenuto = dati;
        // Entries matching a parsed part are re-serialized with format_raw, which adds no
        // indentation; all others keep their original bytes.
        for (const auto& parte : m_parti) {
            if (parte->nome == nome) {
                Scrittore s;
                parte->xml.save(s, "", pugi::format_raw);
                contenuto = s.dati;
            }
        }
        voci.append({nome, contenuto});
    }
    try {
        scriviZip(provvisorio, voci);
    } catch (const Error&) {
        QFile::remove(provvisorio);
        throw;
    }
    // The old file is removed first because QFile::rename does not overwrite an existing target.
    QFile::remove(percorso);
    if (!QFile::rename(provvisorio, percorso)) {
        QFile::remove(provvisorio);
        throw Error(QStringLiteral("Impossibile scrivere il documento %1")
                        .arg(QDir::toNativeSeparators(percorso)));
    }
}

QString DocumentoWord::testoDocumento(const QString& percorsoDocx) {
    QByteArray dati;
    try {
        for (const auto& [nome, contenuto] : leggiZip(percorsoDocx))
            if (nome == QLatin1String("word/document.xml"))
                dati = contenuto;
    } catch (const Error&) {
        // An unreadable file gives an empty text instead of throwing.
        return {};
    }
    pugi::xml_document xml;
    if (!xml.load_buffer(dati.constData(), static_cast<size_t>(dati.size()),
                         pugi::parse_default | pugi::parse_ws_pcdata_single))
        return {};
    QStringList righe;
    for (pugi::xpath_node p : xml.select_nodes("//w:p")) {
        QString riga;
        // pugixml returns the union's nodes in document order, so each break lands between the
        // texts it separates.
        for (pugi::xpath_node t : p.node().select_nodes(".//w:t|.//w:br")) {
            if (std::string(t.node().name()) == "w:br")
                riga += QLatin1Char('\n');
            else
                riga += qs(t.node().text().get());
        }
        righe << riga;
    }
    return righe.join(QLatin1Char('\n'));
}

} // namespace arv
