#pragma once
// Text for display. Names on Linux are bytes, not always UTF-8: a byte that
// is not part of valid UTF-8 is shown as \xNN instead of vanishing into a
// replacement mark, so two such names never look alike.

#include <string>
#include <string_view>

std::string ReadableUtf8(std::string_view text);

// A name (a file or folder name, a path) as it goes into a message: control
// bytes, a line feed above all, are spelled \xNN so that a name never
// splits or garbles the line or the box it stands in.
std::string ReadableName(std::string_view name);

// UTF-16, as both window systems hold text; a byte that is not part of
// valid UTF-8 becomes U+FFFD.
std::u16string Utf16(std::string_view utf8);
