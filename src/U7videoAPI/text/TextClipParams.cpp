// The text clip's parameter map.

#include "clipmodel/ParamKeyIndex.h"
#include "clipmodel/ParamTable.h"
#include "text/TextParams.h"
#include "text/U7TextClip.h"
#include "text/U7TextGroupManager.h"

#include <array>
#include <climits>
#include <cstdint>

namespace {

/// A std::string once, as the map's lookups take one.
const std::string kGroupKey = "text_group_index";

// A curve needs two points; with fewer the result is no value. SetPathProgressCurve draws the same
// limit.
std::optional<std::vector<QPointF>> ReadProgressCurve(const std::string& text)
{
    std::vector<QPointF> curve = TextPathSpline::DecodePointsStd(text);
    return curve.size() < 2 ? std::nullopt : std::optional(std::move(curve));
}

std::string WriteAnimId(const QString& id)
{
    return TextAnimTiming::NameFromId(id).toStdString();
}

} // namespace

const ParamTable<U7TextClip>& U7TextClip::PathParams()
{
    // Makes a row from a member of TextPath. The default comes from a fresh TextPath, so defaults
    // are kept in that struct alone, and the generic accessor serves const and mutable clips
    // alike.
    const auto path = [](const char* key, auto field) {
        return Param(
            key, [=](auto& self) -> auto& { return self.m_path.*field; }, TextPath().*field);
    };
    // These rows reach the fields of m_path directly, without the setters and their PathChanged
    // calls. After a read, ReadCommonParams makes up for it with a single AfterChangeParam.
    static const ParamTable<U7TextClip> table = {
        path(TextParam::kPathEnabledKey, &TextPath::enabled),
        path(TextParam::kPathOffset.key, &TextPath::offset).Range(0, 100),
        path(TextParam::kPathDuration.key, &TextPath::durationMs).Range(0, INT_MAX),
        path(TextParam::kPathLoop.key, &TextPath::loop),
        path(TextParam::kPathPointsKey, &TextPath::points)
            .As(&TextPathSpline::EncodePointsStd, &TextPathSpline::DecodePointsStd),
        path(TextParam::kPathProgressKey, &TextPath::progressCurve)
            .As(&TextPathSpline::EncodePointsStd, &ReadProgressCurve),
    };
    return table;
}

const ParamTable<U7TextClip>& U7TextClip::MotionParams()
{
    static const ParamTable<U7TextClip> table = [] {
        // The id setters and getters work on ids, while the stored form of an empty id is "none",
        // which WriteAnimId supplies.
        const auto animId = [](const char* key, auto getter, auto setter) {
            return Param(key, getter, setter, QString()).As(&WriteAnimId, &QString::fromStdString);
        };
        // A default-constructed value supplies the default durations: 0.5 s for enter and exit, 1
        // s for the loop cycle.
        const TextAnimTiming anims;
        const std::initializer_list<ParamTable<U7TextClip>::Entry> animRows = {
            // In this order, as each duration is bounded by what was set before it.
            animId(TextParam::kEnterAnimKey, &U7TextClip::GetTextEnterAnimId, &U7TextClip::SetTextEnterAnimId),
            Param(TextParam::kEnterAnimDurationKey, &U7TextClip::GetTextEnterAnimDuration,
                  &U7TextClip::SetTextEnterAnimDuration, anims.enterSec),
            animId(TextParam::kExitAnimKey, &U7TextClip::GetTextExitAnimId, &U7TextClip::SetTextExitAnimId),
            Param(TextParam::kExitAnimDurationKey, &U7TextClip::GetTextExitAnimDuration,
                  &U7TextClip::SetTextExitAnimDuration, anims.exitSec),
            animId(TextParam::kLoopAnimKey, &U7TextClip::GetTextLoopAnimId, &U7TextClip::SetTextLoopAnimId),
            Param(TextParam::kLoopCycleKey, &U7TextClip::GetTextLoopCycle, &U7TextClip::SetTextLoopCycle,
                  anims.loopCycleSec),
        };
        // A copy, so that adding the animation rows leaves the table of PathParams() as it is. The
        // path rows come first and keep their order.
        ParamTable<U7TextClip> rows = PathParams();
        for (const auto& row : animRows)
            rows.Add(row);
        return rows;
    }();
    return table;
}

// The motion table includes the path rows, so they need no write of their own. A group index of
// -1, the default, means that the clip is in no group.
void U7TextClip::GetParameters(ParamMap& params, bool omitDefaults) const
{
    U7TrackClip::GetParameters(params, omitDefaults);
    U7DraftParam::PutInt(params, omitDefaults, kGroupKey, m_groupIndex, -1);
    SaveScaleSameRatio(params, omitDefaults);
    m_style.WriteStyle(params, omitDefaults);
    MotionParams().Write(*this, params, omitDefaults);
}

/// The positions of the keys in Keys(): the clip's own, then those of the base, the style and the motion.
struct U7TextClip::ParamKeys {
    // The order must match the keys added first in the constructor, as these values index the
    // found texts directly. kOwnCount is also where the base's keys begin.
    enum Own : std::uint8_t { kGroup, kText, kSameRatio, kOwnCount };
    /// Room for the texts of every key.
    static constexpr std::size_t kMaxKeys = 256;
    using Texts = std::array<const std::string*, kMaxKeys>;

    ParamKeys()
    {
        for (const char* key : {kGroupKey.c_str(), "text", kScaleSameRatioKey})
            index.Add(key);
        AddBaseParamKeys(index, static_cast<int>(kAnimPropertyIds));
        // The sizes on the way mark where each section starts: with 20 base keys and 60 style
        // keys, `style` is 23 and `motion` is 83. ReadCommonParams cuts its spans at these marks,
        // so a section added or moved here has to be moved there too.
        style = static_cast<std::size_t>(index.Size());
        TextStyle::AddStyleKeys(index);
        motion = static_cast<std::size_t>(index.Size());
        const ParamTable<U7TextClip>& table = MotionParams();
        // Added row by row, because the table's Read gets its texts by position.
        for (int row = 0; row < table.Size(); ++row)
            index.Add(table.Key(row));
        // Find() lays a span of Size() entries over an array of kMaxKeys, so more keys would run
        // past its end. The program stops when the keys are first built.
        if (index.Size() > static_cast<int>(kMaxKeys))
            qFatal("U7TextClip: more parameter keys than kMaxKeys");
    }

    /// One walk over the map; `storage` holds the texts that the span shows.
    std::span<const std::string* const> Find(const ParamMap& params, Texts& storage) const
    {
        // The span points into the caller's storage, which therefore has to outlive the result.
        const std::span<const std::string*> texts(storage.data(), static_cast<std::size_t>(index.Size()));
        index.Collect(params, texts);
        return texts;
    }

    ParamKeyIndex index;
    std::size_t style = 0;
    std::size_t motion = 0;
};

const U7TextClip::ParamKeys& U7TextClip::Keys()
{
    // Built at the first call and shared by all clips, since the keys do not depend on the clip.
    static const ParamKeys keys;
    return keys;
}

void U7TextClip::SetParameters(const ParamMap& params)
{
    ParamKeys::Texts storage;
    const auto texts = Keys().Find(params, storage);
    // Set before the rest, so that the sync at the end already goes to the new group.
    if (const std::string* group = texts[ParamKeys::kGroup])
        SetGroupIndex(U7DraftParam::FromText<int>(*group));
    // A map without a text gives the default text only while the clip still awaits its first
    // record. The flag is cleared either way, so a later partial map leaves the present text
    // alone.
    if (const std::string* text = texts[ParamKeys::kText])
        m_style.m_text = U7DraftParam::FromText<QString>(*text);
    else if (m_textAwaitsRecord)
        m_style.m_text = TextStyle::DefaultText();
    m_textAwaitsRecord = false;
    ReadCommonParams(texts, params);
    // Comes last, when the clip itself already holds the new values.
    U7TextGroupManager::GetInstance()->SyncParams(m_groupIndex, this, params);
}

// Unlike SetParameters, this leaves the group index alone and does not sync the group; `keepText`
// also preserves the text.
void U7TextClip::ApplyStyleParams(const ParamMap& params, bool keepText)
{
    ParamKeys::Texts storage;
    const auto texts = Keys().Find(params, storage);
    if (const std::string* text = texts[ParamKeys::kText]; text && !keepText)
        m_style.m_text = U7DraftParam::FromText<QString>(*text);
    ReadCommonParams(texts, params);
}

// A text or group index in the map is ignored here: ReadCommonParams does not look at those two
// entries.
void U7TextClip::SetFontCommonParams(const ParamMap& params)
{
    ParamKeys::Texts storage;
    ReadCommonParams(Keys().Find(params, storage), params);
}

void U7TextClip::ReadCommonParams(std::span<const std::string* const> texts, const ParamMap& params)
{
    // In the order of the tables, as some values are bounded by what was read before them.
    const ParamKeys& keys = Keys();
    ReadBaseParams(texts.subspan(ParamKeys::kOwnCount, keys.style - ParamKeys::kOwnCount),
                   static_cast<int>(kAnimPropertyIds), params);
    LoadScaleSameRatio(texts[ParamKeys::kSameRatio]);
    m_style.ReadStyle(texts.subspan(keys.style, keys.motion - keys.style));
    MotionParams().Read(*this, texts.subspan(keys.motion));
    // Called once after all the sections, so that the clip is updated from the complete set of
    // values.
    AfterChangeParam();
}

void U7TextClip::OnAnimPropertyChanged()
{
    AfterChangeParam();
    if (m_groupIndex < 0)
        return;
    // Defaults are written as well; otherwise a property that has just returned to its default
    // would be absent from the map given to the group.
    ParamMap params;
    GetParameters(params, false);
    U7TextGroupManager::GetInstance()->SyncParams(m_groupIndex, this, params);
}
