#include "Pelm.h"

#include "BinaryData.h"
#include "CharacterCoverage.h"
#include "FallbackTypeface.h"

namespace
{

struct Face
{
    Face(const char* data, int size)
        : typeface(juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size))),
          coverage(data, static_cast<size_t>(size))
    {
    }

    juce::Typeface::Ptr typeface;
    CharacterCoverage coverage;
};

// The four embedded faces, parsed once per program run at the first font request.
struct Faces
{
    Face monoRegular{BinaryData::SpaceMonoRegular_ttf, BinaryData::SpaceMonoRegular_ttfSize};
    Face monoBold{BinaryData::SpaceMonoBold_ttf, BinaryData::SpaceMonoBold_ttfSize};
    Face display{BinaryData::AntonRegular_ttf, BinaryData::AntonRegular_ttfSize};
    Face serifItalic{BinaryData::BarlowCondensedItalic_ttf, BinaryData::BarlowCondensedItalic_ttfSize};

    const Face* find(const juce::Typeface* typeface) const
    {
        for (const auto* face : {&monoRegular, &monoBold, &display, &serifItalic})
            if (face->typeface.get() == typeface)
                return face;
        return nullptr;
    }
};

const Faces& faces()
{
    static const Faces instance;
    return instance;
}

// JUCE 7 has no FontOptions: a font made from the typeface and sized by point height is the same font.
juce::Font fontFor(const Face& face, float pointHeight)
{
    return juce::Font(face.typeface).withPointHeight(pointHeight);
}

// The font that draws one character: the given one, or a system font of the same size for a symbol
// that the embedded face lacks (JUCE 7 would draw the face's empty box instead).
juce::Font fontForCharacter(const juce::Font& font, const Face* face, juce::juce_wchar character)
{
    if (face == nullptr || face->coverage.covers(static_cast<uint32_t>(character)))
        return font;
    const auto fallback = fallbackTypefaceFor(character);
    if (fallback == nullptr)
        return font;
    return juce::Font(fallback)
        .withHeight(font.getHeight())
        .withExtraKerningFactor(font.getExtraKerningFactor());
}

// The text on one line at x 0, baseline 0, split into runs of one font each.
juce::GlyphArrangement layoutLine(const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    const auto* face = faces().find(font.getTypefacePtr().get());
    float x = 0.0f;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto runStart = p;
        const auto runFont = fontForCharacter(font, face, *p);
        int length = 0;
        while (!p.isEmpty() && fontForCharacter(font, face, *p).getTypefacePtr() == runFont.getTypefacePtr())
        {
            ++p;
            ++length;
        }
        const juce::String run(runStart, static_cast<size_t>(length));
        glyphs.addCurtailedLineOfText(runFont, run, x, 0.0f, 1.0e10f, false);
        x += runFont.getStringWidthFloat(run);
    }
    return glyphs;
}

} // namespace

namespace Pelm
{

juce::Font mono(float size, int weight)
{
    return fontFor(weight >= 600 ? faces().monoBold : faces().monoRegular, size);
}

juce::Font display(float size)
{
    return fontFor(faces().display, size);
}

juce::Font serifItalic(float size)
{
    return fontFor(faces().serifItalic, size * 1.1f);
}

float textWidth(const juce::Font& font, const juce::String& text)
{
    return layoutLine(font, text).getBoundingBox(0, -1, true).getWidth();
}

void drawText(juce::Graphics& g, const juce::String& text, const juce::Font& font,
              juce::Rectangle<float> area, juce::Justification justification)
{
    auto glyphs = layoutLine(font, text);
    glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(),
                         area.getHeight(), justification);
    glyphs.draw(g);
}

} // namespace Pelm
