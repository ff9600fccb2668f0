/*
 * Finds and caches a system typeface for a character. On Linux and BSD, fontconfig matches a font
 * for the character and its file is taken only if that font's charset really holds it; elsewhere
 * no file is ever found. One mutex serialises lookups, results are cached per character and
 * typefaces are shared per file path, so characters from one font load it once. A null result is
 * cached for the character too, so that character is not looked up again.
 */
#include "FallbackTypeface.h"

#include <map>
#include <mutex>

#if JUCE_LINUX || JUCE_BSD
#include <fontconfig/fontconfig.h>
#endif

namespace
{

#if JUCE_LINUX || JUCE_BSD
// JUCE 7 draws the face's empty box for a character it lacks; fontconfig names a system font that has it.
juce::String fontFileFor(juce::juce_wchar character)
{
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, static_cast<FcChar32>(character));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    juce::String path;
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result))
    {
        FcChar8* file = nullptr;
        FcCharSet* offered = nullptr;
        // FcFontMatch returns the closest font even when it lacks the character, so the charset is
        // checked before the path is taken.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &offered) == FcResultMatch &&
            FcCharSetHasChar(offered, static_cast<FcChar32>(character)))
            path = juce::String::fromUTF8(reinterpret_cast<const char*>(file));
        // Destroying the match also frees the file string, which is why it was copied into a
        // juce::String first.
        FcPatternDestroy(match);
    }
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return path;
}
#else
juce::String fontFileFor(juce::juce_wchar)
{
    return {};
}
#endif

juce::Typeface::Ptr loadTypeface(const juce::String& path)
{
    juce::MemoryBlock data;
    if (path.isEmpty() || !juce::File(path).loadFileAsData(data) || data.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

} // namespace

juce::Typeface::Ptr fallbackTypefaceFor(juce::juce_wchar character)
{
    static std::mutex mutex;
    static std::map<juce::juce_wchar, juce::Typeface::Ptr> byCharacter;
    static std::map<juce::String, juce::Typeface::Ptr> byFile;

    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = byCharacter.find(character); found != byCharacter.end())
        return found->second;

    const auto path = fontFileFor(character);
    // A path seen for the first time gets a null entry here, so a file that failed to load is
    // tried again for the next character that names it.
    auto& typeface = byFile[path];
    if (typeface == nullptr)
        typeface = loadTypeface(path);
    byCharacter[character] = typeface;
    return typeface;
}
