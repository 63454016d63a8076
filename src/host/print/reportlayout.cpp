/*
 * Reads a JSON print layout into a ReportLayout and finds its file. fromJson parses the text, then
 * reads the page settings, the fixed bands and the main section through readBand, readSection and
 * readElement. These throw a LayoutFault carrying the JSON path of the fault, which fromJson turns
 * into a UserError naming the model. Unknown keys in fonts, bands and elements are rejected.
 * locate prefers a company copy over the built-in resource; load reads that file, refuses a layout
 * without elements and records the folder used for images.
 */
#include "reportlayout.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace arv {

namespace {

/// A fault of a layout file, with the path of the JSON member.
struct LayoutFault {
    // `where` is a dotted path such as "main.groups[0].header.elements[2]", empty for the layout's
    // own font; `what` is the message.
    QString where, what;
};

FontStyle readFont(const QJsonObject& o, const QString& where) {
    FontStyle f;
    // An absent or non-object font yields an empty family and size 0, which stand for the layout's
    // font.
    if (o.isEmpty())
        return f;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString k = it.key();
        if (k == QLatin1String("family"))
            f.family = it.value().toString();
        else if (k == QLatin1String("size"))
            f.size = it.value().toDouble();
        else if (k == QLatin1String("bold"))
            f.bold = it.value().toBool();
        else if (k == QLatin1String("italic"))
            f.italic = it.value().toBool();
        else
            throw LayoutFault{where + QStringLiteral(".font"),
                              QStringLiteral("voce sconosciuta \"%1\"").arg(k)};
    }
    return f;
}

Qt::Alignment readAlign(const QString& text, const QString& where) {
    // Vertical centring is always added; only the horizontal part is chosen. The match ignores
    // case, and a missing align means left.
    Qt::Alignment a = Qt::AlignVCenter;
    const QString t = text.toLower();
    if (t.isEmpty() || t == QLatin1String("left"))
        return a | Qt::AlignLeft;
    if (t == QLatin1String("right"))
        return a | Qt::AlignRight;
    if (t == QLatin1String("center"))
        return a | Qt::AlignHCenter;
    throw LayoutFault{where + QStringLiteral(".align"),
                      QStringLiteral("\"%1\" (left, right o center)").arg(text)};
}

ReportElement readElement(const QJsonObject& o, const QString& where) {
    static const QHash<QString, ReportElement::Kind> kinds{
        {QStringLiteral("label"), ReportElement::Kind::Label},
        {QStringLiteral("field"), ReportElement::Kind::Field},
        {QStringLiteral("memo"), ReportElement::Kind::Memo},
        {QStringLiteral("image"), ReportElement::Kind::Image},
        {QStringLiteral("line"), ReportElement::Kind::Line},
        {QStringLiteral("box"), ReportElement::Kind::Box},
        {QStringLiteral("pageNumber"), ReportElement::Kind::PageNumber},
        {QStringLiteral("date"), ReportElement::Kind::Date}};
    // Any key not listed fails with the element's path, so a typo does not quietly drop a setting.
    // "comment" lets authors annotate.
    static const QStringList known{
        QStringLiteral("type"),   QStringLiteral("x"),      QStringLiteral("y"),
        QStringLiteral("w"),      QStringLiteral("h"),      QStringLiteral("x2"),
        QStringLiteral("y2"),     QStringLiteral("text"),   QStringLiteral("field"),
        QStringLiteral("format"), QStringLiteral("file"),   QStringLiteral("visible"),
        QStringLiteral("align"),  QStringLiteral("font"),   QStringLiteral("pen"),
        QStringLiteral("fill"),   QStringLiteral("border"), QStringLiteral("sum"),
        QStringLiteral("grow"),   QStringLiteral("comment")};
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!known.contains(it.key()))
            throw LayoutFault{where, QStringLiteral("voce sconosciuta \"%1\"").arg(it.key())};
    }
    ReportElement e;
    const QString type = o.value(QStringLiteral("type")).toString();
    // A missing type reads as "", which is not a known kind, so an element without a type fails
    // too.
    if (!kinds.contains(type))
        throw LayoutFault{where + QStringLiteral(".type"),
                          QStringLiteral("tipo sconosciuto \"%1\"").arg(type)};
    e.kind = kinds.value(type);
    e.x = o.value(QStringLiteral("x")).toDouble();
    e.y = o.value(QStringLiteral("y")).toDouble();
    e.w = o.value(QStringLiteral("w")).toDouble();
    e.h = o.value(QStringLiteral("h")).toDouble();
    // x2 and y2 default to the box's far corner: x 10, y 5, w 50, h 0 gives a line from (10,5) to
    // (60,5).
    e.x2 = o.value(QStringLiteral("x2")).toDouble(e.x + e.w);
    e.y2 = o.value(QStringLiteral("y2")).toDouble(e.y + e.h);
    e.text = o.value(QStringLiteral("text")).toString();
    e.field = o.value(QStringLiteral("field")).toString();
    e.format = o.value(QStringLiteral("format")).toString();
    e.file = o.value(QStringLiteral("file")).toString();
    e.visible = o.value(QStringLiteral("visible")).toString();
    e.align = readAlign(o.value(QStringLiteral("align")).toString(), where);
    e.font = readFont(o.value(QStringLiteral("font")).toObject(), where);
    // An absent pen means 0.2 mm; an explicit 0 means none.
    e.pen = o.value(QStringLiteral("pen")).toDouble(0.2);
    // The fill is checked only when present, and a string QColor cannot parse throws. An absent
    // fill stays invalid, which means no fill.
    if (o.contains(QStringLiteral("fill"))) {
        e.fill = QColor(o.value(QStringLiteral("fill")).toString());
        if (!e.fill.isValid())
            throw LayoutFault{where + QStringLiteral(".fill"), QStringLiteral("colore non valido")};
    }
    e.border = o.value(QStringLiteral("border")).toBool();
    e.sum = o.value(QStringLiteral("sum")).toBool();
    // grow is true unless the file sets it.
    e.grow = o.value(QStringLiteral("grow")).toBool(true);
    // Field and Memo need either a field or a text; a Memo draws its values from [Field]
    // references in the text.
    if ((e.kind == ReportElement::Kind::Field || e.kind == ReportElement::Kind::Memo) &&
        e.field.isEmpty() && e.text.isEmpty())
        throw LayoutFault{where, QStringLiteral("manca \"field\"")};
    // A PageNumber without text gets the standard form, whose counters are filled in when drawn.
    if (e.kind == ReportElement::Kind::PageNumber && e.text.isEmpty())
        e.text = QStringLiteral("Pagina {N} di {M}");
    return e;
}

ReportBand readBand(const QJsonValue& v, const QString& where) {
    ReportBand b;
    // An absent or null band becomes an empty band: height 0 and no elements.
    if (v.isUndefined() || v.isNull())
        return b;
    // A band given as a number, string or array fails.
    if (!v.isObject())
        throw LayoutFault{where, QStringLiteral("atteso un oggetto")};
    const QJsonObject o = v.toObject();
    static const QStringList known{QStringLiteral("height"),        QStringLiteral("visible"),
                                   QStringLiteral("newPageBefore"), QStringLiteral("newPageAfter"),
                                   QStringLiteral("bottom"),        QStringLiteral("repeat"),
                                   QStringLiteral("elements"),      QStringLiteral("comment")};
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!known.contains(it.key()))
            throw LayoutFault{where, QStringLiteral("voce sconosciuta \"%1\"").arg(it.key())};
    }
    b.height = o.value(QStringLiteral("height")).toDouble();
    b.visible = o.value(QStringLiteral("visible")).toString();
    b.newPageBefore = o.value(QStringLiteral("newPageBefore")).toBool();
    b.newPageAfter = o.value(QStringLiteral("newPageAfter")).toBool();
    b.atBottom = o.value(QStringLiteral("bottom")).toBool();
    b.repeat = o.value(QStringLiteral("repeat")).toBool();
    const QJsonArray elements = o.value(QStringLiteral("elements")).toArray();
    // A non-object entry becomes an empty object, which then fails for its missing type.
    for (int i = 0; i < elements.size(); ++i)
        b.elements.append(
            readElement(elements.at(i).toObject(), where + QStringLiteral(".elements[%1]").arg(i)));
    return b;
}

ReportSection readSection(const QJsonObject& o, const QString& where) {
    ReportSection s;
    // Every section, children included, needs a dataset.
    s.dataset = o.value(QStringLiteral("dataset")).toString();
    if (s.dataset.isEmpty())
        throw LayoutFault{where, QStringLiteral("manca \"dataset\"")};
    s.masterKey = o.value(QStringLiteral("masterKey")).toString();
    // detailKey defaults to masterKey when both records use the same field name.
    s.detailKey = o.value(QStringLiteral("detailKey")).toString(s.masterKey);
    const QJsonArray groups = o.value(QStringLiteral("groups")).toArray();
    for (int i = 0; i < groups.size(); ++i) {
        const QJsonObject g = groups.at(i).toObject();
        const QString gw = where + QStringLiteral(".groups[%1]").arg(i);
        ReportGroup group;
        group.field = g.value(QStringLiteral("field")).toString();
        // Each group needs the field whose change starts a new group. Groups keep their array
        // order.
        if (group.field.isEmpty())
            throw LayoutFault{gw, QStringLiteral("manca \"field\"")};
        group.header = readBand(g.value(QStringLiteral("header")), gw + QStringLiteral(".header"));
        group.footer = readBand(g.value(QStringLiteral("footer")), gw + QStringLiteral(".footer"));
        group.restartPageNumbers = g.value(QStringLiteral("restartPageNumbers")).toBool();
        s.groups.append(group);
    }
    s.header = readBand(o.value(QStringLiteral("header")), where + QStringLiteral(".header"));
    s.detail = readBand(o.value(QStringLiteral("detail")), where + QStringLiteral(".detail"));
    s.footer = readBand(o.value(QStringLiteral("footer")), where + QStringLiteral(".footer"));
    const QJsonArray children = o.value(QStringLiteral("children")).toArray();
    // Children are read recursively, with paths such as "main.children[0].groups[1]".
    for (int i = 0; i < children.size(); ++i)
        s.children.append(
            readSection(children.at(i).toObject(), where + QStringLiteral(".children[%1]").arg(i)));
    return s;
}

/// The page's width and height in millimetres.
std::pair<double, double> misurePagina(const QString& formato, bool orizzontale) {
    // A4 unless one of the three other names matches; fromJson admits only these four.
    std::pair<double, double> m{210, 297};
    if (formato == QLatin1String("A5"))
        m = {148, 210};
    else if (formato == QLatin1String("A3"))
        m = {297, 420};
    else if (formato == QLatin1String("Letter"))
        m = {215.9, 279.4};
    // Landscape swaps the sides: A4 becomes 297 x 210.
    if (orizzontale)
        std::swap(m.first, m.second);
    return m;
}

// True when any band of the section, its groups or any descendant has at least one element; a
// height alone does not count.
bool stampaQualcosa(const ReportSection& s) {
    if (!s.header.elements.isEmpty() || !s.detail.elements.isEmpty() ||
        !s.footer.elements.isEmpty())
        return true;
    for (const ReportGroup& g : s.groups)
        if (!g.header.elements.isEmpty() || !g.footer.elements.isEmpty())
            return true;
    for (const ReportSection& c : s.children)
        if (stampaQualcosa(c))
            return true;
    return false;
}

} // namespace

ReportLayout ReportLayout::fromJson(const QByteArray& json, const QString& name) {
    // fail only builds the error; each caller throws it.
    const auto fail = [&](const QString& why) {
        return UserError(QStringLiteral("Modello di stampa %1 non valido: %2").arg(name, why));
    };
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError) {
        // err.offset counts bytes, so the line is the number of newlines before it plus one: an
        // offset in the third line gives "riga 3".
        const int line = static_cast<int>(json.left(err.offset).count('\n')) + 1;
        throw fail(QStringLiteral("riga %1: %2").arg(line).arg(err.errorString()));
    }
    if (!doc.isObject())
        throw fail(QStringLiteral("atteso un oggetto JSON"));
    const QJsonObject o = doc.object();
    ReportLayout l;
    l.name = name;
    // Every fault from here on is a LayoutFault, converted once in the catch below.
    try {
        const QJsonObject page = o.value(QStringLiteral("page")).toObject();
        // The match is case-sensitive: "a4" is rejected.
        l.pageSize = page.value(QStringLiteral("size")).toString(QStringLiteral("A4"));
        if (l.pageSize != QLatin1String("A4") && l.pageSize != QLatin1String("A5") &&
            l.pageSize != QLatin1String("A3") && l.pageSize != QLatin1String("Letter"))
            throw LayoutFault{
                QStringLiteral("page.size"),
                QStringLiteral("formato \"%1\" (A4, A5, A3, Letter)").arg(l.pageSize)};
        // Any orientation other than exactly "landscape" is portrait.
        l.landscape =
            page.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
        const QJsonArray m = page.value(QStringLiteral("margins")).toArray();
        // Margins are either absent or empty, keeping the 10 mm defaults, or exactly four values
        // in the order left, top, right, bottom; any other count fails.
        if (m.size() == 4) {
            l.marginLeft = m.at(0).toDouble();
            l.marginTop = m.at(1).toDouble();
            l.marginRight = m.at(2).toDouble();
            l.marginBottom = m.at(3).toDouble();
        } else if (!m.isEmpty()) {
            throw LayoutFault{QStringLiteral("page.margins"),
                              QStringLiteral("servono 4 margini (sinistro, alto, destro, basso)")};
        }
        // Margins are checked against the turned page: for A4 landscape, left plus right must stay
        // under 297.
        const auto [larga, alta] = misurePagina(l.pageSize, l.landscape);
        if (l.marginLeft < 0 || l.marginTop < 0 || l.marginRight < 0 || l.marginBottom < 0 ||
            l.marginLeft + l.marginRight >= larga || l.marginTop + l.marginBottom >= alta)
            throw LayoutFault{QStringLiteral("page.margins"),
                              QStringLiteral("margini negativi o più grandi della pagina "
                                             "(%1 x %2 mm)")
                                  .arg(QString::number(larga).replace(QLatin1Char('.'),
                                                                      QLatin1Char(',')))
                                  .arg(QString::number(alta).replace(QLatin1Char('.'),
                                                                     QLatin1Char(',')))};
        // Only a family name and a positive size from the top-level font replace the defaults.
        const FontStyle f = readFont(o.value(QStringLiteral("font")).toObject(), QString());
        if (!f.family.isEmpty())
            l.font.family = f.family;
        if (f.size > 0)
            l.font.size = f.size;
        l.title = readBand(o.value(QStringLiteral("title")), QStringLiteral("title"));
        l.pageHeader =
            readBand(o.value(QStringLiteral("pageHeader")), QStringLiteral("pageHeader"));
        l.pageFooter =
            readBand(o.value(QStringLiteral("pageFooter")), QStringLiteral("pageFooter"));
        l.summary = readBand(o.value(QStringLiteral("summary")), QStringLiteral("summary"));
        // Without "main", the section keeps an empty dataset and no bands.
        if (o.contains(QStringLiteral("main")))
            l.main =
                readSection(o.value(QStringLiteral("main")).toObject(), QStringLiteral("main"));
    } catch (const LayoutFault& f) {
        // The message is "path: what", or just "what" when the path is empty.
        throw fail(f.where.isEmpty() ? f.what : f.where + QStringLiteral(": ") + f.what);
    }
    return l;
}

QString ReportLayout::locate(const QString& name, const QString& companyFolder) {
    // A name is a plain file name: never a path that could lead out of the models' folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        return {};
    // The company's copy wins over the built-in layout of the same name.
    if (!companyFolder.isEmpty()) {
        const QString own =
            QDir(companyFolder)
                .filePath(QStringLiteral("modelli/stampe/") + name + QStringLiteral(".json"));
        if (QFileInfo::exists(own))
            return own;
    }
    // A path beginning with ":/" is a Qt resource compiled into the program.
    const QString builtIn = QStringLiteral(":/stampe/") + name + QStringLiteral(".json");
    // Empty when neither file exists; load turns that into the not-found error.
    return QFileInfo::exists(builtIn) ? builtIn : QString();
}

ReportLayout ReportLayout::load(const QString& name, const QString& companyFolder) {
    const QString path = locate(name, companyFolder);
    if (path.isEmpty())
        throw UserError(QStringLiteral("Modello di stampa non trovato: %1").arg(name));
    QFile f(path);
    // A file that exists but cannot be opened is reported with its path and Qt's error text.
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Impossibile leggere il modello di stampa %1: %2")
                            .arg(path, f.errorString()));
    // Parse and content faults surface as the UserError thrown by fromJson.
    ReportLayout l = fromJson(f.readAll(), name);
    // A firm's copy that lost its elements would print blank pages without a word.
    if (l.title.elements.isEmpty() && l.pageHeader.elements.isEmpty() &&
        l.pageFooter.elements.isEmpty() && l.summary.elements.isEmpty() && !stampaQualcosa(l.main))
        throw UserError(QStringLiteral("Modello di stampa %1 non valido: non stampa nulla "
                                       "(nessun elemento in nessuna banda)")
                            .arg(name));
    // Images are looked up in the layout file's own folder. For a built-in layout used with a
    // company folder, the company folder is used instead; without one, the resource folder stays.
    l.folder = QFileInfo(path).absolutePath();
    if (path.startsWith(QLatin1Char(':')) && !companyFolder.isEmpty())
        l.folder = companyFolder;
    return l;
}

} // namespace arv
