/*
 * Declares the plug-in's processor, a JUCE audio processor that also runs a private timer. Its
 * parameter tree apvts is what the state methods save and restore. Pattern data, with its context
 * and metadata, sits beside patternLock, a spin lock. Flags, the host tempo, bar locks and the
 * seed are atomics, so they can be touched from more than one thread without that lock.
 * prepareToPlay sets sampleRate, falling back to 44100 for a rate that is not finite and positive.
 */
#pragma once

#include "BasslineGen.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

class TolvaneAudioProcessor : public juce::AudioProcessor, private juce::Timer
{
  public:
    /* Equality compares all four fields, so a change to any of key, scale, bars or octave makes
       two contexts differ. */
    struct PatternContext
    {
        int32_t key = 0;
        int32_t scale = 1;
        int32_t bars = 2;
        int32_t octave = 2;

        bool operator==(const PatternContext& other) const
        {
            return key == other.key && scale == other.scale && bars == other.bars && octave == other.octave;
        }
        bool operator!=(const PatternContext& other) const { return !(*this == other); }
    };

    struct PatternMeta
    {
        int32_t engine = 1;
        uint32_t seed = 0;
        int32_t lastTemplate = -1;
        PatternContext sourceContext;
        int32_t revision = 0;
    };

    struct ActiveNote
    {
        int32_t note;
        int32_t samplesLeft;
    };

    /* Size of the fixed activeNotes array, so holding notes needs no allocation. */
    static constexpr int kMaxActiveNotes = 512;

    TolvaneAudioProcessor();
    ~TolvaneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    PatternContext currentContext() const;
    int32_t getBarCount() const;
    bool isParamLocked(const juce::String& id) const;
    void setParamLocked(const juce::String& id, bool locked);
    void setSeed(uint32_t seed);

    juce::AudioProcessorValueTreeState apvts;
    std::atomic<bool> patternDirty{false};
    BasslineGen::Pattern livePattern;
    PatternContext liveContext;
    PatternMeta patternMeta;
    BasslineGen::Pattern sourcePattern;
    juce::SpinLock patternLock;
    int32_t enginePreference = 2;
    /* One atomic flag for each of up to BasslineGen::kMaxBars bars, all false at construction. */
    std::array<std::atomic<bool>, BasslineGen::kMaxBars> barLocks{};
    double playbackBpm = 120.0;
    /* Stays 44100 until prepareToPlay gives a finite positive rate. */
    double sampleRate = 44100.0;
    std::atomic<double> hostBpm{120.0};
    std::array<ActiveNote, kMaxActiveNotes> activeNotes{};
    int32_t activeNoteCount = 0;
    std::atomic<bool> allNotesOffPending{false};
    std::atomic<uint32_t> currentSeed{0};

  private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TolvaneAudioProcessor)
};
