#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace arv {

/// The outcome of a batch run: the "Risultati" and "Errori" panes. A skipped item adds an error
/// line and the run goes on; a listener shows lines as they come (GUI panes, vesk's stdout and
/// stderr). Progress and cancellation travel through it too.
class RunLog {
public:
    enum class Kind { Result, Error };
    /// How a line stands out in its pane: the batch marks what stops a group in bold and what
    /// the user should check (a zero price, a running balance not recomputed) underlined.
    enum class Style { Normal, Bold, Underline };
    struct Line {
        Kind kind;
        QString text;
        QDateTime at;
        Style style = Style::Normal;
        bool warning = false; ///< an Error-pane line that does not make the run fail
    };
    using Listener = std::function<void(const Line&)>;
    using ProgressListener = std::function<void(qint64 done, qint64 total)>;

    void result(const QString& text, Style style = Style::Normal);
    void error(const QString& text, Style style = Style::Normal);
    /// A line of the error pane for something the user should check while the run still
    /// succeeds (a default taken from the customer, a missing payment): counted apart, so
    /// that `hasErrors()` stays false.
    void warning(const QString& text, Style style = Style::Normal);
    void clear();

    const QList<Line>& lines() const { return m_lines; }
    QStringList results() const;
    QStringList errors() const;
    bool hasErrors() const { return m_errorCount > 0; }
    int errorCount() const { return m_errorCount; }
    int warningCount() const { return m_warningCount; }

    void setListener(Listener listener) { m_listener = std::move(listener); }
    void setProgressListener(ProgressListener listener) { m_progress = std::move(listener); }
    void progress(qint64 done, qint64 total);

    /// Asked by the user (a button, a signal); the run checks it between items.
    void requestCancel() { m_cancel = true; }
    bool cancelRequested() const { return m_cancel; }
    /// A further step of the same run (mailing its invoices) starts without the old request.
    void clearCancel() { m_cancel = false; }

private:
    void append(Kind kind, const QString& text, Style style, bool warning = false);

    QList<Line> m_lines;
    int m_errorCount = 0;
    int m_warningCount = 0;
    bool m_cancel = false;
    Listener m_listener;
    ProgressListener m_progress;
};

} // namespace arv
