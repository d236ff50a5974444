#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace httplib {
struct Response;
}

// Response bodies sent piece by piece, so a test can slow them down or cut them short.
namespace devserver {
struct Pacing {
    std::optional<std::uint64_t> dropAfter;  // close the connection after this many body bytes
    std::uint64_t bytesPerSecond = 0;        // 0: as fast as the connection goes
    // Waits between pieces; false when the service is stopping.
    std::function<bool(std::chrono::milliseconds)> sleep;
    // Told of each piece of a streamed body written to the connection, for the request log.
    std::function<void(std::uint64_t bytes)> sent;

    bool active() const { return dropAfter || bytesPerSecond > 0; }
};

// Reads `length` bytes at `offset` of a body into `buffer`; false when they cannot be read.
using ByteReader = std::function<bool(std::uint64_t offset, char *buffer, std::size_t length)>;

// Answers with a body of `length` bytes taken from `read`, under `pacing`. The library adds
// no compression and no range handling to such a body.
void streamBody(httplib::Response &response, std::uint64_t length, const std::string &contentType,
                ByteReader read, const Pacing &pacing);
// Sends the body already set on `response` under `pacing` instead.
void paceBody(httplib::Response &response, const Pacing &pacing);
}
