#pragma once

#include "BasslineGen.h"
#include "ParameterValues.h"
#include "Parameters.h"
#include "PatternContext.h"
#include "PlaybackCursor.h"
#include "PlayedStarts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

class TolvaneAudioProcessor : public juce::AudioProcessor, private juce::Timer
{
  public:
    using PatternContext = ::PatternContext;
    using PatternMeta = ::PatternMeta;

    struct ActiveNote
    {
        int32_t note;
        int32_t samplesLeft;
    };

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
    // The eight bar locks as bits, bar 0 lowest.
    uint32_t barLockMask() const;
    void setBarLockMask(uint32_t mask);

    // A consistent snapshot of the store; null outputs are skipped. Never called on the audio thread.
    void copyPattern(BasslineGen::Pattern& notes, PatternContext* context = nullptr,
                     PatternMeta* meta = nullptr, BasslineGen::Pattern* source = nullptr) const;
    // The one way to change the store: swaps the prepared buffers in under patternLock (nothing is
    // allocated or freed while it is held), sets revision to the previous one plus 1 (meta.revision is
    // ignored), sets patternDirty, then frees the replaced buffers. With expectedRevision, commits only
    // while the stored revision still equals it. Returns whether it committed.
    bool commitPattern(BasslineGen::Pattern notes, BasslineGen::Pattern source, const PatternContext& context,
                       const PatternMeta& meta, std::optional<int32_t> expectedRevision = std::nullopt);
    void generateNewPattern();

    // A re-fit computed against revision baseRevision, not yet committed.
    struct PendingRefit
    {
        BasslineGen::Pattern notes;
        BasslineGen::Pattern source;
        PatternContext context;
        PatternMeta meta;
        int32_t baseRevision = 0;
    };
    // The computing half of syncPatternToContext: nothing when there is no pattern, the context is
    // unchanged or another commit came in meanwhile.
    std::optional<PendingRefit> prepareRefit() const;
    // Remakes the live pattern for the context the parameters ask for; drops the result when another
    // commit came in while it was computed.
    void syncPatternToContext();
    // Writes the live pattern as a MIDI file into the "Tolvane" folder under the user's music folder;
    // an empty file on failure, with nothing left behind.
    juce::File exportPatternToMidiFile() const;
    // One engine run for one seed with the bar locks merged in; lockedBarsOut (may be null) gets the bars
    // that were kept from the source notes.
    BasslineGen::Pattern smelvePattern(uint32_t seed, const BasslineGen::Pattern& sourceNotes,
                                       const PatternContext& sourceContext,
                                       const PatternContext& targetContext, int32_t engine,
                                       int32_t& templateOut,
                                       std::array<bool, BasslineGen::kMaxBars>* lockedBarsOut) const;

    juce::AudioProcessorValueTreeState apvts;
    std::atomic<bool> patternDirty{false};
    BasslineGen::Pattern livePattern;
    PatternContext liveContext;
    PatternMeta patternMeta;
    BasslineGen::Pattern sourcePattern;
    juce::SpinLock patternLock;
    int32_t enginePreference = BasslineGen::kStyleEngine;
    std::array<std::atomic<bool>, BasslineGen::kMaxBars> barLocks{};
    double playbackBpm = 120.0;
    double sampleRate = 44100.0;
    std::atomic<double> hostBpm{120.0};
    std::array<ActiveNote, kMaxActiveNotes> activeNotes{};
    int32_t activeNoteCount = 0;
    std::atomic<bool> allNotesOffPending{false};
    PlaybackCursor playbackCursor;
    PlayedStarts playedStarts;
    int32_t playedRevision = -1; // of the pattern the audio thread last saw
    std::atomic<uint32_t> currentSeed{0};
    // JUCE's state tree is not thread-safe: every access to the tree's own properties ("seed", "lock_" + ID,
    // "editorScale") takes this lock, as do state save and restore, which may run on another host thread.
    juce::CriticalSection stateTreeLock;

  private:
    void timerCallback() override;

    void flushAllNotesOff(juce::MidiBuffer& midi);
    void endSoundingNotes(juce::MidiBuffer& midi, int64_t sample);
    void sendNoteOffsDueBy(juce::MidiBuffer& midi, int64_t sample);
    void closeBlock(juce::MidiBuffer& midi, int numSamples);
    void startNote(juce::MidiBuffer& midi, int32_t pitch, int velocity, int64_t on, int64_t off,
                   int numSamples);
    void startPatternNotes(juce::MidiBuffer& midi, int numSamples, double samplesPerStep,
                           const BlockSegment& segment, double swingOffset,
                           const PatternContext& heardContext);

    // Looked up once: a lookup by ID builds a juce::String, which the audio thread must not allocate.
    const std::atomic<float>* swingRaw = apvts.getRawParameterValue(Parameters::kSwing.id);
    const ContextParameters contextParameters{apvts};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TolvaneAudioProcessor)
};
