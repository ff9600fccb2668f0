// Creates, plays and destroys the plug-in as a host does when it adds and removes it:
//   lifecycle_host BUNDLE URI cycles COUNT   COUNT cycles: even ones with one instance alone (so JUCE starts
//                                            and stops with it), odd ones with two whose lives overlap; the
//                                            instances live for ever other lengths, so that their ends meet
//                                            their timers at ever other points.
//   lifecycle_host BUNDLE URI teardown       one instance, played, then destroyed after
//                                            lifecycle_host_teardown_cue(), where a debugger stops the host.
#include "Lv2TestHost.h"
#include "lifecycle/TeardownCue.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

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
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 4 ? argv[3] : "";
    if (!(mode == "teardown" && argc == 4) && !(mode == "cycles" && argc == 5))
    {
        std::fprintf(stderr, "usage: %s BUNDLE URI (cycles COUNT | teardown)\n", argv[0]);
        return 2;
    }

    try
    {
        Lv2TestHost host(argv[1], argv[2]);
        if (mode == "cycles")
            runCycles(host, std::atoi(argv[4]));
        else
            runTeardown(host);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
