// The toolkit's plain C++ and its controls' values, on both platforms: the
// number field's scan, readable UTF-8, the layout zoom, the random source,
// the text that takes a long box.

#include "Controls.h"
#include "Native.h"
#include "Random.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Box, MoreThanSixHundredCharactersTakeTheLongBox)
{
    // Counted as the window systems hold text, in UTF-16 units, not in bytes.
    struct Case { std::string text; bool isLong; };
    // Each pass appends two bytes but a single UTF-16 unit, while a pass of the emoji loop appends
    // four bytes and two units, so both strings tell a count of units from a count of bytes.
    std::string twoByte;
    std::string emoji;
    for (int i = 0; i < 300; ++i)
        twoByte += "\xC5\xBE";
    for (int i = 0; i < 300; ++i)
        emoji += "\xF0\x9F\x98\x80";
    // The limit itself still fits the short box: 600 units stay short and 601 do not. 300 emoji
    // already fill all 600, so one more letter tips them over. A line feed counts as one unit;
    // counted as a CR LF pair, the last row would reach 900.
    const Case cases[] = {
        {std::string(600, 'x'), false},
        {std::string(601, 'x'), true},
        {twoByte, false},            // 600 bytes, 300 characters
        {twoByte + twoByte, false},  // 1200 bytes, 600 characters
        {emoji, false},              // 300 characters of two units each
        {emoji + "x", true},
        {std::string(300, '\n') + std::string(300, 'x'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(native::IsLongBoxText(c.text), c.isLong) << c.text.size() << " bytes";
}

TEST(ConvertInt, ScansNumbersInRangeAndFlagsTheRest)
{
    struct Case { const char* text; IntValue::Kind kind; int number; };
    const ConvertInt field(1, 30);
    // Both ends of the range belong to it, and blanks around a number are skipped. The whole text
    // must be a number, so "12a" is an Error rather than 12. The eleven-digit row does not fit a
    // 32-bit int and must not wrap into range.
    const Case cases[] = {
        {"", IntValue::Kind::Null, 0},
        {"  ", IntValue::Kind::Null, 0},
        {"1", IntValue::Kind::Number, 1},
        {" 30 ", IntValue::Kind::Number, 30},
        {"+7", IntValue::Kind::Number, 7},
        {"0", IntValue::Kind::Error, 0},
        {"31", IntValue::Kind::Error, 31},
        {"-5", IntValue::Kind::Error, -5},
        {"12a", IntValue::Kind::Error, 0},
        {"+-5", IntValue::Kind::Error, 0},
        {"99999999999", IntValue::Kind::Error, 0},
    };
    for (const Case& c : cases) {
        const IntValue v = field.Scan(c.text);
        EXPECT_EQ(v.kind, c.kind) << '"' << c.text << '"';
        // The number is compared only for a Number result, so the last column of the Null and
        // Error rows is not checked.
        if (v.IsNumber()) {
            EXPECT_EQ(v.number, c.number) << c.text;
        }
    }
    EXPECT_TRUE(ConvertInt(1, 30, true).Scan("").IsError());
}

TEST(EditMinMax, HoldsTheValueSetAndReadsTypedText)
{
    EditMinMax<int, ConvertInt> field;
    field.Min(1).Max(100);
    field <<= 6;
    EXPECT_EQ(field.GetText(), "6");
    EXPECT_EQ(field.GetData().number, 6);
    // One past the maximum: GetData reports an Error instead of clamping the value to 100.
    field.SetText("101");
    EXPECT_TRUE(field.GetData().IsError());
    field.SetText("");
    EXPECT_TRUE(field.GetData().IsNull());
}

TEST(ReadableUtf8, KeepsValidTextAndSpellsOutStrayBytes)
{
    struct Case { std::string in; std::string out; };
    // Each rejected byte becomes a backslash, an x and two uppercase hex digits. E9 would open a
    // three-byte sequence, but the dot after it cannot continue one, so only E9 is spelled out and
    // ".wav" survives.
    const Case cases[] = {
        {"a [b] <i>.wav", "a [b] <i>.wav"},
        {"čarovnica.wav", "čarovnica.wav"},
        {"caf\xE9.wav", "caf\\xE9.wav"},
        {"\xC3", "\\xC3"},                          // cut-off sequence
        {"\xC0\xAF", "\\xC0\\xAF"},                 // overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},        // surrogate
        {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},   // a 4-byte character
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadableUtf8(c.in), c.out) << c.in;
}

TEST(Zoom, NeverBelowOnePixelPerUnit)
{
    const Zoom small = ZoomForFont(3, 7);
    EXPECT_EQ(small.x, 1.0);
    EXPECT_EQ(small.y, 1.0);
    const Zoom large = ZoomForFont(12, 26);
    EXPECT_DOUBLE_EQ(large.x, 2.0);
    EXPECT_DOUBLE_EQ(large.y, 2.0);
}

TEST(Random, SeedRepeatsAndScriptOverrides)
{
    SeedRandom(42);
    // The declarators are evaluated left to right, so a is the first draw and b the second, the
    // order checked after reseeding.
    const uint32_t a = Random(), b = Random();
    SeedRandom(42);
    EXPECT_EQ(Random(), a);
    EXPECT_EQ(Random(), b);

    std::set<uint32_t> distinct;
    for (int i = 0; i < 1000; ++i)
        distinct.insert(Random());
    // Allows up to nine repeats in 1000 draws.
    EXPECT_GT(distinct.size(), 990u);

    uint32_t next = 7;
    SetRandomSource([&] { return next++; });
    EXPECT_EQ(Random(), 7u);
    EXPECT_EQ(Random(), 8u);
    // The script holds a reference to the local next, so it must be taken out before this test
    // returns.
    SetRandomSource(nullptr);
}

} // namespace
