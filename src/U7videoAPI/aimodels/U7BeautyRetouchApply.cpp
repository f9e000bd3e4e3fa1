#include "aimodels/U7BeautyRetouchApply.h"

#include "aimodels/U7BeautyRetouchEngine.h"

bool U7BeautyRetouchApply::IsNeeded(const U7BeautyRetouchParams& settings, std::int64_t frame)
{
    return settings.ShouldApply() && U7BeautyRetouchEngine::Instance().WouldRetouch(settings.Evaluate(frame));
}

U7Image U7BeautyRetouchApply::ApplyIfNeeded(U7Image frame, const U7BeautyRetouchParams& settings, std::int64_t offset,
                                            const QString& clipId)
{
    if (frame.IsEmpty() || !settings.ShouldApply())
        return frame;
    const U7BeautyRetouchState state = settings.Evaluate(offset);
    if (!U7BeautyRetouchEngine::Instance().WouldRetouch(state))
        return frame;
    U7Image retouched;
    retouched.Initialize(frame.Width(), frame.Height(), frame.Data());
    if (retouched.IsEmpty())
        return frame;
    const bool done = U7BeautyRetouchEngine::Instance().ApplyRgba(retouched.Data(), retouched.Width(),
                                                                  retouched.Height(), 0, state, clipId.toStdString());
    return done ? retouched : frame;
}
