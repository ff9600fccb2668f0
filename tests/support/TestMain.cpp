#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE is initialised once for the whole run, as a host does; the test thread plays the message thread.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
