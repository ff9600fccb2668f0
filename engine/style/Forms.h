#pragma once

#include "style/RunSetup.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace BasslineGen::style
{

// Section labels: 0 is the base bar, 1..3 come from the form, 4 closes the eight-bar layout.
constexpr int32_t kNumLabels = 5;
constexpr int32_t kClosingLabel = 4;

struct Form
{
    int32_t index;
    std::array<int32_t, 4> labels; // bars 1..4 of a phrase: 0, A, B, C
};

Form drawForm(const RunSetup& run);

// The label of each output bar: 1, 2 and 4 bars take the phrase's first bars, any other count the eight-bar
// layout 0 A B C 0 A B 4.
std::vector<int32_t> layoutFor(int32_t bars, const Form& form);

// The label pairs that meet at a bar line in any of the four layouts, in first-seen order.
std::vector<std::pair<int32_t, int32_t>> seamPairs(const Form& form);

// 1 for the closing label and for a label first heard in the fourth bar of eight, else 0.
int32_t sectionPosition(int32_t label, const Form& form);

} // namespace BasslineGen::style
