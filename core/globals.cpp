#include "core/globals.h"

#include <QObject>

// Defined in one translation unit so that they are built in this order.
const QStringList connTypeKeys = {QStringLiteral("1c"), QStringLiteral("server"),
                                  QStringLiteral("prof")};

const QStringList tarifNames = {QObject::tr("СТАНДАРТ"), QObject::tr("КОМФОРТ")};

QString tarifName(int tariff)
{
    return tarifNames.at(tariff == 0 ? 0 : 1);
}

namespace UiMetrics {
const int bigCornerSize = cornerSize + rightStripWidth;
} // namespace UiMetrics
