#pragma once

#include <cstdint>

namespace BasslineGen::style
{

// What one run of the style engine went through; filled on request, never changes the result.
struct GenerateStats
{
    bool prototypePath = false;
    int32_t modelClass = 0;
    int32_t form = 0;
    int32_t baseBarAttempts = 0;   // 1..32
    int32_t baseBarBlocked = 0;    // attempts rejected by the never-copy bar test
    int32_t baseBarRootless = 0;   // attempts rejected for holding no root
    bool baseBarFellBack = false;  // all 32 attempts rejected
    int32_t sectionAttempts = 0;   // over all labels built
    int32_t sectionBlocked = 0;    // section attempts rejected by the never-copy bar test
    int32_t seamBlocked = 0;       // section attempts rejected at a seam
    bool sectionsFellBack = false; // a label failed 32 times: the pattern repeats the base bar
};

} // namespace BasslineGen::style
