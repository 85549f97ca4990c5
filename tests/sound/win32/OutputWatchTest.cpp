// The watch on Windows' outputs under Wine: made and ended without a hang,
// in the GUI thread's apartment and in the other one, and told when Wine's
// default output changes.
#include "OutputWatch.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

TEST(OutputWatch, MadeAndEndedAgainAndAgain)
{
    std::atomic<int> told{0};
    for (int i = 0; i < 50; ++i)
        OutputWatch watch([&told] { ++told; });
    // Nothing changed meanwhile; the outputs Wine has are still the same.
    EXPECT_EQ(told.load(), 0);
}

TEST(OutputWatch, LeavesTheApartmentAsItFoundIt)
{
    // The GUI thread joined its apartment before: the watch must not leave it for it.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    { OutputWatch watch([] {}); }
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE) << "still in the apartment";
    CoUninitialize();
    CoUninitialize();
}

TEST(OutputWatch, WorksOnAThreadInTheOtherApartment)
{
    std::thread other([] {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        { OutputWatch watch([] {}); }
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "still in the apartment";
        CoUninitialize();
        CoUninitialize();
    });
    other.join();
}

// Counts the news and lets the test wait for the next.
class Told {
public:
    void operator()()
    {
        const std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    }
    // Wine's watching thread reads the setting's first value after the
    // watch is made, and arms itself again after each pass: a change that
    // falls before is not news to it. So the setting changes again until
    // the news comes; the limit only ends a test that would hang.
    bool PokeUntil(int atLeast, const std::function<void()>& poke)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::unique_lock lock(mutex);
        while (count < atLeast) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            lock.unlock();
            poke();
            lock.lock();
            changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return count >= atLeast; });
        }
        return true;
    }
    int Count()
    {
        const std::lock_guard lock(mutex);
        return count;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

// Wine tells of nothing but a change of the default output in its own
// settings (winecfg writes "DefaultOutput" under the audio driver's key);
// a PulseAudio sink loaded, unloaded or made the default tells nothing.
// Which driver Wine loaded depends on the session, so each gets the value.
class WineDefaultOutput {
public:
    void Set(const wchar_t* endpoint)
    {
        for (const wchar_t* driver : kDrivers) {
            HKEY key = nullptr;
            const std::wstring path = std::wstring(L"Software\\Wine\\Drivers\\") + driver;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
                ERROR_SUCCESS)
                continue;
            RegSetValueExW(key, L"DefaultOutput", 0, REG_SZ, reinterpret_cast<const BYTE*>(endpoint),
                           static_cast<DWORD>((wcslen(endpoint) + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
    }
    ~WineDefaultOutput()
    {
        for (const wchar_t* driver : kDrivers)
            RegDeleteKeyValueW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Wine\\Drivers\\") + driver).c_str(),
                               L"DefaultOutput");
    }

private:
    static constexpr const wchar_t* kDrivers[] = {L"winepulse.drv", L"winealsa.drv", L"wineoss.drv"};
};

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(OutputWatch, ToldWhenTheDefaultOutputChangesAndNotOnceEnded)
{
    if (!UnderWine())
        GTEST_SKIP() << "the default output is Wine's setting here";
    Told kept;
    Told ended;
    OutputWatch watch(std::ref(kept));
    { OutputWatch gone(std::ref(ended)); }
    WineDefaultOutput setting;
    int pokes = 0;
    const auto poke = [&] { setting.Set((L"{0.0.0.00000000}.{tallomir-test-" + std::to_wstring(++pokes) + L"}").c_str()); };
    ASSERT_TRUE(kept.PokeUntil(1, poke)) << "no news of the default output set";
    // Wine tells every watch in one pass, one pass after another: news of a
    // later change shows the first pass reached every watch it was going to.
    ASSERT_TRUE(kept.PokeUntil(kept.Count() + 1, poke)) << "no news of the default output set again";
    EXPECT_EQ(ended.Count(), 0) << "a watch that has ended still tells";
}

}  // namespace

