#include "commands.h"
#include "output.h"

#include <QCoreApplication>
#include <QStringDecoder>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesk"));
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
