#include "TrayIcon.h"

#include <cmath>

namespace {

// Green with a play mark while voices play, grey with a stop mark while not:
// the two must differ at a glance at 16 pixels.
constexpr uint32_t kRunningColour = 0xFF2E9E44;
constexpr uint32_t kStoppedColour = 0xFF7A7A7A;
constexpr uint32_t kMarkColour = 0xFFFFFFFF;

} // namespace

std::vector<uint32_t> TrayIcon::Pixels(Look look, int size)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    const double centre = (size - 1) / 2.0;
    const double radius = size / 2.0;
    // The mark fills the middle half of the disc.
    const double half = size / 4.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre;
            const double dy = y - centre;
            if (std::hypot(dx, dy) > radius)
                continue;
            bool mark = false;
            if (look == Look::Running) {
                // A triangle pointing right: its height shrinks towards the tip.
                const double along = (dx + half) / (2 * half);
                mark = along >= 0 && along <= 1 && std::abs(dy) <= half * (1 - along);
            } else {
                mark = std::abs(dx) <= half * 0.8 && std::abs(dy) <= half * 0.8;
            }
            pixels[static_cast<size_t>(y * size + x)] =
                mark ? kMarkColour : (look == Look::Running ? kRunningColour : kStoppedColour);
        }
    }
    return pixels;
}
