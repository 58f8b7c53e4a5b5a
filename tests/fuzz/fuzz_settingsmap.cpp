// Remote Desktop settings texts: any bytes give a clear result, every entry
// has the shape of a key and a value, and the connection file written from
// the map reads back to the same map.
#include "core/connectionfile.h"
#include "fuzzcheck.h"
#include "core/settingsmap.h"

FUZZ_SILENCE_QT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzzBytes(data, size);
    const SettingsMap before{{QStringLiteral("kept:s:"), QStringLiteral("as it was")}};
    SettingsMap map = before;
    const bool parsed = parseRdpSettings(text, map);
    // Two bytes or fewer leave the map as it was and return false.
    if (text.size() <= 2)
        FUZZ_CHECK(!parsed && map == before);
    else
        FUZZ_CHECK(parsed == !map.isEmpty());

    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        FUZZ_CHECK(it.key().count(QLatin1Char(':')) == 2);
        FUZZ_CHECK(it.key().endsWith(QLatin1Char(':')));
        for (const QString &part : {it.key(), it.value()})
            FUZZ_CHECK(!part.contains(QLatin1Char('\r')) && !part.contains(QLatin1Char('\n')));
    }

    if (parsed) {
        SettingsMap again;
        FUZZ_CHECK(parseRdpSettings(connectionFileBytes(map), again));
        FUZZ_CHECK(again == map);
    }
    return 0;
}
