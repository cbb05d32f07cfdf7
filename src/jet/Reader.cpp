#include "jet/Reader.h"

#include <algorithm>
#include <string_view>

namespace wevo::jet {
namespace {

constexpr std::size_t kVersionOffset = 0x14;

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

}  // namespace

FileSignature fileSignature(std::span<const std::uint8_t> prefix) {
    using namespace std::string_view_literals;
    if (prefix.size() < kSignatureSize) return FileSignature::None;
    if (startsWith(prefix, "\x00\x01\x00\x00Standard ACE DB\x00"sv)) return FileSignature::Ace;
    if (!startsWith(prefix, "\x00\x01\x00\x00Standard Jet DB\x00"sv)) return FileSignature::None;
    switch (prefix[kVersionOffset]) {
        case 0:
            return FileSignature::Jet3;
        case 1:
            return FileSignature::Jet4;
        default:
            return FileSignature::Ace;  // a later engine's version under the old name
    }
}

}  // namespace wevo::jet
