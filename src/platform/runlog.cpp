#include "runlog.h"

#include <utility>

namespace arv {

void RunLog::append(Kind kind, const QString& text, Style style, bool warning) {
    Line line{kind, text, QDateTime::currentDateTime(), style, warning};
    if (m_holding) {
        m_held.append(line);
        return;
    }
    record(line);
    if (m_listener)
        m_listener(line);
}

void RunLog::record(const Line& line) {
    if (line.warning)
        ++m_warningCount;
    else if (line.kind == Kind::Error)
        ++m_errorCount;
    m_lines.append(line);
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

RunLog::Held::Held(RunLog& log) : m_log(&log) {
    m_log->m_holding = true;
}

RunLog::Held::~Held() {
    try {
        release(false);
    } catch (...) {
        // The output is broken: the lines are in the run's list all the same.
    }
}

void RunLog::Held::release(bool committed) {
    if (!m_log)
        return;
    RunLog& log = *m_log;
    m_log = nullptr;
    log.m_holding = false;
    QList<Line> held = std::exchange(log.m_held, {});
    held.removeIf([committed](const Line& l) { return !committed && l.kind == Kind::Result; });
    // Into the panes' list first: a listener that throws loses none of them there.
    for (const Line& l : held)
        log.record(l);
    if (log.m_listener)
        for (const Line& l : held)
            log.m_listener(l);
}

void RunLog::clear() {
    m_held.clear();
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
