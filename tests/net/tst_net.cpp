// Downloads and the update information against a local server: version comparison,
// news, every kind of failed download, what the requests carry, and the site addresses.
#include "netfixture.h"

#include "download.h"
#include "nettesting.h"
#include "programversion.h"
#include "updateinfo.h"
#include "webendpoints.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <optional>

using namespace tavelorn;

namespace {

// Makes programVersionNumbers return running, and counts how often it is asked.
class TRunningVersion
{
public:
    explicit TRunningVersion(ProgramVersion running)
    {
        TestHooks::setProgramVersionReader([this, running] {
            ++calls;
            return running;
        });
    }
    ~TRunningVersion() { TestHooks::setProgramVersionReader({}); }
    int calls = 0;
};

QByteArray newVersionFile(const QByteArray& published)
{
    return "[update]\ndescr=Release notes\n[file1]\nnewversion=" + published + "\n";
}

TEST_F(NetTest, PublishedVersionAgainstTheRunningOne)
{
    const struct
    {
        const char* published;
        ProgramVersion running;
        bool newer;
    } cases[] = {
        {"1.3.2018.619", {1, 3, 2018, 618}, true},
        {"1.3.2018.618", {1, 3, 2018, 618}, false},
        {"1.3.2017.999", {1, 3, 2018, 618}, false},
        {"1.10.0.0", {1, 9, 9, 9}, true}, // numbers, not text
        {"2.1", {2, 0, 0, 5}, false},     // read as 2.0.0.1
        {"2.1", {2, 0, 0, 0}, true},
        {"7", {0, 0, 0, 6}, true},          // 0.0.0.7
        {"", {0, 0, 0, 0}, false},          // 0.0.0.0 is never newer
        {"1.2.3.4.5", {1, 2, 3, 0}, false}, // build "4.5" is no integer: 0
        {"1.2.3.4.5", {1, 2, 2, 9}, true},
        {"0.0.0.65535", {0, 0, 0, 65534}, true}, // unsigned 16-bit
        {"65537.0.0.0", {1, 0, 0, 0}, false},    // low 16 bits: 1
        {"-1.0.0.0", {65534, 0, 0, 0}, true},    // 0xFFFF
        {"x.1.0.0", {0, 0, 0, 0}, true},         // 0.1.0.0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.published);
        server.route(updateInfoPath(), newVersionFile(c.published));
        server.clear();
        const TRunningVersion running(c.running);
        EXPECT_EQ(isNewVersionAvailable(fetchUpdateInfo()), c.newer);
        EXPECT_EQ(running.calls, 1);
        EXPECT_EQ(server.requests().size(), 1);
        EXPECT_EQ(leftovers(), QStringList());
    }

    // A file without the key publishes nothing newer.
    server.route(updateInfoPath(), QByteArray("[update]\ndescr=x\n"));
    const TRunningVersion running({0, 0, 0, 0});
    EXPECT_FALSE(isNewVersionAvailable(fetchUpdateInfo()));
}

TEST_F(NetTest, NewsTakesBothLineBreakSpellings)
{
    server.route(updateInfoPath(),
                 QByteArray("[file1]\nnewversion=9.9.9.9\n[update]\r\ndescr = one\\ntwo\\Nthree\r\n"
                            "[other]\ndescr=ignored\n"));
    EXPECT_EQ(readUpdateNews(fetchUpdateInfo()), QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(leftovers(), QStringList());

    // Only a backslash before n or N is a line break.
    EXPECT_EQ(decodeNewsLineBreaks(QStringLiteral("C:\\temp\\\\new \\x\\")),
              QStringLiteral("C:\\temp\\\new \\x\\"));
}

TEST_F(NetTest, EveryFailedOrEmptyDownloadGivesNoNewsAndNoNewerVersion)
{
    const QByteArray news = "[update]\ndescr=big\n[file1]\nnewversion=9.9.9.9\n";
    auto padded = [&](qsizetype size) { return news + QByteArray(size - news.size(), ';'); };
    QTcpServer closed; // a port on which nothing listens any more
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refusedBase =
        QStringLiteral("http://127.0.0.1:") + QString::number(closed.serverPort());
    closed.close();

    enum Server
    {
        Answers,
        Silent,
        Refuses
    };
    const struct
    {
        const char* what;
        Server server;
        TLocalHttpServer::Response response;
        bool downloads; // the download succeeds, so the program's version is read
        const char* expectedNews;
    } cases[] = {
        {"404", Answers, {404, news, {}, true}, false, ""},
        {"500", Answers, {500, news, {}, true}, false, ""},
        {"not INI text",
         Answers,
         {200, QByteArray("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12), {}, true},
         true,
         ""},
        {"empty", Answers, {200, {}, {}, true}, true, ""},
        {"exactly the size cap", Answers, {200, padded(kDownloadMaxBytes), {}, true}, true, "big"},
        {"over the cap, announced",
         Answers,
         {200, padded(kDownloadMaxBytes + 1), {}, true},
         false,
         ""},
        {"over the cap, streamed",
         Answers,
         {200, padded(kDownloadMaxBytes + 1), {}, false},
         false,
         ""},
        {"never answers", Silent, {}, false, ""},
        {"refuses connections", Refuses, {}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.setSilent(c.server == Silent);
        server.route(updateInfoPath(), c.response);
        const TScopedEnv site("TAVELORN_SITE_URL",
                              (c.server == Refuses ? refusedBase : server.baseUrl()).toUtf8());
        const TRunningVersion running({0, 0, 0, 0});
        // A silent server would cost the full bounds: the test's are short.
        std::optional<TestHooks::ShortDownloadTimeouts> shortBounds;
        if (c.server == Silent)
            shortBounds.emplace(500);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(readUpdateNews(fetchUpdateInfo()), QString::fromLatin1(c.expectedNews));
        const bool newer = isNewVersionAvailable(fetchUpdateInfo());
        EXPECT_EQ(newer, c.downloads && QByteArray(c.expectedNews) == "big");
        EXPECT_EQ(running.calls, c.downloads ? 1 : 0);
        // Bounded by the time-outs, with room for a loaded machine.
        EXPECT_LT(timer.elapsed(), 2 * kDownloadTotalTimeoutMs + 3000);
        EXPECT_EQ(leftovers(), QStringList());
    }
}

TEST_F(NetTest, RequestsCarryNothingOfOurs)
{
    TLocalHttpServer::Response withCookie{
        200, newVersionFile("1.0.0.0"), {{"Set-Cookie", "id=42"}}, true};
    server.route(updateInfoPath(), withCookie);
    const TRunningVersion running({1, 0, 0, 0});
    EXPECT_FALSE(isNewVersionAvailable(fetchUpdateInfo()));
    EXPECT_EQ(readUpdateNews(fetchUpdateInfo()), QStringLiteral("Release notes"));

    ASSERT_EQ(server.requests().size(), 2);
    for (const auto& r : server.requests()) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, updateInfoPath());
        EXPECT_EQ(r.headers.keys(), (QList<QByteArray>{"accept", "host"}));
    }
}

TEST_F(NetTest, RedirectsAreFollowedWithinBounds)
{
    server.route(updateInfoPath(), {302, {}, {{"Location", "/moved/news.ini"}}, true});
    server.route("/moved/news.ini", newVersionFile("1.0.0.0"));
    EXPECT_EQ(readUpdateNews(fetchUpdateInfo()), QStringLiteral("Release notes"));

    server.clear();
    server.route(updateInfoPath(), {302, {}, {{"Location", "/loop"}}, true});
    server.route("/loop", {302, {}, {{"Location", "/loop"}}, true});
    EXPECT_EQ(readUpdateNews(fetchUpdateInfo()), QString());
    EXPECT_LE(server.requests().size(), kDownloadMaxRedirects + 1);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(NetTest, ADownloadKeepsTheBodyInMemoryAndRefusesOtherSchemes)
{
    server.route("/data", QByteArray("pay\0load", 8));
    const QString url = server.baseUrl() + QStringLiteral("/data");
    EXPECT_EQ(fetch(url), QByteArray("pay\0load", 8));
    EXPECT_EQ(leftovers(), QStringList());

    // Only http and https; nothing in the reserved .invalid domain is even looked up.
    server.clear();
    for (const char* bad :
         {"file:///etc/hostname", "ftp://127.0.0.1/x", "https://tavelorn.invalid/x",
          "http://x.INVALID/", "", "not an address"})
        EXPECT_EQ(fetch(QString::fromLatin1(bad)), std::nullopt) << bad;
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(WebEndpoints, SiteUrlReplacesTheSiteBaseOnly)
{
    const QString site = QStringLiteral("https://") + siteHost();
    const struct
    {
        const char* value; // nullptr: unset
        QString base;
        QString host; // as the About dialog shows it
    } cases[] = {
        {nullptr, site, siteHost()},
        {"http://127.0.0.1:8080", QStringLiteral("http://127.0.0.1:8080"),
         QStringLiteral("127.0.0.1:8080")},
        {"http://127.0.0.1:8080/", QStringLiteral("http://127.0.0.1:8080"),
         QStringLiteral("127.0.0.1:8080")},
        {"https://mirror.example.org/tavelorn/",
         QStringLiteral("https://mirror.example.org/tavelorn"),
         QStringLiteral("mirror.example.org")},
        {"http://[::1]:8080", QStringLiteral("http://[::1]:8080"), QStringLiteral("[::1]:8080")},
        {"", site, siteHost()},
        {"ftp://mirror.example.org", site, siteHost()},
        {"mirror.example.org", site, siteHost()},
        {"http://mirror.example.org/?user=me", site, siteHost()},
        {"http://me:secret@mirror.example.org", site, siteHost()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        std::optional<TScopedEnv> env;
        if (c.value)
            env.emplace("TAVELORN_SITE_URL", QByteArray(c.value));
        else
            qunsetenv("TAVELORN_SITE_URL");
        const QString base = c.base;
        EXPECT_EQ(siteBaseUrl(), base);
        EXPECT_EQ(effectiveSiteHost(), c.host);
        EXPECT_EQ(wikiStartPageUrl(), base + QStringLiteral("/wiki/doku.php"));
        EXPECT_EQ(eulaPageUrl(), base + QStringLiteral("/wiki/doku.php?id=start:utils:eula"));
        EXPECT_EQ(usageTrackingUrl(12),
                  base + QStringLiteral("/statistiques/piwik.php?idsite=12&rec=1"));
        EXPECT_EQ(onSite(site + QStringLiteral("/donate?x=1")),
                  base + QStringLiteral("/donate?x=1"));
        // Other hosts, and hosts that merely begin like the site's, keep their address.
        for (const QString& other : {QStringLiteral("https://www.paypal.com/donate"),
                                     site + QStringLiteral(".example.org/x")})
            EXPECT_EQ(onSite(other), other);
    }
}

TEST(UpdateInfo, FileNameComesFromTheExecutableName)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"/usr/bin/tavelorn", "tavelorn.INF"},
        {"C:/Tools/Tavelorn.exe", "Tavelorn.INF"},
        {"/opt/my.tools/prog.v2.bin", "prog.v2.INF"},
        {"/home/me/Tavelorn copy", "Tavelorn copy.INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updateInfoFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name))
            << c.path;

    // The name is one path segment of the address, whatever it holds.
    const TScopedEnv env("TAVELORN_SITE_URL", "http://127.0.0.1:1");
    EXPECT_EQ(updateInfoUrl(QStringLiteral("my prog#1?.INF")),
              QStringLiteral("http://127.0.0.1:1/files/my%20prog%231%3F.INF"));
}

TEST(ProgramVersion, TextAndSystemErrors)
{
    EXPECT_EQ(programVersion().count(u'.'), 3);
    TestHooks::setProgramVersionReader([] { return ProgramVersion{1, 3, 2018, 618}; });
    EXPECT_EQ(programVersion(), QStringLiteral("1.3.2018.618"));
    TestHooks::setProgramVersionReader({});

    EXPECT_EQ(osErrorMessage(0),
              QStringLiteral("Un appel à une fonction du système d'exploitation a échoué"));
    const QString enoent = osErrorMessage(ENOENT);
    EXPECT_TRUE(enoent.startsWith(QStringLiteral("Erreur système.  Code : 2.\r\n")))
        << enoent.toStdString();
    EXPECT_FALSE(enoent.endsWith(u'.'));
    EXPECT_GT(enoent.size(), 27);
}

// This test carries the program's own version block, as tavelorn does.
TEST(ProgramVersion, ReadFromTheRunningExecutable)
{
    QStringList parts = QStringLiteral(TAVELORN_VERSION).split(u'.');
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    EXPECT_EQ(programVersion(), parts.join(u'.'));
    EXPECT_EQ(programOriginalFileName(), QStringLiteral("Tavelorn.exe"));
}

TEST(ProgramVersion, TheSameUnderAnotherFileName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString renamed = dir.filePath(QStringLiteral("renamed-program"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), renamed));
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(renamed,
                {QStringLiteral("--gtest_filter=ProgramVersion.ReadFromTheRunningExecutable")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
