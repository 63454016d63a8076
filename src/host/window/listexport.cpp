#include "listexport.h"

#include "platform/decimal.h"
#include "platform/error.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>
#include <filesystem>
#include <memory>
#include <system_error>
#include <xlsxwriter.h>

namespace arv {

namespace {

/// Excel keeps at most this many characters in a cell.
constexpr qsizetype kMaxCellText = 32767;

QString captionOf(const FieldDef& f) {
    return f.caption.isEmpty() ? f.name : f.caption;
}

/// The list's row fields, refused when the window has none or hides them all.
QList<FieldDef> requireColumns(const WindowController& c) {
    if (!c.rowFields())
        throw UserError(
            QStringLiteral("La finestra \"%1\" non ha un elenco da esportare").arg(c.caption()));
    QList<FieldDef> columns = exportColumns(c);
    if (columns.isEmpty())
        throw UserError(
            QStringLiteral("L'elenco di \"%1\" non ha colonne visibili").arg(c.caption()));
    return columns;
}

/// A cell's text the CSV way: numbers with a decimal comma and no grouping (a grouping dot
/// would be read as a decimal point by a spreadsheet set to another language), dates
/// dd/mm/yyyy, flags Sì/No, lookups as the window shows them.
QString csvText(const WindowController& c, int row, const FieldDef& f) {
    const QVariant v = c.rowValue(row, f.name);
    switch (f.type) {
    case FieldType::Text:
        return v.toString();
    case FieldType::Integer:
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    case FieldType::Decimal:
        return v.isNull() ? QString() : Decimal::fromVariant(v).toItalian(f.decimals, false);
    case FieldType::Date:
        return v.toDate().isValid() ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    case FieldType::Flag:
    case FieldType::Lookup:
        return c.rowText(row, f.name);
    }
    return v.toString();
}

/// `text` quoted (inner quotes doubled) when it holds the separator, a quote or a line break.
QString quoted(const QString& text, QChar separator) {
    const bool needs = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needs)
        return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString joined(const QStringList& cells, QChar separator) {
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += separator;
        line += quoted(cells.at(i), separator);
    }
    return line;
}

QString writeFailure(const QString& path, const QString& why) {
    return QStringLiteral("Impossibile scrivere il file %1: %2")
        .arg(QDir::toNativeSeparators(path), why);
}

/// Refuses a target that cannot be written before any work is done.
void checkTarget(const QFileInfo& target) {
    if (!target.absoluteDir().exists())
        throw Error(writeFailure(target.filePath(), QStringLiteral("la cartella non esiste")));
    if (target.isDir())
        throw Error(writeFailure(target.filePath(), QStringLiteral("è una cartella")));
}

void writeCsv(const WindowController& c, const QList<FieldDef>& columns, const QString& path) {
    const QChar sep(QLatin1Char(';'));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(writeFailure(path, file.errorString()));
    // The byte order mark tells spreadsheets the file is UTF-8, or they read accents wrong.
    file.write("\xEF\xBB\xBF");
    QStringList cells;
    for (const FieldDef& f : columns)
        cells << captionOf(f);
    file.write((joined(cells, sep) + QStringLiteral("\r\n")).toUtf8());
    for (int row = 0; row < c.rowCount(); ++row) {
        cells.clear();
        for (const FieldDef& f : columns)
            cells << csvText(c, row, f);
        file.write((joined(cells, sep) + QStringLiteral("\r\n")).toUtf8());
    }
    if (!file.commit())
        throw Error(writeFailure(path, file.errorString()));
}

// --- .xlsx ----------------------------------------------------------------------------------

struct WorkbookFree {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

/// A sheet name Excel takes: []:*?/\ become spaces, no apostrophe at the ends, 31 characters at
/// most.
QString sheetName(const QString& caption) {
    QString name;
    for (const QChar ch : caption)
        name += QStringLiteral("[]:*?/\\").contains(ch) ? QLatin1Char(' ') : ch;
    name = name.simplified();
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Elenco") : name;
}

/// Writes the sheet; every libxlsxwriter failure becomes an Error naming the file.
class SheetWriter {
public:
    SheetWriter(lxw_workbook* wb, const QString& path) : m_wb(wb), m_path(path) {}

    void check(lxw_error e) const {
        if (e != LXW_NO_ERROR)
            throw Error(writeFailure(m_path, QString::fromUtf8(lxw_strerror(e))));
    }

    lxw_format* numberFormat(const QString& pattern) {
        lxw_format*& format = m_formats[pattern];
        if (!format) {
            format = workbook_add_format(m_wb);
            format_set_num_format(format, pattern.toUtf8().constData());
        }
        return format;
    }

    /// Integers plain (they are often codes), decimals grouped with the field's digits, dates
    /// dd/mm/yyyy: the reader's locale shows them the Italian way.
    lxw_format* formatFor(const FieldDef& f) {
        switch (f.type) {
        case FieldType::Integer:
            return numberFormat(QStringLiteral("0"));
        case FieldType::Decimal:
            return numberFormat(f.decimals > 0 ? QStringLiteral("#,##0.") +
                                                     QString(f.decimals, QLatin1Char('0'))
                                               : QStringLiteral("#,##0"));
        case FieldType::Date:
            return numberFormat(QStringLiteral("dd/mm/yyyy"));
        default:
            return nullptr;
        }
    }

    void text(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const QString& value) {
        if (value.isEmpty())
            return;
        const QByteArray utf8 = value.left(kMaxCellText).toUtf8();
        check(worksheet_write_string(ws, row, col, utf8.constData(), nullptr));
    }

    void cell(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const WindowController& c, int index,
              const FieldDef& f) {
        switch (f.type) {
        case FieldType::Integer: {
            const QVariant v = c.rowValue(index, f.name);
            if (!v.isNull())
                check(worksheet_write_number(ws, row, col, static_cast<double>(v.toLongLong()),
                                             formatFor(f)));
            return;
        }
        case FieldType::Decimal: {
            const QVariant v = c.rowValue(index, f.name);
            if (v.isNull())
                return;
            // Through the text rounded to the field's digits: the nearest double to what the
            // window shows, not to a longer internal value.
            const double number = Decimal::fromVariant(v).toString(f.decimals).toDouble();
            check(worksheet_write_number(ws, row, col, number, formatFor(f)));
            return;
        }
        case FieldType::Date: {
            const QDate d = c.rowValue(index, f.name).toDate();
            if (!d.isValid())
                return;
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0.0};
            check(worksheet_write_datetime(ws, row, col, &dt, formatFor(f)));
            return;
        }
        case FieldType::Text:
            text(ws, row, col, c.rowValue(index, f.name).toString());
            return;
        case FieldType::Flag:
        case FieldType::Lookup:
            text(ws, row, col, c.rowText(index, f.name));
            return;
        }
    }

private:
    lxw_workbook* m_wb;
    QString m_path;
    QHash<QString, lxw_format*> m_formats;
};

void writeXlsx(const WindowController& c, const QList<FieldDef>& columns, const QString& path) {
    const int rows = c.rowCount();
    if (static_cast<qint64>(rows) + 1 > static_cast<qint64>(LXW_ROW_MAX))
        throw UserError(QStringLiteral("L'elenco ha %1 righe, più di quante ne stiano in un "
                                       "foglio Excel: esportalo in CSV")
                            .arg(rows));
    if (columns.size() > LXW_COL_MAX)
        throw UserError(QStringLiteral("L'elenco ha troppe colonne per un foglio Excel"));

    // libxlsxwriter writes to a name of its own: a temporary file beside the target (so that the
    // rename stays on one file system), removed whenever the export does not complete.
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw Error(writeFailure(path, temp.errorString()));
    temp.close();
    const QByteArray tempName = QFile::encodeName(temp.fileName());

    // Constant memory: each row goes to disk as it is written, so a long list never sits whole
    // in memory a second time.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    WorkbookPtr wb(workbook_new_opt(tempName.constData(), &options));
    if (!wb)
        throw Error(writeFailure(path, QStringLiteral("memoria insufficiente")));
    SheetWriter writer(wb.get(), path);
    lxw_worksheet* ws =
        workbook_add_worksheet(wb.get(), sheetName(c.caption()).toUtf8().constData());
    if (!ws)
        ws = workbook_add_worksheet(wb.get(), "Elenco");
    if (!ws)
        throw Error(writeFailure(path, QStringLiteral("foglio non creato")));

    lxw_format* header = workbook_add_format(wb.get());
    format_set_bold(header);
    const auto lastCol = static_cast<lxw_col_t>(columns.size() - 1);
    for (lxw_col_t col = 0; col <= lastCol; ++col) {
        const FieldDef& f = columns.at(col);
        const auto width = static_cast<double>(qBound(
            8, static_cast<int>(qMax<qsizetype>(f.displayWidth(), captionOf(f).size() + 2)), 60));
        writer.check(worksheet_set_column(ws, col, col, width, nullptr));
    }
    worksheet_freeze_panes(ws, 1, 0);
    writer.check(worksheet_autofilter(ws, 0, 0, static_cast<lxw_row_t>(rows), lastCol));
    for (lxw_col_t col = 0; col <= lastCol; ++col) {
        const QByteArray caption = captionOf(columns.at(col)).toUtf8();
        writer.check(worksheet_write_string(ws, 0, col, caption.constData(), header));
    }
    for (int row = 0; row < rows; ++row) {
        for (lxw_col_t col = 0; col <= lastCol; ++col)
            writer.cell(ws, static_cast<lxw_row_t>(row + 1), col, c, row, columns.at(col));
    }

    // workbook_close writes the file and frees the workbook whether or not it succeeds.
    const lxw_error closed = workbook_close(wb.release());
    if (closed != LXW_NO_ERROR)
        writer.check(closed);

    // The new file takes the permissions of the one it replaces, or the usual ones.
    const QFileDevice::Permissions permissions =
        target.exists()
            ? QFile::permissions(path)
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(temp.fileName(), permissions);
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(tempName.toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
    if (ec)
        throw Error(writeFailure(path, QString::fromLocal8Bit(ec.message())));
    temp.setAutoRemove(false);
}

} // namespace

ExportFormat exportFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return ExportFormat::Xlsx;
    if (suffix == QLatin1String("csv"))
        return ExportFormat::Csv;
    throw UserError(QStringLiteral("Formato di esportazione non riconosciuto: \"%1\" (il file deve "
                                   "finire in .xlsx o .csv)")
                        .arg(QFileInfo(path).fileName()));
}

QList<FieldDef> exportColumns(const WindowController& controller) {
    QList<FieldDef> columns;
    if (const FieldSet* fields = controller.rowFields()) {
        for (const FieldDef& f : *fields) {
            if (!f.hidden)
                columns << f;
        }
    }
    return columns;
}

int exportRows(WindowController& controller, const QString& path) {
    const ExportFormat format = exportFormatOf(path);
    const QFileInfo target(path);
    checkTarget(target);
    // Checked before the whole list is read, which may take a while, and taken after it.
    requireColumns(controller);
    controller.fetchAllRows();
    const QList<FieldDef> columns = requireColumns(controller);
    if (format == ExportFormat::Csv)
        writeCsv(controller, columns, target.absoluteFilePath());
    else
        writeXlsx(controller, columns, target.absoluteFilePath());
    return controller.rowCount();
}

QString rowsAsText(const WindowController& controller, const QList<int>& rows) {
    const QChar tab(QLatin1Char('\t'));
    const QList<FieldDef> columns = exportColumns(controller);
    QStringList cells;
    for (const FieldDef& f : columns)
        cells << captionOf(f);
    QString text = joined(cells, tab) + QLatin1Char('\n');
    for (const int row : rows) {
        if (row < 0 || row >= controller.rowCount())
            continue;
        cells.clear();
        for (const FieldDef& f : columns)
            cells << controller.rowText(row, f.name);
        text += joined(cells, tab) + QLatin1Char('\n');
    }
    return text;
}

} // namespace arv
