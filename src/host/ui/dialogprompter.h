#pragma once

#include "host/kmessage.h"

class QWidget;

namespace arv {

/// KMessage and the input boxes as modal dialogs: the four message types with their icons
/// (0 warning, 1 error, 2 information, 3 confirmation), Italian buttons, the host's results
/// (6 Yes, 7 No, 1 OK, 2 Cancel).
class DialogPrompter : public Prompter {
public:
    /// `parent` centres the dialogs (the main window); may be null.
    explicit DialogPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    int message(const MessageRequest& request) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& defaultValue) override;
    std::optional<QString> secretInput(const QString& caption, const QString& prompt) override;

private:
    std::optional<QString> ask(const QString& caption, const QString& prompt,
                               const QString& defaultValue, bool secret);

    QWidget* m_parent;
};

} // namespace arv
