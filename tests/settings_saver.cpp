// Saves the profile store over and over through the program's own settings
// code, as a start and its saves would, until it is killed. Rounds go on from
// the stored key "round"; every round writes count profiles named
// "<round>/<n>" and the key "round". Prints "saved" once its first round is
// on disk.
// Usage: settings_saver <settings file> <count>
#include "core/profilestore.h"
#include "core/settingsfile.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const QString path = args.at(1);
    const int count = args.at(2).toInt();
    const int first = SettingsFile(path).value(QStringLiteral("round"), -1).toInt() + 1;
    for (int round = first;; ++round) {
        QList<ConnInfo> profiles;
        for (int n = 0; n < count; ++n)
            profiles << ConnInfo{QStringLiteral("%1/%2").arg(round).arg(n),
                                 QStringLiteral("0"),
                                 QStringLiteral("1"),
                                 QStringLiteral("host%1.example:9991").arg(n),
                                 QStringLiteral("DOMAIN\\user%1").arg(n),
                                 QStringLiteral("password of %1").arg(n)};
        {
            SettingsFile settings(path);
            storeProfiles(settings, profiles, {round % count, -1});
            settings.setValue(QStringLiteral("round"), round);
        }
        if (round == first) {
            std::printf("saved\n");
            std::fflush(stdout);
        }
    }
}
