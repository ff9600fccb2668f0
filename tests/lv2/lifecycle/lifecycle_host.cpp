// Creates, plays and destroys the plug-in as a host does when it adds and removes it:
//   lifecycle_host BUNDLE URI cycles COUNT   COUNT cycles: even ones with one instance alone (so JUCE starts
//                                            and stops with it), odd ones with two whose lives overlap; the
//                                            instances live for ever other lengths, so that their ends meet
//                                            their timers at ever other points.
//   lifecycle_host BUNDLE URI teardown       one instance, played, then destroyed after
//                                            lifecycle_host_teardown_cue(), where a debugger stops the host.
//   lifecycle_host BUNDLE URI damaged-state  a fresh and a played instance restored from session texts whose
//                                            state text claims a damaged byte count: neither instance may
//                                            change, and the host must live on with its address space bounded
//                                            to well below what such a count claims.
#include "BoundedAddressSpace.h"
#include "Lv2TestHost.h"
#include "lifecycle/TeardownCue.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>

namespace
{
constexpr int kBlocksPerLife = 24;

void pause(int cycle)
{
    std::this_thread::sleep_for(std::chrono::milliseconds((cycle * 13) % 127));
}

void runCycles(Lv2TestHost& host, int count)
{
    for (int cycle = 0; cycle < count; ++cycle)
    {
        Lv2TestHost::Instance first(host);
        first.play(kBlocksPerLife);
        if (cycle % 2 == 1)
        {
            Lv2TestHost::Instance second(host);
            second.play(kBlocksPerLife);
            pause(cycle);
        }
        pause(cycle);
    }
    std::printf("%d create/play/destroy cycles done\n", count);
}

void runTeardown(Lv2TestHost& host)
{
    {
        Lv2TestHost::Instance instance(host);
        instance.play(kBlocksPerLife);
        lifecycle_host_teardown_cue();
    }
    std::printf("instance destroyed\n");
}

// The session text with the byte count at the start of the plug-in's state text (JUCE's "<count>.<data>")
// replaced.
std::string withStateCount(const std::string& turtle, const std::string& count)
{
    const auto property = turtle.find("StateString");
    const auto start = property == std::string::npos ? property : turtle.find('"', property);
    const auto dot = start == std::string::npos ? start : turtle.find('.', start);
    if (dot == std::string::npos)
        throw std::runtime_error("no state text in the saved session:\n" + turtle);
    return turtle.substr(0, start + 1) + count + turtle.substr(dot);
}

bool runDamagedState(Lv2TestHost& host)
{
    Lv2TestHost::Instance played(host);
    played.play(kBlocksPerLife);
    Lv2TestHost::Instance fresh(host);
    const std::string playedState = played.saveState();
    const std::string freshState = fresh.saveState();
    if (playedState == freshState)
        throw std::runtime_error("playing left the plug-in's state as it was");
    const BoundedAddressSpace bound;
    if (!bound.bounded())
        throw std::runtime_error("the address space could not be bounded");

    bool kept = true;
    // Negative, 2^32 - 1, 2^31, just under 2 GB (an int holds it) and none.
    for (const char* count : {"-1", "4294967295", "2147483648", "2000000000", ""})
    {
        const std::string damaged = withStateCount(playedState, count);
        fresh.restoreState(damaged);
        played.restoreState(damaged);
        for (const auto& [instance, expected, name] :
             {std::tuple{&fresh, &freshState, "fresh"}, std::tuple{&played, &playedState, "played"}})
        {
            if (instance->saveState() != *expected)
            {
                std::fprintf(stderr, "count \"%s\" changed the %s instance's state\n", count, name);
                kept = false;
            }
        }
    }
    // A sound text still restores.
    fresh.restoreState(playedState);
    if (fresh.saveState() != playedState)
    {
        std::fprintf(stderr, "the played instance's state did not restore into the fresh one\n");
        kept = false;
    }
    std::printf("damaged state counts %s\n", kept ? "changed nothing" : "changed a state");
    return kept;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 4 ? argv[3] : "";
    if (!((mode == "teardown" || mode == "damaged-state") && argc == 4) && !(mode == "cycles" && argc == 5))
    {
        std::fprintf(stderr, "usage: %s BUNDLE URI (cycles COUNT | teardown | damaged-state)\n", argv[0]);
        return 2;
    }

    try
    {
        Lv2TestHost host(argv[1], argv[2]);
        if (mode == "cycles")
            runCycles(host, std::atoi(argv[4]));
        else if (mode == "teardown")
            runTeardown(host);
        else if (!runDamagedState(host))
            return 1;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
