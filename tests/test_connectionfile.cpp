// Connection files: their bytes, their names, their creation in the shared
// temporary folder and the start of the Remote Desktop client on them.
#include "clientstandin.h"
#include "core/connectionfile.h"
#include "corefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

namespace {

// The value filledTemplate stores under the password key; the refusal test checks that no log line
// contains it.
const QString secretBlob = QStringLiteral("01c6402dfd729482a4a7a33a7f77ff2c");

// Maps each template line's key, meaning everything up to and including the second colon (for
// example "full address:s:"), to the rest of the line. An unreadable template gives an empty map,
// without the two entries added at the end.
SettingsMap filledTemplate()
{
    SettingsMap map;
    QFile file(QStringLiteral(KORVEL_TEST_DATA_DIR "/desktop-template.rdp"));
    if (!file.open(QIODevice::ReadOnly))
        return map;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Removing CR lets lines of a CRLF file split cleanly on LF alone.
        const QString text = QString::fromUtf8(line).remove(QLatin1Char('\r'));
        const int first = text.indexOf(QLatin1Char(':'));
        const int second = text.indexOf(QLatin1Char(':'), first + 1);
        // Only lines with at least two colons pass. With no colon, both searches return -1; with
        // one colon, the second search returns -1.
        if (second > 0)
            map.insert(text.left(second + 1), text.mid(second + 1));
    }
    // These inserts replace any template values for the same keys, so every filled map carries a
    // login with a backslash and the password value.
    map.insert(QStringLiteral("username:s:"), QStringLiteral("KORVDEMO\\pilot"));
    map.insert(QStringLiteral("password 51:b:"), secretBlob);
    return map;
}

// Returns full paths in the system temporary folder whose names are exactly "<base> (<digits>)".
// The base is escaped so that its characters match literally.
QStringList connectionFiles(const QString &base)
{
    const QRegularExpression form(
        QStringLiteral("^%1 \\(\\d+\\)$").arg(QRegularExpression::escape(base)));
    QStringList found;
    // QDir::System also lists entries that are not plain files, such as dangling symbolic links,
    // so leftovers of that kind are found too.
    for (const QString &name : QDir(QDir::tempPath()).entryList(QDir::Files | QDir::System))
        if (form.match(name).hasMatch())
            found << QDir::tempPath() + QLatin1Char('/') + name;
    return found;
}

// Clears files left by earlier runs, so that counts of matching names start from zero.
void removeConnectionFiles(const QString &base)
{
    for (const QString &path : connectionFiles(base))
        QFile::remove(path);
}

} // namespace

class TestConnectionFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mDir;
    QByteArray mPath;

    void setPathTo(const QString &folder)
    {
        // Puts the folder ahead of the saved search path, so a client program placed there is
        // found before any installed one.
        qputenv("PATH", QFile::encodeName(folder) + ':' + mPath);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        // Saved once, so that cleanup can restore the search path after every test function,
        // including tests that fail midway.
        mPath = qgetenv("PATH");
    }

    void cleanup() { qputenv("PATH", mPath); }

    // Keys come out in sorted order: a before b, although b was listed first. Each line ends in
    // CRLF, and the bytes are UTF-16 little-endian after the FF FE mark.
    void twoEntryFile()
    {
        const SettingsMap map{{QStringLiteral("b:s:"), QStringLiteral("x")},
                              {QStringLiteral("a:i:"), QStringLiteral("1")}};
        QCOMPARE(connectionFileText(map), QStringLiteral("a:i:1\r\nb:s:x\r\n"));
        QCOMPARE(connectionFileBytes(map).toHex(' '),
                 QByteArray("ff fe 61 00 3a 00 69 00 3a 00 31 00 0d 00 0a 00 "
                            "62 00 3a 00 73 00 3a 00 78 00 0d 00 0a 00"));
        // An empty map still produces the two-byte mark.
        QCOMPARE(connectionFileBytes(SettingsMap()), QByteArray("\xFF\xFE", 2));
        // Я is U+042F, so its code unit is written as 2f 04, followed by the CRLF.
        QCOMPARE(connectionFileBytes(
                     SettingsMap{{QStringLiteral("alternate shell:s:"), QStringLiteral("Я")}})
                     .right(6)
                     .toHex(' '),
                 QByteArray("2f 04 0d 00 0a 00"));
    }

    // Each row gives a name and the base expected before " (<number>)". Forbidden characters, NUL
    // and control characters below 0x20 become blanks, and then blanks are simplified. Only an
    // empty input falls back to korvel_session_id. A name that the cleaning empties keeps an empty
    // base, so the result starts with the blank before the parenthesis.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::newRow("empty") << QString() << QStringLiteral("korvel_session_id");
        QTest::newRow("empty, not null")
            << QStringLiteral("") << QStringLiteral("korvel_session_id");
        QTest::newRow("< and : separated") << QStringLiteral("a<b:c") << QStringLiteral("a b c");
        QTest::newRow("blanks simplified")
            << QStringLiteral("  my   office\t ") << QStringLiteral("my office");
        QTest::newRow("all nine characters")
            << QStringLiteral("x<y>z:\"/\\|?*w") << QStringLiteral("x y z w");
        QTest::newRow("only forbidden characters") << QStringLiteral("<>:\"/\\|?*") << QString();
        QTest::newRow("only blanks") << QStringLiteral("   ") << QString();
        QTest::newRow("path-like")
            << QStringLiteral("../../etc/passwd") << QStringLiteral(".. .. etc passwd");
        QTest::newRow("placeholder kept")
            << QStringLiteral("%1 and %2") << QStringLiteral("%1 and %2");
        QTest::newRow("Cyrillic") << QStringLiteral("Бухгалтерия") << QStringLiteral("Бухгалтерия");
        // A 0 would end the path when the file is opened.
        QTest::newRow("NUL inside") << QString::fromUtf16(u"office\0/etc/passwd", 18)
                                    << QStringLiteral("office etc passwd");
        // The literal is split after each escape because b, c and d are hex digits and would
        // otherwise be read into the \x escape before them. 0x01, ESC and 0x1f each become one
        // blank, while DEL (0x7f) stays.
        QTest::newRow("control characters") << QString::fromUtf16(u"a\x01"
                                                                  "b\x1b[31m"
                                                                  "c\x1f"
                                                                  "d\x7f",
                                                                  12)
                                            << QString::fromUtf16(u"a b [31mc d\x7f", 12);
        QTest::newRow("only control characters")
            << QString::fromUtf16(u"\0\x01\x02\x1f", 4) << QString();
    }

    // Names too long for the file system's 255 bytes are cut at a character
    // boundary, the number kept, so that a connection can still be made.
    void longNames_data()
    {
        QTest::addColumn<QString>("name");
        // Each letter is one byte, so 300 of them are well past the 255-byte limit.
        QTest::newRow("300 letters") << QString(300, QLatin1Char('a'));
        // Ж (U+0416) takes two UTF-8 bytes, so this name is 600 bytes long.
        QTest::newRow("300 Cyrillic letters") << QString(300, QChar(0x0416));
        // Each sign is a surrogate pair in QString and takes four UTF-8 bytes, so the cut must not
        // separate the two halves of a pair.
        QTest::newRow("200 signs outside the BMP")
            << QString::fromUcs4(U"\U0001F511").repeated(200);
        // The euro sign takes three UTF-8 bytes, so 100 of them make 300 bytes.
        QTest::newRow("three-byte signs") << QString(100, QChar(0x20AC));
        // After simplifying, a single blank follows the 249 letters, where the cut can land; that
        // blank must not stay at the end of the kept part.
        QTest::newRow("blank at the cut")
            << QString(249, QLatin1Char('a')) + QStringLiteral("  bbbbbbbbbb");
        QTest::newRow("mixed widths")
            << QStringLiteral("Ж€a").repeated(60) + QString::fromUcs4(U"\U0001F511").repeated(20);
    }

    // Checks four things. The kept part must be a prefix of the simplified name. It must end
    // neither in a blank nor in half a surrogate pair. The whole name must encode to at most 255
    // bytes. The next character would not have fitted.
    void longNames()
    {
        QFETCH(QString, name);
        const QString result = makeRdpFileName(name);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^(.*) \\((\\d+)\\)$")).match(result);
        QVERIFY2(match.hasMatch(), qPrintable(result));
        const QString fitted = match.captured(1);
        const QString base = name.simplified();
        QVERIFY(QFile::encodeName(result).size() <= 255);
        QVERIFY(base.startsWith(fitted));
        QVERIFY(!fitted.endsWith(QLatin1Char(' ')));
        QVERIFY(!fitted.isEmpty() && !fitted.back().isHighSurrogate());
        // Nothing more would fit: the next character after the blanks at the
        // cut would pass the limit.
        const QString rest = base.mid(fitted.size());
        int blanks = 0;
        // Simplified text has no two blanks in a row, so this loop skips at most one blank.
        while (rest.at(blanks) == QLatin1Char(' '))
            ++blanks;
        // A high surrogate starts a pair, so the next character is two QChar units long.
        const int next = rest.at(blanks).isHighSurrogate() ? 2 : 1;
        QVERIFY(QFile::encodeName(result).size() +
                    QFile::encodeName(rest.left(blanks + next)).size() >
                255);

        // And the file is really made.
        const QString path =
            writeConnectionFile(SettingsMap{{QStringLiteral("a:i:"), QStringLiteral("1")}}, name);
        QVERIFY(!path.isNull());
        QCOMPARE(readAll(path),
                 connectionFileBytes(SettingsMap{{QStringLiteral("a:i:"), QStringLiteral("1")}}));
        QVERIFY(QFile::remove(path));
    }

    // The file is made under the whole name, not under the part before the 0.
    void nulInNameMakesItsFile()
    {
        const QString name = QString::fromUtf16(u"nul\0tail", 8);
        // Both bases are cleared, so the checks below can see only this call's file.
        removeConnectionFiles(QStringLiteral("nul"));
        removeConnectionFiles(QStringLiteral("nul tail"));
        const QString path =
            writeConnectionFile(SettingsMap{{QStringLiteral("a:i:"), QStringLiteral("1")}}, name);
        QVERIFY(!path.isNull());
        QVERIFY(!path.contains(QChar(0)));
        QCOMPARE(connectionFiles(QStringLiteral("nul tail")), QStringList{path});
        QVERIFY(connectionFiles(QStringLiteral("nul")).isEmpty());
        // No other entry starts with "nul", so nothing was made under the name cut at the 0.
        QVERIFY(QDir(QDir::tempPath()).entryList({QStringLiteral("nul*")}, QDir::Files) ==
                QStringList{QFileInfo(path).fileName()});
    }

    void nameAtTheLimitKept()
    {
        // 240 bytes leave room for any number of up to 12 digits.
        const QString name(240, QLatin1Char('n'));
        // The 240 letters are kept whole and followed directly by " (".
        QVERIFY(makeRdpFileName(name).startsWith(name + QStringLiteral(" (")));
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        const QString result = makeRdpFileName(name);
        const QRegularExpression form(
            QStringLiteral("^%1 \\((\\d+)\\)$").arg(QRegularExpression::escape(base)));
        const QRegularExpressionMatch match = form.match(result);
        QVERIFY2(match.hasMatch(), qPrintable(result));
        // The number is parsed as a long long so that a long digit run is still compared and does
        // not overflow; it must stay below this bound.
        QVERIFY(match.captured(1).toLongLong() < 12094324);
    }

    // Two calls within the same second must give the same name. The loop retries up to five times
    // when the clock ticks between the calls, and fails only if every try crosses a second.
    void sameSecondSameName()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::time_t before = std::time(nullptr);
            const QString first = makeRdpFileName(QStringLiteral("office"));
            const QString second = makeRdpFileName(QStringLiteral("office"));
            if (std::time(nullptr) != before)
                continue;
            QCOMPARE(second, first);
            return;
        }
        QFAIL("the clock never held still for two calls");
    }

    // The recording client sits in a folder put first on the search path. Its record stem names
    // the files it writes: .argc, .arg1, .file and .done. The name "office:7" becomes the base
    // "office 7".
    void launchStartsClient()
    {
        const QString folder = mDir.filePath(QStringLiteral("client"));
        QVERIFY(QDir().mkpath(folder));
        const ClientStandIn client(folder);
        QVERIFY(client.ok());
        const QString out = client.record();
        setPathTo(folder);
        const SettingsMap map = filledTemplate();
        removeConnectionFiles(QStringLiteral("office 7"));

        MessageRecorder recorder;
        QVERIFY(launchRemoteDesktop(map, QStringLiteral("office:7")));
        // Waits up to 15 seconds for the .done record before reading the other records.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out + QStringLiteral(".done")), 15000);

        // The client gets exactly one argument, the path of the only matching file in the
        // temporary folder. The bytes it read must equal the file left behind, and the file's mode
        // must be 0600, readable and writable by the owner only.
        QCOMPARE(readAll(out + QStringLiteral(".argc")), QByteArray("1"));
        const QString path = QString::fromLocal8Bit(readAll(out + QStringLiteral(".arg1")));
        QCOMPARE(connectionFiles(QStringLiteral("office 7")), QStringList{path});
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(QDir::tempPath()).absolutePath());
        QCOMPARE(readAll(out + QStringLiteral(".file")), connectionFileBytes(map));
        QCOMPARE(readAll(path), connectionFileBytes(map));
        QCOMPARE(fileMode(path), 0600);
        // The launch logs the path it tries and nothing of the file's text.
        QCOMPARE(MessageRecorder::messages(),
                 QStringList{QLatin1Char('"') + path + QLatin1Char('"')});
    }

    void launchWithoutClient()
    {
        const QString empty = mDir.filePath(QStringLiteral("no-client"));
        QVERIFY(QDir().mkpath(empty));
        // The search path holds only an empty folder, so no client can be found.
        qputenv("PATH", QFile::encodeName(empty));
        // An empty connection name gives the default base korvel_session_id.
        removeConnectionFiles(QStringLiteral("korvel_session_id"));

        // The file was written (its path logged), then removed with its
        // protected password, since no client will read it.
        const SettingsMap map = filledTemplate();
        MessageRecorder recorder;
        QVERIFY(!launchRemoteDesktop(map, QString()));
        QCOMPARE(MessageRecorder::messages().size(), 1);
        const QString tried = MessageRecorder::messages().first();
        QVERIFY2(tried.startsWith(QLatin1Char('"') + QDir::tempPath() +
                                  QStringLiteral("/korvel_session_id (")),
                 qPrintable(tried));
        QCOMPARE(connectionFiles(QStringLiteral("korvel_session_id")), QStringList());
    }

    // Every value or key that could end a line (or a string) is refused
    // before a file is made, so nothing of it can become a setting.
    void lineBreakingTextRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString address = QStringLiteral("full address:s:");
        const QString login = QStringLiteral("username:s:");
        QTest::newRow("CR LF settings in the address")
            << address
            << QStringLiteral("rdp.example:9991\r\nalternate shell:s:cmd.exe\r\n"
                              "drivestoredirect:s:*");
        QTest::newRow("NUL CR LF user in the login")
            << login << QString::fromUtf16(u"pilot\0\r\nusername:s:admin", 24);
        QTest::newRow("lone LF") << login << QStringLiteral("pilot\nusername:s:admin");
        QTest::newRow("lone CR") << login << QStringLiteral("pilot\rusername:s:admin");
        QTest::newRow("NUL alone") << login << QString::fromUtf16(u"pilot\0admin", 11);
        QTest::newRow("NUL at the end") << address << QString::fromUtf16(u"rdp.example\0", 12);
        QTest::newRow("U+2028") << address << QStringLiteral("h\u2028drivestoredirect:s:*");
        QTest::newRow("U+2029") << address << QStringLiteral("h\u2029drivestoredirect:s:*");
        QTest::newRow("U+0085") << address << QStringLiteral("h\u0085drivestoredirect:s:*");
        QTest::newRow("VT") << address << QStringLiteral("h\vdrivestoredirect:s:*");
        QTest::newRow("FF") << address << QStringLiteral("h\fdrivestoredirect:s:*");
        QTest::newRow("tab") << login << QStringLiteral("pilot\tadmin");
        QTest::newRow("ESC") << login << QStringLiteral("pilot\x1b[2J");
        QTest::newRow("DEL") << login << QStringLiteral("pilot\x7f");
        // A template key can carry a line break as well, and it is refused the same way.
        QTest::newRow("line break in a template key")
            << QStringLiteral("drivestoredirect:s:*\r\nx:s:") << QStringLiteral("1");
        QTest::newRow("NUL in a template key")
            << QString::fromUtf16(u"a\0b:s:", 6) << QStringLiteral("1");
    }

    // Points TMPDIR at a fresh folder, so its contents afterwards show every file that was made.
    // Both calls with the unfit map must make nothing and log a refusal. Then a launch with the
    // fit map shows that the client and the folder work, and it must leave exactly one file.
    void lineBreakingTextRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString client = mDir.filePath(QStringLiteral("refused-client"));
        const QString temp = mDir.filePath(QStringLiteral("refused-temp"));
        QVERIFY(QDir().mkpath(client));
        // The folder is emptied first, so files from an earlier data row are not counted.
        QVERIFY(QDir(temp).removeRecursively() && QDir().mkpath(temp));
        const ClientStandIn standIn(client);
        QVERIFY(standIn.ok());
        standIn.reset();
        setPathTo(client);
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp));
        SettingsMap map = filledTemplate();
        map.insert(key, value);

        // Both start from values that each refusal must change: a non-null path and true.
        QString path = QStringLiteral("unset");
        bool started = true;
        QStringList lines;
        {
            MessageRecorder recorder;
            path = writeConnectionFile(map, QStringLiteral("office"));
            started = launchRemoteDesktop(map, QStringLiteral("office"));
            lines = MessageRecorder::messages();
        }
        // A fit map goes through the same folder and client afterwards: the
        // client runs once, on that file alone.
        const SettingsMap fit = filledTemplate();
        const bool fitStarted = launchRemoteDesktop(fit, QStringLiteral("office"));
        QVERIFY(QTest::qWaitFor([&standIn] { return standIn.done(); }, 15000));
        const QStringList files = QDir(temp).entryList(QDir::Files | QDir::System | QDir::Hidden);
        // TMPDIR is restored before any check, because a failing QVERIFY leaves the test at once.
        qputenv("TMPDIR", tmp);

        QVERIFY(path.isNull());
        QVERIFY(!started);
        QVERIFY(fitStarted);
        QCOMPARE(files.size(), 1);
        QCOMPARE(readAll(standIn.recordFile(".file")), connectionFileBytes(fit));
        QCOMPARE(readAll(standIn.recordFile(".arg1")),
                 QFile::encodeName(temp + QLatin1Char('/') + files.first()));
        // One line for each refusal, no path tried, nothing of the value.
        QCOMPARE(lines.size(), 2);
        // The write and the launch log the same refusal line.
        QCOMPARE(lines.at(1), lines.at(0));
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("connection file refused: ")),
                 qPrintable(lines.at(0)));
        QVERIFY(!lines.at(0).contains(QStringLiteral("pilot")));
        QVERIFY(!lines.at(0).contains(QStringLiteral("rdp.example")));
        QVERIFY(!lines.at(0).contains(secretBlob));
    }

    // Text that a reader keeps within its line passes.
    void fitTextKept_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks and colons") << QStringLiteral("  h:9991 : x ");
        // Covers 0x20 to 0x7e, which leaves out DEL, a character that is refused.
        QTest::newRow("every printable ASCII character") << [] {
            QString all;
            for (ushort c = 0x20; c < 0x7f; ++c)
                all += QChar(c);
            return all;
        }();
        QTest::newRow("Cyrillic and no-break space") << QStringLiteral("Бух\u00a0галтерия");
        // These are the neighbours of the refused U+0085 and U+2028, together with the no-break
        // space, and they must all pass.
        QTest::newRow("around the line separators")
            << QStringLiteral("\u0084\u0086\u2027\u202a\u00a0");
        QTest::newRow("outside the BMP") << QString::fromUcs4(U"\U0001F511");
    }

    void fitTextKept()
    {
        QFETCH(QString, value);
        // The same check that the writer applies must accept the value before the file is written.
        QVERIFY(isConnectionFileText(value));
        SettingsMap map = filledTemplate();
        map.insert(QStringLiteral("username:s:"), value);
        const QString path = writeConnectionFile(map, QStringLiteral("fit"));
        QVERIFY(!path.isNull());
        QCOMPARE(readAll(path), connectionFileBytes(map));
        QVERIFY(QFile::remove(path));
    }

    // Whatever lies at the generated name is neither opened nor followed.
    void takenName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("symbolic link to a file") << QStringLiteral("link");
        QTest::newRow("dangling symbolic link") << QStringLiteral("dangling");
    }

    // Makes the exact name that the next write will choose: a file, a link to a victim file, or a
    // link to nothing. The write must log the taken path as tried, pick another name, and leave
    // the taken entry and its target untouched.
    void takenName()
    {
        QFETCH(QString, kind);
        const QString base = QStringLiteral("taken ") + kind;
        const QString victim = mDir.filePath(kind + QStringLiteral(".victim"));
        const QByteArray original("do not touch");
        const SettingsMap map = filledTemplate();

        for (int attempt = 0; attempt < 5; ++attempt) {
            removeConnectionFiles(base);
            QFile::remove(victim);
            // In the dangling case the victim is left absent, so the link points nowhere.
            if (kind != QLatin1String("dangling"))
                QVERIFY(writeFile(victim, original));

            const std::time_t before = std::time(nullptr);
            const QString taken = QDir::tempPath() + QLatin1Char('/') + makeRdpFileName(base);
            QFile::remove(taken);
            if (kind == QLatin1String("file"))
                QVERIFY(writeFile(taken, original));
            else
                QVERIFY(QFile::link(victim, taken));

            QString path;
            {
                MessageRecorder recorder;
                path = writeConnectionFile(map, base);
            }
            // If the second changed, the taken name may not be the one the write chose, so the
            // checks would prove nothing.
            if (std::time(nullptr) != before)
                continue; // the seeded name moved on with the clock

            QVERIFY(!path.isEmpty());
            QVERIFY(path != taken);
            // The first logged line is the taken path, in quotes.
            QCOMPARE(MessageRecorder::messages().value(0),
                     QLatin1Char('"') + taken + QLatin1Char('"'));
            QCOMPARE(readAll(path), connectionFileBytes(map));
            QCOMPARE(fileMode(path), 0600);
            if (kind == QLatin1String("file")) {
                QCOMPARE(readAll(taken), original);
            } else {
                // The link must still be there and still point at the victim, so the write neither
                // replaced it nor wrote through it.
                QVERIFY(QFileInfo(taken).isSymLink());
                QCOMPARE(QFileInfo(taken).symLinkTarget(), victim);
                if (kind == QLatin1String("dangling"))
                    QVERIFY(!QFile::exists(victim));
                else
                    QCOMPARE(readAll(victim), original);
            }
            QFile::remove(taken);
            return;
        }
        QFAIL("the clock never held still for one launch");
    }

    // Every name of the same second already taken: the retries draw fresh numbers.
    void manyLaunchesInOneSecond()
    {
        const QString base = QStringLiteral("burst");
        removeConnectionFiles(base);
        const SettingsMap map{{QStringLiteral("a:i:"), QStringLiteral("1")}};
        QStringList paths;
        // Ten writes usually fall within one second, so after the first write the name for that
        // second is taken. Each later write must then find a different free name.
        for (int i = 0; i < 10; ++i) {
            const QString path = writeConnectionFile(map, base);
            QVERIFY(!path.isEmpty());
            paths << path;
        }
        paths.removeDuplicates();
        // After duplicates are removed, ten paths remain, so every write returned its own file.
        QCOMPARE(paths.size(), 10);
        QCOMPARE(connectionFiles(base).size(), 10);
    }

    // No file can be made: false, a bounded number of names tried, no client.
    void unwritableTemporaryFolder()
    {
        const QString folder = mDir.filePath(QStringLiteral("blocked-client"));
        QVERIFY(QDir().mkpath(folder));
        const ClientStandIn client(folder);
        QVERIFY(client.ok());
        const QString out = client.record();
        setPathTo(folder);
        const QString notAFolder = mDir.filePath(QStringLiteral("plain-file"));
        QVERIFY(writeFile(notAFolder, "x"));
        const QByteArray tmp = qgetenv("TMPDIR");
        // TMPDIR names a regular file. QDir::tempPath returns it, as checked below, and no file
        // can be created under it.
        qputenv("TMPDIR", QFile::encodeName(notAFolder));
        const QString tempPath = QDir::tempPath();

        bool started = true;
        {
            MessageRecorder recorder;
            started =
                launchRemoteDesktop(SettingsMap{{QStringLiteral("a:i:"), QStringLiteral("1")}},
                                    QStringLiteral("office"));
        }
        qputenv("TMPDIR", tmp);
        QCOMPARE(tempPath, notAFolder);
        QVERIFY(!started);
        // Between 2 and 100 names were tried. Each is logged as a quoted path under the blocked
        // folder with the base "office".
        QVERIFY(MessageRecorder::messages().size() >= 2);
        QVERIFY(MessageRecorder::messages().size() <= 100);
        for (const QString &line : qAsConst(MessageRecorder::messages()))
            QVERIFY2(line.startsWith(QLatin1Char('"') + notAFolder + QStringLiteral("/office (")),
                     qPrintable(line));
        // Waits 300 ms, so a client that was wrongly started would have had time to write .done.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(out + QStringLiteral(".done")));
    }
};

QTEST_GUILESS_MAIN(TestConnectionFile)
#include "test_connectionfile.moc"
