#include "StderrFilter.h"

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
