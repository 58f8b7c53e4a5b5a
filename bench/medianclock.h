#pragma once

#include <QElapsedTimer>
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
