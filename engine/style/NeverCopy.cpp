/*
 * Checks whether a bar matches a listed pattern. A bar becomes sorted (step, degree mod 7) pairs;
 * prepareSteps reduces the rhythm to its smallest rotation by whole beats, and readingKey hashes
 * the rhythm together with the smallest interval sequence over tied rotations into a 28-bit key
 * looked up in kNeverCopy. blockedEitherReading tests the bar as given and as heard through
 * kHeardPent, and also every bar one removal, insertion or degree change away. windowBlocked runs
 * the same test on bar-length windows that straddle two bars.
 */
#include "style/NeverCopy.h"

#include "style/StyleTables.h"

#include <algorithm>
#include <cstring>

namespace BasslineGen::style
{

const int32_t kHeardPent[7] = {0, 2, 2, 3, 4, 4, 6};

namespace
{
// FNV-1a style byte hashing: xor the byte in, then multiply.
constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr int32_t kDegreeClasses = 7;
constexpr int32_t kBeatCuts[4] = {0, 4, 8, 12};

uint64_t fnvByte(uint64_t h, int32_t byte)
{
    return (h ^ static_cast<uint8_t>(byte)) * kFnvPrime;
}

// C++ % truncates toward zero, so a negative remainder is lifted: -1 gives 6, -8 gives 6.
int32_t floorMod7(int32_t degree)
{
    const int32_t r = degree % kDegreeClasses;
    return r < 0 ? r + kDegreeClasses : r;
}

// True for zero or one value.
bool allEqual(const int* reading, int n)
{
    for (int i = 1; i < n; ++i)
        if (reading[i] != reading[0])
            return false;
    return true;
}

// A reading with one degree throughout is never blocked, whatever its key.
bool readingBlocked(const PreparedSteps& prepared, const int* reading)
{
    return !allEqual(reading, prepared.count) && keyListed(readingKey(prepared, reading));
}

// One note's removal or insertion, applied alike to steps and to each reading.
void copyWithout(const int* source, int n, int removed, int* out)
{
    std::copy(source, source + removed, out);
    std::copy(source + removed + 1, source + n, out + removed);
}

// Writes n + 1 values with `value` at `index` and the rest shifted up one place.
void copyWith(const int* source, int n, int index, int value, int* out)
{
    std::copy(source, source + index, out);
    out[index] = value;
    std::copy(source + index, source + n, out + index + 1);
}

// The readings of one bar: A as given, B as a pentatonic ear hears it (only when it differs).
struct Readings
{
    int count;
    int degrees[2][kMaxBarNotes + 1];
};

bool anyReadingBlocked(const PreparedSteps& prepared, const Readings& readings)
{
    for (int r = 0; r < readings.count; ++r)
        if (readingBlocked(prepared, readings.degrees[r]))
            return true;
    return false;
}

// Each single-note removal gives an n - 1 note bar whose rhythm must be prepared again before both
// readings are tested.
bool removalBlocked(const int* steps, const Readings& readings, int n)
{
    for (int i = 0; i < n; ++i)
    {
        int fewerSteps[kMaxBarNotes];
        copyWithout(steps, n, i, fewerSteps);
        Readings fewer{readings.count, {}};
        for (int r = 0; r < readings.count; ++r)
            copyWithout(readings.degrees[r], n, i, fewer.degrees[r]);
        PreparedSteps prepared;
        prepareSteps(fewerSteps, n - 1, prepared);
        if (anyReadingBlocked(prepared, fewer))
            return true;
    }
    return false;
}

// `index` is where step s would sort in, so the longer bar stays sorted: steps {0,4,8} and s = 2
// give index 1 and {0,2,4,8}. Each empty step is tried with all seven degree classes under each
// reading.
bool insertionBlocked(const int* steps, const Readings& readings, int n)
{
    int index = 0;
    for (int s = 0; s < kStepsPerBar; ++s)
    {
        while (index < n && steps[index] < s)
            ++index;
        if (index < n && steps[index] == s)
            continue;
        int moreSteps[kMaxBarNotes + 1];
        copyWith(steps, n, index, s, moreSteps);
        PreparedSteps prepared;
        prepareSteps(moreSteps, n + 1, prepared);
        for (int r = 0; r < readings.count; ++r)
            for (int v = 0; v < kDegreeClasses; ++v)
            {
                int more[kMaxBarNotes + 1];
                copyWith(readings.degrees[r], n, index, v, more);
                if (readingBlocked(prepared, more))
                    return true;
            }
    }
    return false;
}

// The rhythm is unchanged, so one PreparedSteps serves every change; each note is restored before
// the next one is varied.
bool changeBlocked(const PreparedSteps& prepared, const Readings& readings, int n)
{
    for (int r = 0; r < readings.count; ++r)
    {
        int changed[kMaxBarNotes];
        std::copy(readings.degrees[r], readings.degrees[r] + n, changed);
        for (int i = 0; i < n; ++i)
        {
            const int original = changed[i];
            for (int v = 0; v < kDegreeClasses; ++v)
            {
                if (v == original)
                    continue;
                changed[i] = v;
                if (readingBlocked(prepared, changed))
                    return true;
            }
            changed[i] = original;
        }
    }
    return false;
}

// Runs the bar test on gathered pairs; over 16 notes or unreadable steps count as not blocked.
bool gatheredBlocked(const int* steps, const int* degrees, int n)
{
    if (n > kMaxBarNotes)
        return false;
    int sortedSteps[kMaxBarNotes];
    int sortedDegrees[kMaxBarNotes];
    return sortedFingerprintInput(steps, degrees, n, sortedSteps, sortedDegrees) &&
           blockedEitherReading(sortedSteps, sortedDegrees, n);
}
} // namespace

// Insertion sort into the out arrays, ties broken by degree; range and distinctness are checked
// only after sorting. Steps {8,0} with degrees {-1,3} give steps {0,8} and degrees {3,6}.
bool sortedFingerprintInput(const int* steps, const int* degrees, int n, int* outSteps, int* outDegrees)
{
    if (n < 0 || n > kMaxBarNotes)
        return false;
    for (int i = 0; i < n; ++i)
    {
        int step = steps[i];
        int degree = floorMod7(degrees[i]);
        int j = i;
        for (; j > 0 && (outSteps[j - 1] > step || (outSteps[j - 1] == step && outDegrees[j - 1] > degree));
             --j)
        {
            outSteps[j] = outSteps[j - 1];
            outDegrees[j] = outDegrees[j - 1];
        }
        outSteps[j] = step;
        outDegrees[j] = degree;
    }
    for (int i = 0; i < n; ++i)
    {
        if (outSteps[i] < 0 || outSteps[i] >= kStepsPerBar)
            return false;
        if (i > 0 && outSteps[i] == outSteps[i - 1])
            return false;
    }
    return true;
}

// For each beat cut, steps from the cut onward come first shifted down and earlier steps wrap to
// +16. The smallest byte sequence is kept, and order[t] records the original note indices of each
// rotation tying with it. Steps {0,8}: cuts 0 and 8 both give {0,8} (orders {0,1} and {1,0}), cuts
// 4 and 12 give {4,12}, so ties is 2.
void prepareSteps(const int* steps, int n, PreparedSteps& out)
{
    out.count = n;
    out.ties = 0;
    for (const int32_t cut : kBeatCuts)
    {
        uint8_t rotated[kMaxBarNotes];
        uint8_t order[kMaxBarNotes];
        int filled = 0;
        for (int i = 0; i < n; ++i)
            if (steps[i] >= cut)
            {
                rotated[filled] = static_cast<uint8_t>(steps[i] - cut);
                order[filled++] = static_cast<uint8_t>(i);
            }
        for (int i = 0; i < n; ++i)
            if (steps[i] < cut)
            {
                rotated[filled] = static_cast<uint8_t>(steps[i] + kStepsPerBar - cut);
                order[filled++] = static_cast<uint8_t>(i);
            }

        const size_t bytes = static_cast<size_t>(n);
        // With ties still 0 the first rotation is always taken.
        const int cmp = out.ties == 0 ? -1 : std::memcmp(rotated, out.minSteps, bytes);
        if (cmp < 0)
        {
            std::memcpy(out.minSteps, rotated, bytes);
            std::memcpy(out.order[0], order, bytes);
            out.ties = 1;
        }
        else if (cmp == 0)
        {
            std::memcpy(out.order[out.ties], order, bytes);
            ++out.ties;
        }
    }

    // The hash covers only count and canonical steps, so all readings over this rhythm start from
    // it.
    uint64_t h = fnvByte(kFnvBasis, n);
    for (int i = 0; i < n; ++i)
        h = fnvByte(h, out.minSteps[i]);
    out.hash = h;
}

// For each tied rotation the reading is turned into intervals from its first note mod 7 and the
// smallest is kept, so transposing or rotating by whole beats leaves the key unchanged. Reading
// {3,6} with orders {0,1} and {1,0} gives {0,3} and {0,4}, and {0,3} is kept.
uint32_t readingKey(const PreparedSteps& prepared, const int* reading)
{
    const int n = prepared.count;
    const size_t bytes = static_cast<size_t>(n);
    uint8_t best[kMaxBarNotes + 1];
    for (int t = 0; t < prepared.ties; ++t)
    {
        const uint8_t* order = prepared.order[t];
        const int base = n > 0 ? reading[order[0]] : 0;
        uint8_t intervals[kMaxBarNotes + 1];
        for (int i = 0; i < n; ++i)
            intervals[i] = static_cast<uint8_t>(floorMod7(reading[order[i]] - base));
        if (t == 0 || std::memcmp(intervals, best, bytes) < 0)
            std::memcpy(best, intervals, bytes);
    }

    uint64_t h = prepared.hash;
    for (int i = 0; i < n; ++i)
        h = fnvByte(h, best[i]);
    // Shifting a 64-bit hash right by 36 keeps its top 28 bits.
    return static_cast<uint32_t>(h >> 36);
}

bool keyListed(uint32_t key)
{
    const uint32_t* end = tables::kNeverCopy + tables::kNeverCopySize;
    const uint32_t* found = std::lower_bound(tables::kNeverCopy, end, key);
    return found != end && *found == key;
}

// Degrees must already be 0..6, since they index kHeardPent. The second reading is added only when
// it differs from the first.
bool blockedEitherReading(const int* steps, const int* degrees, int n)
{
    Readings readings{1, {}};
    std::copy(degrees, degrees + n, readings.degrees[0]);
    bool heardDiffers = false;
    for (int i = 0; i < n; ++i)
    {
        readings.degrees[1][i] = kHeardPent[degrees[i]];
        heardDiffers = heardDiffers || readings.degrees[1][i] != degrees[i];
    }
    if (heardDiffers)
        readings.count = 2;

    PreparedSteps prepared;
    prepareSteps(steps, n, prepared);
    // The exact bar is tested from 4 notes, removals from 7, insertions only up to 15 notes so the
    // result fits 16, and degree changes from 6.
    if (n >= 4 && anyReadingBlocked(prepared, readings))
        return true;
    if (n >= 7 && removalBlocked(steps, readings, n))
        return true;
    if (n >= 5 && n <= 15 && insertionBlocked(steps, readings, n))
        return true;
    return n >= 6 && changeBlocked(prepared, readings, n);
}

bool barBlocked(const std::vector<AbstractNote>& bar)
{
    if (bar.size() > static_cast<size_t>(kMaxBarNotes))
        return false;
    int steps[kMaxBarNotes];
    int degrees[kMaxBarNotes];
    int n = 0;
    for (const AbstractNote& note : bar)
    {
        steps[n] = note.step;
        degrees[n++] = note.degree;
    }
    return gatheredBlocked(steps, degrees, n);
}

// Each window moves left's notes from `start` down to 0 and right's notes before `start` up by 16
// - start: with start 12, a left note on 14 lands on 2 and a right note on 3 on 7. Gathering stops
// at 32 pairs, and over 16 counts as not blocked.
bool windowBlocked(const std::vector<AbstractNote>& left, const std::vector<AbstractNote>& right)
{
    constexpr int kMaxGathered = 2 * kMaxBarNotes;
    for (const int32_t start : {4, 8, 12})
    {
        int steps[kMaxGathered];
        int degrees[kMaxGathered];
        int n = 0;
        const auto gather = [&](int step, int degree)
        {
            if (n == kMaxGathered)
                return;
            steps[n] = step;
            degrees[n++] = degree;
        };
        for (const AbstractNote& note : left)
            if (note.step >= start)
                gather(note.step - start, note.degree);
        for (const AbstractNote& note : right)
            if (note.step < start)
                gather(note.step + kStepsPerBar - start, note.degree);
        if (gatheredBlocked(steps, degrees, n))
            return true;
    }
    return false;
}

} // namespace BasslineGen::style
