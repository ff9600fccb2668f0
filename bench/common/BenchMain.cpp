#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// JUCE is initialised once for the whole run, as a host does, and shut down before main returns: shut down
// from a static's destructor, it would reach JUCE's own statics after they were destroyed.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
