/*
 * Converts text between UTF-8 and the system's UTF-16, copying code units one to one where wchar_t
 * and char16_t differ only in type.
 */
#include "WideText.h"
#include "Utf8.h"

#include <windows.h>

std::wstring Wide(std::string_view utf8)
{
    // wchar_t is UTF-16 here: the toolkit's one conversion serves.
    const std::u16string wide = Utf16(utf8);
    return {wide.begin(), wide.end()};
}

std::string Utf8(std::wstring_view wide)
{
    // WideCharToMultiByte treats a length of zero as an error.
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    std::string utf8(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    return utf8;
}
