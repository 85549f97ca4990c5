/*
 * Exclamation and PromptOK both go through Show, which counts the box as standing and then hands
 * the text to the installed handler or, with none, to the window system's box. The handler, the
 * count and the watch live in function-local statics, so each is constructed on first use.
 */
#include "Prompt.h"
#include "Native.h"
#include "Utf8.h"

#include <algorithm>

namespace {

PromptHandler& Handler()
{
    static PromptHandler handler;
    return handler;
}

int& StandingBoxes()
{
    static int standing = 0;
    return standing;
}

BoxWatch& Watch()
{
    static BoxWatch watch;
    return watch;
}

// Counts the box for as long as it stands, a test's handler too.
class Standing {
public:
    Standing()
    {
        // Only the step from 0 to 1 is reported: a box opened while another stands takes the count
        // to 2 and back to 1 in silence.
        if (++StandingBoxes() == 1 && Watch())
            Watch()(true);
    }
    ~Standing()
    {
        if (--StandingBoxes() == 0 && Watch())
            Watch()(false);
    }
    Standing(const Standing&) = delete;
    Standing& operator=(const Standing&) = delete;
};

void Show(PromptKind kind, const std::string& text)
{
    // Declared first, so the count drops on every way out, an exception included.
    const Standing standing;
    // Copy: the handler may replace itself while it runs.
    const PromptHandler handler = Handler();
    if (handler) {
        handler(kind, text);
        return;
    }
    // "\1Done" is shown as "Done" with plain true. The empty check keeps substr(1) within the
    // text.
    const bool plain = !text.empty() && text[0] == kPlainTextMarker;
    native::ShowBox(kind, ReadableUtf8(std::string_view(text).substr(plain ? 1 : 0)), plain);
}

} // namespace

void Exclamation(const std::string& text) { Show(PromptKind::Exclamation, text); }

void PromptOK(const std::string& text) { Show(PromptKind::Information, text); }

PromptHandler SetPromptHandler(PromptHandler handler)
{
    PromptHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

bool BoxStands() { return StandingBoxes() > 0; }

BoxWatch SetBoxWatch(BoxWatch watch)
{
    BoxWatch previous = std::move(Watch());
    Watch() = std::move(watch);
    return previous;
}

// Exactly 600 units still fit the ordinary box; 601 do not.
bool native::IsLongBoxText(std::string_view text) { return Utf16(text).size() > 600; }

std::string PlainText(std::string_view text)
{
    std::string result(1, kPlainTextMarker);
    result += text;
    return result;
}

std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}
