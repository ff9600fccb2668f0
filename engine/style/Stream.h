#pragma once

#include <cstddef>
#include <cstdint>

namespace BasslineGen::style
{

// The id of each kind of decision's stream. Every seed's pattern depends on them: they never change.
namespace StreamId
{
constexpr int32_t kRunChoice = 1;      // prototype or cell path, and the model class
constexpr int32_t kCellCandidates = 2; // cell path candidates and their ranking
constexpr int32_t kCellPitches = 3;    // degrees of a cell bar
constexpr int32_t kArticulation = 4;   // articulation row; note lengths of a cell section
constexpr int32_t kVelocities = 5;     // velocities of new notes
constexpr int32_t kNoteEdits = 6;      // density, rest and slide edits; slides of a section
constexpr int32_t kForm = 7;           // the bars' section form
constexpr int32_t kSectionVariation = 8;
constexpr int32_t kPrototype = 9; // prototype choice and body
constexpr int32_t kSyncopationEdit = 10;
constexpr int32_t kOctaveSpreadEdit = 11;
constexpr int32_t kLengthEdit = 260;
} // namespace StreamId

// A SplitMix64 generator cut to its upper 32 bits. Each kind of decision opens its own stream keyed by
// (seed, id, a, b), so changing how one decision draws never shifts the numbers another one sees.
class Stream
{
  public:
    // State = first SplitMix64 output started at seed + id·2^32 + a·2^40 + b·2^52 (mod 2^64).
    Stream(uint32_t seed, int32_t id, int32_t a, int32_t b);

    uint32_t draw32();
    // 0..n-1 for n >= 1 (one draw).
    int32_t below(int32_t n);
    // True with p percent (one draw).
    bool percent(int32_t p);
    // True when the draw's top bit is set.
    bool coin();
    // Index chosen by weight over weights[0..count-1]; -1 without drawing when the total is not positive.
    template <typename Weight> int32_t pick(const Weight* weights, int32_t count)
    {
        int32_t total = 0;
        for (int32_t i = 0; i < count; ++i)
            total += weights[i];
        if (total <= 0)
            return -1;
        const int32_t r = below(total);
        int32_t running = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            running += weights[i];
            if (r < running)
                return i;
        }
        return count - 1;
    }

    template <std::size_t N> int32_t pick(const int16_t (&weights)[N])
    {
        return pick(weights, static_cast<int32_t>(N));
    }

    uint64_t state() const { return state_; }

  private:
    uint64_t state_;
};

} // namespace BasslineGen::style
