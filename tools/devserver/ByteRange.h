#pragma once

#include <cstdint>
#include <string_view>

// Reading a request's Range and If-Range headers for a file of known size and validators.
namespace devserver {
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0;  // inclusive
};

// The part of a `size`-byte file a Range header asks for. Anything but one well-formed
// byte range (several ranges, another unit, bad syntax) is ignored, as HTTP allows: the
// answer is then the whole file.
ByteRange requestedRange(std::string_view rangeHeader, std::uint64_t size);

// Whether an If-Range header lets a Range apply: it is absent, or names the file's
// current strong entity tag or its exact Last-Modified date.
bool ifRangeAllows(std::string_view ifRangeHeader, std::string_view entityTag, std::string_view lastModified);
}
