#pragma once

#include <QString>
#include <QStringList>

namespace arv {

/// Two contract invoicing runs of the same month at once, `--fatturazione N` rounds, each
/// followed by its checks; `vesk` is the program that runs them. Exit code 0 when all hold.
int runDueFatturazioni(const QStringList& args, const QString& vesk);

} // namespace arv
