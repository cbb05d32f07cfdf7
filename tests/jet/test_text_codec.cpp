// The stored form of Jet 4 text: exact bytes of the compressed and the plain form, and each read
// back as the same text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jet/IndexKey.h"
#include "jet/TextCodec.h"

using namespace wevo::jet;

namespace {

std::string hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

TEST(JetTextCodec, StoresTheCompressedFormWhenAllowedAndShorter) {
    struct Case {
        std::u16string text;
        bool compress;
        const char* stored;
    };
    const Case cases[] = {
        {u"abc", true, "fffe616263"},
        {u"abc", false, "610062006300"},
        {u"äöü", true, "fffee4f6fc"},
        {u"ab", true, "61006200"},  // as long as the plain form
        {u"", true, ""},
        {u"abcΩΩdef", true, "fffe61626300a903a90300646566"},
        {u"Ωa bcdef", true, "fffe00a9030061206263646566"},
        {u"ΩΩΩΩ", true, "a903a903a903a903"},
        {u"Ābcdefgh", true, "00016200630064006500660067006800"},  // U+0100: a 0x00 byte
        {std::u16string(u"abc\0def", 7), true, "6100620063000000640065006600"},
    };
    for (const Case& c : cases) {
        const std::string text = utf8(c.text);
        SCOPED_TRACE(text);
        std::vector<std::uint8_t> stored;
        appendStoredForm(c.text, c.compress, stored);
        EXPECT_EQ(hex(stored), c.stored);
        std::string read;
        appendStoredText(stored, read);
        EXPECT_EQ(read, text);
    }
}
