/*
 * Exports committed patterns to MIDI files and reads them back through an external Python parser.
 * The tests check the file name, the folder and the event list, and how export behaves when the
 * folder cannot be made or writes fail. The MidiExport fixture points HOME at a fresh temporary
 * folder around each test, so exports land in its Music/Tolvane. FileSizeLimit makes writes fail
 * on demand. The last tests call writeNewMidiFile and exportFileName directly.
 */
#include "ExportFileName.h"
#include "MidiFileWriter.h"
#include "PatternTestHelpers.h"

#include <csignal>
#include <cstdlib>
#include <regex>
#include <sys/resource.h>

using namespace patterntest;

namespace
{
// Points HOME at a fresh folder for the test, so that nothing lands in the real music folder.
class MidiExport : public ProcessorTest
{
  protected:
    void SetUp() override
    {
        // Kept so TearDown can put back the exact value, or unset HOME if there was none.
        if (const char* currentHome = std::getenv("HOME"))
            savedHome = currentHome;
        // Made atomically: test programs running side by side must not share (and delete) one folder.
        auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("tolvane-home-XXXXXX")
                          .getFullPathName()
                          .toStdString();
        // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer that
        // std::string::data gives. A null return means no folder was made.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        home = juce::File(folder);
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        // With swing off, every step sits on its straight grid, which the tick numbers in the
        // later tests assume.
        setParameter("swing", 0.0f);
    }

    void TearDown() override
    {
        if (savedHome.has_value())
            setenv("HOME", savedHome->c_str(), 1);
        else
            unsetenv("HOME");
        home.deleteRecursively();
    }

    juce::File exportFolder() const { return home.getChildFile("Music").getChildFile("Tolvane"); }

    // The events of the file as the independent parser prints them.
    static juce::StringArray parsed(const juce::File& file)
    {
        // The parser script's path comes from TOLVANE_READ_MIDI_SCRIPT. /usr/bin/python3 is
        // preferred when it exists; otherwise python3 is looked up on the path.
        const juce::File script(TOLVANE_READ_MIDI_SCRIPT);
        const juce::String python =
            juce::File("/usr/bin/python3").existsAsFile() ? "/usr/bin/python3" : "python3";
        juce::ChildProcess process;
        // A failed start returns one line naming the interpreter, so the comparison fails with a
        // readable message.
        if (!process.start(juce::StringArray{python, script.getFullPathName(), file.getFullPathName()}))
            return {"could not start " + python};
        juce::StringArray lines;
        lines.addLines(process.readAllProcessOutput().trimEnd());
        return lines;
    }

    juce::StringArray exportAndParse()
    {
        const juce::File file = processor->exportPatternToMidiFile();
        EXPECT_TRUE(file.existsAsFile());
        return parsed(file);
    }

    juce::File home;
    std::optional<std::string> savedHome;
};

// Lowers the file-size limit for the scope, with the signal that would end the process ignored, so that
// writes beyond the limit come back short, as on a full disk.
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the test
        // process.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        // Only the soft limit is lowered. active stays false if setrlimit refuses, and every test
        // asserts it before relying on the limit.
        active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }

    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active = false;

  private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_DFL;
};

// Builds the expected parser output line by line, so it can be joined and compared with the parsed
// events as one string.
juce::StringArray lines(std::initializer_list<const char*> expected)
{
    juce::StringArray result;
    for (const char* line : expected)
        result.add(line);
    return result;
}
} // namespace

TEST_F(MidiExport, OneNoteFileReadsBackWithHeaderMetaEventsAndEndOfTrack)
{
    processor->commitPattern({note(0, 36, 0.8f, 1.0f)}, {}, {0, 1, 1, 2}, meta(2, 42, 0));
    const juce::File file = processor->exportPatternToMidiFile();
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.getParentDirectory(), exportFolder());
    const std::regex expectedName("Tolvane_Cmin_DeepHouse_1bar_s2-42_[0-9]{8}-[0-9]{6}_[0-9a-f]{4}\\.mid");
    EXPECT_TRUE(std::regex_match(file.getFileName().toStdString(), expectedName)) << file.getFileName();

    // At 480 ticks per quarter, a sixteenth step is 120 ticks and one bar is 1920, where the track
    // ends. Velocity 0.8 becomes 102 (101.6 rounded), and tempo 500000 microseconds per quarter is
    // 120 beats per minute.
    EXPECT_EQ(parsed(file).joinIntoString("\n"), lines({
                                                           "type 1 tracks 1 division 480",
                                                           "0 track_name Tolvane DeepHouse",
                                                           "0 time_signature 4/4 1 96",
                                                           "0 tempo 500000",
                                                           "0 note_on channel 0 note 36 velocity 102",
                                                           "114 note_off channel 0 note 36 velocity 0",
                                                           "1920 end_of_track",
                                                       })
                                                     .joinIntoString("\n"));
}

TEST_F(MidiExport, SwingTempoAndNamesFollowTheParametersAndHostTempo)
{
    setParameter("swing", 0.5f);
    setParameter("genre", 6.0f);
    // A raw value of 6.4, written past setParameter, must still give the name UKG.
    processor->apvts.getRawParameterValue("genre")->store(6.4f);
    // At 140 beats per minute the tempo is 60000000 / 140, which is 428571 microseconds per
    // quarter with the fraction dropped.
    processor->hostBpm = 140.0;
    processor->commitPattern({note(3, 49, 1.0f, 1.0f)}, {}, {1, 8, 1, 2}, meta(1, 0, -1));
    const juce::File file = processor->exportPatternToMidiFile();
    EXPECT_TRUE(file.getFileName().startsWith("Tolvane_Csminpent_UKG_1bar_2")) << file.getFileName();
    const auto events = parsed(file);
    EXPECT_TRUE(events.contains("0 track_name Tolvane UKG")) << events.joinIntoString("\n");
    EXPECT_TRUE(events.contains("0 tempo 428571")) << events.joinIntoString("\n");
    // Unswung, step 3 would sit at tick 360. Swing 0.5 moves it to 400, and velocity 1.0 gives
    // 127.
    EXPECT_TRUE(events.contains("400 note_on channel 0 note 49 velocity 127")) << events.joinIntoString("\n");
}

TEST_F(MidiExport, LastNoteIsCutAtTheEndOfTrack)
{
    // Eight bars make 128 steps, so the track ends at 128 × 120 = 15360. The sliding note at step
    // 127 starts at 15240, and velocity 0.5 gives 64.
    Pattern notes{note(0, 36), note(127, 40, 0.5f, 1.0f, true)};
    BasslineGen::finalisePattern(notes, 8);
    processor->commitPattern(notes, {}, {0, 1, 8, 2}, meta(2, 1, 0));
    const auto events = exportAndParse();
    ASSERT_GE(events.size(), 3);
    // The slide would end 0.12 step into the next pass, tick 15374.
    EXPECT_EQ(events[events.size() - 3], "15240 note_on channel 0 note 40 velocity 64");
    EXPECT_EQ(events[events.size() - 2], "15360 note_off channel 0 note 40 velocity 0");
    EXPECT_EQ(events[events.size() - 1], "15360 end_of_track");
}

TEST_F(MidiExport, SlideOverlapsTheNextNote)
{
    // The slide holds note 36 past the next onset at step 4 (tick 480) until tick 494. That is the
    // same 0.12 step, about 14 ticks, seen at the end of the track.
    Pattern notes{note(0, 36, 0.8f, 1.0f, true), note(4, 40)};
    BasslineGen::finalisePattern(notes, 1);
    processor->commitPattern(notes, {}, {0, 1, 1, 2}, meta(2, 1, 0));
    const auto events = exportAndParse();
    EXPECT_TRUE(events.contains("480 note_on channel 0 note 40 velocity 102")) << events.joinIntoString("\n");
    EXPECT_TRUE(events.contains("494 note_off channel 0 note 36 velocity 0")) << events.joinIntoString("\n");
}

TEST_F(MidiExport, EmptyPatternWritesNothingAndLeavesTheFolderAlone)
{
    // Nothing is committed, so export returns an empty File and must not even create the Music
    // folder.
    EXPECT_EQ(processor->exportPatternToMidiFile(), juce::File());
    EXPECT_FALSE(home.getChildFile("Music").exists());
}

TEST_F(MidiExport, FolderThatCannotBeCreatedGivesAnEmptyFile)
{
    processor->commitPattern({note(0, 36)}, {}, {0, 1, 1, 2}, meta(2, 1, 0));
    ASSERT_TRUE(exportFolder().getParentDirectory().createDirectory().wasOk());
    // A plain file takes the export folder's name, so the folder cannot be created, and the file's
    // text must survive.
    ASSERT_TRUE(exportFolder().replaceWithText("in the way"));
    EXPECT_EQ(processor->exportPatternToMidiFile(), juce::File());
    EXPECT_EQ(exportFolder().loadFileAsString(), "in the way");
}

TEST_F(MidiExport, FailedWriteLeavesNoFileBehind)
{
    processor->commitPattern({note(0, 36)}, {}, {0, 1, 1, 2}, meta(2, 1, 0));
    ASSERT_TRUE(exportFolder().createDirectory().wasOk());
    {
        // A zero file-size limit binds the superuser too: the file opens, and every write to it fails.
        const FileSizeLimit noBytes(0);
        ASSERT_TRUE(noBytes.active);
        // The file opens and then fails to write. Export must report an empty File and, as checked
        // below, leave no file in the folder.
        EXPECT_EQ(processor->exportPatternToMidiFile(), juce::File());
    }
    EXPECT_EQ(exportFolder().getNumberOfChildFiles(juce::File::findFiles), 0);
}

TEST_F(MidiExport, ShortWriteLeavesNoFileBehind)
{
    Pattern notes;
    // 128 notes make the file far larger than the 100-byte limit, so the write stops partway
    // rather than at once.
    for (int32_t step = 0; step < 128; ++step)
        notes.push_back(note(step, 36 + step % 12));
    processor->commitPattern(notes, {}, {0, 1, 8, 2}, meta(2, 1, 0));
    ASSERT_TRUE(exportFolder().createDirectory().wasOk());
    {
        const FileSizeLimit limit(100);
        ASSERT_TRUE(limit.active);
        EXPECT_EQ(processor->exportPatternToMidiFile(), juce::File());
    }
    EXPECT_EQ(exportFolder().getNumberOfChildFiles(juce::File::findFiles), 0);
}

TEST_F(MidiExport, RepeatedExportsGetFilesOfTheirOwn)
{
    processor->commitPattern({note(0, 36)}, {}, {0, 1, 1, 2}, meta(2, 1, 0));
    const juce::File first = processor->exportPatternToMidiFile();
    // Two exports straight after each other may share a timestamp second, yet their names must
    // still differ.
    const juce::File second = processor->exportPatternToMidiFile();
    EXPECT_TRUE(first.existsAsFile());
    EXPECT_TRUE(second.existsAsFile());
    EXPECT_NE(first, second);
}

TEST_F(MidiExport, WriterRefusesAnExistingFileAndCleansUpAfterAFailedOpen)
{
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote(480);
    midiFile.addTrack(juce::MidiMessageSequence());

    const juce::File existing = home.getChildFile("existing.mid");
    ASSERT_TRUE(existing.replaceWithText("keep me"));
    // writeNewMidiFile must not overwrite: an existing file yields an empty File and keeps its
    // text.
    EXPECT_EQ(writeNewMidiFile(midiFile, existing), juce::File());
    EXPECT_EQ(existing.loadFileAsString(), "keep me");

    const juce::File underAFile = existing.getChildFile("new.mid");
    EXPECT_EQ(writeNewMidiFile(midiFile, underAFile), juce::File());
    EXPECT_FALSE(underAFile.exists());

    const juce::File fresh = home.getChildFile("fresh.mid");
    EXPECT_EQ(writeNewMidiFile(midiFile, fresh), fresh);
    // A MIDI header chunk alone is 14 bytes, so a larger size shows that the track chunk was
    // written too.
    EXPECT_GT(fresh.getSize(), 14);
}

TEST(ExportFileName, SeedPartTimeStampAndRandomDigits)
{
    // JUCE counts months from 0, so month 0 gives the 20240131 stamp.
    const juce::Time localTime(2024, 0, 31, 23, 59, 59, 0, true);
    const struct
    {
        int32_t engine;
        uint32_t seed;
        const char* expected;
    } cases[] = {
        {2, 0, "Tolvane_Dsphrdom_Electro_4bar_20240131-235959_0a3f"},
        {1, 42, "Tolvane_Dsphrdom_Electro_4bar_seed42_20240131-235959_0a3f"},
        {2, 42, "Tolvane_Dsphrdom_Electro_4bar_s2-42_20240131-235959_0a3f"},
        {3, 4294967295u, "Tolvane_Dsphrdom_Electro_4bar_s3-4294967295_20240131-235959_0a3f"},
        {0, 42, "Tolvane_Dsphrdom_Electro_4bar_20240131-235959_0a3f"},
        {-5, 42, "Tolvane_Dsphrdom_Electro_4bar_20240131-235959_0a3f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportFileName({3, 7, 4, 2}, 7, c.engine, c.seed, localTime, 0x10a3f), c.expected);
}

TEST(ExportFileName, OutOfRangeIndicesStayInsideTheNameTables)
{
    const juce::Time localTime(2024, 5, 1, 8, 5, 3, 0, true);
    // Key 99 reads as B, scale -4 as maj, and genre 12 as Electro, the same name as index 7.
    EXPECT_EQ(exportFileName({99, -4, 8, 2}, 12, 1, 0, localTime, 0),
              "Tolvane_Bmaj_Electro_8bar_20240601-080503_0000");
    EXPECT_EQ(exportGenreName(-1), "DeepHouse");
    EXPECT_EQ(exportGenreName(3), "AfroLatin");
}
