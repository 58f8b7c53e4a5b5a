// Reading the configuration document and its change digests, the built-in copy included.
#include "core/base64.h"
#include "corefiles.h"
#include "resources/initresources.h"
#include "korvel_config.h"
#include "core/remoteconfig.h"
#include "core/utf16le.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QResource>
#include <QtTest>

// Lets LinkGroup and QVector<LinkGroup> be used as QTest data columns and in QCOMPARE.
Q_DECLARE_METATYPE(LinkGroup)

bool operator==(const LinkGroup &a, const LinkGroup &b)
{
    // All four fields are compared, so a QCOMPARE of group lists catches a wrong kind as well as a
    // wrong title or address.
    return a.kind == b.kind && a.name == b.name && a.titles == b.titles && a.urls == b.urls;
}

namespace QTest {
// Gives QCOMPARE a readable form of a group on failure, with titles and addresses joined by '|'.
// qstrdup allocates the copy that QTest frees.
template <> char *toString(const LinkGroup &g)
{
    return qstrdup(QStringLiteral("LinkGroup(%1, %2, [%3], [%4])")
                       .arg(g.kind)
                       .arg(g.name, g.titles.join(QLatin1Char('|')), g.urls.join(QLatin1Char('|')))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

namespace {

// The first debug line of a reading; the digest computation writes digestLine in its place.
const QString readLine = QStringLiteral("MainForm::parseUrls");
const QString digestLine = QStringLiteral("MainForm::genConfigHash");
// Written once for each group element taken as kind 0 because its connType is not one of the three
// known values.
const QString defaultLine = QStringLiteral("DEFAULT connType used");
// Written before the count line of a template read as UTF-8; a template that starts with FF FE
// gives "UTF-16" instead.
const QString utf8Line = QStringLiteral("UTF-8");
// The digest the tests expect for a kind that no group adds anything to.
const QByteArray emptyMd5 = QByteArray::fromHex("d41d8cd98f00b204e9800998ecf8427e");

QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The line written after a template is parsed, with the number of entries it gave, 0 included.
QString parsedLine(int entries)
{
    return QStringLiteral("RDP file were parsed %1").arg(entries);
}

// Builds one group element. An undefined connType leaves the key out entirely, which is how the
// "connType missing" rows are made.
QJsonObject group(const QJsonValue &connType, const QString &name, const QJsonArray &items,
                  const QJsonArray &urls)
{
    QJsonObject g{{QStringLiteral("name"), name},
                  {QStringLiteral("items"), items},
                  {QStringLiteral("urls"), urls}};
    if (!connType.isUndefined())
        g.insert(QStringLiteral("connType"), connType);
    return g;
}

// A readable document: two templates of 2 and 1 entries, both messages, one group.
QJsonObject validRoot()
{
    return QJsonObject{
        {QStringLiteral("urlSite"), QStringLiteral("http://site.example/")},
        {QStringLiteral("urlPersona"), QStringLiteral("http://lk.site.example/")},
        {QStringLiteral("groups"),
         QJsonArray{group(QStringLiteral("server"), QStringLiteral("Группа"),
                          {QStringLiteral("Ссылка")}, {QStringLiteral("http://a.example/")})}},
        {QStringLiteral("defApp"), b64("a:i:1\r\nb:s:x\r\n")},
        {QStringLiteral("defRdp"), b64("c:i:2\r\n")},
        {QStringLiteral("anon"), b64("<p>Объявление</p>")},
        {QStringLiteral("verMsg"), b64("<p>Обновите</p>")},
        {QStringLiteral("ver"), QStringLiteral("9.9.9.9")},
    };
}

// The lines a full reading of validRoot writes: the read line, then the encoding and entry count
// for defApp (two entries), then the same for defRdp (one entry).
QStringList validLines()
{
    return {readLine, utf8Line, parsedLine(2), utf8Line, parsedLine(1)};
}

QByteArray json(const QJsonObject &root)
{
    return QJsonDocument(root).toJson();
}

// root is taken by value, so the caller's object stays as it was. An undefined value removes the
// key, which is how the "missing" rows are built.
QByteArray withKey(QJsonObject root, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        root.remove(key);
    else
        root.insert(key, value);
    return json(root);
}

QByteArray builtInCopy()
{
    // The copy is opened from the resources registered in initTestCase. If the file cannot be
    // opened, an empty array comes back and the readings that expect builtInLines fail.
    QFile file(QStringLiteral(":/config2.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The built-in copy without its byte-order mark and with the raw line breaks of its strings gone.
QByteArray flattenedBuiltInCopy()
{
    // mid(3) drops the three bytes of the UTF-8 byte-order mark that builtInFile checks the copy
    // starts with.
    QByteArray data = builtInCopy().mid(3);
    // 11 is the length of "verMsg": " with its quotes, colon and space, so start is the first
    // character of the value.
    const int start = data.indexOf("\"verMsg\": \"") + 11;
    // The base64 value holds no quote, so the next quote ends it.
    const int end = data.indexOf('"', start);
    const QByteArray flat = data.mid(start, end - start).replace("\r\n", "");
    // Only the raw CR LF pairs inside the value are removed; the breaks between keys stay.
    return data.replace(start, end - start, flat);
}

// What a reading returned and the debug lines it wrote; the expected lines are asserted.
template <typename Result> struct Logged
{
    Result result;
    QStringList lines;
};

template <typename Function>
auto logged(Function function, const QByteArray &data, const QStringList &expected)
{
    // Each expected line is registered with ignoreMessage before the call. This keeps it out of
    // the test output, and QTest fails the test if the line never comes.
    for (const QString &line : expected)
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    // The recorder is alive during the call, and its messages are read before it goes out of
    // scope, so the caller can compare them in order with the expected list.
    MessageRecorder recorder;
    auto result = function(data);
    return Logged<decltype(result)>{result, MessageRecorder::messages()};
}

Logged<RemoteConfig> readLogged(const QByteArray &data, const QStringList &expected)
{
    return logged(readRemoteConfig, data, expected);
}

Logged<QVector<QByteArray>> digestsLogged(const QByteArray &data, const QStringList &expected)
{
    return logged(remoteConfigDigests, data, expected);
}

// Reads data that must write exactly the given lines.
#define READ(config, data, expected)                                                               \
    const Logged<RemoteConfig> config##_reading = readLogged(data, expected);                      \
    QCOMPARE(config##_reading.lines, expected);                                                    \
    const RemoteConfig &config = config##_reading.result

// Like READ, but for remoteConfigDigests. The Logged value gets a name of its own so that the
// reference to its result stays valid, and two uses in one function need different names.
#define DIGESTS(digests, data, expected)                                                           \
    const Logged<QVector<QByteArray>> digests##_reading = digestsLogged(data, expected);           \
    QCOMPARE(digests##_reading.lines, expected);                                                   \
    const QVector<QByteArray> &digests = digests##_reading.result

// Hex text, so a failed comparison shows the digests readably and the data rows can list them as
// strings.
QStringList hex(const QVector<QByteArray> &digests)
{
    QStringList out;
    for (const QByteArray &d : digests)
        out << QString::fromLatin1(d.toHex());
    return out;
}

QStringList repeated(const QString &line, int times)
{
    QStringList out;
    for (int i = 0; i < times; ++i)
        out << line;
    return out;
}

QJsonArray numbered(const QString &prefix, int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out << prefix + QString::number(i);
    return out;
}

// Compares every field the tests read, so two readings can be checked for the same state.
void compareState(const RemoteConfig &a, const RemoteConfig &b)
{
    QCOMPARE(a.stage, b.stage);
    QCOMPARE(a.defApp, b.defApp);
    QCOMPARE(a.defRdp, b.defRdp);
    QCOMPARE(a.ver, b.ver);
    QCOMPARE(a.anon, b.anon);
    QCOMPARE(a.verMsg, b.verMsg);
    QCOMPARE(a.urlSite, b.urlSite);
    QCOMPARE(a.urlPersona, b.urlPersona);
    QCOMPARE(a.groups, b.groups);
    QCOMPARE(a.groupElements, b.groupElements);
}

} // namespace

class TestRemoteConfig : public QObject
{
    Q_OBJECT

private slots:
    // The built-in copy is a resource and must be registered before any test opens it.
    void initTestCase() { QCOMPARE(initResources(), 1); }

    // -----------------------------------------------------------------------------------------
    // The base64 decoder of the document's fields.

    void base64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("padded") << "QQ==" << QByteArray("A");
        QTest::newRow("unpadded") << "QUI" << QByteArray("AB");
        // One letter carries six bits, not a whole byte, so it decodes to nothing.
        QTest::newRow("one letter gives nothing") << "Q" << QByteArray();
        // Padding does not end the text: the letters after it still decode.
        QTest::newRow("padding in the middle skipped") << "Q=U=J=D" << QByteArray("ABC");
        QTest::newRow("blanks and raw line breaks") << "QU\r\nJD\tRE VG" << QByteArray("ABCDEF");
        // The minus and underscore of the URL-safe alphabet are skipped. "+/" alone is 62 and 63,
        // bits 111110 111111, whose first eight bits give the single byte 0xFB.
        QTest::newRow("URL-safe letters skipped") << "-_+/" << QByteArray("\xFB");
        QTest::newRow("letters outside ASCII skipped") << "QUЖJD€" << QByteArray("ABC");
        // The encoding of every byte value must decode back to the same 256 bytes.
        QTest::newRow("all 256 byte values") << QString::fromLatin1([] {
            QByteArray all(256, 0);
            for (int i = 0; i < 256; ++i)
                all[i] = char(i);
            return all.toBase64();
        }())
                                             << [] {
                                                    QByteArray all(256, 0);
                                                    for (int i = 0; i < 256; ++i)
                                                        all[i] = char(i);
                                                    return all;
                                                }();
    }

    void base64()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(decodeBase64Skipping(text), bytes);
    }

    // On any mixture of letters, padding, blanks and other characters a field decodes as the
    // letters of the alphabet alone would: whatever else it holds is skipped, never an error,
    // an end of the text or a letter of another alphabet.
    void base64SkipsOutsideAlphabet()
    {
        // The alphabet appears twice, so about 128 of 145 draws are letters. The rest mix padding,
        // blanks, line breaks, URL-safe letters, quotes, a backslash and characters beyond ASCII.
        const QString pool =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
                           "== \r\n\t-_*.\"\\Жё€\u00ff\u0100");
        // The first 64 characters of the pool, the standard alphabet alone.
        const QString alphabet = pool.left(64);
        QRandomGenerator random(1104);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // Lengths from 0 to 79, so empty text is drawn too.
            const int length = random.bounded(80);
            for (int i = 0; i < length; ++i)
                text += pool.at(random.bounded(pool.size()));
            QString letters;
            for (const QChar c : text)
                if (alphabet.contains(c))
                    letters += c;
            // The reference is Qt's own decoder applied to the letters alone, with everything else
            // filtered out beforehand.
            QCOMPARE(decodeBase64Skipping(text), QByteArray::fromBase64(letters.toLatin1()));
        }
    }

    // -----------------------------------------------------------------------------------------
    // Documents that cannot be read at all.

    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("failure");

        // Written when the body parses yet is not a readable document, so the JSON error reports
        // no error and its offset is 0.
        const QString noError = QStringLiteral("FAILED load JSON \"no error occurred\" 0");
        // An empty body writes only the read line, with no failure line.
        QTest::newRow("empty body") << QByteArray() << QString();
        QTest::newRow("{}") << QByteArray("{}") << noError;
        QTest::newRow("[]") << QByteArray("[]") << noError;
        // Reads like "{}", so the byte-order mark is skipped before parsing rather than reported
        // as a parse error.
        QTest::newRow("byte-order mark and {}") << QByteArray("\xEF\xBB\xBF{}") << noError;
        QTest::newRow("{") << QByteArray("{")
                           << QStringLiteral("FAILED load JSON \"unterminated object\" 1");
        // A valid document wrapped in an array is refused: the root must be the object itself.
        QTest::newRow("document inside an array") << "[" + json(validRoot()) + "]" << noError;
        QTest::newRow("garbage after the object")
            << json(validRoot()) + "x"
            << QStringLiteral("FAILED load JSON \"garbage at the end of the document\" %1")
                   .arg(json(validRoot()).size());
        QByteArray tooLarge = json(validRoot());
        // The space padding keeps the JSON valid, so the one byte over the bound is the only
        // fault. Its offset of 0 shows the size is refused before any parsing.
        tooLarge += QByteArray(maxRemoteConfigBytes + 1 - tooLarge.size(), ' ');
        QTest::newRow("larger than the bound")
            << tooLarge << QStringLiteral("FAILED load JSON \"too large document\" 0");
    }

    void unreadable()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, failure);
        // The failure line, when there is one, follows the read line.
        QStringList lines{readLine};
        if (!failure.isEmpty())
            lines << failure;

        READ(config, data, lines);
        QCOMPARE(config.stage, RemoteConfig::Unread);
        QVERIFY(!config.isRead());
        QVERIFY(!config.defApp && !config.defRdp);
        SettingsMap app{{QStringLiteral("old:i:"), QStringLiteral("1")}};
        SettingsMap rdp{{QStringLiteral("old:i:"), QStringLiteral("2")}};
        // An unread configuration leaves the caller's templates exactly as they were.
        config.applyTemplates(app, rdp);
        QCOMPARE(app, SettingsMap({{QStringLiteral("old:i:"), QStringLiteral("1")}}));
        QCOMPARE(rdp, SettingsMap({{QStringLiteral("old:i:"), QStringLiteral("2")}}));
        QVERIFY(config.ver.isEmpty() && config.urlSite.isEmpty() && config.groups.isEmpty());

        // The digest path writes its own first line in place of the read line, followed by the
        // same failure line.
        lines[0] = digestLine;
        DIGESTS(digests, data, lines);
        // Three empty byte arrays, one per kind, and not 16-byte digests.
        QCOMPARE(digests, QVector<QByteArray>(3));
    }

    // A document of exactly the bound is still read.
    void documentOfTheBoundIsRead()
    {
        QByteArray data = json(validRoot());
        // Spaces pad the document to exactly maxRemoteConfigBytes, one byte short of the tooLarge
        // row.
        data += QByteArray(maxRemoteConfigBytes - data.size(), ' ');
        QCOMPARE(data.size(), maxRemoteConfigBytes);
        READ(config, data, validLines());
        QVERIFY(config.isRead());
    }

    // -----------------------------------------------------------------------------------------
    // The templates: how far the reading gets, and what it leaves in the caller's templates.

    void templates_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<SettingsMap>("app");
        QTest::addColumn<SettingsMap>("rdp");

        const SettingsMap oldApp{{QStringLiteral("old:i:"), QStringLiteral("1")}};
        const SettingsMap oldRdp{{QStringLiteral("old:i:"), QStringLiteral("2")}};
        const SettingsMap newApp{{QStringLiteral("a:i:"), QStringLiteral("1")},
                                 {QStringLiteral("b:s:"), QStringLiteral("x")}};
        const SettingsMap newRdp{{QStringLiteral("c:i:"), QStringLiteral("2")}};
        const QString appFailed = QStringLiteral("FAILED load defApp");
        const QString rdpFailed = QStringLiteral("FAILED load defRdp");
        const QJsonObject root = validRoot();

        QTest::newRow("both read")
            << json(root) << int(RemoteConfig::Complete) << validLines() << newApp << newRdp;
        // With defApp missing the reading stops at once: no template is parsed, and both of the
        // caller's templates stay.
        QTest::newRow("defApp missing")
            << withKey(root, QStringLiteral("defApp"), QJsonValue::Undefined)
            << int(RemoteConfig::DefAppFailed) << QStringList{readLine, appFailed} << oldApp
            << oldRdp;
        QTest::newRow("defApp not a string")
            << withKey(root, QStringLiteral("defApp"), 12) << int(RemoteConfig::DefAppFailed)
            << QStringList{readLine, appFailed} << oldApp << oldRdp;
        // Two bytes are refused before any parsing, as no encoding or count line is written.
        QTest::newRow("defApp of two bytes")
            << withKey(root, QStringLiteral("defApp"), b64("\r\n"))
            << int(RemoteConfig::DefAppFailed) << QStringList{readLine, appFailed} << oldApp
            << oldRdp;
        // A template that parses to no entries still fails, yet it replaces the caller's app
        // template with an empty map, while rdp, never reached, stays.
        QTest::newRow("defApp without a complete line")
            << withKey(root, QStringLiteral("defApp"), b64("a:i:1"))
            << int(RemoteConfig::DefAppFailed)
            << QStringList{readLine, utf8Line, parsedLine(0), appFailed} << SettingsMap() << oldRdp;
        QTest::newRow("defApp of lines without keys")
            << withKey(root, QStringLiteral("defApp"), b64("hello\r\nworld\r\n"))
            << int(RemoteConfig::DefAppFailed)
            << QStringList{readLine, utf8Line, parsedLine(0), appFailed} << SettingsMap() << oldRdp;
        // defApp is read and applied; only defRdp failed, so the caller keeps its old rdp
        // template.
        QTest::newRow("defRdp missing")
            << withKey(root, QStringLiteral("defRdp"), QJsonValue::Undefined)
            << int(RemoteConfig::DefRdpFailed)
            << QStringList{readLine, utf8Line, parsedLine(2), rdpFailed} << newApp << oldRdp;
        QTest::newRow("defRdp an array")
            << withKey(root, QStringLiteral("defRdp"), QJsonArray{b64("c:i:2\r\n")})
            << int(RemoteConfig::DefRdpFailed)
            << QStringList{readLine, utf8Line, parsedLine(2), rdpFailed} << newApp << oldRdp;
        // As with defApp, the empty parse of defRdp replaces the caller's rdp template with an
        // empty map.
        QTest::newRow("defRdp without a complete line")
            << withKey(root, QStringLiteral("defRdp"), b64("c:i:2"))
            << int(RemoteConfig::DefRdpFailed)
            << QStringList{readLine, utf8Line, parsedLine(2), utf8Line, parsedLine(0), rdpFailed}
            << newApp << SettingsMap();
        // The FF FE mark makes the template be read as UTF-16, and the result is the same two
        // entries.
        QTest::newRow("defApp in UTF-16")
            << withKey(root, QStringLiteral("defApp"),
                       b64("\xFF\xFE" + utf16LeBytes(QStringLiteral("a:i:1\r\nb:s:x\r\n"))))
            << int(RemoteConfig::Complete)
            << QStringList{readLine, QStringLiteral("UTF-16"), parsedLine(2), utf8Line,
                           parsedLine(1)}
            << newApp << newRdp;
        // Blanks, raw line breaks, padding in the middle and URL-safe letters are all skipped.
        QString broken = b64("a:i:1\r\nb:s:x\r\n");
        // Inserting at 8, a multiple of four, puts the stray characters between whole groups of
        // letters. The trailing padding and break appended below are skipped too.
        broken.insert(8, QStringLiteral(" \r\n=-_*\t"));
        QTest::newRow("base64 with characters outside the alphabet")
            << withKey(root, QStringLiteral("defApp"), broken + QStringLiteral("==\r\n"))
            << int(RemoteConfig::Complete) << validLines() << newApp << newRdp;
    }

    void templates()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, stage);
        QFETCH(QStringList, lines);
        QFETCH(SettingsMap, app);
        QFETCH(SettingsMap, rdp);

        READ(config, data, lines);
        QCOMPARE(int(config.stage), stage);
        SettingsMap callerApp{{QStringLiteral("old:i:"), QStringLiteral("1")}};
        SettingsMap callerRdp{{QStringLiteral("old:i:"), QStringLiteral("2")}};
        // The templates the reading stored replace the caller's maps, and a template never reached
        // leaves the caller's map as it was.
        config.applyTemplates(callerApp, callerRdp);
        QCOMPARE(callerApp, app);
        QCOMPARE(callerRdp, rdp);
        // Nothing after a failed template is taken.
        const bool complete = stage == RemoteConfig::Complete;
        // isRead, the version, the site and the groups are all empty unless both templates were
        // read.
        QCOMPARE(config.isRead(), complete);
        QCOMPARE(config.ver.isEmpty(), !complete);
        QCOMPARE(config.urlSite.isEmpty(), !complete);
        QCOMPARE(config.groups.isEmpty(), !complete);
    }

    // -----------------------------------------------------------------------------------------
    // The link groups.

    void groups_data()
    {
        QTest::addColumn<QJsonValue>("groups");
        QTest::addColumn<QVector<LinkGroup>>("expected");
        QTest::addColumn<int>("defaults");
        QTest::addColumn<bool>("read");

        const QJsonArray one{QStringLiteral("t")};
        const QJsonArray oneUrl{QStringLiteral("u")};
        // The three known connType values map to kinds 1, 2 and 0, and the groups keep document
        // order, not kind order.
        QTest::newRow("the three kinds in document order")
            << QJsonValue(
                   QJsonArray{group(QStringLiteral("server"), QStringLiteral("S"), one, oneUrl),
                              group(QStringLiteral("prof"), QStringLiteral("P"), one, oneUrl),
                              group(QStringLiteral("1c"), QStringLiteral("C"), one, oneUrl)})
            << QVector<LinkGroup>{{1,
                                   QStringLiteral("S"),
                                   {QStringLiteral("t")},
                                   {QStringLiteral("u")}},
                                  {2,
                                   QStringLiteral("P"),
                                   {QStringLiteral("t")},
                                   {QStringLiteral("u")}},
                                  {0,
                                   QStringLiteral("C"),
                                   {QStringLiteral("t")},
                                   {QStringLiteral("u")}}}
            << 0 << true;
        // The match is exact: a different case, an empty string or a leading blank each give kind
        // 0 and one defaultLine.
        for (const char *kind : {"Server", "1C", "PROF", "", " server"}) {
            QTest::addRow("connType \"%s\"", kind)
                << QJsonValue(
                       QJsonArray{group(QString::fromUtf8(kind), QStringLiteral("N"), one, oneUrl)})
                << QVector<LinkGroup>{{0,
                                       QStringLiteral("N"),
                                       {QStringLiteral("t")},
                                       {QStringLiteral("u")}}}
                << 1 << true;
        }
        QTest::newRow("connType missing")
            << QJsonValue(
                   QJsonArray{group(QJsonValue::Undefined, QStringLiteral("N"), one, oneUrl)})
            << QVector<LinkGroup>{{0,
                                   QStringLiteral("N"),
                                   {QStringLiteral("t")},
                                   {QStringLiteral("u")}}}
            << 1 << true;
        // A number is not a known connType either, so it also falls back to kind 0.
        QTest::newRow("connType a number")
            << QJsonValue(QJsonArray{group(1, QStringLiteral("N"), one, oneUrl)})
            << QVector<LinkGroup>{{0,
                                   QStringLiteral("N"),
                                   {QStringLiteral("t")},
                                   {QStringLiteral("u")}}}
            << 1 << true;
        // Addresses are padded with empty strings up to the number of titles.
        QTest::newRow("items longer than urls")
            << QJsonValue(QJsonArray{group(QStringLiteral("server"), QStringLiteral("N"),
                                           {QStringLiteral("a"), QStringLiteral("b")},
                                           {QStringLiteral("u")})})
            << QVector<LinkGroup>{{1,
                                   QStringLiteral("N"),
                                   {QStringLiteral("a"), QStringLiteral("b")},
                                   {QStringLiteral("u"), QStringLiteral("")}}}
            << 0 << true;
        // Addresses beyond the titles are dropped.
        QTest::newRow("urls longer than items")
            << QJsonValue(QJsonArray{
                   group(QStringLiteral("server"), QStringLiteral("N"), {QStringLiteral("a")},
                         {QStringLiteral("u"), QStringLiteral("v"), QStringLiteral("w")})})
            << QVector<LinkGroup>{{1,
                                   QStringLiteral("N"),
                                   {QStringLiteral("a")},
                                   {QStringLiteral("u")}}}
            << 0 << true;
        // A urls value that is not an array counts as no addresses and is then padded, as in the
        // row above.
        QTest::newRow("urls not an array")
            << QJsonValue(
                   QJsonArray{QJsonObject{{QStringLiteral("connType"), QStringLiteral("server")},
                                          {QStringLiteral("name"), QStringLiteral("N")},
                                          {QStringLiteral("items"), one},
                                          {QStringLiteral("urls"), QStringLiteral("u")}}})
            << QVector<LinkGroup>{{1,
                                   QStringLiteral("N"),
                                   {QStringLiteral("t")},
                                   {QStringLiteral("")}}}
            << 0 << true;
        // Elements that are not strings become empty strings in their place, keeping titles and
        // addresses paired by position.
        QTest::newRow("elements that are not strings")
            << QJsonValue(
                   QJsonArray{group(QStringLiteral("1c"), QStringLiteral("N"),
                                    {1, QStringLiteral("b"), QJsonValue::Null},
                                    {true, QStringLiteral("u"), QJsonArray{QStringLiteral("x")}})})
            << QVector<LinkGroup>{{0,
                                   QStringLiteral("N"),
                                   {QStringLiteral(""), QStringLiteral("b"), QStringLiteral("")},
                                   {QStringLiteral(""), QStringLiteral("u"), QStringLiteral("")}}}
            << 0 << true;
        // A name that is not a string reads as empty, and the group is still shown.
        QTest::newRow("name not a string")
            << QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("connType"), QStringLiteral("1c")},
                                                 {QStringLiteral("name"), 5},
                                                 {QStringLiteral("items"), one},
                                                 {QStringLiteral("urls"), oneUrl}}})
            << QVector<LinkGroup>{{0,
                                   QStringLiteral(""),
                                   {QStringLiteral("t")},
                                   {QStringLiteral("u")}}}
            << 0 << true;
        // Without items a group is not shown and its connType is not looked at.
        QTest::newRow("group without items")
            << QJsonValue(QJsonArray{
                   group(QStringLiteral("Bad"), QStringLiteral("Hidden"), {}, oneUrl),
                   group(QStringLiteral("server"), QStringLiteral("Shown"), one, oneUrl)})
            << QVector<LinkGroup>{{1,
                                   QStringLiteral("Shown"),
                                   {QStringLiteral("t")},
                                   {QStringLiteral("u")}}}
            << 0 << true;
        // An items value that is not an array counts as no items, so the group is hidden and its
        // unknown connType writes no line.
        QTest::newRow("items not an array")
            << QJsonValue(
                   QJsonArray{QJsonObject{{QStringLiteral("connType"), QStringLiteral("Bad")},
                                          {QStringLiteral("items"), QStringLiteral("t")}}})
            << QVector<LinkGroup>() << 0 << true;
        // Elements that are not objects are skipped here without a defaultLine, unlike the digest
        // path. isRead stays true because the array has elements.
        QTest::newRow("only elements that are not objects")
            << QJsonValue(QJsonArray{1, QStringLiteral("x"), QJsonValue::Null, QJsonArray{one}})
            << QVector<LinkGroup>() << 0 << true;
        // No elements: the stage is Complete, yet isRead is false.
        QTest::newRow("no groups")
            << QJsonValue(QJsonArray()) << QVector<LinkGroup>() << 0 << false;
        // An object in place of the array shows nothing; toArray of it is empty, so groupElements
        // is 0.
        QTest::newRow("groups an object")
            << QJsonValue(group(QStringLiteral("1c"), QStringLiteral("N"), one, oneUrl))
            << QVector<LinkGroup>() << 0 << false;
        QTest::newRow("groups missing")
            << QJsonValue(QJsonValue::Undefined) << QVector<LinkGroup>() << 0 << false;
    }

    void groups()
    {
        QFETCH(QJsonValue, groups);
        QFETCH(QVector<LinkGroup>, expected);
        QFETCH(int, defaults);
        QFETCH(bool, read);

        // Only the groups key changes, so every other field must read as it does in validRoot.
        const QByteArray data = withKey(validRoot(), QStringLiteral("groups"), groups);
        READ(config, data, validLines() + repeated(defaultLine, defaults));
        QCOMPARE(config.stage, RemoteConfig::Complete);
        QCOMPARE(config.groups, expected);
        // groupElements counts the array's elements, shown or not; toArray gives 0 for a value
        // that is not an array.
        QCOMPARE(config.groupElements, groups.toArray().size());
        // In these rows isRead is false exactly when the groups value has no elements or is not an
        // array.
        QCOMPARE(config.isRead(), read);
        // A document without groups still gives its texts and addresses.
        QCOMPARE(config.ver, QStringLiteral("9.9.9.9"));
        QCOMPARE(config.urlSite, QStringLiteral("http://site.example/"));
        QCOMPARE(config.urlPersona, QStringLiteral("http://lk.site.example/"));
        QCOMPARE(config.anon, QStringLiteral("<p>Объявление</p>"));
        QCOMPARE(config.verMsg, QStringLiteral("<p>Обновите</p>"));
    }

    // The links one document shows are bounded; the group that crosses the bound is cut and the
    // groups after it are dropped without their connType being looked at.
    void linksAreBounded_data()
    {
        QTest::addColumn<QVector<int>>("sizes");
        QTest::addColumn<QVector<int>>("shown");

        // The rows take maxRemoteConfigLinks as 1000: 600 and 400 fill it with nothing dropped.
        QTest::newRow("exactly the bound") << QVector<int>{600, 400} << QVector<int>{600, 400};
        QTest::newRow("one link too many") << QVector<int>{600, 401} << QVector<int>{600, 400};
        // After 999 links only one place is left, so the second group is cut to 1 link and the
        // third is dropped.
        QTest::newRow("later groups dropped") << QVector<int>{999, 5, 7} << QVector<int>{999, 1};
        // One group of 100000 titles and addresses is cut to its first 1000.
        QTest::newRow("one huge group") << QVector<int>{100000} << QVector<int>{1000};
    }

    void linksAreBounded()
    {
        QFETCH(QVector<int>, sizes);
        QFETCH(QVector<int>, shown);
        QJsonArray groups;
        for (int size : sizes)
            groups << group(QStringLiteral("Bad"), QStringLiteral("N"),
                            numbered(QStringLiteral("t"), size),
                            numbered(QStringLiteral("u"), size));
        QStringList lines = validLines() + repeated(defaultLine, shown.size());
        int total = 0;
        for (int size : sizes)
            total += size;
        // The drop line is written only when the total goes over the bound.
        if (total > maxRemoteConfigLinks)
            lines << QStringLiteral("links dropped beyond %1").arg(maxRemoteConfigLinks);

        READ(config, withKey(validRoot(), QStringLiteral("groups"), groups), lines);
        QCOMPARE(config.stage, RemoteConfig::Complete);
        QCOMPARE(config.groups.size(), shown.size());
        for (int g = 0; g < shown.size(); ++g) {
            QCOMPARE(config.groups[g].titles.size(), shown[g]);
            QCOMPARE(config.groups[g].urls.size(), shown[g]);
            // The kept links are the first ones in document order: the last title kept is numbered
            // one below the count shown.
            QCOMPARE(config.groups[g].titles.last(), QStringLiteral("t%1").arg(shown[g] - 1));
        }
        // Dropped groups still count as elements.
        QCOMPARE(config.groupElements, sizes.size());
        QVERIFY(config.isRead());
    }

    // -----------------------------------------------------------------------------------------
    // The two HTML fields and the plain strings.

    void texts_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("html");

        QTest::newRow("UTF-8 page")
            << QJsonValue(b64("<p>Текст</p>")) << QStringLiteral("<p>Текст</p>");
        // The text is cut at the first NUL byte, so the bytes after it are not shown.
        QTest::newRow("text ends before a NUL")
            << QJsonValue(b64(QByteArray("<b>до</b>\0после", 20))) << QStringLiteral("<b>до</b>");
        // The breaks, tab, blank and asterisk are skipped as in the base64 tests, leaving the
        // letters of "<p>Text</p>".
        QTest::newRow("characters outside the alphabet skipped")
            << QJsonValue(QStringLiteral("PHA+\r\nVGV4\t dDwv*cD4=\r\n"))
            << QStringLiteral("<p>Text</p>");
        QTest::newRow("empty") << QJsonValue(QString()) << QString();
        // A value that is not a string gives an empty text, and the reading still completes.
        QTest::newRow("not a string")
            << QJsonValue(QJsonObject{{QStringLiteral("a"), b64("x")}}) << QString();
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString();
    }

    void texts()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, html);
        // Each field is replaced in turn while the other must keep its validRoot text, so the two
        // are read independently.
        READ(anon, withKey(validRoot(), QStringLiteral("anon"), value), validLines());
        QCOMPARE(anon.anon, html);
        QCOMPARE(anon.verMsg, QStringLiteral("<p>Обновите</p>"));
        READ(verMsg, withKey(validRoot(), QStringLiteral("verMsg"), value), validLines());
        QCOMPARE(verMsg.verMsg, html);
        QCOMPARE(verMsg.anon, QStringLiteral("<p>Объявление</p>"));
    }

    void plainStrings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");

        // Each plain string key gets the same three rows.
        for (const char *key : {"ver", "urlSite", "urlPersona"}) {
            QTest::addRow("%s taken as it is", key)
                << key << QJsonValue(QStringLiteral(" x\ty ")) << QStringLiteral(" x\ty ");
            // A number is not turned into text.
            QTest::addRow("%s a number", key) << key << QJsonValue(2.1) << QString();
            QTest::addRow("%s missing", key)
                << key << QJsonValue(QJsonValue::Undefined) << QString();
        }
    }

    void plainStrings()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        READ(config, withKey(validRoot(), key, value), validLines());
        const QMap<QString, QString> got{{QStringLiteral("ver"), config.ver},
                                         {QStringLiteral("urlSite"), config.urlSite},
                                         {QStringLiteral("urlPersona"), config.urlPersona}};
        QCOMPARE(got.value(key), expected);
        // A bad plain string does not stop the reading.
        QVERIFY(config.isRead());
    }

    // Raw CR LF inside strings: kept in a plain string, skipped in a base64 field.
    void rawLineBreaksInsideStrings()
    {
        const QByteArray page = QByteArray("<p>Страница обновления</p>").toBase64();
        // Raw CR LF pairs inside JSON strings, which standard JSON does not allow unescaped. They
        // are mixed with tab indents, separators at the starts of lines and a leading byte-order
        // mark, as in the built-in copy.
        const QByteArray data =
            "\xEF\xBB\xBF{\r\n\t\"groups\": [{\"connType\": \"1c\", \"name\": \"Раз\r\nДва\", "
            "\"items\": [\"a\r\nb\"], \"urls\": [\"u\"]}]\r\n\t, \"defApp\": \"" +
            QByteArray("a:i:1\r\nb:s:x\r\n").toBase64().insert(6, "\r\n") +
            "\"\r\n\t, \"defRdp\": \"" + QByteArray("c:i:2\r\n").toBase64() +
            "\"\r\n\t, \"verMsg\": \"" + page.left(10) + "\r\n" + page.mid(10, 10) + "\r\n" +
            page.mid(20) + "\"\r\n\t, \"ver\": \"1\r\n2\"\r\n}";
        READ(config, data, validLines());
        QCOMPARE(config.stage, RemoteConfig::Complete);
        // Plain strings such as a group name or a title keep the raw CR LF, while the base64 of
        // verMsg and defApp decodes as if it were not there.
        QCOMPARE(config.groups, QVector<LinkGroup>({{0,
                                                     QStringLiteral("Раз\r\nДва"),
                                                     {QStringLiteral("a\r\nb")},
                                                     {QStringLiteral("u")}}}));
        QCOMPARE(config.verMsg, QStringLiteral("<p>Страница обновления</p>"));
        QCOMPARE(config.ver, QStringLiteral("1\r\n2"));
        QCOMPARE(config.defApp,
                 std::optional<SettingsMap>({{QStringLiteral("a:i:"), QStringLiteral("1")},
                                             {QStringLiteral("b:s:"), QStringLiteral("x")}}));
    }

    // -----------------------------------------------------------------------------------------
    // Change digests.

    void digests_data()
    {
        QTest::addColumn<QJsonValue>("groups");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("defaults");

        const QString empty = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        // Digests are listed by kind 0, 1 and 2, so a single server group changes only the middle
        // one.
        QTest::newRow("all groups of kind 1")
            << QJsonValue(QJsonArray{group(QStringLiteral("server"), QStringLiteral("N"),
                                           {QStringLiteral("t")}, {QStringLiteral("u")})})
            << QStringList{empty, QStringLiteral("8bf7f3c31cb4b455397f1ca228ca5597"), empty} << 0;
        // Both 1c groups feed the kind-0 digest in order, with the itemless N2 adding its name;
        // the server group feeds kind 1, and kind 2 stays empty.
        QTest::newRow("name, then address and title per link, in document order")
            << QJsonValue(QJsonArray{
                   group(QStringLiteral("1c"), QStringLiteral("N1"),
                         {QStringLiteral("t1"), QStringLiteral("t2")},
                         {QStringLiteral("u1"), QStringLiteral("u2")}),
                   group(QStringLiteral("server"), QStringLiteral("S"), {QStringLiteral("t")},
                         {QStringLiteral("u")}),
                   group(QStringLiteral("1c"), QStringLiteral("N2"), {}, {QStringLiteral("u3")})})
            << QStringList{QStringLiteral("1779af8ba197f8c55c25c1fc10650723"),
                           QStringLiteral("44a570048832cf91bdb3770b49b5b9e0"), empty}
            << 0;
        // The missing address is taken as empty, so the second link adds its title alone.
        QTest::newRow("items longer than urls")
            << QJsonValue(QJsonArray{group(QStringLiteral("prof"), QStringLiteral("N"),
                                           {QStringLiteral("a"), QStringLiteral("b")},
                                           {QStringLiteral("u")})})
            << QStringList{empty, empty, QStringLiteral("03dcb20471abdbb2196408c469aacc7d")} << 0;
        // Only as many addresses as there are titles enter the digest.
        QTest::newRow("urls beyond the items ignored")
            << QJsonValue(QJsonArray{group(QStringLiteral("prof"), QStringLiteral("N"),
                                           {QStringLiteral("a")},
                                           {QStringLiteral("u"), QStringLiteral("v")})})
            << QStringList{empty, empty, QStringLiteral("840f253aa98d7dc25d0d33a0bb2c1e19")} << 0;
        // Names, titles and addresses enter as UTF-8 bytes.
        QTest::newRow("Cyrillic as UTF-8")
            << QJsonValue(QJsonArray{group(QStringLiteral("1c"), QStringLiteral("Имя"),
                                           {QStringLiteral("ссылка")}, {QStringLiteral("адрес")})})
            << QStringList{QStringLiteral("7eceed26d050e32a702f63edf1603dc9"), empty, empty} << 0;
        // Unknown kinds count as kind 0, groups without items included.
        QTest::newRow("unknown connType")
            << QJsonValue(QJsonArray{group(QStringLiteral("Server"), QStringLiteral("S"),
                                           {QStringLiteral("t")}, {QStringLiteral("u")}),
                                     group(QStringLiteral("1C"), QStringLiteral("N"), {}, {})})
            << QStringList{QStringLiteral("6aa6c191f992c16393c011d8554dd4f6"), empty, empty} << 2;
        // Unlike the reading, the digest path writes a defaultLine for each element that is not an
        // object, though none of them adds anything.
        QTest::newRow("elements that are not objects")
            << QJsonValue(QJsonArray{1, QStringLiteral("x"), QJsonValue::Null})
            << QStringList{empty, empty, empty} << 3;
        QTest::newRow("no groups")
            << QJsonValue(QJsonArray()) << QStringList{empty, empty, empty} << 0;
        QTest::newRow("groups missing")
            << QJsonValue(QJsonValue::Undefined) << QStringList{empty, empty, empty} << 0;
    }

    void digests()
    {
        QFETCH(QJsonValue, groups);
        QFETCH(QStringList, expected);
        QFETCH(int, defaults);
        const QByteArray data = withKey(validRoot(), QStringLiteral("groups"), groups);
        DIGESTS(digests, data, QStringList{digestLine} + repeated(defaultLine, defaults));
        QCOMPARE(hex(digests), expected);
        // Each digest is 16 bytes, the size of an MD5 result.
        for (const QByteArray &d : digests)
            QCOMPARE(d.size(), 16);
    }

    // Only the groups enter the digests; the name of a hidden group does too.
    void digestsCoverOnlyTheGroups_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QVector<bool>>("changed");

        const QVector<bool> none{false, false, false};
        QTest::newRow("defApp") << "defApp" << QJsonValue(b64("z:i:1\r\n")) << none;
        QTest::newRow("defRdp") << "defRdp" << QJsonValue(QJsonValue::Undefined) << none;
        QTest::newRow("ver") << QStringLiteral("ver") << QJsonValue(QStringLiteral("1.0")) << none;
        QTest::newRow("anon") << "anon" << QJsonValue(b64("<p>другое</p>")) << none;
        // Emptying the update page leaves the digests as they were.
        QTest::newRow("verMsg") << "verMsg" << QJsonValue(QString()) << none;
        QTest::newRow("urlSite") << QStringLiteral("urlSite")
                                 << QJsonValue(QStringLiteral("http://other.example/")) << none;
        QTest::newRow("urlPersona") << "urlPersona" << QJsonValue(1) << none;
        // The hidden prof group has no items, yet renaming it changes the kind-2 digest.
        QTest::newRow("hidden group renamed")
            << "groups"
            << QJsonValue(QJsonArray{
                   group(QStringLiteral("server"), QStringLiteral("Группа"),
                         {QStringLiteral("Ссылка")}, {QStringLiteral("http://a.example/")}),
                   group(QStringLiteral("prof"), QStringLiteral("renamed"), {}, {})})
            << QVector<bool>{false, false, true};
        // The same title with another address changes only the kind-1 digest.
        QTest::newRow("link address changed")
            << "groups"
            << QJsonValue(QJsonArray{group(QStringLiteral("server"), QStringLiteral("Группа"),
                                           {QStringLiteral("Ссылка")},
                                           {QStringLiteral("http://b.example/")}),
                                     group(QStringLiteral("prof"), QStringLiteral(""), {}, {})})
            << QVector<bool>{false, true, false};
    }

    void digestsCoverOnlyTheGroups()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QVector<bool>, changed);
        // The base document goes through fromJson so that withKey can change one key of it.
        const QJsonObject base =
            QJsonDocument::fromJson(
                withKey(validRoot(), QStringLiteral("groups"),
                        QJsonArray{group(QStringLiteral("server"), QStringLiteral("Группа"),
                                         {QStringLiteral("Ссылка")},
                                         {QStringLiteral("http://a.example/")}),
                                   group(QStringLiteral("prof"), QStringLiteral(""), {}, {})}))
                .object();
        // Neither digest reading writes a defaultLine, as every connType in base is known.
        DIGESTS(before, json(base), QStringList{digestLine});
        DIGESTS(after, withKey(base, key, value), QStringList{digestLine});
        QCOMPARE(before.size(), 3);
        QCOMPARE(after.size(), 3);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(before[k] != after[k], changed[k]);
    }

    // -----------------------------------------------------------------------------------------
    // The built-in copy.

    void builtInCopyIsRead()
    {
        READ(config, builtInCopy(), builtInLines());
        QCOMPARE(config.stage, RemoteConfig::Complete);
        QVERIFY(config.isRead());
        QVERIFY(config.defApp && config.defRdp);
        // 57 and 48 entries, matching the counts in builtInLines.
        QCOMPARE(config.defApp->size(), 57);
        QCOMPARE(config.defRdp->size(), 48);
        // Both templates point at the configured host with the same suffix.
        const QString address = QString::fromUtf8(korvel_config::host1c) + QStringLiteral(":9991");
        QCOMPARE(config.defApp->value(QStringLiteral("full address:s:")), address);
        QCOMPARE(config.defApp->value(QStringLiteral("workspace id:s:")), address);
        QCOMPARE(config.defRdp->value(QStringLiteral("full address:s:")), address);
        QCOMPARE(config.defApp->value(QStringLiteral("remoteapplicationprogram:s:")),
                 QStringLiteral("||1c"));
        QCOMPARE(config.defApp->value(QStringLiteral("loadbalanceinfo:s:")),
                 QStringLiteral("tsv://MS Terminal Services Plugin.1.1C"));
        QCOMPARE(config.defRdp->value(QStringLiteral("winposstr:s:")),
                 QStringLiteral("0,3,-1150,6,-350,606"));
        // The user name is only in the app template, and the screen width only in the RDP
        // template.
        QVERIFY(config.defApp->contains(QStringLiteral("username:s:")) &&
                !config.defRdp->contains(QStringLiteral("username:s:")));
        QVERIFY(config.defRdp->contains(QStringLiteral("desktopwidth:i:")) &&
                !config.defApp->contains(QStringLiteral("desktopwidth:i:")));

        QCOMPARE(config.ver, QStringLiteral("2.1.45.21"));
        // The version in the copy and the build's own version constant must agree.
        QCOMPARE(config.ver, QString::fromUtf8(korvel_config::appVersion));
        QVERIFY(config.anon.isEmpty());
        QCOMPARE(config.urlSite, QString::fromUtf8(korvel_config::siteUrl));
        QCOMPARE(config.urlPersona, QString::fromUtf8(korvel_config::personaUrl));

        // Kinds 0 and 1 with three links each; the "prof" group is not shown.
        QCOMPARE(config.groupElements, 3);
        // Three elements, but the prof group has no items and is not shown, leaving two.
        QCOMPARE(config.groups.size(), 2);
        const QStringList titles{QStringLiteral("Информация об услуге"),
                                 QStringLiteral("Перейти к калькулятору стоимости услуг"),
                                 QStringLiteral("Скачать программу для удаленной поддержки")};
        QCOMPARE(config.groups[0].kind, 0);
        QCOMPARE(config.groups[0].name, QStringLiteral("Инструменты Аренда 1C"));
        QCOMPARE(config.groups[1].kind, 1);
        QCOMPARE(config.groups[1].name, QStringLiteral("Инструменты Аренда сервера"));
        // For the first two links of each group only the host and the path are compared.
        const QUrl site(QString::fromUtf8(korvel_config::siteUrl));
        const QStringList paths[2] = {
            {QStringLiteral("/index.php/services/1c_rent.html"),
             QStringLiteral("/index.php/prices/1c_rent_calc.html")},
            {QStringLiteral("/index.php/services/platform_as_a_service.html"),
             QStringLiteral("/index.php/prices/platform_as_a_service_calc.html")}};
        for (int g = 0; g < 2; ++g) {
            QCOMPARE(config.groups[g].titles, titles);
            QCOMPARE(config.groups[g].urls.size(), 3);
            for (int i = 0; i < 2; ++i) {
                const QUrl url(config.groups[g].urls[i]);
                QCOMPARE(url.host(), site.host());
                QCOMPARE(url.path(), paths[g][i]);
            }
            // The third link is the configured address of the support tool, which must use https.
            QCOMPARE(config.groups[g].urls[2], QString::fromUtf8(korvel_config::supportToolUrl));
            QVERIFY(config.groups[g].urls[2].startsWith(QStringLiteral("https://")));
        }
    }

    void builtInUpdatePage()
    {
        READ(config, builtInCopy(), builtInLines());
        const QString page = config.verMsg;
        for (const QString &text :
             {QStringLiteral(">Требуется обновление программы</span>"),
              QStringLiteral("Ссылка на скачивание новой версии:"),
              QStringLiteral("Инструкция по обновлению программы:"),
              QStringLiteral("Техническая поддержка"), QStringLiteral("font-family:'Tahoma'"),
              QStringLiteral("color:#ff8a00"), QStringLiteral("<span style=\"color:#000000;\">"),
              QString::fromUtf8(korvel_config::supportPhone),
              QStringLiteral("mailto:") + QString::fromUtf8(korvel_config::supportEmail),
              QStringLiteral("href=\"") + QString::fromUtf8(korvel_config::siteUrl)})
            QVERIFY2(page.contains(text), qPrintable(text));
        // The heading comes before the table of rows.
        QVERIFY(page.indexOf(QStringLiteral("Требуется")) < page.indexOf(QStringLiteral("<table")));

        // Three rows, each with its own icon: a PNG that decodes, embedded as a data URI.
        QCOMPARE(page.count(QStringLiteral("<tr>")), 3);
        const QString prefix = QStringLiteral("src=\"data:image/png;base64,");
        QSet<QByteArray> icons;
        // Each match starts the next search one character later, so every data URI is visited
        // once.
        for (int at = page.indexOf(prefix); at >= 0; at = page.indexOf(prefix, at + 1)) {
            const int start = at + prefix.size();
            // The base64 runs up to the closing quote of the src attribute.
            const QByteArray png = QByteArray::fromBase64(
                page.mid(start, page.indexOf(QLatin1Char('"'), start) - start).toLatin1());
            const QImage icon = QImage::fromData(png, "PNG");
            QVERIFY(!icon.isNull());
            // Each icon has an alpha channel and is square.
            QVERIFY(icon.hasAlphaChannel());
            QCOMPARE(icon.width(), icon.height());
            icons.insert(png);
        }
        // Equal PNG bytes would merge in the set, so three entries means three different icons.
        QCOMPARE(icons.size(), 3);
    }

    void builtInFile()
    {
        QResource entry(QStringLiteral(":/config2.json"));
        QVERIFY(entry.isValid());
        // The copy is stored in the resources without compression.
        QCOMPARE(entry.compressionAlgorithm(), QResource::NoCompression);

        const QByteArray data = builtInCopy();
        // The copy starts with a byte-order mark and CR LF, and it ends with a brace that has no
        // break after it.
        QVERIFY(data.startsWith("\xEF\xBB\xBF{\r\n"));
        QVERIFY(data.endsWith("\r\n}"));
        // Every CR and every LF is part of a CR LF pair.
        QCOMPARE(data.count('\r'), data.count("\r\n"));
        QCOMPARE(data.count('\n'), data.count("\r\n"));
        // After the mark, splitting on LF gives 45 lines, each but the last ending in CR.
        const QList<QByteArray> lines = data.mid(3).split('\n');
        QCOMPARE(lines.size(), 45);
        // Indented with tabs; only the base64 of the update page goes on over more lines.
        const QRegularExpression base64Line(QStringLiteral("^[A-Za-z0-9+/]+=*\"?\r$"));
        int continuation = 0;
        for (const QByteArray &line : lines) {
            // Each line, with its LF, fits in 4096 bytes.
            QVERIFY(line.size() + 1 <= 4096);
            // The braces and the tab-indented lines are the structure; any other line must carry
            // on the base64.
            if (line == "}" || line == "{\r" || line.startsWith('\t'))
                continue;
            QVERIFY2(base64Line.match(QString::fromLatin1(line)).hasMatch(), line.left(40));
            ++continuation;
        }
        QVERIFY(continuation > 0);
        // 44 breaks for 45 lines, since the last brace has no break after it.
        QCOMPARE(data.count("\r\n"), 44);

        // The root's keys in their order; from "defApp" on each line begins with ", ".
        int at = 0;
        for (const char *key :
             {"\t\"urlSite\": ", "\t\"urlPersona\": ", "\t\"groups\": [", "\r\n\t, \"defApp\": \"",
              "\r\n\t, \"defRdp\": \"", "\r\n\t, \"anon\": \"\"\r\n", "\r\n\t, \"verMsg\": \"",
              "\r\n\t, \"ver\": \"2.1.45.21\"\r\n}"}) {
            // Each key is searched from the previous one's position and must be found strictly
            // after it, so the keys appear in this order.
            const int next = data.indexOf(key, at);
            QVERIFY2(next > at, key);
            at = next;
        }

        // The templates: ASCII without a byte-order mark, every line ended by CR LF.
        const QJsonObject root = QJsonDocument::fromJson(data).object();
        const QPair<const char *, int> templates[] = {{"defApp", 57}, {"defRdp", 48}};
        for (const auto &t : templates) {
            // Each template's base64 is decoded with nothing skipped, so it must be plain base64.
            const QByteArray text =
                QByteArray::fromBase64(root.value(QLatin1String(t.first)).toString().toLatin1());
            // Line counts equal the entry counts read, and every CR and LF belongs to a CR LF
            // pair.
            QCOMPARE(text.count("\r\n"), t.second);
            QCOMPARE(text.count('\n'), t.second);
            QCOMPARE(text.count('\r'), t.second);
            QVERIFY(text.endsWith("\r\n"));
            for (const char c : text)
                QVERIFY(uchar(c) < 0x80);
        }
        // The update page's base64 is broken only by raw CR LF pairs.
        const QString verMsg = root.value(QStringLiteral("verMsg")).toString();
        QVERIFY(verMsg.count(QStringLiteral("\r\n")) > 0);
        // Removing the CR LF pairs leaves exactly the base64 that Qt writes for the decoded page,
        // so the breaks are the only characters outside it.
        QCOMPARE(QString(verMsg).remove(QStringLiteral("\r\n")),
                 QString::fromLatin1(QByteArray::fromBase64(verMsg.toLatin1()).toBase64()));
    }

    void builtInWithoutMarkAndBreaks()
    {
        const QByteArray flat = flattenedBuiltInCopy();
        // The number of raw breaks inside verMsg in the unchanged copy.
        const int breaks = QJsonDocument::fromJson(builtInCopy())
                               .object()
                               .value(QStringLiteral("verMsg"))
                               .toString()
                               .count(QStringLiteral("\r\n"));
        QVERIFY(breaks > 0);
        QVERIFY(!flat.startsWith("\xEF"));
        // Flattening removed exactly the breaks inside verMsg and no others.
        QCOMPARE(flat.count("\r\n"), builtInCopy().count("\r\n") - breaks);

        READ(builtIn, builtInCopy(), builtInLines());
        READ(config, flat, builtInLines());
        // Without the mark and the breaks, the copy reads to the same state.
        compareState(config, builtIn);
        DIGESTS(flatDigests, flat, QStringList{digestLine});
        DIGESTS(digests, builtInCopy(), QStringList{digestLine});
        // The digests do not depend on the mark or the breaks either.
        QCOMPARE(flatDigests, digests);
    }

    // The digests of the built-in copy: its shown groups, and the empty "prof" group.
    void builtInDigests()
    {
        READ(config, builtInCopy(), builtInLines());
        DIGESTS(digests, builtInCopy(), QStringList{digestLine});
        QCOMPARE(digests.size(), 3);
        // k runs over the two shown groups, and each group's digest is found by its kind.
        for (int k = 0; k < 2; ++k) {
            const LinkGroup &g = config.groups[k];
            QCryptographicHash md5(QCryptographicHash::Md5);
            md5.addData(g.name.toUtf8());
            for (int i = 0; i < g.titles.size(); ++i)
                md5.addData((g.urls[i] + g.titles[i]).toUtf8());
            QCOMPARE(digests[g.kind], md5.result());
        }
        // Kind 2, the prof group's, equals the expected empty digest, so nothing of that group
        // enters it.
        QCOMPARE(digests[2], emptyMd5);
    }

private:
    // The lines a reading of the built-in copy writes: 57 entries for defApp and 48 for defRdp.
    static QStringList builtInLines()
    {
        return {readLine, utf8Line, parsedLine(57), utf8Line, parsedLine(48)};
    }
};

QTEST_GUILESS_MAIN(TestRemoteConfig)
#include "test_remoteconfig.moc"
