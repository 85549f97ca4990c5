#include "CommandLine.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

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

void AnswerCommandLine(const std::string& text, bool error) { std::fputs(text.c_str(), error ? stderr : stdout); }
