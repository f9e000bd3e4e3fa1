#include "aimodels/U7BeautyRetouchApply.h"

#include "aimodels/U7LocalAi.h"
#include "foundation/SceneLock.h"

#include <utility>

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
    if (!features || !features->WouldRetouch(state, true))
        return frame;
    U7Image retouched;
    retouched.Initialize(frame.Width(), frame.Height(), frame.Data());
    if (retouched.IsEmpty())
        return frame;
    const bool done =
        features->Retouch(retouched.Data(), retouched.Width(), retouched.Height(), 0, state, clipId.toStdString());
    return done ? retouched : frame;
}
