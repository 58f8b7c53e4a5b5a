#pragma once

// Profile lists compared as the store keeps them: QStringList's == takes a
// null string for an empty one, the profile stream does not.
#include "core/profilestream.h"

// Equal strings and equal nullness, field by field.
inline bool sameProfiles(const QList<ConnInfo> &a, const QList<ConnInfo> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (int j = 0; j < a[i].size(); ++j)
            if (a[i][j] != b[i][j] || a[i][j].isNull() != b[i][j].isNull())
                return false;
    }
    return true;
}
