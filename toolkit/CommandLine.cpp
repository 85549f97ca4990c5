#include "CommandLine.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

int exitCode = 0;

} // namespace

std::vector<std::string> CommandLine()
{
    std::vector<std::string> args;
    if (!QCoreApplication::instance())
        return args;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        args.push_back(all[i].toLocal8Bit().toStdString());
    return args;
}

void SetExitCode(int code) { exitCode = code; }

int GetExitCode() { return exitCode; }
