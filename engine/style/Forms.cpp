/*
 * Draws the phrase form for a run and turns it into section labels, one per bar. layoutFor decides
 * which section plays in each bar, and seamPairs and sectionPosition both work from it.
 */
#include "style/Forms.h"

#include "style/Stream.h"
#include "style/StyleTables.h"

#include <algorithm>

namespace BasslineGen::style
{

Form drawForm(const RunSetup& run)
{
    using namespace tables;
    const int32_t c = run.modelClass;
    Stream s(run.seed, StreamId::kForm, 0, 0);
    // The form index is drawn from the class's weights over that class's own number of forms.
    const int32_t index = s.pick(kFormsW[c], kNumForms[c]);
    Form form{index, {}};
    for (int32_t bar = 0; bar < kFormBars; ++bar)
        form.labels[bar] = kForms[c][index][bar];
    return form;
}

std::vector<int32_t> layoutFor(int32_t bars, const Form& form)
{
    const auto& l = form.labels;
    switch (bars)
    {
    case 1: return {0};
    case 2: return {0, l[1]};
    case 4: return {0, l[1], l[2], l[3]};
    // Form labels 0, 1, 1, 2 give 0 1 1 2 0 1 1 4.
    default: return {0, l[1], l[2], l[3], 0, l[1], l[2], kClosingLabel};
    }
}

std::vector<std::pair<int32_t, int32_t>> seamPairs(const Form& form)
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const int32_t bars : kBarCounts)
    {
        const std::vector<int32_t> layout = layoutFor(bars, form);
        const size_t n = layout.size();
        for (size_t i = 0; i < n; ++i)
        {
            // The last bar pairs with the first because the pattern loops; the one-bar layout
            // gives the pair (0, 0).
            const std::pair<int32_t, int32_t> pair{layout[i], layout[(i + 1) % n]};
            if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
                pairs.push_back(pair);
        }
    }
    return pairs;
}

int32_t sectionPosition(int32_t label, const Form& form)
{
    if (label == kClosingLabel)
        return 1;
    const std::vector<int32_t> layout = layoutFor(8, form);
    const auto first = std::find(layout.begin(), layout.end(), label);
    // In 0 1 2 3 0 1 2 4, label 3 first appears at index 3 and gets 1. A label not in the layout
    // finds its end, index 8, and gets 0.
    return first - layout.begin() == 3 ? 1 : 0;
}

} // namespace BasslineGen::style
