#pragma once

#include "core/profilestream.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QVector>
#include <algorithm>

// Median wall time in nanoseconds of runs calls of each of two functions,
// interleaved so that both see the same machine noise.
struct MedianPair
{
    double subject = 0;
    double floor = 0;
};

template <typename Subject, typename Floor>
MedianPair medianPair(int runs, Subject subject, Floor floor)
{
    QVector<qint64> subjectTimes;
    QVector<qint64> floorTimes;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        subject();
        subjectTimes << timer.nsecsElapsed();
        timer.start();
        floor();
        floorTimes << timer.nsecsElapsed();
    }
    const auto median = [](QVector<qint64> &times) {
        std::sort(times.begin(), times.end());
        return double(times[times.size() / 2]);
    };
    return {median(subjectTimes), median(floorTimes)};
}

// Profile number n of a realistic list: names, both kinds, a few hundred
// servers, a 14-character password drawn from the given characters.
inline ConnInfo sampleProfile(int n, QRandomGenerator &random, const QString &passwordCharacters)
{
    QString password;
    for (int c = 0; c < 14; ++c)
        password += passwordCharacters.at(random.bounded(passwordCharacters.size()));
    return ConnInfo{QStringLiteral("Офис %1").arg(n),
                    QString::number(n % 2),
                    n % 2 ? QString() : QStringLiteral("1"),
                    QStringLiteral("srv%1.korvelia.example:9991").arg(n % 400),
                    QStringLiteral("KORV%1\\user%2").arg(n % 17).arg(n),
                    password};
}
