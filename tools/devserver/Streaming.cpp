/*
 * Sends response bodies through a content provider that the HTTP library calls again and again
 * with the current offset. A call sends one piece, reports it, and then sleeps if a rate is set.
 * Returning false ends the transfer early, whether for a planned cut, a failed read or write, or a
 * stopping service.
 */
#include "Streaming.h"

#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace devserver {
namespace {
constexpr std::uint64_t largestPiece = 64 * 1024;

// About ten pieces a second when throttled, so the rate is even at any speed.
std::uint64_t pieceSize(const Pacing &pacing)
{
    if (pacing.bytesPerSecond == 0)
        return largestPiece;
    // A rate of 100 gives pieces of 10 bytes; a rate of 5 would give 0 and never advance, so the
    // minimum is 1. A rate of 1000000 is capped at 65536.
    return std::clamp<std::uint64_t>(pacing.bytesPerSecond / 10, 1, largestPiece);
}
}

void streamBody(httplib::Response &response, std::uint64_t length, const std::string &contentType,
                ByteReader read, const Pacing &pacing)
{
    // The library takes a provider of length 0 for one of unknown length.
    if (length == 0) {
        response.set_content(std::string(), contentType);
        return;
    }
    response.set_content_provider(
        length, contentType,
        [read = std::move(read), pacing, length](std::size_t offset, std::size_t, httplib::DataSink &sink) {
            std::uint64_t end = length;
            if (pacing.dropAfter) {
                if (offset >= *pacing.dropAfter)
                    return false;
                // With a length of 1000 and a cut at 100, the first piece ends at 100 at the
                // latest and the call at offset 100 returns false. A cut beyond the length changes
                // nothing.
                end = std::min(end, *pacing.dropAfter);
            }
            const std::size_t piece = std::min(end - offset, pieceSize(pacing));
            std::vector<char> buffer(piece);
            if (!read(offset, buffer.data(), piece) || !sink.write(buffer.data(), piece))
                return false;
            if (pacing.sent)
                pacing.sent(piece);
            if (pacing.bytesPerSecond == 0)
                return true;
            // 10 bytes at a rate of 100 wait 100 ms. The sleep function must be set whenever a
            // rate is.
            return pacing.sleep(std::chrono::milliseconds(piece * 1000 / pacing.bytesPerSecond));
        });
}

void paceBody(httplib::Response &response, const Pacing &pacing)
{
    // The provider runs after this function has returned and must be copyable, so the text moves
    // into shared ownership.
    auto body = std::make_shared<std::string>(std::move(response.body));
    response.body.clear();
    const std::string contentType = response.get_header_value("Content-Type");
    // The headers are a multimap and streamBody() sets the type again; the old entry would
    // otherwise be sent twice.
    response.headers.erase("Content-Type");
    streamBody(response, body->size(), contentType,
               [body](std::uint64_t offset, char *buffer, std::size_t length) {
                   std::memcpy(buffer, body->data() + offset, length);
                   return true;
               },
               pacing);
}
}
