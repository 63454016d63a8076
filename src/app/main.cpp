// arv: the desktop application. Chooses the company, the user and the working date, then opens
// the main window; with --offscreen it opens windows without a display and can render one to a
// PNG file.

#include "appoptions.h"
#include "platform/dberrors.h"
#include "calls/views/chiamateview.h"
#include "interventions/views/gestioneschemaview.h"
#include "contracts/print/elencodocumenti.h"
#include "contracts/ui/finestracontratti.h"
#include "contracts/ui/frazioneupdatecontroller.h"
#include "contracts/ui/finestrerinnovo.h"
#include "interventions/gestione/finestrainterventi.h"
#include "companychooser.h"
#include "host/desktop.h"
#include "host/host.h"
#include "host/italiano.h"
#include "host/ui/printdialogs.h"
#include "host/ui/dialogprompter.h"
#include "host/ui/listactions.h"
#include "host/ui/mainwindow.h"
#include "host/ui/viewfactory.h"
#include "host/ui/windowview.h"
#include "host/window/dialogcontroller.h"
#include "moduleentry.h"
#include "platform/error.h"

#include <QApplication>
#include <QScreen>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QDesktopServices>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

using namespace arv;

namespace {

void complain(const QString& text) {
    std::fputs(QStringLiteral("arv: %1\n").arg(text).toUtf8().constData(), stderr);
}

/// Without a display nobody answers: messages go to stderr and questions take their default.
class StderrPrompter : public ScriptedPrompter {
public:
    StderrPrompter() {
        setListener([](const Shown& s) {
            complain(s.kind == QLatin1String("input")
                         ? QStringLiteral("%1: %2 (annullato)").arg(s.caption, s.request.text)
                         : s.request.text);
        });
    }
};

/// Opens the windows asked for and renders the one in front (or the main window) to `file`.
int offscreenRun(MainWindow& window, const AppOptions& options) {
    window.setRememberPlacement(false);
    window.resize(options.size.isValid() ? options.size : QSize(1280, 800));
    window.show();
    QApplication::processEvents();
    for (const QString& code : options.open) {
        const ChoiceOutcome outcome = runChoice(window, code);
        if (outcome != ChoiceOutcome::Module && outcome != ChoiceOutcome::HostWindow) {
            complain(QStringLiteral("la scelta %1 non ha aperto una finestra").arg(code));
            return 1;
        }
    }
    QApplication::processEvents();
    QMdiSubWindow* front = window.mdiArea()->activeSubWindow();
    if (!options.open.isEmpty() && !front) {
        complain(QStringLiteral("nessuna finestra aperta"));
        return 1;
    }
    // Actions on the window in front, as its buttons would run them (a batch run, a page). A
    // modal dialog the last one opens is what the screenshot shows; it is then closed
    // unconfirmed, as nobody is there to answer it.
    bool dialogTaken = false;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || dialogTaken)
            return;
        dialogTaken = true;
        // At a given size the dialog is shown over the main window, as the user sees it, under
        // a title bar of its own.
        QPixmap picture = modal->grab();
        if (options.size.isValid()) {
            QPixmap whole = window.grab();
            QPainter painter(&whole);
            const int bar = modal->fontMetrics().height() + 10;
            const QRect frame((whole.width() - picture.width()) / 2,
                              (whole.height() - picture.height() - bar) / 2, picture.width(),
                              picture.height() + bar);
            painter.fillRect(frame.adjusted(0, 0, 0, bar - frame.height()),
                             modal->palette().color(QPalette::Highlight));
            painter.setPen(modal->palette().color(QPalette::HighlightedText));
            painter.drawText(frame.adjusted(0, 0, 0, bar - frame.height()), Qt::AlignCenter,
                             modal->windowTitle());
            painter.drawPixmap(frame.left(), frame.top() + bar, picture);
            painter.setPen(modal->palette().color(QPalette::Dark));
            painter.drawRect(frame.adjusted(0, 0, -1, -1));
            painter.end();
            picture = whole;
        }
        if (!options.screenshot.isEmpty() && !picture.save(options.screenshot, "PNG"))
            complain(QStringLiteral("impossibile scrivere %1").arg(options.screenshot));
        modal->close();
    });
    for (qsizetype i = 0; i < options.actions.size(); ++i) {
        const QString& action = options.actions.at(i);
        if (i + 1 == options.actions.size())
            watch.start();
        auto* view = front ? qobject_cast<WindowView*>(front->widget()) : nullptr;
        if (!view || !view->runAction(action)) {
            complain(QStringLiteral("azione non eseguita: %1").arg(action));
            return 1;
        }
        QApplication::processEvents();
    }
    watch.stop();
    if (options.screenshot.isEmpty() || dialogTaken)
        return 0;
    QWidget* target = front && !options.size.isValid() ? static_cast<QWidget*>(front) : &window;
    const QPixmap picture = target->grab();
    if (picture.isNull() || !picture.save(options.screenshot, "PNG")) {
        complain(QStringLiteral("impossibile scrivere %1").arg(options.screenshot));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (AppOptions::wantsOffscreen(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LogTecnico::installaPerQt();
    QApplication::setOrganizationName(QStringLiteral("arv"));
    QApplication::setApplicationName(QStringLiteral("arv"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    installaItaliano();

    AppOptions options;
    try {
        options = AppOptions::parse(QApplication::arguments().mid(1));
    } catch (const AppOptionsError& e) {
        complain(e.text);
        std::fputs(AppOptions::usage().toUtf8().constData(), stderr);
        return 2;
    }
    registerWindows();
    registerInterventionViews();
    registerCallViews();
    // A question of the intervention window with several answers ("Aggiunta righe intervento",
    // "Tipo Stampa Intervento") is a list to choose from; vesk asks for the answer's number.
    TFVeskViewGestioneInterventi::sceltaMultipla() = [](const QString& titolo,
                                                        const QStringList& scelte) {
        bool ok = false;
        const QString s = QInputDialog::getItem(QApplication::activeWindow(), titolo, titolo, scelte,
                                                0, false, &ok);
        return ok ? static_cast<int>(scelte.indexOf(s)) : -1;
    };
    // The contract window's split dialog is modal here; vesk confirms it as proposed.
    TFVeskViewContratti::mostraDialogo() = [](TfdlgBase& d) { execDialog(d); };
    // A dialog a window opens (the mailing of a run's invoices) is modal; what confirming it
    // starts runs once it is closed.
    presentatoreDialoghi() = [](std::unique_ptr<TfdlgBase> d, DialogoConfermato confermato) {
        if (execDialog(*d) && confermato)
            confermato(*d);
    };
    // The documents a Word export wrote and its messages, listed at its end.
    TFElencoDocumenti::mostra() = [](TFElencoDocumenti& d) { execDialog(d); };
    // "Modifica Righe Frazionate" is modal too; vesk leaves the other instalments alone.
    TFVeskViewContratti::mostraAggiornamentoRate() = [](TFpersViewDContrattiFrazioneUpdate& d) {
        QDialog box;
        box.setWindowTitle(d.caption());
        auto* layout = new QVBoxLayout(&box);
        layout->setContentsMargins(0, 0, 0, 0);
        WindowView* view = createView(d);
        layout->addWidget(view);
        QObject::connect(&d, &WindowController::closeRequested, &box, [&box] { box.done(0); });
        box.resize(view->preferredSize());
        box.exec();
        delete view;
    };
    if (!options.offscreen) {
        // "Articoli Obsoleti" answers with its own buttons; offscreen it is a question.
        TFVeskViewDArticoliObsoleti::mostra() = [](TFVeskViewDArticoliObsoleti& d) {
            QDialog box;
            box.setWindowTitle(d.caption());
            auto* layout = new QVBoxLayout(&box);
            layout->setContentsMargins(0, 0, 0, 0);
            WindowView* view = createView(d);
            layout->addWidget(view);
            QObject::connect(&d, &WindowController::closeRequested, &box,
                             [&box] { box.done(0); });
            box.resize(view->preferredSize());
            box.exec();
            delete view;
        };
        TFVeskViewContrattiRinnovo::chiediFile() = []() -> std::optional<QString> {
            const QString file = QFileDialog::getSaveFileName(
                nullptr, QStringLiteral("Risultato"),
                QDir(saveFolder()).filePath(QStringLiteral("rinnovo.pdf")),
                QStringLiteral("PDF (*.pdf);;HTML (*.html)"));
            if (file.isEmpty())
                return std::nullopt;
            return file;
        };
    }
    StderrPrompter quiet;
    DialogPrompter dialogs;
    for (const QString& a : options.answers)
        quiet.queueAnswer(a);
    // A screenshot run answers from --answer on a real display too (under Xvfb): nobody is
    // there to press a button.
    const bool unattended = options.offscreen || !options.screenshot.isEmpty();
    setCurrentPrompter(unattended ? static_cast<Prompter*>(&quiet) : &dialogs);

    QString folder = options.company;
    int user = options.user;
    QDate date = options.workingDate;
    if (folder.isEmpty()) {
        CompanyChooser chooser;
        if (chooser.exec() != QDialog::Accepted)
            return 0;
        folder = chooser.folder();
        user = chooser.user();
        date = chooser.workingDate();
    }
    std::unique_ptr<Host> host;
    try {
        host = Host::open(Company::open(folder, options.database), user, date);
    } catch (const Error& e) {
        KMessage(e.text(), MsgType::Error);
        if (!options.offscreen)
            complain(e.text());
        return 1;
    }
    if (!options.offscreen)
        CompanyChooser::rememberFolder(folder);
    if (!options.offscreen)
        setUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
    // Packages replace the module's classes, so they load before the company's modules start.
    caricaPersonalizzazioniDitta(host->company().folder());

    int result = 0;
    {
        MainWindow window;
        dialogs.setParent(&window);
        installPrintDialogs(&window, options.offscreen);
        window.showSession(host->company().code() + QStringLiteral(" - ") + host->company().name(),
                           host->user().DsUtente, host->user().DataLavoro);
        // The company's start-up (its pop-ups) runs once the window has its size, so that a
        // pop-up is placed inside the area it will have, not the empty one before the show.
        // A screenshot is taken on a real display too (Xvfb), where the fonts and the style
        // are the desktop's.
        if (unattended) {
            window.setRememberPlacement(false);
            window.resize(options.size.isValid() ? options.size : QSize(1280, 800));
            window.show();
            QApplication::processEvents();
            initCompanyModules(window);
            result = offscreenRun(window, options);
        } else {
            // Without a window manager (a kiosk session, Xvfb) nobody maximises the window:
            // it is given the whole screen first.
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                window.setGeometry(screen->availableGeometry());
            window.showMaximized();
            QApplication::processEvents();
            initCompanyModules(window);
            for (const QString& code : options.open)
                window.runMenuChoice(code);
            result = QApplication::exec();
        }
        dialogs.setParent(nullptr);
        setPreviewHandler(nullptr);
        setPrintChoosers(nullptr, nullptr);
    }
    liberaModulo();
    setCurrentPrompter(nullptr);
    return result;
}
