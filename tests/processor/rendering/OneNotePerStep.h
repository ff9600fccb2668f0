#pragma once

#include "NoteTiming.h"
#include "RendererFixture.h"

#include <array>

// A live pattern of one bar of sixteen notes, each its own pitch, so every note-on names its step; swing
// 0.5 starts the odd steps a third of a step late.
class OneNotePerStepTest : public RendererTest
{
  protected:
    static constexpr int kStepsPerLoop = 16;
    static constexpr int kFirstPitch = 36;

    OneNotePerStepTest() { loadOneNotePerStep(); }

    void loadOneNotePerStep()
    {
        BasslineGen::Pattern notes;
        for (int32_t step = 0; step < kStepsPerLoop; ++step)
            notes.push_back(makeNote(step, kFirstPitch + step));
        livePatternIs(notes, 1);
        setParameter("swing", 0.5f);
        const double swingOffset = swingOffsetSteps(processor->apvts.getRawParameterValue("swing"));
        for (size_t i = 0; i < notes.size(); ++i)
            spans[i] = noteTiming(notes, i, kStepsPerLoop, swingOffset);
    }

    std::array<NoteSpan, kStepsPerLoop> spans{};
};
