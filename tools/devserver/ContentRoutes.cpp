/*
 * Maps a request path to a file inside one folder, opens it, derives its validators from the open
 * descriptor and streams the whole file or one byte range. The folder is resolved once at
 * registration, and requests are checked against that resolved path. The GET route and the
 * server's error handler share one handler, wrapped by TestControls, so a request the library
 * turned away for its Range header takes the same path as a normal one. The descriptor belongs to
 * a shared object held by the body reader, which keeps the file open while the reader exists.
 */
#include "ContentRoutes.h"

#include "ByteRange.h"
#include "Json.h"
#include "Replies.h"
#include "TestControls.h"

#include <httplib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>

namespace devserver {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view mountPoint = "/content/";

// The extension is compared exactly, dot and letter case included: "a.jpg" is image/jpeg, while
// "a.JPG" falls through to application/octet-stream.
std::string contentType(const fs::path &file)
{
    static const std::array<std::pair<std::string_view, const char *>, 13> types{{
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".png", "image/png"},
        {".mov", "video/quicktime"},
        {".m4v", "video/x-m4v"},
        {".mp4", "video/mp4"},
        {".mp3", "audio/mpeg"},
        {".zip", "application/zip"},
        {".m3u8", "application/vnd.apple.mpegurl"},
        {".ts", "video/mp2t"},
        {".json", "application/json"},
        {".txt", "text/plain"},
        {".html", "text/html; charset=utf-8"},
    }};
    const std::string extension = file.extension().string();
    for (const auto &[known, type] : types) {
        if (extension == known)
            return type;
    }
    return "application/octet-stream";
}

// The file a request path names, when it stays inside the content folder. Every segment
// must be a plain name; the joined path is then resolved (symbolic links included) and must
// still lie under the folder.
std::optional<fs::path> containedFile(const fs::path &root, std::string_view requestPath)
{
    // The root is empty when addContentRoutes could not resolve the content folder; every request
    // is then not found.
    if (root.empty() || !requestPath.starts_with(mountPoint))
        return std::nullopt;
    fs::path candidate = root;
    std::string_view rest = requestPath.substr(mountPoint.size());
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // An empty segment comes from "a//b", a trailing slash or a bare "/content/". A NUL byte
        // is refused because it would end the path early once it is handed to the system as a C
        // string.
        if (segment.empty() || segment == "." || segment == ".." || segment.find('\0') != std::string_view::npos)
            return std::nullopt;
        // Appending an absolute path would replace what has been joined so far; a segment holds no
        // slash, so it can only extend the candidate.
        candidate /= fs::path(std::string(segment));
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    std::error_code error;
    // This also fails for a file that does not exist, which therefore ends as not found.
    const fs::path resolved = fs::canonical(candidate, error);
    if (error)
        return std::nullopt;
    // Compares path components, not characters: with the root /srv/content, the file
    // /srv/content-old/a.txt shares the text prefix but differs in its second component. Reaching
    // root.end() means that all components of the root matched.
    if (std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end()).first != root.end())
        return std::nullopt;
    return resolved;
}

std::string httpDate(time_t moment)
{
    std::tm parts{};
    gmtime_r(&moment, &parts);
    std::array<char, 64> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return {text.data(), length};
}

// Size and modification time in nanoseconds: a file rewritten within the same second
// still gets a new tag.
std::string entityTag(const struct stat &status)
{
    // The tag is the size and this time in hexadecimal, inside the quotes HTTP requires: 4096
    // bytes modified at 1 s and 5 ns give "1000-3b9aca05". Two 64-bit values take at most 35
    // characters with dash and quotes, so the buffer below cannot truncate them.
    const auto modified = static_cast<unsigned long long>(status.st_mtim.tv_sec) * 1000000000ULL
                          + static_cast<unsigned long long>(status.st_mtim.tv_nsec);
    std::array<char, 48> text{};
    const int length = std::snprintf(text.data(), text.size(), "\"%llx-%llx\"",
                                     static_cast<unsigned long long>(status.st_size), modified);
    return {text.data(), std::size_t(length)};
}

// Owns the descriptor and closes it once. Copying is disabled because a second close could hit a
// descriptor number that has been reused in the meantime.
struct OpenFile {
    explicit OpenFile(int descriptor)
        : descriptor(descriptor)
    {
    }
    ~OpenFile() { ::close(descriptor); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    // pread may deliver fewer bytes than asked, so the loop continues until the buffer is full.
    // End of file and errors both give false, even after a partial fill, so a file that shrinks
    // while being sent is reported as a failed read. The offset is passed with each call, so no
    // file position is shared between reads.
    bool readAt(std::uint64_t offset, char *buffer, std::size_t length) const
    {
        while (length > 0) {
            const ssize_t count = ::pread(descriptor, buffer, length, off_t(offset));
            if (count <= 0)
                return false;
            buffer += count;
            offset += std::uint64_t(count);
            length -= std::size_t(count);
        }
        return true;
    }

    const int descriptor;
};

void serveFile(const fs::path &root, const httplib::Request &request, httplib::Response &response, const Pacing &pacing)
{
    // This handler answers ranges itself: the library's own range code would slice the answer
    // a second time and writes malformed Content-Range values. Its request object is not
    // const, only this handler's view of it.
    const_cast<httplib::Request &>(request).ranges.clear();

    const auto file = containedFile(root, request.path);
    const int descriptor = file ? ::open(file->c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (descriptor < 0)
        return replyError(response, notFound(fromUtf8(request.path)));
    // Takes ownership before the checks below, so their early returns close the descriptor.
    auto opened = std::make_shared<OpenFile>(descriptor);
    struct stat status {};
    // Asks the open descriptor and not the path, so size and time describe the very file that will
    // be read, even if the path is replaced meanwhile. Directories can be opened read-only, hence
    // the regular-file test.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return replyError(response, notFound(fromUtf8(request.path)));

    const auto size = std::uint64_t(status.st_size);
    const std::string tag = entityTag(status);
    const std::string lastModified = httpDate(status.st_mtim.tv_sec);
    // Set before the range is decided, so 200, 206 and 416 answers all carry these headers.
    response.set_header("Accept-Ranges", "bytes");
    response.set_header("ETag", tag);
    response.set_header("Last-Modified", lastModified);

    ByteRange range;
    // If-Range is tested against the same tag and date just sent as headers. When it does not
    // allow the range, the Range header is not read at all and range keeps its default value.
    if (ifRangeAllows(request.get_header_value("If-Range"), tag, lastModified))
        range = requestedRange(request.get_header_value("Range"), size);
    const std::string type = contentType(*file);
    // Offsets from streamBody count from the start of the body, so the first byte of the range is
    // added: for bytes 500-999, offset 0 reads byte 500 of the file. Capturing opened keeps the
    // descriptor alive after serveFile has returned.
    const ByteReader read = [opened, start = range.first](std::uint64_t offset, char *buffer, std::size_t length) {
        return opened->readAt(start + offset, buffer, length);
    };
    switch (range.kind) {
    case ByteRange::Kind::Whole:
        response.status = 200;
        return streamBody(response, size, type, read, pacing);
    case ByteRange::Kind::Part:
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(range.first) + '-' + std::to_string(range.last)
                                                 + '/' + std::to_string(size));
        // Both ends of the range are inclusive: 500-999 is 999 - 500 + 1 = 500 bytes.
        return streamBody(response, range.last - range.first + 1, type, read, pacing);
    case ByteRange::Kind::Unsatisfiable:
        response.status = 416;
        // Tells the client the real size, and also marks this 416 as the handler's own: the error
        // handler below leaves one with a Content-Range alone.
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
}
}

void addContentRoutes(httplib::Server &server, const fs::path &contentRoot, TestControls &controls)
{
    std::error_code error;
    const fs::path root = fs::canonical(contentRoot, error);
    const httplib::Server::Handler files =
        controls.wrapStreaming("content", [root](const httplib::Request &request, httplib::Response &response,
                                                 const Pacing &pacing) { serveFile(root, request, response, pacing); });
    server.Get("/content/.*", files);
    // The library answers a Range header it cannot read with a bare 416 before any handler
    // runs; HTTP says to ignore such a header, so the file is served whole instead.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [files](const httplib::Request &request, httplib::Response &response) {
            const bool rejectedRange = response.status == 416 && !response.has_header("Content-Range")
                                       && !response.has_header("Content-Type");
            if (!rejectedRange || !request.path.starts_with(mountPoint))
                return httplib::Server::HandlerResponse::Unhandled;
            // -1 is the library's value for a status not yet set, so the handler starts as it
            // would on the normal route.
            response.status = -1;
            files(request, response);
            return httplib::Server::HandlerResponse::Handled;
        }));
}
}
