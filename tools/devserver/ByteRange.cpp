/*
 * Works out which bytes of a file a request wants from its Range header, and whether its If-Range
 * header still permits a partial answer. Both functions are pure: they look only at the header
 * text and at the size or validators passed in. For Whole and Unsatisfiable results, first and
 * last stay 0 and carry no meaning.
 */
#include "ByteRange.h"

#include <charconv>
#include <optional>

namespace devserver {
namespace {
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The whole text must be digits: "12x" stops early, "+5" does not parse, and a value beyond 64
// bits reports an error, so all three give no number.
std::optional<std::uint64_t> number(std::string_view digits)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// The prefix must be in lower case. Setting bit 0x20 turns 'B' into 'b' and leaves '=' unchanged.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if ((text[i] | 0x20) != prefix[i])
            return false;
    }
    return true;
}
}

ByteRange requestedRange(std::string_view rangeHeader, std::uint64_t size)
{
    const ByteRange whole;
    const ByteRange unsatisfiable{ByteRange::Kind::Unsatisfiable};
    const std::string_view header = trimmed(rangeHeader);
    constexpr std::string_view unit = "bytes=";
    if (!startsWithNoCase(header, unit))
        return whole;
    const std::string_view spec = trimmed(header.substr(unit.size()));
    const auto dash = spec.find('-');
    if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos)
        return whole;
    const std::string_view firstText = spec.substr(0, dash);
    const std::string_view lastText = spec.substr(dash + 1);

    if (firstText.empty()) {  // "-N": the last N bytes
        const auto suffix = number(lastText);
        if (!suffix)
            return whole;
        // An empty file is caught here, before size - 1 could wrap around.
        if (*suffix == 0 || size == 0)
            return unsatisfiable;
        // With size 1000, "-200" gives 800 to 999, and "-2000" is cut to the whole length, 0 to
        // 999.
        return {ByteRange::Kind::Part, size - std::min(*suffix, size), size - 1};
    }
    const auto first = number(firstText);
    // An open end becomes the largest value and is cut to the file below: "500-" with size 1000
    // gives 500 to 999.
    const auto last = lastText.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : number(lastText);
    if (!first || !last || *last < *first)
        return whole;
    if (*first >= size)
        return unsatisfiable;
    return {ByteRange::Kind::Part, *first, std::min(*last, size - 1)};
}

bool ifRangeAllows(std::string_view ifRangeHeader, std::string_view entityTag, std::string_view lastModified)
{
    const std::string_view validator = trimmed(ifRangeHeader);
    if (validator.empty())
        return true;
    // Weak tags ("W/...") never match: a range needs byte-for-byte the same file.
    if (validator.front() == '"')
        return validator == entityTag;
    // Dates are compared as text, so the same moment written differently does not match.
    return validator == lastModified;
}
}
