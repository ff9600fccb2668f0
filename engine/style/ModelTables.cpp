/*
 * Defines the model tables as constant arrays whose sizes come from the dimension constants in
 * StyleTables.h and whose initialisers are included data files.
 */
#include "style/StyleTables.h"

// The generated tables: see tools/style_tables for the models behind them.

namespace BasslineGen::style::tables
{

const int16_t kCellW[kNumModelClasses][kNumCellTransitions][kNumCells][kNumCells] =
#include "style/data/CellW.inc"
    ;

const int16_t kCellLl[kNumModelClasses][kNumCellTransitions][kNumCells][kNumCells] =
#include "style/data/CellLl.inc"
    ;

const int16_t kPitchW[kNumModelClasses][kNumPrevStates][kNumPositionClasses][kNumPitchCandidates] =
#include "style/data/PitchW.inc"
    ;

const int8_t kProtoHits[kNumGenres][kMaxProtos][16] =
#include "style/data/ProtoHits.inc"
    ;

const int8_t kProtoK[kNumGenres][kMaxProtos][16] =
#include "style/data/ProtoK.inc"
    ;

const int16_t kProtoLenX100[kNumGenres][kMaxProtos][16] =
#include "style/data/ProtoLenX100.inc"
    ;

const int16_t kProtoVelX127[kNumGenres][kMaxProtos][16] =
#include "style/data/ProtoVelX127.inc"
    ;

// Must stay sorted ascending: keyListed finds keys with a binary search.
const uint32_t kNeverCopy[kNeverCopySize] =
#include "style/data/NeverCopy.inc"
    ;

} // namespace BasslineGen::style::tables
