/*
 * Checks how a restore reads back a saved state whose PATTERN element or parameters are missing,
 * out of range, non-finite or malformed. Each test saves a base state from one processor, edits
 * the XML, restores it with restoreXml into a fresh processor, and inspects the result through
 * snapshotOf, barLockMask and the raw parameter values. The table-driven test applies one edit per
 * Variant and compares the result with an Expected record. That record starts at the base state's
 * values, so each row names only what its edit should change. The later tests cover missing
 * context attributes, bad note elements, an unusable SOURCE, a state without PATTERN, and
 * non-finite parameter values.
 */
#include "PatternTestHelpers.h"

#include <cmath>
#include <functional>
#include <map>

using namespace patterntest;

namespace
{
// The saved state every variant starts from: an unseeded style-engine pattern in D Major, octave 3, 2 bars,
// with a one-bar source in C Natural Minor, and the root "seed" 777.
std::unique_ptr<juce::XmlElement> baseState(TolvaneAudioProcessor& processor)
{
    // 777 is the processor's root seed. Every variant checks that the restored processor keeps it,
    // and it becomes the pattern seed when patternSeed is absent.
    processor.setSeed(777);
    // The arguments are the live notes, the source notes, the live context (key 2, scale 0, bars
    // 2, octave 3), and then engine 2, pattern seed 0, last template 4 and the source context.
    // With 16 steps to a bar, steps 20 and 8 fit the 2-bar and 1-bar lengths.
    processor.commitPattern({note(0, 38), note(4, 45), note(20, 50)}, {note(0, 36), note(8, 43)},
                            {2, 0, 2, 3}, meta(2, 0, 4, {0, 1, 1, 2}));
    // Returned as XML so that a variant can edit it before it is restored.
    return stateXml(processor);
}

juce::XmlElement& patternOf(juce::XmlElement& state)
{
    // Only called on states from baseState, which carry the committed pattern as a PATTERN child.
    return *state.getChildByName("PATTERN");
}

// The defaults equal the base state as it restores, so a row whose edit must be ignored passes {}
// as its expectation.
struct Expected
{
    // Key 2, scale 0, bars 2, octave 3, in the order the saved PATTERN lists them.
    Context context{2, 0, 2, 3};
    // One bit per bar; the base state locks none.
    uint32_t barLocks = 0;
    int32_t engine = 2;
    // This is the pattern's seed, not the processor's root seed; 0 marks the base pattern as
    // unseeded.
    uint32_t seed = 0;
    int32_t lastTemplate = 4;
    bool sourceKept = true; // the SOURCE notes came back, rather than none or a copy of the live notes
};

// One row holds a label added to every failure message, an edit applied to the PATTERN element,
// and the result expected after the restore.
struct Variant
{
    const char* name;
    std::function<void(juce::XmlElement& pattern)> edit;
    Expected expected;
};

// Starts from the base values and applies the change, so a row states only its differences.
Expected with(std::function<void(Expected&)> change)
{
    Expected e;
    change(e);
    return e;
}

// The captured names and values are string literals, so the copied pointers stay valid whenever
// the edit runs.
std::function<void(juce::XmlElement&)> setAttribute(const char* name, const char* value)
{
    return [=](juce::XmlElement& pattern) { pattern.setAttribute(name, value); };
}

std::function<void(juce::XmlElement&)> removeAttribute(const char* name)
{
    return [=](juce::XmlElement& pattern) { pattern.removeAttribute(name); };
}
} // namespace

TEST_F(ProcessorTest, PatternAttributesFallBackAndClampOnRestore)
{
    // The bars rows match a clamp to 1 through 8, rounded down to 1, 2, 4 or 8: 3 gives 2, 6 gives
    // 4, 100 gives 8, 0 and -2 give 1, and nan keeps 2. BarLocks are clamped rather than masked,
    // so 300 gives 0xff and not 300 & 0xff = 0x2c; -3 gives 0, and 5.9 truncates to 5. A
    // lastTemplate of 5000 clamps to 1000, while -7 or an absent one gives -1.
    const Variant variants[] = {
        {"bars 3", setAttribute("bars", "3"), {}},
        {"bars 6", setAttribute("bars", "6"), with([](Expected& e) { e.context.bars = 4; })},
        {"bars 0", setAttribute("bars", "0"), with([](Expected& e) { e.context.bars = 1; })},
        {"bars -2", setAttribute("bars", "-2"), with([](Expected& e) { e.context.bars = 1; })},
        {"bars 100", setAttribute("bars", "100"), with([](Expected& e) { e.context.bars = 8; })},
        {"bars nan", setAttribute("bars", "nan"), {}},
        {"key 40, scale -3, octave 9",
         [](juce::XmlElement& p)
         {
             p.setAttribute("key", 40);
             p.setAttribute("scale", -3);
             p.setAttribute("octave", 9);
         },
         with(
             [](Expected& e) {
                 // The key clamps to 11 rather than wrapping to 40 % 12 = 4; the scale clamps to 0
                 // and the octave to 4.
                 e.context = {11, 0, 2, 4};
             })},
        {"barLocks 300", setAttribute("barLocks", "300"), with([](Expected& e) { e.barLocks = 0xff; })},
        {"barLocks -3", setAttribute("barLocks", "-3"), {}},
        {"barLocks 5", setAttribute("barLocks", "5"), with([](Expected& e) { e.barLocks = 5; })},
        {"barLocks 5.9", setAttribute("barLocks", "5.9"), with([](Expected& e) { e.barLocks = 5; })},
        {"engine absent", removeAttribute("engine"), with([](Expected& e) { e.engine = 1; })},
        {"engine 3 with a seed keeps its source",
         [](juce::XmlElement& p)
         {
             // Engine 3 keeps its SOURCE even with a nonzero pattern seed, unlike the engine 2
             // rows below, where a nonzero seed drops it.
             p.setAttribute("engine", 3);
             p.setAttribute("patternSeed", 5);
         },
         with(
             [](Expected& e)
             {
                 // An absent engine restores as 1, while inf and 1e9 restore as 0.
                 e.engine = 3;
                 e.seed = 5;
             })},
        {"engine inf", setAttribute("engine", "inf"), with([](Expected& e) { e.engine = 0; })},
        {"engine 1e9", setAttribute("engine", "1000000000"), with([](Expected& e) { e.engine = 0; })},
        {"patternSeed 4294967296", setAttribute("patternSeed", "4294967296"), {}},
        {"patternSeed -1", setAttribute("patternSeed", "-1"), {}},
        {"patternSeed -9223372036854775808", setAttribute("patternSeed", "-9223372036854775808"), {}},
        {"patternSeed 4294967295", setAttribute("patternSeed", "4294967295"),
         with(
             [](Expected& e)
             {
                 // 4294967295, the largest 32-bit value, is taken as is. One above it, -1 and the
                 // lowest 64-bit value all fall back to 0 and leave the source in place.
                 e.seed = 4294967295u;
                 // With engine 2, a nonzero seed brings the source back empty, with a default
                 // source context.
                 e.sourceKept = false;
             })},
        {"patternSeed absent takes the restored seed", removeAttribute("patternSeed"),
         with(
             [](Expected& e)
             {
                 // The root seed 777 is nonzero too, so the source is dropped as in the row above.
                 e.seed = 777;
                 e.sourceKept = false;
             })},
        {"lastTemplate 5000", setAttribute("lastTemplate", "5000"),
         with([](Expected& e) { e.lastTemplate = 1000; })},
        {"lastTemplate -7", setAttribute("lastTemplate", "-7"),
         with([](Expected& e) { e.lastTemplate = -1; })},
        {"lastTemplate absent", removeAttribute("lastTemplate"),
         with([](Expected& e) { e.lastTemplate = -1; })},
    };

    // Every row gets its own source and restored processor, so no edit or restore carries over to
    // the next row.
    for (const Variant& variant : variants)
    {
        TolvaneAudioProcessor source;
        auto state = baseState(source);
        variant.edit(patternOf(*state));
        TolvaneAudioProcessor restored;
        restoreXml(restored, *state);

        const Snapshot after = snapshotOf(restored);
        const Expected& e = variant.expected;
        EXPECT_EQ(after.context, e.context) << variant.name;
        EXPECT_EQ(barLockMask(restored), e.barLocks) << variant.name;
        EXPECT_EQ(after.meta.engine, e.engine) << variant.name;
        EXPECT_EQ(after.meta.seed, e.seed) << variant.name;
        EXPECT_EQ(after.meta.lastTemplate, e.lastTemplate) << variant.name;
        EXPECT_EQ(restored.currentSeed.load(), 777u) << variant.name << ": a pattern seed never changes it";
        // Otherwise the restore holds no source notes and a default-constructed source context.
        if (e.sourceKept)
        {
            EXPECT_EQ(describe(after.source), describe({note(0, 36), note(8, 43)})) << variant.name;
            // This is the source context given to meta in baseState.
            EXPECT_EQ(after.meta.sourceContext, (Context{0, 1, 1, 2})) << variant.name;
        }
        else
        {
            EXPECT_TRUE(after.source.empty()) << variant.name;
            EXPECT_EQ(after.meta.sourceContext, Context{}) << variant.name;
        }
    }
}

TEST_F(ProcessorTest, MissingContextAttributesTakeTheRestoredParameters)
{
    auto state = baseState(*processor);
    // Removed from PATTERN so that the context must come from the PARAM children instead.
    for (const char* name : {"key", "scale", "bars", "octave"})
        patternOf(*state).removeAttribute(name);
    for (auto* param : state->getChildWithTagNameIterator("PARAM"))
    {
        if (param->getStringAttribute("id") == "bars")
            param->setAttribute("value", 3); // 8 bars
        if (param->getStringAttribute("id") == "key")
            param->setAttribute("value", 9);
    }
    TolvaneAudioProcessor restored;
    restoreXml(restored, *state);
    // Key 9 and 8 bars come from the edited parameters; scale 1 and octave 2 are what the unedited
    // parameters restore as.
    EXPECT_EQ(snapshotOf(restored).context, (Context{9, 1, 8, 2}));
}

TEST_F(ProcessorTest, NoteAttributesFallBackAndUnplaceableNotesAreDropped)
{
    auto state = baseState(*processor);
    auto& pattern = patternOf(*state);
    // Both are cleared so that only the hand-made children below remain to be read.
    pattern.deleteAllChildElementsWithTagName("N");
    pattern.deleteAllChildElementsWithTagName("SOURCE");
    auto* bare = pattern.createNewChildElement("N");
    bare->setAttribute("s", 2);                               // every other attribute missing
    pattern.createNewChildElement("N");                       // no step: dropped
    pattern.createNewChildElement("X")->setAttribute("s", 3); // not a note
    // A step of -5 cannot be placed, so this note is dropped.
    auto* negative = pattern.createNewChildElement("N");
    negative->setAttribute("s", -5);
    auto* wild = pattern.createNewChildElement("N");
    // The fractional step truncates to 9.
    wild->setAttribute("s", "9.7");
    wild->setAttribute("n", 500);
    wild->setAttribute("v", "1e300");
    // The NaN length is not kept; the restored length follows from the slide instead.
    wild->setAttribute("l", "nan");
    // A text value for g still reads as a slide, as the expected true shows.
    wild->setAttribute("g", "yes");
    auto* beyond = pattern.createNewChildElement("N");
    beyond->setAttribute("s", 32); // past the 2 bars

    TolvaneAudioProcessor restored;
    restoreXml(restored, *state);
    // Step 2: pitch 36, velocity 0.8, length 1, no slide. Step 9: pitch 127 folded to 91, the infinite
    // velocity replaced by 0.8; it slides into step 2 of the next pass, 32 + 2 - 9 = 25 steps on.
    EXPECT_EQ(describe(snapshotOf(restored).notes), describe({note(2, 36), note(9, 91, 0.8f, 25.0f, true)}));
}

TEST_F(ProcessorTest, SourceWithoutUsableNotesRestoresTheLiveNotesAsSource)
{
    auto state = baseState(*processor);
    auto* source = patternOf(*state).getChildByName("SOURCE");
    ASSERT_NE(source, nullptr);
    // Only the step-16 note is left, and it cannot be placed in a one-bar source, so the source
    // has no usable notes.
    source->deleteAllChildElementsWithTagName("N");
    source->createNewChildElement("N")->setAttribute("s", 16); // beyond its one bar
    TolvaneAudioProcessor restored;
    restoreXml(restored, *state);
    const Snapshot after = snapshotOf(restored);
    // The source falls back to the live notes, with the live context of the base state.
    EXPECT_EQ(describe(after.source), describe(after.notes));
    EXPECT_EQ(after.meta.sourceContext, (Context{2, 0, 2, 3}));
}

TEST_F(ProcessorTest, StateWithoutPatternAndSeedRestoresAnEmptyPatternWithBarLocksOff)
{
    auto state = baseState(*processor);
    state->deleteAllChildElementsWithTagName("PATTERN");
    // Unlike the next test, a root seed of 0 does not lead to a regenerated pattern.
    state->setAttribute("seed", 0);
    TolvaneAudioProcessor restored;
    // Set before the restore, so the zero mask below shows that the restore clears locks the state
    // does not hold.
    restored.barLocks[3] = true;
    restoreXml(restored, *state);
    const Snapshot after = snapshotOf(restored);
    EXPECT_TRUE(after.notes.empty());
    EXPECT_EQ(barLockMask(restored), 0u);
    // Without a PATTERN, the provenance takes engine 1, seed 0 and lastTemplate -1, the same
    // values the table gives for an absent engine and lastTemplate.
    EXPECT_EQ(after.meta.engine, 1);
    EXPECT_EQ(after.meta.seed, 0u);
    EXPECT_EQ(after.meta.lastTemplate, -1);
    // The restore raises this flag even though it installed an empty pattern.
    EXPECT_TRUE(restored.patternDirty.load());
}

TEST_F(ProcessorTest, StateWithSeedButNoPatternRegeneratesThroughTheTemplateEngine)
{
    auto state = baseState(*processor);
    state->deleteAllChildElementsWithTagName("PATTERN");
    // A nonzero root seed with no PATTERN makes the restore generate a pattern with the template
    // engine.
    state->setAttribute("seed", 123456);
    // Only genre is changed; its value 4 is what the expected params below give as
    // BasslineGen::Techno.
    for (auto* param : state->getChildWithTagNameIterator("PARAM"))
        if (param->getStringAttribute("id") == "genre")
            param->setAttribute("value", 4);
    TolvaneAudioProcessor restored;
    restoreXml(restored, *state);

    BasslineGen::GeneratorParams params; // the restored parameters are all defaults except genre
    params.genre = BasslineGen::Techno;
    // Set to 0.1, the default the swing parameter restores as in the next test.
    params.swing = 0.1f;
    params.seed = 123456;
    // generateOffline fills params.templateUsed, which the lastTemplate check below reads.
    const Pattern expected = BasslineGen::generateOffline(params);

    const Snapshot after = snapshotOf(restored);
    ASSERT_FALSE(after.notes.empty());
    EXPECT_EQ(describe(after.notes), describe(expected));
    EXPECT_EQ(after.meta.engine, 1);
    EXPECT_EQ(after.meta.seed, 123456u);
    EXPECT_EQ(after.meta.lastTemplate, params.templateUsed);
    // The regenerated pattern carries a default-constructed context.
    EXPECT_EQ(after.context, Context{});
    // The root seed comes from the state's seed attribute.
    EXPECT_EQ(restored.currentSeed.load(), 123456u);
}

TEST_F(ProcessorTest, NonFiniteParameterValuesRestoreAndSaveTheirDefaultsAndLongExponentsAreBounded)
{
    auto state = baseState(*processor);
    // A PARAM without a value falls back to its default, checked as 0.1 below.
    state->getChildByAttribute("id", "slideProb")->removeAttribute("value");
    for (auto* param : state->getChildWithTagNameIterator("PARAM"))
    {
        if (param->getStringAttribute("id") == "swing")
            param->setAttribute("value", "nan");
        if (param->getStringAttribute("id") == "density")
            param->setAttribute("value", "-inf");
        if (param->getStringAttribute("id") == "noteLength")
            param->setAttribute("value", "0.25");
        if (param->getStringAttribute("id") == "octaveSpread")
            param->setAttribute("value", "1e-2147483648"); // an exponent beyond int: zero
        if (param->getStringAttribute("id") == "restProb")
            param->setAttribute("value", "2e99999999999"); // infinite: the default
    }
    TolvaneAudioProcessor restored;
    restoreXml(restored, *state);
    EXPECT_FLOAT_EQ(restored.apvts.getRawParameterValue("swing")->load(), 0.1f);
    EXPECT_FLOAT_EQ(restored.apvts.getRawParameterValue("density")->load(), 0.5f);
    // A finite value in range is kept as written.
    EXPECT_FLOAT_EQ(restored.apvts.getRawParameterValue("noteLength")->load(), 0.25f);
    EXPECT_FLOAT_EQ(restored.apvts.getRawParameterValue("octaveSpread")->load(), 0.0f);
    EXPECT_FLOAT_EQ(restored.apvts.getRawParameterValue("restProb")->load(), 0.15f);
    EXPECT_FLOAT_EQ(restored.apvts.getRawParameterValue("slideProb")->load(), 0.1f);

    // JUCE writes a parameter's value into the tree only when it moves: each default must be saved all the
    // same, and stay saved.
    const std::map<juce::String, double> defaults{
        {"swing", 0.1}, {"density", 0.5}, {"restProb", 0.15}, {"slideProb", 0.1}};
    // A second generation, restored from what restored saves, checks that the defaults stay
    // written after one more round.
    TolvaneAudioProcessor savedAgain;
    restoreXml(savedAgain, *stateXml(restored));
    for (auto* saver : {&restored, &savedAgain})
    {
        const auto saved = stateXml(*saver);
        ASSERT_NE(saved, nullptr);
        for (const auto* param : saved->getChildWithTagNameIterator("PARAM"))
        {
            const auto id = param->getStringAttribute("id");
            // Every PARAM, including those restored to defaults, must carry a finite value.
            ASSERT_TRUE(param->hasAttribute("value")) << id;
            const double value = param->getDoubleAttribute("value");
            EXPECT_TRUE(std::isfinite(value)) << id;
            // Only the four parameters that fell back to defaults are compared; the others need
            // only be finite.
            if (defaults.count(id) > 0)
            {
                // A value that passed through a float, such as 0.1f, differs from 0.1 as a double
                // by about 1.5e-9, hence a tolerance and not equality.
                EXPECT_NEAR(value, defaults.at(id), 1e-6) << id;
            }
        }
    }
}

TEST_F(ProcessorTest, ParameterValuesInChildrenOfAnyTypeAreBoundedToo)
{
    // JUCE takes a parameter's value from any child whose "id" names it.
    auto state = baseState(*processor);
    // The PARAM children for both are deleted, so only the OTHER children below name them.
    for (const char* id : {"restProb", "slideProb"})
        state->removeChildElement(state->getChildByAttribute("id", id), true);
    auto* restProb = state->createNewChildElement("OTHER");
    restProb->setAttribute("id", "restProb");
    restProb->setAttribute("value", "2e99999999999"); // infinite: the default
    auto* slideProb = state->createNewChildElement("OTHER");
    slideProb->setAttribute("id", "slideProb");
    slideProb->setAttribute("value", "0.25");
    TolvaneAudioProcessor restored;
    restoreXml(restored, *state);
    EXPECT_FLOAT_EQ(restored.apvts.getRawParameterValue("restProb")->load(), 0.15f);
    // 0.25 is in range and kept, which shows the OTHER child is read at all; the infinite restProb
    // falls back to its default, 0.15.
    EXPECT_FLOAT_EQ(restored.apvts.getRawParameterValue("slideProb")->load(), 0.25f);
}
