/*
 * Routes every message and input request to the process's current prompter, which is the one given
 * to setCurrentPrompter or else a built-in ScriptedPrompter. The scripted prompter takes answers
 * from the front of its queue. For a message, answerFor must match the answer to the buttons
 * offered. Every request is recorded as a Shown entry and passed to the listener. An answer that
 * fits no button stays queued, and the message takes its request's default result.
 */
#include "kmessage.h"

namespace arv {

int MessageRequest::defaultResult() const {
    switch (buttons) {
    case MsgButtons::Ok:
        return mrOk;
    case MsgButtons::OkCancel:
        return mrCancel;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoYesToAllNoToAll:
        return mrNo;
    case MsgButtons::YesNoCancel:
        return mrCancel;
    }
    // Reached only for a value outside the enumerators; such a request falls back to OK.
    return mrOk;
}

namespace {

/// Maps a scripted answer onto the buttons offered; nullopt when it fits none of them.
std::optional<int> answerFor(const QString& answer, MsgButtons buttons) {
    // Case and surrounding spaces are ignored, so " Sì " on YesNo gives mrYes; "ok" is accepted
    // only on sets without Yes/No and "cancel" only where a Cancel button exists, so "cancel" on
    // YesNo yields nullopt.
    const QString a = answer.trimmed().toLower();
    const bool toAll = buttons == MsgButtons::YesNoYesToAllNoToAll;
    const bool yesNo =
        buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel || toAll;
    if (toAll && (a == QLatin1String("yestoall") || a == QStringLiteral("sì a tutti")))
        return mrYesToAll;
    if (toAll && (a == QLatin1String("notoall") || a == QLatin1String("no a tutti")))
        return mrNoToAll;
    const bool cancel = buttons == MsgButtons::OkCancel || buttons == MsgButtons::YesNoCancel;
    // "sì" is not Latin-1 text in this UTF-8 source: it must be compared as a UTF-16 literal.
    if (yesNo &&
        (a == QLatin1String("yes") || a == QLatin1String("si") || a == QStringLiteral("sì")))
        return mrYes;
    if (yesNo && a == QLatin1String("no"))
        return mrNo;
    if (!yesNo && a == QLatin1String("ok"))
        return mrOk;
    if (cancel && a == QLatin1String("cancel"))
        return mrCancel;
    return std::nullopt;
}

} // namespace

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.request.text;
    return out;
}

void ScriptedPrompter::clear() {
    m_answers.clear();
    m_shown.clear();
}

void ScriptedPrompter::record(const Shown& s) {
    m_shown.append(s);
    // The entry is appended before the listener runs, so a listener already finds it in shown().
    if (m_listener)
        m_listener(s);
}

int ScriptedPrompter::message(const MessageRequest& request) {
    Shown s{QStringLiteral("message"), request, request.caption, request.defaultResult(),
            std::nullopt, false};
    // Plain messages only take an answer meant for them ("ok"), so that a queued "yes" waits
    // for the question it was written for.
    if (!m_answers.isEmpty()) {
        if (const auto r = answerFor(m_answers.first(), request.buttons)) {
            m_answers.removeFirst();
            s.result = *r;
            s.answered = true;
        }
    }
    record(s);
    return s.result;
}

std::optional<QString> ScriptedPrompter::input(const QString& caption, const QString& prompt,
                                               const QString& defaultValue) {
    Shown s{QStringLiteral("input"), MessageRequest{prompt, MsgType::Confirmation,
                                                    MsgButtons::OkCancel, 0},
            caption, mrCancel, std::nullopt, false};
    // The default value plays no part: an unanswered input box returns nullopt, not defaultValue.
    Q_UNUSED(defaultValue);
    if (!m_answers.isEmpty()) {
        // Unlike message(), this takes any queued answer, even a "yes" meant for a question; only
        // "cancel", in any case, cancels, and any other text is returned untrimmed.
        const QString a = m_answers.takeFirst();
        s.answered = true;
        if (a.trimmed().toLower() != QLatin1String("cancel")) {
            s.text = a;
            s.result = mrOk;
        }
    }
    record(s);
    return s.text;
}

std::optional<QString> Prompter::secretInput(const QString& caption, const QString& prompt) {
    return input(caption, prompt, {});
}

std::optional<QString> ScriptedPrompter::secretInput(const QString& caption,
                                                     const QString& prompt) {
    Shown s{QStringLiteral("input"), MessageRequest{prompt, MsgType::Confirmation,
                                                    MsgButtons::OkCancel, 0},
            caption, mrCancel, std::nullopt, false, true};
    std::optional<QString> answer;
    if (!m_answers.isEmpty()) {
        const QString a = m_answers.takeFirst();
        s.answered = true;
        if (a.trimmed().toLower() != QLatin1String("cancel")) {
            answer = a;
            // The real text is kept in the separate answer variable, because s.text, which input()
            // would return, carries only the mask here.
            s.text = QStringLiteral("********");
            s.result = mrOk;
        }
    }
    record(s);
    return answer;
}

namespace {
ScriptedPrompter& builtInPrompter() {
    static ScriptedPrompter p;
    return p;
}
// Null until setCurrentPrompter is called; while it is null, currentPrompter hands out the static
// built-in ScriptedPrompter, so answers queued on that one persist across uses.
Prompter* g_prompter = nullptr;
} // namespace

Prompter& currentPrompter() {
    return g_prompter ? *g_prompter : builtInPrompter();
}

void setCurrentPrompter(Prompter* prompter) {
    g_prompter = prompter;
}

int KMessage(const QString& text, MsgType type, MsgButtons buttons, int helpContext) {
    return currentPrompter().message(MessageRequest{text, type, buttons, helpContext});
}

int KMessage(const MessageRequest& request) {
    return currentPrompter().message(request);
}

std::optional<QString> KInputBox(const QString& caption, const QString& prompt,
                                 const QString& defaultValue) {
    return currentPrompter().input(caption, prompt, defaultValue);
}

std::optional<QString> KInputSecret(const QString& caption, const QString& prompt) {
    return currentPrompter().secretInput(caption, prompt);
}

} // namespace arv
