#pragma once

// One run of a build-time generator (pictures, the configuration document)
// as its tests see it: whether it ended by itself, its exit code and what it
// wrote to its error output.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct GeneratorRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray errors;
};

inline GeneratorRun runGeneratorProgram(const QString &program, const QStringList &arguments,
                                        int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    GeneratorRun run;
    run.finished =
        process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.errors = process.readAllStandardError();
    return run;
}
