/*
 * Makes text of unknown bytes fit for display or for a UTF-16 interface. ReadableUtf8 and Utf16
 * walk their input with SequenceLength, which alone decides what is valid: they take a whole
 * sequence when it gives a length and one byte when it gives 0, then try again at the next byte.
 * ReadableName does no such check; it escapes control bytes and passes the rest through, valid or
 * not.
 */
#include "Utf8.h"

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0.
size_t SequenceLength(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    unsigned minimum;
    unsigned code;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; the check also keeps the loop below
    // inside the text.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // A code below the minimum was spelled with more bytes than it needs: C0 80 gives 0, below
    // 0x80, and is refused.
    return code < minimum || code > 0x10FFFF || surrogate ? 0 : length;
}

} // namespace

namespace {

void AppendEscaped(std::string& out, unsigned char b)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
}

} // namespace

std::string ReadableName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            AppendEscaped(out, b);
        else
            out += c;
    }
    return out;
}

std::string ReadableUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (const size_t length = SequenceLength(text, i)) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        AppendEscaped(out, static_cast<unsigned char>(text[i++]));
    }
    return out;
}

std::u16string Utf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = SequenceLength(utf8, i);
        if (length == 0) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        char32_t code = static_cast<unsigned char>(utf8[i]);
        if (length > 1) {
            // Drops the length bits of the lead byte: for three bytes 0x7F >> 3 leaves 0x0F.
            code &= 0x7Fu >> length;
            for (size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        if (code >= 0x10000) {
            // A surrogate pair carries ten bits in each half: U+1F600 less 0x10000 is 0xF600,
            // which gives D83D and DE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}
