/*
 * Decides whether a frame gets a beauty retouch and runs it on a copy. Settings are tested before
 * the models are asked for, so a clip without a retouch does not load them here. The overload
 * taking settings evaluates them at the offset and hands over to the one taking a state, which
 * does the work. FollowFacesAfresh changes a per-thread number that this overload adds to the clip
 * id.
 */
#include "aimodels/U7BeautyRetouchApply.h"

#include "aimodels/U7LocalAi.h"
#include "foundation/SceneLock.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace {

std::atomic<std::uint64_t> g_followings{0};
/// Which following of faces this thread's frames belong to; none before `FollowFacesAfresh`.
thread_local std::uint64_t t_following = 0;

} // namespace

bool U7BeautyRetouchApply::IsNeeded(const U7BeautyRetouchParams& settings, std::int64_t frame, bool mayLoad)
{
    if (!settings.ShouldApply())
        return false;
    IU7LocalAi* features = mayLoad ? U7LocalAi::Load() : U7LocalAi::IfLoaded();
    return features && features->WouldRetouch(settings.Evaluate(frame), mayLoad);
}

QString U7BeautyRetouchApply::Unavailable(const U7BeautyRetouchParams& settings, std::int64_t frame, bool mayLoad)
{
    if (!settings.ShouldApply())
        return {};
    QString unavailable;
    IU7LocalAi* features = mayLoad ? U7LocalAi::Load(&unavailable) : U7LocalAi::IfLoaded(&unavailable);
    return features ? QString::fromStdString(features->RetouchShortfall(settings.Evaluate(frame), mayLoad))
                    : unavailable;
}

U7Image U7BeautyRetouchApply::ApplyIfNeeded(U7Image frame, const U7BeautyRetouchParams& settings, std::int64_t offset,
                                            const QString& clipId)
{
    if (frame.IsEmpty() || !settings.ShouldApply())
        return frame;
    return ApplyIfNeeded(std::move(frame), settings.Evaluate(offset), clipId);
}

U7Image U7BeautyRetouchApply::ApplyIfNeeded(U7Image frame, const U7BeautyRetouchState& state, const QString& clipId)
{
    if (frame.IsEmpty() || !state.ShouldApply())
        return frame;
    scene_waits::MayWorkSlowly("The beauty retouch");
    IU7LocalAi* features = U7LocalAi::Load();
    // Asked before copying, so a frame with nothing to retouch costs no copy.
    if (!features || !features->WouldRetouch(state, true))
        return frame;
    U7Image retouched;
    retouched.Initialize(frame.Width(), frame.Height(), frame.Data());
    if (retouched.IsEmpty())
        return frame;
    std::string followed = clipId.toStdString();
    // Clip id "a" in following 3 becomes "a#3"; a thread that never called FollowFacesAfresh
    // passes the bare id.
    if (t_following != 0)
        followed += '#' + std::to_string(t_following);
    const bool done = features->Retouch(retouched.Data(), retouched.Width(), retouched.Height(), 0, state, followed);
    // On failure the copy is dropped, whatever was done to it.
    return done ? retouched : frame;
}

void U7BeautyRetouchApply::FollowFacesAfresh()
{
    // Counting up first makes 1 the first number given, leaving 0 for none; the shared atomic
    // keeps two threads from getting the same one.
    t_following = ++g_followings;
}
