// The log as a Windows screen reader reads it: Active Accessibility's object
// for the log's window, asked for as a client asks (AccessibleObjectFromWindow),
// its role, name, state and text, the event a listener hears when a line is
// added, and an object that outlives the window.

#include "Controls.h"
#include "Win32.h"

#include <ole2.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

constexpr GUID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

VARIANT Self()
{
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

std::optional<std::wstring> Read(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), IAccessible& object)
{
    BSTR text = nullptr;
    if ((object.*get)(Self(), &text) != S_OK)
        return std::nullopt;
    std::wstring value(text ? text : L"", text ? SysStringLen(text) : 0);
    SysFreeString(text);
    return value;
}

LONG Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible& object)
{
    VARIANT value{};
    EXPECT_EQ((object.*get)(Self(), &value), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    return value.lVal;
}

// Value changes heard by a listener that takes its events out of context,
// as screen readers do: they arrive through this thread's message queue.
HWND heardWindow = nullptr;
int heardChanges = 0;

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (event == EVENT_OBJECT_VALUECHANGE && window == heardWindow && object == OBJID_CLIENT &&
        child == CHILDID_SELF)
        ++heardChanges;
}

bool PumpUntilHeard(int changes)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG message;
    while (heardChanges < changes && std::chrono::steady_clock::now() < deadline) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return heardChanges >= changes;
}

TEST(Win32LogAccessible, AScreenReaderReadsTheLogAndHearsANewLine)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IAccessible* object = nullptr;
    {
        LineEdit log;
        log.Insert(log.GetLength(), "RandomNewVoiceWait=6000_msec\n");
        const HWND window = Hwnd(log);
        ASSERT_EQ(AccessibleObjectFromWindow(window, OBJID_CLIENT, kIAccessible, reinterpret_cast<void**>(&object)),
                  S_OK);
        ASSERT_NE(object, nullptr);

        EXPECT_EQ(Number(&IAccessible::get_accRole, *object), ROLE_SYSTEM_TEXT);
        EXPECT_TRUE(Number(&IAccessible::get_accState, *object) & STATE_SYSTEM_READONLY);
        EXPECT_EQ(Read(&IAccessible::get_accName, *object), L"Log");
        EXPECT_EQ(Read(&IAccessible::get_accValue, *object), L"RandomNewVoiceWait=6000_msec\r\n");
        long children = -1;
        EXPECT_EQ(object->get_accChildCount(&children), S_OK);
        EXPECT_EQ(children, 0);

        heardWindow = window;
        const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, Heard,
                                                   GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook, nullptr);
        log.Insert(log.GetLength(), "Started playing file: \xC5\xBE-glas.wav\n");
        EXPECT_TRUE(PumpUntilHeard(1)) << "no value change for the new line";
        UnhookWinEvent(hook);
        EXPECT_EQ(Read(&IAccessible::get_accValue, *object),
                  L"RandomNewVoiceWait=6000_msec\r\nStarted playing file: \u017E-glas.wav\r\n");
    }
    // The window is gone; a reader that still holds the object is told so.
    BSTR value = nullptr;
    EXPECT_TRUE(FAILED(object->get_accValue(Self(), &value)));
    EXPECT_EQ(value, nullptr);
    object->Release();
    CoUninitialize();
}

} // namespace
