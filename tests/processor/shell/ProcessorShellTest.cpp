/*
 * Checks the fresh processor as a host and the fixture see it. It covers the parameter list and
 * its order, the choice lists and float ranges, and the pattern context derived from raw parameter
 * values. It also covers the lock and seed properties kept on the state tree, the supported bus
 * layouts and the host-facing constants. Each test uses the fixture's processor and its
 * setParameter helper.
 */
#include "ProcessorFixture.h"

namespace
{
// One expected parameter. The default is in plain units, so choice parameters give an index (bars
// 1.0 is "2 Bars").
struct ParameterRow
{
    const char* id;
    const char* name;
    float defaultRaw;
};

// Row i is checked against getParameters()[i], so a parameter added to the processor needs its row
// at the same index here.
const ParameterRow kParameterTable[] = {
    {"key", "Key", 0.0f},
    {"scale", "Scale", 1.0f},
    {"genre", "Genre", 0.0f},
    {"bars", "Bars", 1.0f},
    {"baseOctave", "Base Octave", 2.0f},
    {"density", "Density", 0.5f},
    {"swing", "Swing", 0.1f},
    {"velocityRange", "Velocity Range", 0.4f},
    {"noteLength", "Note Length", 0.5f},
    {"octaveSpread", "Octave Spread", 0.3f},
    {"restProb", "Rest Probability", 0.15f},
    {"slideProb", "Slide Probability", 0.1f},
    {"syncopation", "Syncopation", 0.3f},
    {"randomness", "Randomness", 0.4f},
};
} // namespace

TEST_F(ProcessorTest, FreshProcessorHasTheParameterTableInOrder)
{
    const auto& parameters = processor->getParameters();
    ASSERT_EQ(parameters.size(), 14);
    for (int i = 0; i < parameters.size(); ++i)
    {
        const ParameterRow& row = kParameterTable[i];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(parameter, nullptr) << row.id;
        EXPECT_EQ(parameter->getParameterID(), row.id);
        // getName(100) allows up to 100 characters, which is enough for every name in the table to
        // come back whole.
        EXPECT_EQ(parameter->getName(100), row.name);
        EXPECT_EQ(parameter->getVersionHint(), 1) << row.id;
        EXPECT_TRUE(parameter->isAutomatable()) << row.id;
        // getDefaultValue is normalised to 0..1, so convertFrom0to1 maps it back to plain units
        // before comparing with defaultRaw.
        EXPECT_FLOAT_EQ(parameter->convertFrom0to1(parameter->getDefaultValue()), row.defaultRaw) << row.id;
        // The raw atomic holds the plain value, so a fresh processor must already sit at each
        // default before anything is set.
        EXPECT_FLOAT_EQ(processor->apvts.getRawParameterValue(row.id)->load(), row.defaultRaw) << row.id;
    }
}

TEST_F(ProcessorTest, ChoiceListsAndFloatRanges)
{
    auto* scale = dynamic_cast<juce::AudioParameterChoice*>(processor->apvts.getParameter("scale"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->choices[8], "Minor Pentatonic");
    auto* genre = dynamic_cast<juce::AudioParameterChoice*>(processor->apvts.getParameter("genre"));
    ASSERT_NE(genre, nullptr);
    EXPECT_EQ(genre->choices[6], "UK Garage / 2-Step");
    auto* bars = dynamic_cast<juce::AudioParameterChoice*>(processor->apvts.getParameter("bars"));
    ASSERT_NE(bars, nullptr);
    // Choice index n stands for 1 << n bars, so raw 3 gives 8 bars, as
    // ContextFollowsAndClampsParameters expects.
    EXPECT_EQ(bars->choices.joinIntoString("|"), "1 Bar|2 Bars|4 Bars|8 Bars");
    auto* density = dynamic_cast<juce::AudioParameterFloat*>(processor->apvts.getParameter("density"));
    ASSERT_NE(density, nullptr);
    EXPECT_FLOAT_EQ(density->range.interval, 0.01f);
    EXPECT_FLOAT_EQ(density->range.skew, 1.0f);
    EXPECT_FALSE(density->range.symmetricSkew);
}

TEST_F(ProcessorTest, FreshStateHasNoPatternSeedOrLocks)
{
    // The fields follow the cases below: {key, scale, bars, baseOctave}. The defaults key 0, scale
    // 1, bars index 1 and octave 2 give {0, 1, 2, 2}.
    EXPECT_EQ(processor->currentContext(), (TolvaneAudioProcessor::PatternContext{0, 1, 2, 2}));
    EXPECT_EQ(processor->liveContext, (TolvaneAudioProcessor::PatternContext{0, 1, 2, 2}));
    EXPECT_EQ(processor->getBarCount(), 2);
    EXPECT_TRUE(processor->livePattern.empty());
    EXPECT_EQ(processor->currentSeed.load(), 0u);
    // Pelmarch is the root type that the state blob tests restore into.
    EXPECT_EQ(processor->apvts.state.getType().toString(), "Pelmarch");
    // Only setSeed and setParamLocked add these properties, so a fresh tree must carry none of
    // them.
    for (int i = 0; i < processor->apvts.state.getNumProperties(); ++i)
    {
        const juce::String name = processor->apvts.state.getPropertyName(i).toString();
        EXPECT_FALSE(name == "seed" || name.startsWith("lock_")) << name;
    }
}

TEST_F(ProcessorTest, ContextFollowsAndClampsParameters)
{
    struct Case
    {
        const char* id;
        float raw;
        TolvaneAudioProcessor::PatternContext expected;
    };
    // Bars is mapped from its index (0 to 1, 2 to 4, 3 to 8), and the other fields take the raw
    // value directly.
    const Case cases[] = {
        {"bars", 3.0f, {0, 1, 8, 2}},       {"bars", 0.0f, {0, 1, 1, 2}},  {"bars", 2.0f, {0, 1, 4, 2}},
        {"key", 11.0f, {11, 1, 2, 2}},      {"scale", 8.0f, {0, 8, 2, 2}}, {"baseOctave", 4.0f, {0, 1, 2, 4}},
        {"baseOctave", 1.0f, {0, 1, 2, 1}},
    };
    for (const Case& c : cases)
    {
        // A new processor for each case means only the one parameter differs from the defaults.
        processor = std::make_unique<TolvaneAudioProcessor>();
        setParameter(c.id, c.raw);
        EXPECT_EQ(processor->currentContext(), c.expected) << c.id << " = " << c.raw;
        EXPECT_EQ(processor->getBarCount(), c.expected.bars) << c.id << " = " << c.raw;
    }
}

TEST_F(ProcessorTest, ContextFallsBackOnNonFiniteRawValues)
{
    // These values are written straight to the raw atomics, past the parameters' own range checks.
    // Per the expected context, NaN key gives 0, infinite bars gives the default 2, octave 99 is
    // clamped to 4 and scale -3 to 0.
    processor->apvts.getRawParameterValue("key")->store(std::numeric_limits<float>::quiet_NaN());
    processor->apvts.getRawParameterValue("bars")->store(std::numeric_limits<float>::infinity());
    processor->apvts.getRawParameterValue("baseOctave")->store(99.0f);
    processor->apvts.getRawParameterValue("scale")->store(-3.0f);
    EXPECT_EQ(processor->currentContext(), (TolvaneAudioProcessor::PatternContext{0, 0, 2, 4}));
}

TEST_F(ProcessorTest, ParameterLocksAreStateProperties)
{
    EXPECT_FALSE(processor->isParamLocked("density"));
    processor->setParamLocked("density", true);
    EXPECT_TRUE(processor->isParamLocked("density"));
    EXPECT_FALSE(processor->isParamLocked("swing"));
    processor->setParamLocked("density", false);
    EXPECT_FALSE(processor->isParamLocked("density"));
    // Unlocking leaves the lock_density property in place, holding false, rather than removing it.
    EXPECT_TRUE(processor->apvts.state.hasProperty("lock_density"));
}

TEST_F(ProcessorTest, SeedIsStoredUnsigned)
{
    // This is the largest uint32. It does not fit a signed 32-bit int, so the state tree must hold
    // it as int64 to read it back without wrapping.
    processor->setSeed(4294967295u);
    EXPECT_EQ(processor->currentSeed.load(), 4294967295u);
    const juce::var stored = processor->apvts.state.getProperty("seed");
    EXPECT_TRUE(stored.isInt64());
    EXPECT_EQ(static_cast<juce::int64>(stored), 4294967295LL);
    processor->setSeed(0);
    EXPECT_EQ(static_cast<juce::int64>(processor->apvts.state.getProperty("seed")), 0);
}

TEST_F(ProcessorTest, BusLayouts)
{
    const auto layoutWith = [](const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(output);
        return layout;
    };
    EXPECT_TRUE(processor->checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::mono())));
    EXPECT_TRUE(processor->checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::stereo())));
    EXPECT_FALSE(processor->checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::create5point1())));
    // An empty layout, with no output bus, is refused.
    EXPECT_FALSE(processor->checkBusesLayoutSupported(juce::AudioProcessor::BusesLayout{}));

    EXPECT_EQ(processor->getBusCount(true), 0);
    ASSERT_EQ(processor->getBusCount(false), 1);
    EXPECT_EQ(processor->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor->getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

TEST_F(ProcessorTest, HostFacingConstants)
{
    EXPECT_EQ(processor->getName(), "Tolvane");
    EXPECT_EQ(processor->getNumPrograms(), 1);
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    EXPECT_TRUE(processor->getProgramName(0).isEmpty());
    EXPECT_TRUE(processor->acceptsMidi());
    EXPECT_TRUE(processor->producesMidi());
    // The processor takes and makes MIDI but is not a MIDI effect: it keeps its stereo audio
    // output bus.
    EXPECT_FALSE(processor->isMidiEffect());
    EXPECT_TRUE(processor->hasEditor());
    EXPECT_EQ(processor->getTailLengthSeconds(), 0.0);
}
