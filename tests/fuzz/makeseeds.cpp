// Writes the seed corpus of every fuzz target from the project's own data:
// the desktop template of the tests, the built-in configuration, the demo
// profiles of the build, the mailbox's own message.
// Usage: korvel_fuzz_seeds <folder> <source folder>
#include "core/connectionfile.h"
#include "korvel_config.h"
#include "app/mailbox.h"
#include "core/profilestream.h"
#include "core/settingsmap.h"
#include "core/utf16le.h"
#include "core/xorchaincipher.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

// gFolder is the output root that main sets. gCount numbers the seeds across all targets, so the
// third write is named seed-3 whatever its target folder.
QString gFolder;
int gCount = 0;

bool writeSeed(const char *target, const QByteArray &bytes)
{
    // Each target gets a subfolder of its own, created on demand.
    const QString folder = gFolder + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/seed-%1").arg(++gCount));
    // This is true only when the file opens and every byte is written. A false result stops the
    // caller's && chain, so no later seeds are written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which main treats as missing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first two profiles come from the build's demo values. The third is made by hand with an
// empty name, an empty tariff and an empty password, so empty fields are covered too.
QList<ConnInfo> demoProfiles()
{
    using namespace korvel_config;
    return {ConnInfo{QStringLiteral("Demo Profile"), QStringLiteral("0"), QStringLiteral("1"),
                     QString::fromUtf8(demo1cAddress), QString::fromUtf8(demo1cLogin),
                     QString::fromUtf8(demo1cPassword)},
            ConnInfo{QStringLiteral("Demo Profile"), QStringLiteral("1"), QString(),
                     QString::fromUtf8(demoSrvAddress), QString::fromUtf8(demoSrvLogin),
                     QString::fromUtf8(demoSrvPassword)},
            ConnInfo{QString(), QStringLiteral("1"), QString(), QStringLiteral("h:3389"),
                     QStringLiteral("u"), QStringLiteral("")}};
}

bool settingsSeeds(const QByteArray &rdpTemplate)
{
    SettingsMap map;
    // The parse result is ignored; whatever map it leaves is written back as a connection file for
    // the second seed.
    parseRdpSettings(rdpTemplate, map);
    return writeSeed("fuzz_settingsmap", rdpTemplate) &&
           writeSeed("fuzz_settingsmap", connectionFileBytes(map)) &&
           writeSeed("fuzz_settingsmap", "a:i:1\r\nb:s:x:y\n\rc:s:\r\rno colon\nlast:s:z");
}

// The built-in document as it is, without its byte-order mark, and a small
// document around the test template with every kind of group.
bool configSeeds(const QByteArray &builtIn, const QByteArray &rdpTemplate)
{
    // The same base64 text fills both defApp and defRdp, so both template fields of the small
    // document hold decodable content.
    const QByteArray base64 = rdpTemplate.toBase64();
    // The groups array covers a group with more items than URLs, a group whose item is a number, a
    // bare number and a group with empty items.
    const QByteArray small = "{\"urlSite\": \"https://korvelia.example/\", \"defApp\": \"" +
                             base64 + "\", \"defRdp\": \"" + base64 +
                             "\", \"anon\": \"PGI+aGk8L2I+\", \"ver\": \"2.1.45.22\", "
                             "\"groups\": [{\"connType\": \"server\", \"name\": \"n\", "
                             "\"items\": [\"a\", \"b\"], \"urls\": [\"u\"]}, "
                             "{\"connType\": \"1C\", \"items\": [1]}, 7, {\"items\": []}]}";
    return writeSeed("fuzz_remoteconfig", builtIn) &&
           writeSeed("fuzz_remoteconfig", builtIn.mid(3)) && writeSeed("fuzz_remoteconfig", small);
}

// The built-in update message, and messages at the edges of the measures.
bool messageSeeds(const QByteArray &builtIn)
{
    // The first three bytes are skipped before JSON parsing, and the base64 text under "verMsg" is
    // decoded into the update message.
    const QJsonObject config = QJsonDocument::fromJson(builtIn.mid(3)).object();
    const QByteArray update =
        QByteArray::fromBase64(config.value(QStringLiteral("verMsg")).toString().toLatin1());
    // An empty update message fails this group. The other messages hold unbalanced table and cell
    // nesting, stray closing tags, an attribute written with character references, a non-breaking
    // space and an inline image.
    return !update.isEmpty() && writeSeed("fuzz_messagehtml", update) &&
           writeSeed("fuzz_messagehtml", "<table><td></table><td><table><td></table><td>") &&
           writeSeed("fuzz_messagehtml", "<td></tbody><tbody><td></caption><caption><td>x") &&
           writeSeed("fuzz_messagehtml",
                     "<table width=1><tr><td c&#111;lspan=\"&#50;0\">a b<tr><td>&nbsp;"
                     "<img src=\"data:image/png;base64,iVBORw0KGgo=\"></table>");
}

bool profileSeeds()
{
    const QList<ConnInfo> profiles = demoProfiles();
    return writeSeed("fuzz_profilestream", writeProfileStream(profiles)) &&
           writeSeed("fuzz_profilestream", writeConnsPlainText(profiles, {0, 1})) &&
           writeSeed("fuzz_profilestream", writeConnsPlainText(profiles.mid(2), {-1, 0, 5}));
}

// Three plain lists times nine mode pairs give 27 seeds for each of the two cipher targets.
bool cipherSeeds()
{
    const QList<ConnInfo> profiles = demoProfiles();
    const QByteArray lists[] = {writeConnsPlainText(profiles, {0, 1}), writeProfileStream(profiles),
                                QByteArray()};
    bool ok = true;
    for (const QByteArray &plain : lists) {
        for (int compression = 0; compression < 3; ++compression) {
            for (int protection = 0; protection < 3; ++protection) {
                // A new cipher is made for each pair, so the modes set for one seed do not carry
                // over to the next.
                XorChainCipher cipher(korvel_config::profileCipherKey);
                cipher.setCompressionMode(compression);
                cipher.setProtectionMode(protection);
                ok = ok && writeSeed("fuzz_cipher_decrypt", cipher.encrypt(plain));
                // The first byte packs both modes as compression + 3 * protection, so compression
                // 2 and protection 1 give 5; across all pairs the byte runs from 0 to 8.
                const char header[] = {char(compression + 3 * protection), 0, 7, 0x20};
                ok = ok && writeSeed("fuzz_cipher_roundtrip", QByteArray(header, 4) + plain);
            }
        }
    }
    return ok;
}

// Each seed is a length byte, the message, then the 64-byte block. Every appendToMailbox changes
// the block, so later seeds carry the earlier messages in their block.
bool mailboxSeeds()
{
    const QByteArray wake("KORVELIA.another.instance");
    QByteArray block(64, '\0');
    bool ok = writeSeed("fuzz_mailbox", char(wake.size()) + wake + block);
    appendToMailbox(block.data(), block.size(), wake);
    ok = ok && writeSeed("fuzz_mailbox", char(2) + QByteArray("ab") + block);
    // The non-ASCII text is appended as UTF-8, so the last seed's block holds multibyte content
    // after the wake message.
    appendToMailbox(block.data(), block.size(), QStringLiteral("Привет").toUtf8());
    return ok && writeSeed("fuzz_mailbox", char(wake.size()) + wake + block);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <source folder>\n", argv[0]);
        // A wrong argument count exits with 2, while missing input files exit with 1.
        return 2;
    }
    gFolder = QFile::decodeName(argv[1]);
    const QString source = QFile::decodeName(argv[2]);
    const QByteArray rdpTemplate =
        readFile(source + QStringLiteral("/tests/data/desktop-template.rdp"));
    const QByteArray builtIn = readFile(source + QStringLiteral("/resources/config2.json"));
    if (rdpTemplate.isEmpty() || builtIn.isEmpty()) {
        std::fprintf(stderr, "no desktop template or built-in configuration in %s\n", argv[2]);
        return 1;
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The chain stops at the first group that fails, but the count is still printed before main
    // exits with 1.
    const bool ok = settingsSeeds(rdpTemplate) && configSeeds(builtIn, rdpTemplate) &&
                    messageSeeds(builtIn) && profileSeeds() && cipherSeeds() && mailboxSeeds();
    // gCount is raised before each file is opened, so a failed write is counted too.
    std::printf("%d seeds written to %s\n", gCount, argv[1]);
    return ok ? 0 : 1;
}
