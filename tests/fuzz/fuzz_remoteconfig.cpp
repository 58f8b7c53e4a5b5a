// The configuration document: any bytes give one of the reading's stages
// with what that stage promises, the change digests agree with the reading,
// and a base64 field decodes as the letters of its alphabet alone would.
#include "core/base64.h"
#include "fuzzcheck.h"
#include "core/remoteconfig.h"

// FUZZ_SILENCE_QT defines LLVMFuzzerInitialize, which installs a handler that drops every Qt
// message, so the readers' debug output for each input does not flood the run.
FUZZ_SILENCE_QT

namespace {

// Each stage fixes which templates may exist: Unread has neither, DefAppFailed has no defRdp and
// at most an empty defApp, DefRdpFailed has a non-empty defApp and at most an empty defRdp, and
// Complete has both non-empty.
void checkStage(const RemoteConfig &config)
{
    switch (config.stage) {
    case RemoteConfig::Unread:
        FUZZ_CHECK(!config.defApp && !config.defRdp);
        break;
    case RemoteConfig::DefAppFailed:
        FUZZ_CHECK(!config.defRdp && (!config.defApp || config.defApp->isEmpty()));
        break;
    case RemoteConfig::DefRdpFailed:
        FUZZ_CHECK(config.defApp && !config.defApp->isEmpty());
        FUZZ_CHECK(!config.defRdp || config.defRdp->isEmpty());
        break;
    case RemoteConfig::Complete:
        FUZZ_CHECK(config.defApp && !config.defApp->isEmpty());
        FUZZ_CHECK(config.defRdp && !config.defRdp->isEmpty());
        break;
    }
    // Groups, the element count and the version are filled only by a Complete reading, so any
    // earlier stage must leave all three empty.
    if (config.stage != RemoteConfig::Complete)
        FUZZ_CHECK(config.groups.isEmpty() && config.groupElements == 0 && config.ver.isNull());
    // A Complete reading whose document held zero group elements still counts as not read.
    FUZZ_CHECK(config.isRead() ==
               (config.stage == RemoteConfig::Complete && config.groupElements > 0));
}

void checkGroups(const RemoteConfig &config)
{
    // groupElements counts entries in the document, so the kept groups may be fewer than that
    // count but never more.
    FUZZ_CHECK(config.groups.size() <= config.groupElements);
    int links = 0;
    for (const LinkGroup &group : config.groups) {
        FUZZ_CHECK(group.kind >= 0 && group.kind <= 2);
        FUZZ_CHECK(!group.titles.isEmpty());
        // Every title must be paired with a URL, and no kept group may be without titles.
        FUZZ_CHECK(group.urls.size() == group.titles.size());
        links += group.titles.size();
    }
    FUZZ_CHECK(links <= maxRemoteConfigLinks);
}

void checkTemplates(const RemoteConfig &config)
{
    // The sentinel entry shows whether a template replaced the whole map: afterwards each map must
    // equal its template when there is one, and stay untouched when there is none.
    const SettingsMap before{{QStringLiteral("kept:s:"), QStringLiteral("x")}};
    SettingsMap app = before;
    SettingsMap rdp = before;
    config.applyTemplates(app, rdp);
    FUZZ_CHECK(app == (config.defApp ? *config.defApp : before));
    FUZZ_CHECK(rdp == (config.defRdp ? *config.defRdp : before));
}

void checkDigests(const QByteArray &data, const RemoteConfig &config)
{
    const QVector<QByteArray> digests = remoteConfigDigests(data);
    // There are always three digests, each empty for an Unread document and 16 bytes for any later
    // stage.
    FUZZ_CHECK(digests.size() == 3);
    const bool unread = config.stage == RemoteConfig::Unread;
    for (const QByteArray &digest : digests)
        FUZZ_CHECK(digest.size() == (unread ? 0 : 16));
}

void checkBase64(const QByteArray &data)
{
    // Only A-Z, a-z, 0-9, '+' and '/' are kept, so padding, whitespace and non-ASCII characters
    // are all dropped. For example, "Q U\nJ=" keeps "QUJ".
    const QString text = QString::fromUtf8(data);
    QByteArray letters;
    for (const QChar c : text)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
            c == QLatin1Char('/'))
            letters += char(c.unicode());
    FUZZ_CHECK(decodeBase64Skipping(text) == QByteArray::fromBase64(letters));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const RemoteConfig config = readRemoteConfig(bytes);
    checkStage(config);
    checkGroups(config);
    checkTemplates(config);
    checkDigests(bytes, config);
    // The base64 check uses the raw bytes and does not depend on how the reading went.
    checkBase64(bytes);
    return 0;
}
