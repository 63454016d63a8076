#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace arv {

/// Message types of KMessage.
enum class MsgType { Warning = 0, Error = 1, Information = 2, Confirmation = 3 };
/// Button sets of KMessage.
/// YesNoYesToAllNoToAll asks about one item of several ("Sì a tutti", "No a tutti").
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoYesToAllNoToAll };

/// Results of KMessage, with the host's numbers.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;

/// What a window asks the user.
struct MessageRequest {
    QString text;
    MsgType type = MsgType::Information;
    MsgButtons buttons = MsgButtons::Ok;
    int helpContext = 0;
    /// The title of the message box; empty: the one of its type.
    QString caption{};
    /// The answer taken when nobody answers (a headless run with no scripted answer).
    int defaultResult() const;
};

/// How messages and questions reach the user: a dialog in the desktop application, a queue of
/// scripted answers in vesk and in tests. Windows never talk to the user any other way.
class Prompter {
public:
    virtual ~Prompter() = default;
    /// Shows the message and returns mrOk, mrCancel, mrYes, mrNo, mrYesToAll or mrNoToAll.
    virtual int message(const MessageRequest& request) = 0;
    /// Asks for a text; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         const QString& defaultValue) = 0;
    /// Asks for a secret (a password) without echoing it; nullopt when cancelled. The base asks
    /// through input().
    virtual std::optional<QString> secretInput(const QString& caption, const QString& prompt);
};

/// Answers from a queue ("yes", "no", "yestoall", "notoall", "ok", "cancel", or any text for an
/// input box) and records everything shown. An unanswered question takes its request's default: No for Yes/No questions,
/// Cancel for OK/Cancel, OK for plain messages; an unanswered input box is cancelled.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind; ///< "message" or "input"
        MessageRequest request;
        QString caption; ///< input boxes
        int result = 0;
        std::optional<QString> text; ///< input boxes (the mask for a secret)
        bool answered = false;
        bool secret = false; ///< a secret input box
    };
    using Listener = std::function<void(const Shown&)>;

    void queueAnswer(const QString& answer) { m_answers.append(answer); }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }
    const QList<Shown>& shown() const { return m_shown; }
    /// Texts of every message shown so far.
    QStringList texts() const;
    void clear();
    void setListener(Listener listener) { m_listener = std::move(listener); }

    int message(const MessageRequest& request) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& defaultValue) override;
    /// As input(), but what is recorded and passed to the listener holds the mask.
    std::optional<QString> secretInput(const QString& caption, const QString& prompt) override;

private:
    void record(const Shown& s);

    QStringList m_answers;
    QList<Shown> m_shown;
    Listener m_listener;
};

/// The process's prompter (a ScriptedPrompter until the application sets its own). The caller
/// keeps ownership of what it sets; nullptr goes back to the built-in one.
Prompter& currentPrompter();
void setCurrentPrompter(Prompter* prompter);

/// Shows a message through the current prompter; returns mrOk, mrCancel, mrYes or mrNo.
int KMessage(const QString& text, MsgType type = MsgType::Information,
             MsgButtons buttons = MsgButtons::Ok, int helpContext = 0);
/// Shows a message with all its parts (a title of its own) through the current prompter.
int KMessage(const MessageRequest& request);
/// Asks for a text through the current prompter; nullopt when cancelled.
std::optional<QString> KInputBox(const QString& caption, const QString& prompt,
                                 const QString& defaultValue = {});
/// Asks for a secret through the current prompter, never shown; nullopt when cancelled.
std::optional<QString> KInputSecret(const QString& caption, const QString& prompt);

} // namespace arv
