/*
 * Takes one clip of each kind in kKinds, changes nearly everything that can be set on it, and
 * checks that its state survives being copied, set again, saved and read back. Each case supplies
 * its media and its edits; AnimateEverything then adds keys to the properties. StateOf turns the
 * result into one map, so that two clips can be compared as a whole. Two further tests work on the
 * serialized records: one compares their digests with stored ones, the other reads records that
 * were cut short. The order matters in the first test: the untouched map is taken before the
 * edits, and the state to compare with after them.
 */
#include "ClipTest.h"

#include "clips/U7DecalClip.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7VideoClip.h"
#include "plugins/U7GenerateClipInterface.h"
#include "project/ClipFactory.h"
#include "support/EngineRecords.h"

#include <QRegularExpression>

#include <map>

namespace {

// For a key in both maps the first one's value stays, since merge moves only keys that are not
// there yet. In a chain the leftmost map wins: {a: 1} + {a: 2} gives {a: 1}.
ParamMap operator+(ParamMap first, ParamMap second)
{
    first.merge(second);
    return first;
}

const ParamMap kBase = {
    {"user_label_color", "3"},     {"enter_anim", "fade_in"}, {"enter_anim_duration", "0.3"}, {"exit_anim", "zoom_out"},
    {"exit_anim_duration", "0.2"}, {"image_width", "111"},    {"image_height", "55"},
};

// The crop rectangle is 1, 2, 30, 40 and the one before it 6, 7, 8, 9, so two fields swapped on
// the way come back as a difference.
const ParamMap kImage = {
    {"scale_same_ratio", "0"},
    {"is_morror", "1"},
    {"crop_enabled", "1"},
    {"crop_image_w", "320"},
    {"crop_image_h", "180"},
    {"crop_x", "1"},
    {"crop_y", "2"},
    {"crop_w", "30"},
    {"crop_h", "40"},
    {"crop_r", "5"},
    {"crop_s", "1.25"},
    {"crop_rect_type", "2"},
    {"pre_crop_image_param_enabled", "1"},
    {"pre_crop_image_x", "6"},
    {"pre_crop_image_y", "7"},
    {"pre_crop_image_w", "8"},
    {"pre_crop_image_h", "9"},
    {"pre_crop_image_r", "10"},
    {"pre_crop_image_sx", "1.5"},
    {"pre_crop_image_sy", "2.5"},
};

const ParamMap kMask = {{"mask_type", "5"}, {"mask_s_same_ratio", "0"}, {"mask_invert", "1"}};

/// An analysis of one face, with a thumbnail of one pixel and one key.
std::string FaceAnalysisText()
{
    QByteArray record;
    RecordStream stream(&record);
    // The braces make 160 and 40 64-bit values, where bare literals would be of type int. The four
    // bytes of "RGBA" are the thumbnail's single pixel.
    StreamWriter{stream}(2, true, QString(), std::int64_t{160}, 1, 7, 1, 1, QByteArray("RGBA"), 1, std::int64_t{40},
                         0.25f, 0.5f, 0.125f, 0.75f);
    return record.toBase64().toStdString();
}

ParamMap VisualEdits()
{
    return kImage + kMask +
           ParamMap{
               {"filter_color_red", "1"},
               {"filter_color_green", "200"},
               {"filter_color_blue", "3"},
               {"filter_color_alpha", "255"},
               {"filter_color_intensity", "0.5"},
               {"adjust_curve_enable", "1"},
               {"adjust_curve_luma", "0, 0, 0.5, 0.8, 1, 1"},
               {"adjust_curve_r", "0, 0.1, 1, 1"},
               {"adjust_curve_g", "0, 0.2, 1, 1"},
               {"adjust_curve_b", "0, 0.3, 1, 1"},
               {"adjust_hsl_enable", "1"},
               {"adjust_wheel_enable", "1"},
               {"blend_enabled", "1"},
               {"blend_mode", "4"},
               {"bg_fill_enabled", "1"},
               {"bg_fill_type", "2"},
               {"bg_fill_blur_level", "77"},
               {"bg_fill_color", "#123456"},
               {"bg_fill_pattern_id", "pattern_05"},
               {"drop_shadow_enabled", "1"},
               {"face_privacy_enabled", "1"},
               {"face_privacy_style", "2"},
               {"face_privacy_strength", "11"},
               {"face_privacy_feather", "12"},
               {"face_privacy_opacity", "13"},
               {"face_privacy_invert", "1"},
               {"face_privacy_selected", "1,7"},
               {"face_privacy_analysis", FaceAnalysisText()},
               {"beauty_enabled", "1"},
               {"beauty_body_enabled", "1"},
           };
}

// One case of the tests. The media is a function because kKinds is built before main runs, while
// files can be made only once a test is running. The keys are a piece of a regular expression,
// alternatives separated by bars, which the first test puts into a larger pattern.
struct Kind {
    const char* name;
    ResourceType type;
    std::function<QString()> media;
    std::function<void(U7TrackClip&)> edit;
    /// The keys that this case leaves as a new clip has them, because they exclude what it does set.
    const char* untouchedKeys;
};

QString MakeFootage()
{
    return test::MakeVideo("footage.mp4", {.frames = 120, .sound = "sine=440"});
}

// Built for each clip anew, because a beat marker carries the id of the clip it belongs to.
ParamMap SoundEdits(const U7TrackClip& clip)
{
    return {{"fade_in", "0.5"},
            {"fade_out", "0.25"},
            {"clip_marks", "400,1500"},
            {"clip_beat_markers_v2", "700|b1|" + clip.GetIDString().toStdString() + "|1"}};
}

void EditVideo(U7TrackClip& clip, const ParamMap& more)
{
    // Comes before the edits, so that they and the later keys are applied to a clip whose position
    // has already changed.
    clip.ChangeTrackPos(clip.GetTrackPos() + Frame(10), true);
    Edit(clip, more + VisualEdits() + SoundEdits(clip));
}

// The two video cases share the work: one sets a constant speed and leaves the speed curve alone,
// the other does the reverse. A failing ASSERT inside an edit leaves only that function; the test
// is marked as failed but goes on.
const Kind kKinds[] = {
    {"ReversedSlowVideo", ResourceType::Video, MakeFootage,
     [](U7TrackClip& clip) {
         EditVideo(clip, {{"play_speed", "0.25"}});
         auto& video = dynamic_cast<U7VideoClip&>(clip);
         ASSERT_TRUE(video.ApplyEnhancedMedia(test::MakeVideo("sharp.mp4", {.frames = 120}), 2));
         ASSERT_TRUE(video.ApplyReversedMedia(test::MakeVideo("back.mp4", {.frames = 110, .sound = "sine=440"})));
         ASSERT_TRUE(video.SetAudioSplitted());
     },
     "speed_curve_.*"},
    {"CurvedVideo", ResourceType::Video, MakeFootage,
     [](U7TrackClip& clip) {
         EditVideo(clip, {{"speed_curve_type", "1"}, {"speed_curve_cps", "0,0,0.5,0.1|0.5,0.7,1,0.5"}});
     },
     "play_speed|has_audio|audio_splitted|(reverse|origin|enhance)_.*"},
    {"Audio", ResourceType::Audio, [] { return test::MakeSound("music.wav", 4); },
     [](U7TrackClip& clip) {
         Edit(clip, SoundEdits(clip) + ParamMap{{"play_speed", "1.5"}, {"volume", "0.5"}, {"src_from_video", "1"}});
     },
     "has_audio"},
    {"Sticker", ResourceType::Decal, [] { return test::MakePicture("sticker.png"); },
     [](U7TrackClip& clip) {
         dynamic_cast<U7DecalClip&>(clip).SetCutoutImage(test::MakePicture("cut.png"), test::MakePicture("mask.png"),
                                                         test::MakePicture("final.png"));
         Edit(clip,
              VisualEdits() +
                  ParamMap{{"cut_out", "1"}, {"cut_out_reverse", "1"}, {"cut_out_blur", "2"}, {"cut_out_edge", "-1"}});
     },
     "has_audio"},
    {"DecoratedLetter", ResourceType::Decoratedletter, [] { return "Neon"; },
     [](U7TrackClip& clip) {
         Edit(clip, kImage + ParamMap{{"text", "两行\n文字"}, {"plugin", "Dialog"}});
     },
     "has_audio"},
    {"TextureEffect", ResourceType::Effect, [] { return "Old Film"; }, [](U7TrackClip& clip) { Edit(clip, kMask); },
     "has_audio"},
    {"Template", ResourceType::Template, [] { return MakeTemplate("opening.tpl"); },
     [](U7TrackClip& clip) {
         ASSERT_EQ(dynamic_cast<U7TemplateClip&>(clip).Replace(0, 1, test::MakePicture("own.png"), ResourceType::Decal),
                   0);
         Edit(clip, {{"tpl_volume", "0.5"}, {"music_volume", "0.25"}, {"scale_same_ratio", "0"}});
     },
     "has_audio|video_info"},
};

/// Gives every keyframed property a static value of its own, and keys on neighbouring frames with an eased segment.
void AnimateEverything(U7TrackClip& clip)
{
    clip.ForEachAnimProperty([&](U7AnimPropertyInterface* property) {
        const int channels = property->GetChannelCount();
        // Writes a value in the form that the channel count asks for. For 3 that is "1|2|3|3" with
        // no channels, "3" with one and "3|-3" with more.
        const auto text = [channels](int value) {
            const std::string number = std::to_string(value);
            return channels == 0 ? "1|2|3|" + number : channels == 1 ? number : number + "|-" + number;
        };
        // Ranges from 2 to 4 by the property's id: id 7 gives 2 + 7 % 3 = 3.
        property->SetValue(0, 0, text(2 + property->GetId() % 3));
        // The keys at 3, 4 and 20 get the values 4, 1 and 1. Each key is added first and then
        // given its value at the same offset and time.
        for (const int offset : {3, 4, 20}) {
            const std::int64_t time = clip.ToLocalTime(clip.GetTrackPos() + Frame(offset)).toNormalTime();
            property->AddKey(offset, time);
            property->SetValue(offset, time, text(offset % 4 + 1));
        }
        property->ApplySegmentPreset(4, AnimEasePreset::EaseInOut);
    });
    // Beside its keys a plug-in parameter stores the value it was last drawn with.
    if (auto* plugin = dynamic_cast<U7GenerateClipInterface*>(&clip))
        plugin->ApplyGenerateParamsAtTime(0);
}

/// The full map, and beside it what the map could be wrong about or does not hold.
ParamMap StateOf(const U7TrackClip& clip)
{
    ParamMap state = FullMap(clip);
    clip.ForEachAnimProperty([&](const U7AnimPropertyInterface* property) {
        state["property " + std::to_string(property->GetId())] = property->ToString();
    });
    // Joined in a fixed order into one string, so the position of a number in it tells which
    // measure differs.
    for (const std::int64_t time : {clip.GetTrackPos().frameNum(), clip.GetDuration().frameNum(), clip.GetRawDuration(),
                                    clip.GetMaterialStartPos(), clip.ConvertToClipTime(clip.GetTrackPos() + Frame(17))})
        state["times"] += std::to_string(time) + ' ';
    // The beat markers of a copy name the copy.
    if (const auto beats = state.find("clip_beat_markers_v2"); beats != state.end())
        beats->second = QString::fromStdString(beats->second).remove(clip.GetIDString()).toStdString();
    return state;
}

/// What the records of each edited kind have always held: a changed byte is a draft or a clipboard that the program
/// no longer reads as it did.
const std::map<std::string, test::RecordDigests> kRecordDigests = {
    {"ReversedSlowVideo", {"8bba396d0f3f60a60e4769f4", "52938cf09d2bec0172d4d728"}},
    {"CurvedVideo", {"d9b9a6087120458943bbbdfd", "42d5ec960fe47a43194101dc"}},
    {"Audio", {"8e882221ee7651334b46f816", "d687484d68e48e1c2e0f5a4f"}},
    {"Sticker", {"9baca4f5e824201bafa6890c", "ce6c0f630555ca60335e0a8f"}},
    {"DecoratedLetter", {"68057b0fc4a6021f67df51c8", "969e67fc1fe80c641ef33a7c"}},
    {"TextureEffect", {"c12328146aa44274095d48d5", "081ebf0d0f805211f348d070"}},
    {"Template", {"b745bef85bf51e4ea2a03cdd", "0a72c350bad942723fc702ce"}},
};

class EveryKind : public ClipTest, public testing::WithParamInterface<Kind> {};

TEST_P(EveryKind, LosesNothingToADuplicateItsFullMapOrAReopenedDraft)
{
    const Kind& kind = GetParam();
    U7TrackClip& clip = Add(kind.type, kind.media(), Frame(31));
    // What a new clip holds, taken before any edit, to show later which keys the edits have really
    // changed.
    const ParamMap fresh = FullMap(clip);
    Edit(clip, kBase);
    kind.edit(clip);
    AnimateEverything(clip);

    // The measures of a clip's file are taken, not set.
    const QRegularExpression untouched(
        QString("^(beauty_param_ver|media_width|media_height|media_duration|%1)$").arg(kind.untouchedKeys));
    const ParamMap edited = FullMap(clip);
    for (const auto& [key, value] : fresh) {
        // The pattern is anchored around the whole group, so a key is excused only by its full
        // name. Any other key must have changed: one still at its first value could be lost in a
        // copy without the comparisons noticing. If an edit made a key vanish, at() would throw.
        if (!untouched.match(QString::fromStdString(key)).hasMatch())
            EXPECT_NE(edited.at(key), value) << "the test does not set " << key;
    }
    const ParamMap state = StateOf(clip);

    {
        // The copy lives only in this block and is gone before the original is changed and the
        // draft closed.
        const auto copy = DuplicateClip(&clip, kCanvas);
        ASSERT_TRUE(copy);
        EXPECT_THAT(StateOf(*copy), testing::ContainerEq(state));
        EXPECT_NE(copy->GetIDString(), clip.GetIDString());
    }
    // Setting a clip's own full map must change nothing, not even the keys and times that StateOf
    // adds to the map.
    clip.SetParameters(edited);
    EXPECT_THAT(StateOf(clip), testing::ContainerEq(state));
    // Kept as a string of its own, because clip must not be used once the draft has been reopened.
    const QString id = clip.GetIDString();
    U7TrackClip& reopened = Reopened(clip);
    EXPECT_THAT(StateOf(reopened), testing::ContainerEq(state));
    // A clip read from a draft keeps the draft's id, and a copy of it gets its own.
    EXPECT_EQ(reopened.GetIDString(), id);
    const auto copy = DuplicateClip(&reopened, kCanvas);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetIDString(), id);
    // The length of a UUID without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(copy->GetIDString().size(), 36);
}

TEST_P(EveryKind, WritesTheRecordsThatItHasAlwaysWritten)
{
    const Kind& kind = GetParam();
    U7TrackClip& clip = Add(kind.type, kind.media(), Frame(31));
    Edit(clip, kBase);
    kind.edit(clip);
    AnimateEverything(clip);

    // Checked first because at() throws for an unknown name, so a kind added to kKinds needs its
    // digests here too. The digests also depend on the edits above, so changing one of those
    // values can change them just as a new record layout would.
    ASSERT_TRUE(kRecordDigests.contains(kind.name));
    EXPECT_EQ(test::DigestRecords(clip, kind.name), kRecordDigests.at(kind.name));
}

TEST_P(EveryKind, RefusesEveryTruncatedRecordOrReadsItAsAnOlderOne)
{
    U7TrackClip& clip = Add(GetParam().type, GetParam().media());
    GetParam().edit(clip);
    QByteArray record;
    RecordStream out(&record);
    clip.serialize(out);

    // One target takes all the cut records in turn, so each is read over whatever the one before
    // it left behind.
    const auto target = DuplicateClip(&clip, kCanvas);
    int accepted = 0;
    // Tries at most 200 lengths, from empty up to just short of the full record. For 5000 bytes
    // the step is 1 + 25 = 26, which makes 193 cuts; below 200 bytes every length is tried.
    for (qsizetype size = 0; size < record.size(); size += 1 + record.size() / 200) {
        RecordStream in(record.left(size));
        target->deserialize(in);
        accepted += in.status() == QDataStream::Ok;
    }
    // A cut that falls exactly before an optional group at the end looks like a complete record
    // without that group, so a few cuts may be read without an error.
    constexpr int kMostOptionalGroups = 12;
    EXPECT_LE(accepted, kMostOptionalGroups);
}

// The names become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(, EveryKind, testing::ValuesIn(kKinds), [](const auto& info) { return info.param.name; });

} // namespace
