#pragma once

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace arv {

/// The command line of arv.
struct AppOptions {
    QString company;   ///< --company DIR: skips the chooser
    QString database;  ///< --db URL: another place for the company's database
    int user = 1;      ///< --user N
    QDate workingDate; ///< --date gg/mm/aaaa (today when not given)
    bool offscreen = false;
    QStringList open;   ///< --open CODE (repeatable)
    QString screenshot; ///< --screenshot FILE.png
    QStringList actions; ///< --action NAME (repeatable): run on the front window before the picture
    QStringList answers; ///< --answer yes|no|TEXT (repeatable): the questions those actions ask
    /// --size LxA: the main window's size offscreen; the screenshot is then the whole main
    /// window, so that a window can be judged as it sits on a screen of that size.
    QSize size;

    /// Reads the arguments (without the program name); throws AppOptionsError with the text.
    static AppOptions parse(const QStringList& arguments);
    static QString usage();
    /// Whether the arguments ask for the offscreen platform (read before Qt starts).
    static bool wantsOffscreen(int argc, char** argv);
};

/// A command line arv cannot use.
struct AppOptionsError {
    QString text;
};

} // namespace arv
