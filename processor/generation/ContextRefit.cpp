/*
 * Refits the stored pattern when the current context differs from the stored one: each timer tick
 * builds a refit outside the lock and commits it against the revision it started from.
 */
#include "PluginProcessor.h"

#include "SourceBarCycling.h"

void TolvaneAudioProcessor::timerCallback()
{
    syncPatternToContext();
}

std::optional<TolvaneAudioProcessor::PendingRefit> TolvaneAudioProcessor::prepareRefit() const
{
    int32_t baseRevision = 0;
    PatternContext storedContext;
    {
        // The lock covers only the read of the revision and context; the refit itself runs without
        // it.
        const juce::SpinLock::ScopedLockType lock(patternLock);
        if (livePattern.empty() && sourcePattern.empty())
            return std::nullopt;
        baseRevision = patternMeta.revision;
        storedContext = liveContext;
    }

    const PatternContext target = currentContext();
    if (target == storedContext)
        return std::nullopt;

    BasslineGen::Pattern live;
    PendingRefit refit;
    PatternContext liveCtx;
    copyPattern(live, &liveCtx, &refit.meta, &refit.source);
    // A commit between the two reads changed the pattern, so this tick's refit is dropped.
    if (refit.meta.revision != baseRevision)
        return std::nullopt; // the next tick starts again from the newer pattern

    refit.context = target;
    refit.baseRevision = baseRevision;
    // A seeded pattern is regenerated from its seed for the target and needs no source copy.
    if (refit.meta.isSeeded())
    {
        int32_t templateUsed = -1;
        refit.notes =
            smelvePattern(refit.meta.seed, live, liveCtx, target, refit.meta.engine, templateUsed, nullptr);
        refit.meta.lastTemplate = templateUsed;
        refit.source.clear();
        return refit;
    }

    // The first re-fit keeps the pattern as it was, so that returning to a context gives its notes back.
    if (refit.source.empty())
    {
        refit.source = live;
        refit.meta.sourceContext = liveCtx;
    }
    // Unseeded patterns are rebuilt from the kept source rather than from an earlier refit, so
    // refits do not compound.
    refit.notes = cycleSourceBars(refit.source, refit.meta.sourceContext, target);
    return refit;
}

void TolvaneAudioProcessor::syncPatternToContext()
{
    if (auto refit = prepareRefit())
        commitPattern(std::move(refit->notes), std::move(refit->source), refit->context, refit->meta,
                      refit->baseRevision);
}
