/*
 * Sets up the processor with a stereo output bus, the parameter tree and a 100 ms timer that is
 * stopped on destruction. The accessors read the context through ContextParameters. Per-ID lock
 * flags and the seed are kept as state-tree properties under stateTreeLock. The per-bar lock
 * atomics are packed into a bit mask and unpacked from it.
 */
#include "PluginProcessor.h"

#include "ParameterValues.h"
#include "StateKeys.h"

#include "PluginEditor.h"

#include <cmath>

namespace
{
constexpr int kTimerPeriodMs = 100;

juce::Identifier lockPropertyFor(const juce::String& id)
{
    return juce::Identifier(StateKeys::kLockPrefix + id);
}
} // namespace

TolvaneAudioProcessor::TolvaneAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "Pelmarch", createParameterLayout())
{
    // The empty store is stamped with the context the parameters ask for, and the timer starts
    // only after that.
    liveContext = currentContext();
    startTimer(kTimerPeriodMs);
}

TolvaneAudioProcessor::~TolvaneAudioProcessor()
{
    // Stopped first, so no timer callback runs while members are being destroyed.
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
    // Output-only: a layout with no output bus is refused, as is any main output other than mono
    // or stereo.
    if (layouts.outputBuses.isEmpty())
        return false;
    const auto& mainOutput = layouts.getMainOutputChannelSet();
    return mainOutput == juce::AudioChannelSet::mono() || mainOutput == juce::AudioChannelSet::stereo();
}

TolvaneAudioProcessor::PatternContext TolvaneAudioProcessor::currentContext() const
{
    return contextParameters.read();
}

int32_t TolvaneAudioProcessor::getBarCount() const
{
    return contextParameters.read().bars;
}

bool TolvaneAudioProcessor::isParamLocked(const juce::String& id) const
{
    const juce::ScopedLock lock(stateTreeLock);
    // A missing property reads as unlocked.
    return static_cast<bool>(apvts.state.getProperty(lockPropertyFor(id), false));
}

void TolvaneAudioProcessor::setParamLocked(const juce::String& id, bool locked)
{
    const juce::ScopedLock lock(stateTreeLock);
    apvts.state.setProperty(lockPropertyFor(id), locked, nullptr);
}

void TolvaneAudioProcessor::setSeed(uint32_t seed)
{
    // The atomic is written first, so readers of currentSeed get the new seed without taking
    // stateTreeLock.
    currentSeed.exchange(seed);
    const juce::ScopedLock lock(stateTreeLock);
    // Stored as int64 so the whole unsigned 32-bit range fits in the tree's var.
    apvts.state.setProperty(StateKeys::kSeed, static_cast<juce::int64>(seed), nullptr);
}

uint32_t TolvaneAudioProcessor::barLockMask() const
{
    uint32_t mask = 0;
    // Bar n sets bit n: locks on bars 0 and 2 give 0b101, which is 5.
    for (size_t bar = 0; bar < barLocks.size(); ++bar)
        if (barLocks[bar].load())
            mask |= 1u << bar;
    return mask;
}

void TolvaneAudioProcessor::setBarLockMask(uint32_t mask)
{
    // Bits above the last bar are ignored.
    for (size_t bar = 0; bar < barLocks.size(); ++bar)
        barLocks[bar].store((mask & (1u << bar)) != 0);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TolvaneAudioProcessor();
}
