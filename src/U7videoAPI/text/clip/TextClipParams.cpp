// The text clip's parameter map.

#include "clipmodel/ParamTable.h"
#include "text/U7TextClip.h"
#include "text/U7TextGroupManager.h"

#include <climits>

namespace {

/// A std::string once, as the map's lookups take one.
const std::string kGroupKey = "text_group_index";

std::optional<std::vector<QPointF>> ReadProgressCurve(const std::string& text)
{
    // A curve needs at least two points; with fewer, no value is returned.
    std::vector<QPointF> curve = TextPathSpline::DecodePointsStd(text);
    return curve.size() < 2 ? std::nullopt : std::optional(std::move(curve));
}

std::string WriteAnimId(const QString& id)
{
    // The map holds the name taken from the id. On reading, that name goes to the setter as it
    // stands, without being turned back into an id.
    return TextAnimTiming::NameFromId(id).toStdString();
}

} // namespace

const ParamTable<U7TextClip>& U7TextClip::MotionParams()
{
    // Built on the first call and then shared by all text clips, so nothing in it may depend on
    // one clip.
    static const ParamTable<U7TextClip> table = [] {
        const auto path = [](const char* key, auto field) {
            // One accessor serves both reading and writing, as its result follows the constness of
            // the clip. The field is captured by value because the accessor outlives this lambda.
            // The default is that of a fresh TextPath.
            return Param(
                key, [=](auto& self) -> auto& { return self.m_path.*field; }, TextPath().*field);
        };
        const auto animId = [](const char* key, auto getter, auto setter) {
            return Param(key, getter, setter, QString()).As(&WriteAnimId, &QString::fromStdString);
        };
        const TextAnimTiming anims;
        return ParamTable<U7TextClip>{
            path("path_enabled", &TextPath::enabled),
            path("path_offset", &TextPath::offset).Range(0, 100),
            path("path_duration_ms", &TextPath::durationMs).Range(0, INT_MAX),
            path("path_loop", &TextPath::loop),
            path("path_points", &TextPath::points)
                .As(&TextPathSpline::EncodePointsStd, &TextPathSpline::DecodePointsStd),
            path("path_progress", &TextPath::progressCurve).As(&TextPathSpline::EncodePointsStd, &ReadProgressCurve),
            // In this order, as each duration is bounded by what was set before it.
            animId("text_enter_anim", &U7TextClip::GetTextEnterAnimId, &U7TextClip::SetTextEnterAnimId),
            Param("text_enter_anim_duration", &U7TextClip::GetTextEnterAnimDuration,
                  &U7TextClip::SetTextEnterAnimDuration, anims.enterSec),
            animId("text_exit_anim", &U7TextClip::GetTextExitAnimId, &U7TextClip::SetTextExitAnimId),
            Param("text_exit_anim_duration", &U7TextClip::GetTextExitAnimDuration, &U7TextClip::SetTextExitAnimDuration,
                  anims.exitSec),
            animId("text_loop_anim", &U7TextClip::GetTextLoopAnimId, &U7TextClip::SetTextLoopAnimId),
            Param("text_loop_cycle", &U7TextClip::GetTextLoopCycle, &U7TextClip::SetTextLoopCycle, anims.loopCycleSec),
        };
    }();
    return table;
}

void U7TextClip::GetParameters(ParamMap& params, bool omitDefaults) const
{
    U7TrackClip::GetParameters(params, omitDefaults);
    // A negative index means that the clip is in no group, so -1 is the default.
    U7DraftParam::PutInt(params, omitDefaults, kGroupKey, m_groupIndex, -1);
    SaveScaleSameRatio(params, omitDefaults);
    WriteStyle(params, omitDefaults);
    MotionParams().Write(*this, params, omitDefaults);
}

void U7TextClip::SetParameters(const ParamMap& params)
{
    // The group comes first, because SyncParams below is given the new index. Without the key the
    // clip stays in the group it has.
    SetGroupIndex(U7DraftParam::GetOr(params, kGroupKey, m_groupIndex));
    ApplyStyleParams(params, false);
    U7TextGroupManager::GetInstance()->SyncParams(m_groupIndex, this, params);
}

void U7TextClip::ApplyStyleParams(const ParamMap& params, bool keepText)
{
    // With keepText the clip's words are not replaced here, so a style can be taken over from a
    // map that also holds a text.
    if (!keepText)
        U7DraftParam::Get(params, "text", m_text);
    SetFontCommonParams(params);
}

// Leaves the group index alone and makes no call to the group manager itself. AfterChangeParam
// comes last, once the scale, style and motion values are all in place.
void U7TextClip::SetFontCommonParams(const ParamMap& params)
{
    U7TrackClip::SetParameters(params);
    LoadScaleSameRatio(params);
    ReadStyle(params);
    MotionParams().Read(*this, params);
    AfterChangeParam();
}

void U7TextClip::OnAnimPropertyChanged()
{
    AfterChangeParam();
    if (m_groupIndex < 0)
        return;
    ParamMap params;
    // Defaults are included, so that a value set back to its default is passed on to the group as
    // well.
    GetParameters(params, false);
    U7TextGroupManager::GetInstance()->SyncParams(m_groupIndex, this, params);
}
