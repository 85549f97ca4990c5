#include "OutputWatch.h"

#include "ComScope.h"

#include <mmdeviceapi.h>

#include <atomic>
#include <mutex>

namespace {

// Windows calls it on a thread of its own; it only passes the news on.
class Client final : public IMMNotificationClient {
public:
    explicit Client(std::function<void()> onChange) : onChange(std::move(onChange)) {}

    // Once it returns, the owner hears nothing more, also from a call that
    // Windows had begun before the watch was unregistered.
    void Stop()
    {
        const std::lock_guard lock(calling);
        stopped = true;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid != __uuidof(IUnknown) && iid != __uuidof(IMMNotificationClient)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IMMNotificationClient*>(this);
        AddRef();
        return S_OK;
    }

    // A capture device coming or going tells too: one more look at an
    // unchanged list costs less than telling the two apart here.
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return Tell(); }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return Tell(); }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return Tell(); }
    // Windows tells each role apart; the sound mapper follows the console's.
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override
    {
        return flow == eRender && role == eConsole ? Tell() : S_OK;
    }
    // A device renamed shows under its new name; volumes and formats change
    // far more often and change nothing in the list.
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY key) override
    {
        return key.fmtid == kDeviceFriendlyName.fmtid && key.pid == kDeviceFriendlyName.pid ? Tell() : S_OK;
    }

private:
    ~Client() = default;

    HRESULT Tell()
    {
        const std::lock_guard lock(calling);
        if (stopped)
            return S_OK;
        // Nothing may unwind into Windows' thread.
        try {
            onChange();
        } catch (...) {
        }
        return S_OK;
    }

    std::atomic<ULONG> references{1};
    std::mutex calling;
    bool stopped = false;
    const std::function<void()> onChange;
};

}  // namespace

// Made, used and destroyed on one thread, in that thread's apartment.
struct OutputWatch::Impl {
    ~Impl()
    {
        if (!client)
            return;
        if (registered)
            devices->UnregisterEndpointNotificationCallback(client.get());
        client->Stop();
    }

    // Declared first: the apartment is left after everything in it is released.
    ComApartment com;
    ComPtr<IMMDeviceEnumerator> devices;
    ComPtr<Client> client;
    bool registered = false;
};

// Without a watch (no COM, no audio endpoints) the list stays as it was
// built: nothing is lost but the news.
OutputWatch::OutputWatch(std::function<void()> onChange) : impl(std::make_unique<Impl>())
{
    if (!impl->com.Usable())
        return;
    IMMDeviceEnumerator* rawDevices = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&rawDevices))))
        return;
    impl->devices.reset(rawDevices);
    impl->client.reset(new Client(std::move(onChange)));
    impl->registered = SUCCEEDED(impl->devices->RegisterEndpointNotificationCallback(impl->client.get()));
}

OutputWatch::~OutputWatch() = default;
