#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A host transport set by hand: playing or stopped, tempo and position in quarter notes, 4/4, looping or not.
class FakePlayHead : public juce::AudioPlayHead
{
  public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setBpm(bpm);
        info.setPpqPosition(ppq);
        info.setTimeSignature(TimeSignature{4, 4});
        info.setTimeInSamples(timeInSamples);
        info.setTimeInSeconds(timeInSeconds);
        info.setIsLooping(loopPoints.hasValue());
        info.setLoopPoints(loopPoints);
        return info;
    }

    // Moves to a sample position at a fixed tempo, as a host playing from the start would.
    void moveToSample(juce::int64 sample, double sampleRate)
    {
        const double seconds = static_cast<double>(sample) / sampleRate;
        timeInSamples = sample;
        timeInSeconds = seconds;
        ppq = seconds * bpm.orFallback(120.0) / 60.0;
    }

    bool hasPosition = true;
    bool playing = true;
    juce::Optional<double> bpm = 120.0;
    juce::Optional<double> ppq = 0.0;
    juce::Optional<juce::int64> timeInSamples;
    juce::Optional<double> timeInSeconds;
    juce::Optional<LoopPoints> loopPoints; // looping when set
};
