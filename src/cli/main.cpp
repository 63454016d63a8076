#include "commands.h"
#include "host/italiano.h"
#include "output.h"
#include "platform/dberrors.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStringDecoder>

int main(int argc, char** argv) {
    // Headless by design, yet prints lay text out with fonts, which needs the GUI application:
    // on the offscreen platform, so no display is ever needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The GUI application wants a private runtime folder; under cron or a bare shell there is
    // none, and it would say so on stderr for every command.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/runtime-" +
                               QByteArray::number(static_cast<qulonglong>(getuid()));
        if (QDir().mkpath(QString::fromLocal8Bit(dir)))
            QFile::setPermissions(QString::fromLocal8Bit(dir), QFile::ReadOwner |
                                                                   QFile::WriteOwner |
                                                                   QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    QGuiApplication app(argc, argv);
    arv::LogTecnico::installaPerQt();
    QCoreApplication::setApplicationName(QStringLiteral("vesk"));
    arv::installaItaliano();
    // The arguments are decoded here rather than through QCoreApplication::arguments(), which
    // would turn bytes that are not UTF-8 into U+FFFD and store them so without a word.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(QByteArrayView(argv[i]));
        if (utf8.hasError()) {
            arv::cli::complain(QStringLiteral("l'argomento %1 (%2) non è testo UTF-8 valido: "
                                              "nessuna operazione eseguita")
                                   .arg(i)
                                   .arg(text));
            return 2;
        }
        arguments << text;
    }
    return arv::cli::runVesk(arguments);
}
