/*
 * Presents the log window to screen readers through Active Accessibility. Answer handles the
 * window's WM_GETOBJECT by creating one AccessibleLog on the first suitable request and handing it
 * out through COM; Changed announces new text, which clients then fetch through get_accValue.
 * Clients may keep their references after the window has gone, so the object is disconnected first
 * and freed by its last Release. From then on its window and the system's object are null, and
 * calls that need them report a disconnected object.
 */
#include "LogViewAccessible.h"

#include <ole2.h>
#include <oleacc.h>

#include <string>

namespace {

// Declared here rather than taken from the import libraries: the program
// loads oleacc and oleaut32 only once a screen reader asks, so a start-up
// without one pays nothing for them.
constexpr GUID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID kIDispatch = {0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Entry points found at run time. A pointer stays null if its library or function is missing, so
// Loaded must hold before any is called.
struct Oleacc {
    LRESULT(WINAPI* lresultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
    HRESULT(WINAPI* createStdAccessibleObject)(HWND, LONG, REFIID, void**) = nullptr;
    BSTR(WINAPI* sysAllocStringLen)(const OLECHAR*, UINT) = nullptr;
    bool Loaded() const { return lresultFromObject && createStdAccessibleObject && sysAllocStringLen; }
};

template <class Function>
void Load(HMODULE module, const char* name, Function& function)
{
    // Through void*: GCC warns on a cast between two function types.
    function = module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

const Oleacc& Libraries()
{
    // Loading is tried once, and the result is kept even if it failed. The libraries are not
    // freed, because the pointers lead into them.
    static const Oleacc libraries = [] {
        Oleacc l;
        const HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
        const HMODULE oleaut = LoadLibraryW(L"oleaut32.dll");
        Load(oleacc, "LresultFromObject", l.lresultFromObject);
        Load(oleacc, "CreateStdAccessibleObject", l.createStdAccessibleObject);
        Load(oleaut, "SysAllocStringLen", l.sysAllocStringLen);
        return l;
    }();
    return libraries;
}

// The log has no children, so the one valid child id is the object itself.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

} // namespace

// The log as a read-only text without children. What only the window system
// knows (where it is, its parent, what lies under a point) comes from the
// system's own object for the window.
class AccessibleLog final : public IAccessible {
public:
    explicit AccessibleLog(HWND window) : window(window)
    {
        // Calls through the loaded pointer without a check; Answer tests Loaded() before it
        // constructs an object. On failure standard stays null and the methods that forward to it
        // return Gone().
        if (Libraries().createStdAccessibleObject(window, OBJID_CLIENT, kIAccessible,
                                                  reinterpret_cast<void**>(&standard)) != S_OK)
            standard = nullptr;
    }
    AccessibleLog(const AccessibleLog&) = delete;
    AccessibleLog& operator=(const AccessibleLog&) = delete;

    // Cuts the object off from its window while clients may still hold it. It can run twice, from
    // the owner and again from the destructor, and the second run finds nothing to release.
    void Disconnect()
    {
        window = nullptr;
        if (standard)
            standard->Release();
        standard = nullptr;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        if (!out)
            return E_POINTER;
        // The three interfaces share one pointer, as IAccessible derives from IDispatch and that
        // from IUnknown. The reference added here belongs to the caller.
        if (IsEqualGUID(id, kIAccessible) || IsEqualGUID(id, kIDispatch) || IsEqualGUID(id, kIUnknown)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Kept in a local because the member no longer exists once the object deletes itself.
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    // IDispatch: clients of Active Accessibility call the interface itself.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // What the log is.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        return Text(child, name, [] { return std::wstring(L"Log"); });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        // The whole log, lines ending in CR LF, as the window gives its text.
        return Text(child, value, [this] {
            // WM_GETTEXT's size includes the terminating null, hence one more than the length: 4
            // characters need room for 5. Text has already checked that window is not null.
            std::wstring text(static_cast<size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
            // Trims the string to the count actually copied, which drops the null.
            text.resize(static_cast<size_t>(
                SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
            return text;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return Number(child, role, ROLE_SYSTEM_TEXT);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (!state)
            return E_POINTER;
        VARIANT standardState{};
        // The system's object supplies the state that changes, such as focus, and the read-only
        // bit is added to it. If it is absent or fails, the answer is Gone().
        if (standard && standard->get_accState(child, &standardState) == S_OK && standardState.vt == VT_I4) {
            const LONG readOnly = IsSelf(child) ? STATE_SYSTEM_READONLY : 0;
            return Number(child, state, standardState.lVal | readOnly);
        }
        return Gone();
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override
    {
        if (topic)
            *topic = 0;
        return Nothing(file);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }  // read-only

    // Where it is and what is around it: the system's object knows.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        // standard is null once disconnected, so this and the other forwarding methods test it
        // before the call.
        return standard ? standard->get_accParent(parent) : Gone();
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        // A count of zero is a valid answer while the window lives; afterwards the same zero comes
        // with an error.
        return window ? S_OK : Gone();
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override
    {
        if (child)
            *child = nullptr;
        return window ? E_INVALIDARG : Gone();
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override
    {
        return standard ? standard->get_accKeyboardShortcut(child, text) : Gone();
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        return standard ? standard->get_accFocus(focus) : Gone();
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        return standard ? standard->get_accSelection(selection) : Gone();
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return standard ? standard->accSelect(flags, child) : Gone();
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        return standard ? standard->accLocation(left, top, width, height, child) : Gone();
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return standard ? standard->accNavigate(direction, start, end) : Gone();
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        return standard ? standard->accHitTest(x, y, child) : Gone();
    }

private:
    // Private, so the object cannot be deleted from outside or placed on the stack: Release is the
    // way it ends.
    ~AccessibleLog() { Disconnect(); }

    static HRESULT Gone() { return RPC_E_DISCONNECTED; }

    // Shared by the text properties. The checks run before make, so the callback can rely on a
    // live window, and the output is already null if one of them fails.
    template <class MakeText>
    HRESULT Text(const VARIANT& child, BSTR* out, MakeText make) const
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!window)
            return Gone();
        if (!IsSelf(child))
            return E_INVALIDARG;
        const std::wstring text = make();
        *out = Libraries().sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Number(const VARIANT& child, VARIANT* out, LONG value) const
    {
        if (!out)
            return E_POINTER;
        // Set before the checks, so a failed call leaves an empty variant rather than an old
        // value.
        out->vt = VT_EMPTY;
        if (!window)
            return Gone();
        if (!IsSelf(child))
            return E_INVALIDARG;
        out->vt = VT_I4;
        out->lVal = value;
        return S_OK;
    }
    HRESULT Nothing(BSTR* text) const
    {
        if (!text)
            return E_POINTER;
        *text = nullptr;
        // S_FALSE with a null string tells the client that the property exists but has no value
        // here.
        return window ? S_FALSE : Gone();
    }

    HWND window;
    IAccessible* standard = nullptr;
    // Starts at 1 for the creator; LogViewAccessible gives that reference up in its destructor.
    ULONG references = 1;
};

LogViewAccessible::~LogViewAccessible()
{
    if (object) {
        // The order matters: first the object forgets the window, then remote clients are cut off,
        // then our own reference goes. COM is closed last, since the earlier steps still use it.
        object->Disconnect();
        // Proxies held in other processes let go of it now, not when they next call.
        CoDisconnectObject(object, 0);
        object->Release();
    }
    if (comStarted)
        CoUninitialize();
}

LRESULT LogViewAccessible::Answer(WPARAM wParam, LPARAM lParam)
{
    // The object id is a negative 32-bit number, so the cast compares the low half however lParam
    // was widened. Requests for other parts, or without the libraries, get the system's standard
    // answer.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT || !Libraries().Loaded())
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    if (!object) {
        // The object is handed over through COM, which this thread may not have started.
        const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Success includes S_FALSE, for COM already started on this thread, which must be balanced
        // as well. A failed start must not be, so the result is remembered for the destructor.
        comStarted = SUCCEEDED(started);
        object = new AccessibleLog(window);
    }
    // The value encodes a reference for the client and has to be returned as the message's result.
    // Our own reference stays, so later requests reuse the same object.
    return Libraries().lresultFromObject(kIAccessible, wParam, object);
}

void LogViewAccessible::Changed() const
{
    // Carries no text: it names the window and object, and an interested client asks for the value
    // itself.
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}
