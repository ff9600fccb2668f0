// A crash of Ardour's own, injected into Ardour's Lua session for the test of the crash judgement. Preloaded
// (LD_PRELOAD), this library takes the place of ARDOUR::Session::save_state for every caller that reaches it
// through the dynamic linker, as all of libardour's own do. With TOLVANE_CRASH_AT_SAVE_STATE="KIND:NTH:FILE",
// the process's NTH save, while FILE holds a count above zero, counts it down and crashes the host: KIND
// "heap" corrupts the heap as a buffer underflow does, so that glibc aborts in its allocator; "segv" raises
// SIGSEGV. Every other save is Ardour's own. (A new session saves once as it loads; the case's script saves
// next, with the plug-in in place.)
//
// The case models a crash with the plug-in idle: the save first waits until every other thread of the process
// sleeps, so that the crash does not land while the plug-in's message thread runs a timer callback.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

namespace ARDOUR
{
// Only the member this library replaces: its signature gives the symbol Ardour 7's libardour exports.
class __attribute__((visibility("default"))) Session
{
  public:
    int save_state(std::string snapshotName, bool pending, bool switchToSnapshot, bool templateOnly,
                   bool forArchive, bool onlyUsedAssets);
};
} // namespace ARDOUR

namespace
{
constexpr const char* kSaveStateSymbol =
    "_ZN6ARDOUR7Session10save_stateENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEbbbbb";
constexpr auto kLongestWaitForSleep = std::chrono::seconds(5);

// Takes one crash from the count in the file; false when none is left.
bool takeCrash(const std::string& countFile)
{
    long left = 0;
    if (!(std::ifstream(countFile) >> left) || left <= 0)
        return false;
    std::ofstream(countFile) << left - 1 << '\n';
    return true;
}

bool otherThreadsSleep()
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return false;
    const std::string self = std::to_string(gettid());
    bool allAsleep = true;
    while (const dirent* task = readdir(tasks))
    {
        const std::string tid = task->d_name;
        if (tid == "." || tid == ".." || tid == self)
            continue;
        std::string stat;
        std::getline(std::ifstream("/proc/self/task/" + tid + "/stat"), stat);
        // The state follows the thread's name, which is in parentheses and may hold any character.
        const auto nameEnd = stat.rfind(')');
        if (nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] != 'S')
            allAsleep = false;
    }
    closedir(tasks);
    return allAsleep;
}

void waitUntilOtherThreadsSleep()
{
    const auto deadline = std::chrono::steady_clock::now() + kLongestWaitForSleep;
    while (!otherThreadsSleep() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// A write just before a heap block, as a buffer underflow makes, overwrites the size glibc keeps there:
// freeing the block, glibc finds the size impossible and aborts.
[[noreturn]] void corruptHeap()
{
    void* block = std::malloc(24);
    const auto sizeField = reinterpret_cast<std::uintptr_t>(block) - sizeof(std::size_t);
    *reinterpret_cast<volatile std::size_t*>(sizeField) = 1;
    std::free(block);
    std::abort();
}

void crashIfAsked()
{
    static std::atomic<long> saves{0};
    const long save = ++saves;
    const char* setting = std::getenv("TOLVANE_CRASH_AT_SAVE_STATE");
    const std::string request = setting != nullptr ? setting : "";
    const auto first = request.find(':');
    const auto second = first == std::string::npos ? first : request.find(':', first + 1);
    if (second == std::string::npos || std::atol(request.c_str() + first + 1) != save ||
        !takeCrash(request.substr(second + 1)))
        return;
    const std::string kind = request.substr(0, first);
    if (kind != "heap" && kind != "segv")
    {
        std::fprintf(stderr, "TOLVANE_CRASH_AT_SAVE_STATE: no crash of kind \"%s\"\n", kind.c_str());
        std::_Exit(3);
    }
    waitUntilOtherThreadsSleep();
    if (kind == "heap")
        corruptHeap();
    std::raise(SIGSEGV);
}
} // namespace

int ARDOUR::Session::save_state(std::string snapshotName, bool pending, bool switchToSnapshot,
                                bool templateOnly, bool forArchive, bool onlyUsedAssets)
{
    crashIfAsked();
    using SaveState = int (*)(Session*, std::string, bool, bool, bool, bool, bool);
    static const auto ardours = reinterpret_cast<SaveState>(dlsym(RTLD_NEXT, kSaveStateSymbol));
    if (ardours == nullptr)
        std::abort();
    return ardours(this, std::move(snapshotName), pending, switchToSnapshot, templateOnly, forArchive,
                   onlyUsedAssets);
}
