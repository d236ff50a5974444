// The content server: byte ranges (206, 416 with "bytes */SIZE", ranges it must ignore),
// If-Range, entity tags, content types, and paths that try to leave the content folder.
#include "ServiceTest.h"

#include <QFile>
#include <QTcpSocket>
#include <QThread>

using ServiceFixture::loopPath;
using ServiceFixture::loopSize;
using ServiceFixture::patternBytes;

namespace {
// Offers two ways to ask: loop() goes through the service's own client for headers and bodies,
// while rawStatus() writes to a socket for paths that must arrive unaltered.
class Content : public ServiceTest {
protected:
    DevServer::Reply loop(const DevServer::Headers &headers = {}, const QByteArray &method = "GET")
    {
        return service->content(method, loopPath, headers);
    }

    // The status line of a request sent byte for byte as written, with no client tidying its path.
    int rawStatus(const QByteArray &target)
    {
        // Each call opens its own connection and returns -1 if it cannot connect or gets no status
        // line, which no expected status can match.
        QTcpSocket socket;
        socket.connectToHost(service->contentBase().host(), quint16(service->contentBase().port()));
        if (!socket.waitForConnected(5000))
            return -1;
        // The target is written without any encoding, so dot segments and percent escapes reach
        // the server as they are. "Connection: close" makes the server end the connection after
        // its reply, which is what stops the loop below without waiting out the timeout.
        socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        while (socket.waitForReadyRead(5000))
            answer += socket.readAll();
        // "HTTP/1.1 200 OK" splits into three parts, of which the second is the status. An empty
        // answer splits into a single part and gives -1.
        const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
        return statusLine.size() >= 2 ? statusLine.at(1).toInt() : -1;
    }
};
}

TEST_F(Content, RangesAnsweredExactly)
{
    const QByteArray file = patternBytes(loopSize);
    struct Case {
        const char *range;  // nullptr: no Range header
        int status;
        // Both ends are inclusive, as in the header, so the length is last - first + 1. The 416
        // cases use 0 and -1, which makes 0 bytes: an empty body.
        qsizetype first;
        qsizetype last;
        const char *contentRange;
    };
    // The last byte of the file is 99999. "-10" asks for the final ten bytes, so it starts at
    // 99990; an end or suffix beyond the file is cut to fit and still answered with 206. A start
    // of 100000 is one past the end, so nothing can be sent and the answer is 416.
    const Case cases[] = {
        {nullptr, 200, 0, loopSize - 1, nullptr},
        {"bytes=0-99", 206, 0, 99, "bytes 0-99/100000"},
        {"bytes=5000-5000", 206, 5000, 5000, "bytes 5000-5000/100000"},
        {"bytes=99990-", 206, 99990, loopSize - 1, "bytes 99990-99999/100000"},
        {"bytes=-10", 206, 99990, loopSize - 1, "bytes 99990-99999/100000"},
        {"bytes=-200000", 206, 0, loopSize - 1, "bytes 0-99999/100000"},
        {"bytes=99990-250000", 206, 99990, loopSize - 1, "bytes 99990-99999/100000"},
        {"bytes=100000-", 416, 0, -1, "bytes */100000"},
        {"bytes=-0", 416, 0, -1, "bytes */100000"},
        // Ranges that cannot be read, or several at once, are ignored: the whole file.
        {"bytes=500-100", 200, 0, loopSize - 1, nullptr},
        {"bytes=abc", 200, 0, loopSize - 1, nullptr},
        {"items=0-10", 200, 0, loopSize - 1, nullptr},
        {"bytes=0-1,5-6", 200, 0, loopSize - 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range ? c.range : "no range");
        const DevServer::Headers headers = c.range ? DevServer::Headers{{"Range", c.range}} : DevServer::Headers{};
        const DevServer::Reply reply = loop(headers);
        EXPECT_EQ(reply.status, c.status);
        // A null contentRange makes an empty QByteArray, so those cases require that no
        // Content-Range is sent.
        EXPECT_EQ(reply.header("Content-Range"), QByteArray(c.contentRange));
        EXPECT_EQ(reply.body, file.mid(c.first, c.last - c.first + 1));
        EXPECT_EQ(reply.header("Content-Length").toLongLong(), c.last - c.first + 1);
        // Offsets count bytes of the stored file, so a compressed body would not match them.
        EXPECT_TRUE(reply.header("Content-Encoding").isEmpty());
        EXPECT_EQ(reply.header("Accept-Ranges"), "bytes");
    }
}

TEST_F(Content, IfRangeAppliesTheRangeOnlyToTheSameFile)
{
    const DevServer::Reply first = loop();
    const QByteArray tag = first.header("ETag");
    const QByteArray modified = first.header("Last-Modified");
    ASSERT_TRUE(tag.startsWith('"')) << tag.toStdString();
    ASSERT_FALSE(modified.isEmpty());
    // An unchanged file must keep its tag between requests, or no If-Range could ever match.
    EXPECT_EQ(loop().header("ETag"), tag);

    struct Case {
        QByteArray ifRange;
        int status;
    };
    // The current tag or date gives the range; anything else gives the whole file. The tag with W/
    // in front is a weak one, which If-Range must not accept even though the rest is identical.
    const Case cases[] = {
        {tag, 206},
        {modified, 206},
        {"\"0-0\"", 200},
        {"W/" + tag, 200},
        {"Mon, 01 Jan 2001 00:00:00 GMT", 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ifRange.toStdString());
        const DevServer::Reply reply = loop({{"Range", "bytes=10-19"}, {"If-Range", c.ifRange}});
        EXPECT_EQ(reply.status, c.status);
        // bytes=10-19 is 10 bytes; an ignored range brings all 100000.
        EXPECT_EQ(reply.body.size(), c.status == 206 ? 10 : loopSize);
    }
}

TEST_F(Content, EntityTagChangesWithTheFile)
{
    const QString path = catalogue + QStringLiteral("/content/roast/chicken/lemon/beauty.jpg");
    // The first tag has to be fetched before the file is written, through the same path the second
    // request uses.
    const QByteArray before = service->content("GET", QStringLiteral("roast/chicken/lemon/beauty.jpg")).header("ETag");
    // The same size, written again: only the modification time tells the files apart.
    QThread::msleep(20);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEAUTY.JPG");
    // Closing flushes the new bytes to disk before the service is asked again.
    file.close();
    const DevServer::Reply after = service->content("GET", QStringLiteral("roast/chicken/lemon/beauty.jpg"));
    EXPECT_EQ(after.body, "BEAUTY.JPG");
    EXPECT_NE(after.header("ETag"), before);
}

TEST_F(Content, HeadAndContentTypes)
{
    const DevServer::Reply head = loop({}, "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    // HEAD reports the length a GET would send, although its own body is empty.
    EXPECT_EQ(head.header("Content-Length").toLongLong(), loopSize);
    EXPECT_EQ(head.header("ETag"), loop().header("ETag"));

    const std::pair<const char *, const char *> types[] = {
        {"loop.mov", "video/quicktime"},
        {"beauty.jpg", "image/jpeg"},
        {"thumbnail.jpg", "image/jpeg"},
        {"steps.zip", "application/zip"},
        {"hype/index.m3u8", "application/vnd.apple.mpegurl"},
        {"hype/segment0.ts", "video/mp2t"},
        {"steps/01_video.m4v", "video/x-m4v"},
        {"steps/01_audio.mp3", "audio/mpeg"},
    };
    for (const auto &[name, type] : types) {
        SCOPED_TRACE(name);
        // HEAD is enough here, since only the headers are compared.
        const DevServer::Reply reply = service->content("HEAD", QStringLiteral("roast/chicken/lemon/") + QLatin1String(name));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.header("Content-Type"), QByteArray(type));
    }
}

TEST_F(Content, PathsLeavingTheFolderAreNotFound)
{
    // A plain path must work first; otherwise a wrong prefix or a broken rawStatus() could make
    // every 404 below pass for the wrong reason.
    EXPECT_EQ(rawStatus("/content/roast/chicken/lemon/loop.mov"), 200);
    // A link that stays inside the folder is fine.
    EXPECT_EQ(rawStatus("/content/alias.mov"), 200);
    // The targets climb with dot segments, plain or percent-encoded in either case, start a second
    // absolute path, hide a zero byte before .jpg, or name a folder instead of a file. Each gets
    // the same 404 as the file that is simply missing, so the status does not tell whether
    // something exists outside the folder.
    for (const char *target : {
             "/content/../catalogue.json",
             "/content/%2e%2e/catalogue.json",
             "/content/roast/..%2f..%2f..%2f../secret.txt",
             "/content/roast/%2E%2E/%2E%2E/%2E%2E/%2E%2E/secret.txt",
             "/content//etc/passwd",
             "/content/%2Fetc%2Fpasswd",
             "/content/roast/chicken/lemon/outside.jpg",
             "/content/roast/chicken/lemon/up/secret.txt",
             "/content/roast/chicken/lemon/loop.mov%00.jpg",
             "/content/roast/chicken/lemon/",
             "/content/roast",
             "/content/",
             "/catalogue.json",
             "/content/roast/chicken/lemon/missing.jpg",
         }) {
        SCOPED_TRACE(target);
        EXPECT_EQ(rawStatus(target), 404);
    }
}
