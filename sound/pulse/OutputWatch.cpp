// Linux: the sound server's sinks through libpulse, on the library's own
// threaded main loop, which this object owns and stops. Each list read goes
// to the sound system, then onChange tells the owner. A server that is away
// is tried again, more and more seldom, so that one that starts later than
// the program (a login's autostart) is found.

#include "OutputWatch.h"

#include "Outputs.h"
#include "SoundSystem.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The window waits this long at most for the first list: a server that has
// not answered by then fills the list once it does.
constexpr std::chrono::milliseconds kFirstListWait{500};
constexpr pa_usec_t kFirstRetryUsec = 1 * PA_USEC_PER_SEC;
constexpr pa_usec_t kLongestRetryUsec = 8 * PA_USEC_PER_SEC;

}  // namespace

struct OutputWatch::Impl {
    explicit Impl(std::function<void()> onChange);
    ~Impl();

    void Connect();
    void Retry();
    void ReadSinks();
    void Settled();

    static void OnState(pa_context* context, void* self);
    static void OnEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self);
    static void OnSink(pa_context* context, const pa_sink_info* info, int eol, void* self);
    static void OnRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv, void* self);

    std::function<void()> onChange;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_time_event* retry = nullptr;
    pa_usec_t retryUsec = kFirstRetryUsec;
    // One list is read at a time; events meanwhile ask for one more read.
    bool readingNow = false;
    bool readAgain = false;
    std::vector<ServerSink> reading;
    std::optional<std::vector<ServerSink>> told;  // the list last handed on

    // The first answer, or the first failure, ends the wait at start.
    std::mutex settledLock;
    std::condition_variable settledSignal;
    bool settled = false;
};

OutputWatch::OutputWatch(std::function<void()> onChange) : impl(std::make_unique<Impl>(std::move(onChange))) {}

OutputWatch::~OutputWatch() = default;

OutputWatch::Impl::Impl(std::function<void()> change) : onChange(std::move(change))
{
    loop = pa_threaded_mainloop_new();
    if (!loop)
        return;
    pa_threaded_mainloop_lock(loop);
    Connect();
    pa_threaded_mainloop_unlock(loop);
    // A loop that did not start is freed as one that did.
    if (pa_threaded_mainloop_start(loop) < 0)
        return;
    std::unique_lock guard(settledLock);
    settledSignal.wait_for(guard, kFirstListWait, [this] { return settled; });
}

OutputWatch::Impl::~Impl()
{
    if (!loop)
        return;
    // Once stopped, the loop's thread has ended: nothing calls back any more.
    pa_threaded_mainloop_stop(loop);
    if (context) {
        // A disconnect tells the state callback, which would try again.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    if (retry)
        pa_threaded_mainloop_get_api(loop)->time_free(retry);
    pa_threaded_mainloop_free(loop);
}

// On the loop's thread, or with its lock held.
void OutputWatch::Impl::Connect()
{
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Tallomir");
    if (!context)
        return Retry();
    pa_context_set_state_callback(context, OnState, this);
    // No server started on the program's behalf: the desktop runs its own.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        Retry();
}

void OutputWatch::Impl::Retry()
{
    Settled();
    readingNow = readAgain = false;
    reading.clear();
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    if (retry)
        return;
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), retryUsec);
    retry = pa_threaded_mainloop_get_api(loop)->time_new(pa_threaded_mainloop_get_api(loop), &when, OnRetry, this);
    retryUsec = std::min(retryUsec * 2, kLongestRetryUsec);
}

void OutputWatch::Impl::OnRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self)
{
    auto* impl = static_cast<Impl*>(self);
    api->time_free(event);
    impl->retry = nullptr;
    impl->Connect();
}

void OutputWatch::Impl::OnState(pa_context* context, void* self)
{
    auto* impl = static_cast<Impl*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        impl->retryUsec = kFirstRetryUsec;
        pa_context_set_subscribe_callback(context, OnEvent, impl);
        if (pa_operation* op = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr))
            pa_operation_unref(op);
        impl->ReadSinks();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The list stays as it was: while the server is away nothing plays,
        // and its sinks are read again once it is back.
        impl->Retry();
        break;
    default:
        break;
    }
}

void OutputWatch::Impl::OnEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* self)
{
    // A new sink, one removed, or one changed: a tunnel names itself after
    // the far server once it reaches it.
    static_cast<Impl*>(self)->ReadSinks();
}

void OutputWatch::Impl::ReadSinks()
{
    if (readingNow) {
        readAgain = true;
        return;
    }
    if (pa_operation* op = pa_context_get_sink_info_list(context, OnSink, this)) {
        readingNow = true;
        pa_operation_unref(op);
    }
}

void OutputWatch::Impl::OnSink(pa_context*, const pa_sink_info* info, int eol, void* self)
{
    auto* impl = static_cast<Impl*>(self);
    if (eol == 0) {
        if (info && info->name)
            impl->reading.push_back({info->name, info->description ? info->description : "",
                                     static_cast<int>(info->channel_map.channels)});
        return;
    }
    // The end of the list, or a failed read (eol < 0), which the next event reads again.
    // A volume or a state changes a sink too: only another list is told.
    if (eol > 0 && (!impl->told || impl->reading != *impl->told)) {
        SoundSystem::Get().SetServerSinks(impl->reading);
        impl->told = impl->reading;
        if (impl->onChange)
            impl->onChange();
    }
    if (eol > 0)
        impl->Settled();
    impl->reading.clear();
    impl->readingNow = false;
    if (std::exchange(impl->readAgain, false))
        impl->ReadSinks();
}

void OutputWatch::Impl::Settled()
{
    {
        const std::lock_guard guard(settledLock);
        settled = true;
    }
    settledSignal.notify_all();
}
