/*
 * Renders the editor in every snapshot state at each scale in kSnapshotScales and compares each
 * picture with a stored PNG reference, within a small tolerance. For each scale, one processor and
 * editor step through the states in order via applySnapshotState. When the environment variable is
 * set, the references are written instead of compared.
 */
#include "SnapshotStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{

// Largest difference a channel may show, and the share of pixels that may differ at all.
constexpr int kMaxChannelDifference = 2;
// At scale 1.0 the picture has 1140 × 772 = 880,080 pixels, so at most 880 may differ.
constexpr double kMaxDifferingShare = 0.001;

struct Difference
{
    int maxChannel = 0;
    int differingPixels = 0;
    int comparedPixels = 0;
};

// The caller must ensure both images have the same size. A pixel's difference is the largest of
// its four channel differences, and any nonzero value counts it as differing.
Difference compare(const juce::Image& actual, const juce::Image& reference)
{
    Difference d;
    const juce::Image::BitmapData a(actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData r(reference, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto pa = a.getPixelColour(x, y);
            const auto pr = r.getPixelColour(x, y);
            const int channel =
                std::max({std::abs(pa.getRed() - pr.getRed()), std::abs(pa.getGreen() - pr.getGreen()),
                          std::abs(pa.getBlue() - pr.getBlue()), std::abs(pa.getAlpha() - pr.getAlpha())});
            ++d.comparedPixels;
            if (channel > 0)
                ++d.differingPixels;
            d.maxChannel = std::max(d.maxChannel, channel);
        }
    return d;
}

class SnapshotCompare : public ::testing::TestWithParam<double>
{
};

// With TOLVANE_WRITE_SNAPSHOT_REFERENCES set, the pictures are written as the new references instead.
TEST_P(SnapshotCompare, EveryStateLooksLikeItsReference)
{
    const double scale = GetParam();
    const bool writeReferences = std::getenv("TOLVANE_WRITE_SNAPSHOT_REFERENCES") != nullptr;
    const juce::File referenceDir(TOLVANE_REFERENCE_DIR);

    auto processor = std::make_unique<TolvaneAudioProcessor>();
    // Set before the editor is built, so it opens at this scale.
    processor->apvts.state.setProperty("editorScale", scale, nullptr);
    auto editor = std::make_unique<TolvaneAudioProcessorEditor>(*processor);

    for (const auto& state : snapshotStates())
    {
        applySnapshotState(*processor, *editor, state);
        // A snapshot scale of 1.0 makes the image the same size as the editor.
        const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
        const auto file = referenceDir.getChildFile(snapshotFileName(state, scale));

        if (writeReferences)
        {
            // FileOutputStream appends to an existing file, so an old reference is deleted first.
            file.deleteFile();
            juce::FileOutputStream out(file);
            ASSERT_TRUE(out.openedOk()) << file.getFullPathName();
            ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
            continue;
        }

        const auto reference = juce::ImageFileFormat::loadFrom(file);
        ASSERT_TRUE(reference.isValid()) << file.getFullPathName();
        // The first paint after a change draws directly; the second one comes from the kept picture.
        const auto repainted = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
        // Both paints are checked against the same reference.
        for (const auto& [picture, paint] : {std::pair{image, "first"}, std::pair{repainted, "second"}})
        {
            ASSERT_EQ(picture.getBounds(), reference.getBounds()) << state.name;
            const auto d = compare(picture, reference);
            EXPECT_LE(d.maxChannel, kMaxChannelDifference) << state.name << " at " << scale << ", " << paint;
            // The allowed count is truncated to an integer before the comparison.
            EXPECT_LE(d.differingPixels, static_cast<int>(kMaxDifferingShare * d.comparedPixels))
                << state.name << " at " << scale << ", " << paint << ": " << d.differingPixels
                << " pixels differ";
        }
    }
}

// One run of the whole state sequence for each scale.
INSTANTIATE_TEST_SUITE_P(Scales, SnapshotCompare, ::testing::ValuesIn(kSnapshotScales));

} // namespace
