#pragma once

#include "templates/PatternTemplate.h"

#include <cstdint>

namespace BasslineGen
{

// The template library: constant one-bar figures, named by genre prefix, and one ordered pool per genre.
// A pool's order matters: low randomness reaches only its first slots.

// Deep House
extern const PatternTemplate dh_classicOffbeat, dh_offbeatOctave, dh_walkingOffbeat, dh_lazyGroove,
    dh_discoStraight, dh_soulfulPulse, dh_minimalDeep, dh_bouncyDeep, dh_dorianGroove, dh_danzaWarm,
    dh_sparsePulse, dh_legatoTriplet, dh_offbeatDub, dh_rootFifthSway, dh_m1Bounce;
// Tech House
extern const PatternTemplate th_drivingOffbeat, th_syncPump, th_octaveAlternator, th_rolling16, th_dotted8th,
    th_pumpingBass, th_anticipation, th_staccatoBounce, th_mechanical, th_minimal, th_octaveJump8th,
    th_gridDrive, th_denseSyncop, th_latinSwing, th_bounceDrop;
// Bass House
extern const PatternTemplate bh_proSyncopated, bh_heavyOctave, bh_glidingLegato, bh_wonkyOffbeat,
    bh_16thHammer, bh_stabs, bh_modulatedBounce, bh_bouncyGroove, bh_heavyHalftime, bh_assault, bh_wobbleGap,
    bh_callResponse, bh_halftimeGrowl, bh_offStabMarch, bh_fiveRoll;
// Afro / Latin House
extern const PatternTemplate al_sonClave32, al_rumbaClave, al_afrobeatPulse, al_tumbao, al_latinBounce,
    al_congaInspired, al_dembowBass, al_bossaGroove, al_danzaClassic, al_danzaSyncop, al_cascara, al_bembe,
    al_tumbaoAnt, al_gahu, al_baiao;
// Techno
extern const PatternTemplate tn_warehouse8, tn_dottedDrive, tn_ostinatoOct, tn_rumble, tn_sparsePunch,
    tn_brokenPulse, tn_gallop, tn_hypnoFive, tn_lateShuffle, tn_off16, tn_acidWalk, tn_subHalf;
// Melodic / Prog House
extern const PatternTemplate mp_rolling8, mp_octavePulse, mp_offPulse, mp_deepRoller, mp_pluckHold,
    mp_arpSkeleton, mp_syncopLift, mp_driving16, mp_halfSub, mp_melodicWalk, mp_gatedAnthem, mp_cinematicRise;
// UK Garage / 2-Step
extern const PatternTemplate ukg_twoStepSub, ukg_kavriBounce, ukg_dottedPush, ukg_shuffleSkip, ukg_brokenStep,
    ukg_speedWarp, ukg_bumpyRide, ukg_organStab, ukg_subSwell, ukg_skippyGhost, ukg_basslineRiff,
    ukg_wobbleLow;
// Electro House
extern const PatternTemplate eh_sawPulse, eh_sawMarch, eh_octaveStomp, eh_pumpQuarter, eh_bigRoomOff,
    eh_riffWalk, eh_gallopDrive, eh_stabSub, eh_dutchSkip, eh_fidgetBounce, eh_complextroChop, eh_dropRiff;

// A view of one genre's pool; the slots point at the constants above.
struct TemplatePool
{
    const PatternTemplate* const* slots;
    int32_t size;

    const PatternTemplate& operator[](int32_t slot) const { return *slots[slot]; }
};

// A genre outside the known ones gets a pool of dh_classicOffbeat alone.
TemplatePool templatePool(Genre genre);

} // namespace BasslineGen
