#pragma once

#include "host/window/windowshell.h"

#include <QMainWindow>

class QDate;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

namespace arv {

class WindowView;

/// The desktop's main window: the MDI area where every window opens, the menu (a menu bar and
/// a tree) whose entries all go through the menu runner, a toolbar area for the modules'
/// buttons, and a status bar with the company, the user and the working date.
class MainWindow : public QMainWindow, public WindowShell {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// One MDI child per form variable: an open one comes forward; the variable is cleared when
    /// the window closes. Size, state and placement are remembered per window class.
    bool CreaFinestraProt(const WindowClass& windowClass, WindowVariable& variable,
                          OpenMode mode) override;
    void closeWindow(WindowController* window) override;
    void addToolButton(const QString& caption, const QString& icon,
                       std::function<void()> action) override;

    /// Runs a menu choice through the menu runner.
    ChoiceOutcome runMenuChoice(const QString& choice);
    /// Shows the company, the user and the working date in the status bar.
    void showSession(const QString& company, const QString& user, const QDate& workingDate);
    /// Whether window placements are read from and written to the settings (not for
    /// screenshots, which want the same picture every time).
    void setRememberPlacement(bool remember) { m_remember = remember; }

    QMdiArea* mdiArea() const { return m_mdi; }
    QToolBar* moduleToolBar() const { return m_moduleBar; }
    /// The toolbar box where a choice code is typed ("Scelta:").
    QLineEdit* choiceBox() const { return m_choiceBox; }
    QMdiSubWindow* subWindowOf(const WindowController* window) const;
    /// "Sovrapponi": the windows one below the other, each inside the area.
    void cascade();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void place(QMdiSubWindow* sub, const QString& className, const WindowView& view);
    void remember(QMdiSubWindow* sub, const QString& className);
    void changeWorkingDate();

    QMdiArea* m_mdi;
    QToolBar* m_moduleBar;
    QLineEdit* m_choiceBox = nullptr;
    QLabel* m_company;
    QLabel* m_user;
    QLabel* m_date;
    bool m_remember = true;
};

} // namespace arv
