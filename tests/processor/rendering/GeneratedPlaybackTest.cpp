/*
 * Generates a 4-bar pattern with swing and slides, then renders two passes of its loop in
 * 512-sample blocks at 6000 samples per step. Note-offs are paired with note-ons per note, first
 * in first out. Each pattern note must then sound within one sample of the start and end the
 * timing rule gives it, at its scaled velocity. The first pass must hold exactly as many note-ons
 * as the pattern has notes.
 */
#include "NoteTiming.h"
#include "RendererFixture.h"

#include <algorithm>
#include <deque>

namespace
{
struct PlayedNote
{
    int64_t on;
    int64_t off;
    int note;
    int velocity;
};

// Pairs each note-off with the earliest open note-on of its note.
std::vector<PlayedNote> pairUp(const std::vector<std::pair<int64_t, NoteEvent>>& timeline)
{
    std::vector<PlayedNote> played;
    // One FIFO of indices into played for each of the 128 MIDI notes, so overlapping notes of one
    // pitch end in the order they began.
    std::array<std::deque<size_t>, 128> open;
    for (const auto& [time, event] : timeline)
    {
        auto& waiting = open[static_cast<size_t>(event.note)];
        if (event.on)
        {
            waiting.push_back(played.size());
            // Off stays -1 until a note-off pairs with it; a note-off with no open note-on is
            // dropped.
            played.push_back({time, -1, event.note, event.velocity});
        }
        else if (!waiting.empty())
        {
            played[waiting.front()].off = time;
            waiting.pop_front();
        }
    }
    return played;
}
} // namespace

TEST_F(RendererTest, GeneratedPatternPlaysByTheTimingRule)
{
    setParameter("bars", 2.0f); // 4 bars
    setParameter("swing", 0.3f);
    setParameter("slideProb", 0.6f);
    processor->generateNewPattern();
    BasslineGen::Pattern notes;
    TolvaneAudioProcessor::PatternContext context;
    processor->copyPattern(notes, &context);
    ASSERT_FALSE(notes.empty());

    constexpr double kSamplesPerStep = 6000.0;
    constexpr int kBlock = 512;
    const double loopSteps = loopLengthSteps(context.bars);
    const auto loopSamples = static_cast<int64_t>(loopSteps * kSamplesPerStep);

    std::vector<std::pair<int64_t, NoteEvent>> timeline;
    for (int64_t start = 0; start < 2 * loopSamples; start += kBlock)
    {
        // A step is a quarter of a quarter note, so one quarter is 24000 samples: a block starting
        // at sample 12000 reports ppq 0.5.
        playHead.ppq = static_cast<double>(start) / (4.0 * kSamplesPerStep);
        for (const auto& event : render(kBlock))
            timeline.emplace_back(start + event.offset, event);
    }
    const auto played = pairUp(timeline);

    const double swingOffset = swingOffsetSteps(processor->apvts.getRawParameterValue("swing"));
    // Offsets are rounded or truncated to whole samples, from products that may land a hair beside an
    // integer: within one sample, for every pattern the generator may draw.
    constexpr double kOneSample = 1.0 + 1.0e-6;
    size_t matched = 0;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const NoteSpan span = noteTiming(notes, i, loopSteps, swingOffset);
        const double on = span.start * kSamplesPerStep;
        const double off = (span.start + span.duration) * kSamplesPerStep;
        const auto found = std::find_if(played.begin(), played.end(),
                                        [&](const PlayedNote& note) {
                                            return note.note == notes[i].pitch &&
                                                   std::abs(static_cast<double>(note.on) - on) <= kOneSample;
                                        });
        ASSERT_NE(found, played.end()) << "note " << i << " at step " << notes[i].step;
        EXPECT_NEAR(static_cast<double>(found->off), off, kOneSample) << "note " << i;
        // Velocity is scaled to MIDI and kept in 1..127; for example 0.5 · 127 = 63.5 rounds to
        // 64.
        EXPECT_EQ(found->velocity,
                  std::clamp(static_cast<int>(std::lroundf(notes[i].velocity * 127.0f)), 1, 127));
        ++matched;
    }
    const auto firstPass = std::count_if(played.begin(), played.end(),
                                         [&](const PlayedNote& note) { return note.on < loopSamples; });
    // Any extra or doubled note-on in the first pass would make this count larger than the number
    // of matched notes.
    EXPECT_EQ(static_cast<size_t>(firstPass), matched);
}
