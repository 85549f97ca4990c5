#include "StderrFilter.h"

#include <cstdio>

#ifdef __GLIBC__
#include <unistd.h>
#endif

namespace {

// PortAudio 19.6 prints each failed check as one line of this shape
// (PA_ENSURE and PA_UNLESS in its host APIs).
constexpr std::string_view kExpression = "Expression '";
constexpr std::string_view kFailedIn = "' failed in '";

}  // namespace

bool StderrFilter::IsPortAudioLine(std::string_view line)
{
    return line.starts_with(kExpression) && line.find(kFailedIn) != std::string_view::npos;
}

bool StderrFilter::MayBecomePortAudioLine(std::string_view start)
{
    return start.size() <= kExpression.size() ? kExpression.starts_with(start) : start.starts_with(kExpression);
}

std::string StderrFilter::Feed(std::string_view bytes)
{
    std::string out;
    while (!bytes.empty()) {
        const size_t feed = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, feed == std::string_view::npos ? bytes.size() : feed + 1);
        bytes.remove_prefix(piece.size());
        if (passing) {
            out += piece;
        } else {
            held += piece;
            if (held.back() == '\n') {
                if (!IsPortAudioLine(std::string_view(held).substr(0, held.size() - 1)))
                    out += held;
            } else if (!MayBecomePortAudioLine(held)) {
                out += held;
                passing = true;
            } else {
                continue;
            }
            held.clear();
        }
        if (piece.back() == '\n')
            passing = false;
    }
    return out;
}

#ifdef __GLIBC__

namespace {

// Called with the stream's lock held, so one filter serves every thread.
ssize_t WriteFiltered(void* cookie, const char* bytes, size_t size)
{
    const std::string out = static_cast<StderrFilter*>(cookie)->Feed({bytes, size});
    for (size_t done = 0; done < out.size();) {
        const ssize_t n = ::write(STDERR_FILENO, out.data() + done, out.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

void FilterPortAudioPrints()
{
    // Lives as long as the process: PortAudio's threads may print until the very end.
    static StderrFilter filter;
    static FILE* const filtered = [] {
        cookie_io_functions_t functions{};
        functions.write = WriteFiltered;
        FILE* file = fopencookie(&filter, "w", functions);
        // Unbuffered like stderr itself: nothing waits in a buffer when abort() comes.
        if (file)
            std::setvbuf(file, nullptr, _IONBF, 0);
        return file;
    }();
    if (filtered)
        stderr = filtered;
}

#else

// A Windows GUI program's stderr leads nowhere; there is nothing to filter.
void FilterPortAudioPrints() {}

#endif
