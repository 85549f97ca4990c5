#include "InstanceChannel.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace {

constexpr wchar_t kPlayerClass[] = L"TallomirPlayerChannel";
constexpr wchar_t kAskerClass[] = L"TallomirPlayerAsker";
// What a WM_COPYDATA carries: a request to the player, or its answer back.
constexpr ULONG_PTR kRequestTag = 0x544C5251;
constexpr ULONG_PTR kAnswerTag = 0x544C4141;
// The player's window comes soon after its name. A player answers at once,
// a box standing or not: the asker waits the channel's time for the request
// to be taken and again for the answer, and calls a player that takes longer
// frozen. The answer goes to an asker that is waiting for it.
constexpr ULONGLONG kFindWindowMs = 10000;
constexpr ULONGLONG kAnswerMs = InstanceChannel::kAnswerTimeoutMs / 2;
constexpr UINT kRequestMs = InstanceChannel::kAnswerTimeoutMs / 2;
constexpr UINT kAnswerSendMs = 10000;

// Hex digits only: the same in any code page.
std::wstring NameFor(const std::string& key) { return L"Tallomir-" + std::wstring(key.begin(), key.end()); }

// The mutex is per logon session ("Local\"), as the message-only windows are.
std::wstring MutexFor(const std::string& key) { return L"Local\\" + NameFor(key); }

const wchar_t* RegisterClassOnce(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    return name;
}

bool Send(HWND to, HWND from, ULONG_PTR tag, const std::string& text, UINT flags, UINT timeoutMs)
{
    COPYDATASTRUCT data{tag, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&data),
                               flags, timeoutMs, &result) != 0 &&
           result == TRUE;
}

std::string Received(LPARAM lParam, ULONG_PTR tag, bool& ok)
{
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    ok = data && data->dwData == tag;
    return ok ? std::string(static_cast<const char*>(data->lpData), data->cbData) : std::string();
}

} // namespace

// The player's side: its named mutex makes it the only one, and its
// message-only window, named for the folder, takes later starts' requests.
// Everything runs on the GUI thread; each request is carried out from the
// event loop and answered to the asker's own window.
struct InstanceChannel::Endpoint {
    HANDLE mutex = nullptr;
    HWND window = nullptr;
    // Gone with the endpoint: a request posted before is dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::vector<std::pair<HWND, std::string>> waiting;
    Handler handler;
    Post post;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<Endpoint*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self || message != WM_COPYDATA)
            return DefWindowProcW(window, message, wParam, lParam);
        bool ok = false;
        std::string request = Received(lParam, kRequestTag, ok);
        if (!ok)
            return FALSE;
        const HWND asker = reinterpret_cast<HWND>(wParam);
        if (self->post)
            self->Deliver(asker, std::move(request));
        else
            self->waiting.emplace_back(asker, std::move(request));
        return TRUE;
    }

    void Deliver(HWND asker, std::string text)
    {
        post([this, asker, text = std::move(text), alive = std::weak_ptr<bool>(alive)] {
            if (alive.expired())
                return;
            const std::optional<Request> request = DecodeRequest(text);
            Reply reply = [asker, from = window](const Answer& answer) {
                Send(asker, from, kAnswerTag, EncodeAnswer(answer), SMTO_ABORTIFHUNG, kAnswerSendMs);
            };
            if (request)
                handler(*request, std::move(reply));
            else
                reply(Answer{2, "the player did not understand the request\n"});
        });
    }
};

InstanceChannel::InstanceChannel(const std::string& key)
{
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexFor(key).c_str());
    if (!mutex)
        return;
    // Whoever holds the mutex is the player; one that died has left it abandoned, and free.
    const DWORD wait = WaitForSingleObject(mutex, 0);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        CloseHandle(mutex);
        claim = Claim::Taken;
        return;
    }
    auto self = std::make_unique<Endpoint>();
    self->mutex = mutex;
    self->window = CreateWindowExW(0, RegisterClassOnce(kPlayerClass, Endpoint::Procedure), NameFor(key).c_str(), 0,
                                   0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!self->window) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return;
    }
    SetWindowLongPtrW(self->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
    claim = Claim::Player;
    endpoint = std::move(self);
}

InstanceChannel::~InstanceChannel()
{
    if (!endpoint)
        return;
    SetWindowLongPtrW(endpoint->window, GWLP_USERDATA, 0);
    DestroyWindow(endpoint->window);
    ReleaseMutex(endpoint->mutex);
    CloseHandle(endpoint->mutex);
}

void InstanceChannel::Serve(Handler handler, Post post)
{
    if (!endpoint)
        return;
    endpoint->handler = std::move(handler);
    endpoint->post = std::move(post);
    std::vector<std::pair<HWND, std::string>> waiting;
    waiting.swap(endpoint->waiting);
    for (auto& [asker, text] : waiting)
        endpoint->Deliver(asker, std::move(text));
}

namespace {

// The asker's window: it keeps the answer that comes back.
struct Asker {
    std::optional<std::string> answer;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<Asker*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self || message != WM_COPYDATA)
            return DefWindowProcW(window, message, wParam, lParam);
        bool ok = false;
        std::string text = Received(lParam, kAnswerTag, ok);
        if (ok)
            self->answer = std::move(text);
        return ok ? TRUE : FALSE;
    }
};

} // namespace

std::optional<Answer> InstanceChannel::HandOver(const std::string& key, const Request& request, Silence& silence)
{
    silence = Silence::NoPlayer;
    // No mutex of that name: no player, nothing to wait for.
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, MutexFor(key).c_str());
    if (!mutex)
        return std::nullopt;
    CloseHandle(mutex);
    const std::wstring name = NameFor(key);
    HWND player = nullptr;
    for (const ULONGLONG until = GetTickCount64() + kFindWindowMs; !player && GetTickCount64() < until;) {
        player = FindWindowExW(HWND_MESSAGE, nullptr, kPlayerClass, name.c_str());
        if (!player)
            Sleep(50);
    }
    if (!player)
        return std::nullopt;

    Asker asker;
    const HWND window = CreateWindowExW(0, RegisterClassOnce(kAskerClass, Asker::Procedure), L"", 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return std::nullopt;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&asker));
    if (Send(player, window, kRequestTag, EncodeRequest(request), SMTO_NORMAL, kRequestMs)) {
        // The answer comes as a sent message, handled while this thread looks for messages.
        const ULONGLONG until = GetTickCount64() + kAnswerMs;
        while (!asker.answer && IsWindow(player) && GetTickCount64() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    // No answer from a player that is still there: it did not answer (it
    // may show a box nobody closes), and the request is not sent again.
    silence = IsWindow(player) ? Silence::NoAnswer : Silence::NoPlayer;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    return asker.answer ? DecodeAnswer(*asker.answer) : std::nullopt;
}
