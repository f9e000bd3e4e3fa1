/*
 * Keeps the last result of processor effects in a slot shared between a clip and the work it
 * queues. Want looks in the slot and, on a miss, queues work that fetches the picture, runs the
 * effects and stores the result. Apply later takes that result, or runs the effects on the calling
 * thread when there is none. The slot's mutex covers only lookup and storing, so nobody waits on
 * it while effects run.
 */
#include "clips/CpuFrameEffects.h"

#include "aimodels/U7LocalAi.h"
#include "clips/FrameDecodes.h"
#include "foundation/StandInDelay.h"

#include <condition_variable>
#include <mutex>
#include <tuple>
#include <utility>

// Holds a single result: each Put replaces the one before, whatever its source.
struct CpuFrameEffects::Slot {
    std::mutex mutex;
    const void* picture = nullptr;
    std::int64_t time = -1;
    std::uint64_t key = 0;
    std::weak_ptr<const void> owner;
    std::weak_ptr<const void> analysis;
    U7Image result;
    bool valid = false;

    std::optional<U7Image> Find(const CpuEffectsSource& source)
    {
        const std::scoped_lock lock(mutex);
        // An owner or analysis that has gone locks to null, which differs from the live one in
        // `source`, so a reused address does not match.
        if (!valid || picture != source.picture || time != source.time || key != source.key ||
            owner.lock() != source.owner || analysis.lock() != source.analysis)
            return std::nullopt;
        return result;
    }

    void Put(const CpuEffectsSource& source, U7Image made)
    {
        const std::scoped_lock lock(mutex);
        std::tie(picture, time, key) = std::tuple(source.picture, source.time, source.key);
        owner = source.owner;
        analysis = source.analysis;
        result = std::move(made);
        valid = true;
    }
};

namespace {

StandInDelay& Delay()
{
    static StandInDelay delay;
    return delay;
}

// Both the queued work and Apply make results through here, so the test delay reaches either path.
U7Image Made(const U7Image& picture, const CpuFrameEffects::Effects& effects)
{
    Delay().Serve();
    return effects(picture);
}

} // namespace

CpuFrameEffects::CpuFrameEffects() : m_slot(std::make_shared<Slot>()) {}

// Every constructor makes a slot and no move is declared, so moving copies too and m_slot is never
// null.
CpuFrameEffects::CpuFrameEffects(const CpuFrameEffects&) : CpuFrameEffects() {}

CpuFrameEffects& CpuFrameEffects::operator=(const CpuFrameEffects& other)
{
    // Work already queued still holds the old slot and stores its result there, where this object
    // no longer looks.
    if (this != &other)
        m_slot = std::make_shared<Slot>();
    return *this;
}

CpuFrameEffects::~CpuFrameEffects() = default;

bool CpuFrameEffects::Want(FrameDecodes& frame, const CpuEffectsSource& source, Source picture, Effects effects)
{
    if (m_slot->Find(source))
        return true;
    // The copied `source` holds its owner and analysis, which therefore live at least until the
    // work is done with them.
    WantAfterDecode(frame, [source, picture = std::move(picture), effects = std::move(effects)] {
        std::optional<U7Image> start = picture();
        return start ? std::optional<Prepared>({source, *std::move(start), effects}) : std::nullopt;
    });
    return false;
}

void CpuFrameEffects::WantAfterDecode(FrameDecodes& frame, Prepare prepare)
{
    // The clip may be edited or deleted while the work runs: it keeps the slot alive, and puts its result under what
    // it was made from, so that a later edit finds it stale, never wrong.
    frame.WantWork([slot = m_slot, prepare = std::move(prepare)] {
        // Looks again because the same result may have been stored since the work was queued, for
        // instance by Apply.
        if (const std::optional<Prepared> prepared = prepare(); prepared && !slot->Find(prepared->source))
            slot->Put(prepared->source, Made(prepared->picture, prepared->effects));
    });
}

U7Image CpuFrameEffects::Apply(const U7Image& frame, const CpuEffectsSource& source, const Effects& effects)
{
    if (std::optional<U7Image> found = m_slot->Find(source))
        return *std::move(found);
    U7Image result = Made(frame, effects);
    m_slot->Put(source, result);
    return result;
}

void CpuFrameEffects::WantModels(FrameDecodes& frame, bool hidesFaces, std::optional<U7BeautyRetouchState> beauty)
{
    if (!U7LocalAi::EffectModelsDue(hidesFaces, beauty ? &*beauty : nullptr))
        return;
    // The state moves into the work, so the pointer passed on refers to the work's own copy and
    // not to the caller's.
    frame.WantWork([beauty = std::move(beauty)] { U7LocalAi::LoadEffectModels(beauty ? &*beauty : nullptr); });
}

// The delay is one static object, so it applies to all instances.
void CpuFrameEffects::SetTestDelay(std::chrono::milliseconds delay)
{
    Delay().Set(delay);
}
