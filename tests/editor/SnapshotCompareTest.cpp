#include "Pelm.h"
#include "SnapshotStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{

// The footer's product line, right of the emblem, in base coordinates: the one place whose text is
// meant to differ from the reference pictures.
const juce::Rectangle<int> kFooterTextArea{596, 738, 518, 20};

// Largest difference a channel may show, and the share of pixels that may differ at all.
constexpr int kMaxChannelDifference = 2;
constexpr double kMaxDifferingShare = 0.001;

struct Difference
{
    int maxChannel = 0;
    int differingPixels = 0;
    int comparedPixels = 0;
};

Difference compare(const juce::Image& actual, const juce::Image& reference, juce::Rectangle<int> masked)
{
    Difference d;
    const juce::Image::BitmapData a(actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData r(reference, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            if (masked.contains(x, y))
                continue;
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

juce::Rectangle<int> toDevice(juce::Rectangle<int> base, double scale)
{
    return (base.toDouble() * scale).getSmallestIntegerContainer();
}

// The footer line is right-aligned: after the formats changed, everything from the version on must still
// sit where it sat, and the line must start further left by the longer format name.
void expectFooterChangedOnlyInItsFormats(const juce::Image& image, const juce::Image& reference, double scale)
{
    const auto font = Pelm::mono(9.0f, 400).withExtraKerningFactor(0.16f);
    const int tailWidth =
        juce::roundToInt(Pelm::textWidth(font, juce::String::fromUTF8(" · v1.3.0 · Plmc / Kstr")));
    const auto text = toDevice(kFooterTextArea, scale);
    const auto tail = text.withLeft(juce::roundToInt((kFooterTextArea.getRight() - 4 - tailWidth) * scale));
    const auto head = text.withRight(tail.getX());

    const auto tailImage = image.getClippedImage(tail);
    const auto d = compare(tailImage, reference.getClippedImage(tail), {});
    EXPECT_LE(d.maxChannel, kMaxChannelDifference) << "footer tail at " << scale;

    // The leftmost column with ink in the head of the line; the head's first column is background.
    const auto firstInk = [&head](const juce::Image& picture)
    {
        for (int x = head.getX(); x < head.getRight(); ++x)
            for (int y = head.getY(); y < head.getBottom(); ++y)
                if (picture.getPixelAt(x, y) != picture.getPixelAt(head.getX(), y))
                    return x;
        return head.getRight();
    };
    const float longerBy = Pelm::textWidth(font, "LV2") - Pelm::textWidth(font, "AU");
    EXPECT_NEAR(firstInk(reference) - firstInk(image), longerBy * scale, 2.0) << "footer start at " << scale;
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
    processor->apvts.state.setProperty("editorScale", scale, nullptr);
    auto editor = std::make_unique<TolvaneAudioProcessorEditor>(*processor);

    for (const auto& state : snapshotStates())
    {
        applySnapshotState(*processor, *editor, state);
        const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
        const auto file = referenceDir.getChildFile(snapshotFileName(state, scale));

        if (writeReferences)
        {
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
        for (const auto& [picture, paint] : {std::pair{image, "first"}, std::pair{repainted, "second"}})
        {
            ASSERT_EQ(picture.getBounds(), reference.getBounds()) << state.name;
            const auto d = compare(picture, reference, toDevice(kFooterTextArea, scale));
            EXPECT_LE(d.maxChannel, kMaxChannelDifference) << state.name << " at " << scale << ", " << paint;
            EXPECT_LE(d.differingPixels, static_cast<int>(kMaxDifferingShare * d.comparedPixels))
                << state.name << " at " << scale << ", " << paint << ": " << d.differingPixels
                << " pixels differ";
            expectFooterChangedOnlyInItsFormats(picture, reference, scale);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, SnapshotCompare, ::testing::ValuesIn(kSnapshotScales));

} // namespace
