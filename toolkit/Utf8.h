#pragma once
// Text for display. Names on Linux are bytes, not always UTF-8: a byte that
// is not part of valid UTF-8 is shown as \xNN instead of vanishing into a
// replacement mark, so two such names never look alike.

#include <string>
#include <string_view>

std::string ReadableUtf8(std::string_view text);
