#pragma once

// Shared by the fuzz targets: a check that stops the run with a report (the
// fuzzer keeps the input that broke it), and silence for Qt's debug output,
// which the readers write for every input.
#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

inline void ignoreQtMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

#define FUZZ_SILENCE_QT                                                                            \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                           \
    {                                                                                              \
        qInstallMessageHandler(ignoreQtMessages);                                                  \
        return 0;                                                                                  \
    }
