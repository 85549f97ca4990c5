/*
 * Keeps one interface font for the process, created on first use and scaled from the system's
 * message font. ReplaceUiFont swaps it for another resolution, while UiFont and InterfaceFont read
 * whichever font is current.
 */
#include "Fonts.h"
#include "Native.h"

UINT SystemDpi()
{
    // Read once, so later callers get the same value; 96 stands in when the device reports nothing
    // usable.
    static const UINT dpi = [] {
        const HDC screen = GetDC(nullptr);
        const int perInch = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return perInch > 0 ? static_cast<UINT>(perInch) : 96u;
    }();
    return dpi;
}

namespace {

// The system's message font, which it gives at its own resolution, at `dpi`.
HFONT MessageFontAt(UINT dpi)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // Scales the height by the ratio of the two resolutions: -12 at 96 dpi becomes -18 at 144. The
    // sign survives.
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// Returned by reference so that ReplaceUiFont can assign to the one static handle.
HFONT& CurrentUiFont()
{
    static HFONT font = MessageFontAt(SystemDpi());
    return font;
}

} // namespace

HFONT UiFont() { return CurrentUiFont(); }

HFONT ReplaceUiFont(UINT dpi)
{
    const HFONT old = CurrentUiFont();
    CurrentUiFont() = MessageFontAt(dpi);
    return old;
}

native::FontMetrics native::InterfaceFont()
{
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, UiFont());
    static constexpr wchar_t kSample[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Leaves out the terminating null, so the average below is taken over 52 letters.
    constexpr int kSampleLength = sizeof kSample / sizeof kSample[0] - 1;
    SIZE extent{};
    GetTextExtentPoint32W(dc, kSample, kSampleLength, &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {static_cast<double>(extent.cx) / kSampleLength, static_cast<double>(metrics.tmHeight)};
}
