#include "PluginProcessor.h"

#include "ParameterValues.h"

#include "PluginEditor.h"

#include <cmath>

namespace
{
constexpr int kTimerPeriodMs = 100;
constexpr std::array<int32_t, 4> kBarCounts{1, 2, 4, 8};

int32_t barCountOf(const juce::AudioProcessorValueTreeState& state)
{
    return kBarCounts[static_cast<size_t>(roundedRawValue(state, "bars", 0, 3, 1))];
}

juce::Identifier lockPropertyFor(const juce::String& id)
{
    return juce::Identifier("lock_" + id);
}
} // namespace

TolvaneAudioProcessor::TolvaneAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "Pelmarch", createParameterLayout())
{
    liveContext = currentContext();
    startTimer(kTimerPeriodMs);
}

TolvaneAudioProcessor::~TolvaneAudioProcessor()
{
    stopTimer();
}

const juce::String TolvaneAudioProcessor::getName() const
{
    return "Tolvane";
}
double TolvaneAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool TolvaneAudioProcessor::acceptsMidi() const
{
    return true;
}
bool TolvaneAudioProcessor::producesMidi() const
{
    return true;
}
bool TolvaneAudioProcessor::isMidiEffect() const
{
    return false;
}
bool TolvaneAudioProcessor::hasEditor() const
{
    return true;
}
int TolvaneAudioProcessor::getNumPrograms()
{
    return 1;
}
int TolvaneAudioProcessor::getCurrentProgram()
{
    return 0;
}
void TolvaneAudioProcessor::setCurrentProgram(int) {}
const juce::String TolvaneAudioProcessor::getProgramName(int)
{
    return {};
}
void TolvaneAudioProcessor::changeProgramName(int, const juce::String&) {}

juce::AudioProcessorEditor* TolvaneAudioProcessor::createEditor()
{
    return new TolvaneAudioProcessorEditor(*this);
}

bool TolvaneAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;
    const auto& mainOutput = layouts.getMainOutputChannelSet();
    return mainOutput == juce::AudioChannelSet::mono() || mainOutput == juce::AudioChannelSet::stereo();
}

TolvaneAudioProcessor::PatternContext TolvaneAudioProcessor::currentContext() const
{
    PatternContext context;
    context.key = roundedRawValue(apvts, "key", 0, 11, 0);
    context.scale = roundedRawValue(apvts, "scale", 0, 8, 1);
    context.octave = roundedRawValue(apvts, "baseOctave", 1, 4, 2);
    context.bars = barCountOf(apvts);
    return context;
}

int32_t TolvaneAudioProcessor::getBarCount() const
{
    return barCountOf(apvts);
}

bool TolvaneAudioProcessor::isParamLocked(const juce::String& id) const
{
    const juce::ScopedLock lock(stateTreeLock);
    return static_cast<bool>(apvts.state.getProperty(lockPropertyFor(id), false));
}

void TolvaneAudioProcessor::setParamLocked(const juce::String& id, bool locked)
{
    const juce::ScopedLock lock(stateTreeLock);
    apvts.state.setProperty(lockPropertyFor(id), locked, nullptr);
}

void TolvaneAudioProcessor::setSeed(uint32_t seed)
{
    currentSeed.exchange(seed);
    const juce::ScopedLock lock(stateTreeLock);
    apvts.state.setProperty("seed", static_cast<juce::int64>(seed), nullptr);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TolvaneAudioProcessor();
}
