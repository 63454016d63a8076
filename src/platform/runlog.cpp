/*
 * Keeps a run's result and error lines in order, counts errors and warnings apart, and passes each
 * new line to the listener and each progress report to the progress listener when one is set.
 */
#include "runlog.h"

namespace arv {

// The line is stored before the listener sees it; a warning is an Error-kind line counted only as
// a warning, so hasErrors() stays false.
void RunLog::append(Kind kind, const QString& text, Style style, bool warning) {
    Line line{kind, text, QDateTime::currentDateTime(), style, warning};
    if (warning)
        ++m_warningCount;
    else if (kind == Kind::Error)
        ++m_errorCount;
    m_lines.append(line);
    if (m_listener)
        m_listener(line);
}

void RunLog::result(const QString& text, Style style) {
    append(Kind::Result, text, style);
}

void RunLog::error(const QString& text, Style style) {
    append(Kind::Error, text, style);
}

void RunLog::warning(const QString& text, Style style) {
    append(Kind::Error, text, style, true);
}

void RunLog::clear() {
    m_lines.clear();
    m_errorCount = 0;
    m_warningCount = 0;
    m_cancel = false;
}

QStringList RunLog::results() const {
    QStringList out;
    for (const Line& l : m_lines)
        if (l.kind == Kind::Result)
            out << l.text;
    return out;
}

// Warnings are Error-kind lines, so they appear here although errorCount() leaves them out.
QStringList RunLog::errors() const {
    QStringList out;
    for (const Line& l : m_lines)
        if (l.kind == Kind::Error)
            out << l.text;
    return out;
}

void RunLog::progress(qint64 done, qint64 total) {
    if (m_progress)
        m_progress(done, total);
}

} // namespace arv
