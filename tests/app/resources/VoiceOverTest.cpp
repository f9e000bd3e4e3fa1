/*
 * Drives the voice-over recording dialog and its level meter through real widgets: the tests click
 * buttons, let the event loop run, then compare files on disk, clips on the timeline and the
 * status text. Controls finds widgets by object name and performs whole takes, while the free
 * helpers supply folders and expected file names and read the results back. Wherever an editor is
 * used, PrivateSound is constructed before it, so it is destroyed after the editor and any dialog
 * declared later. Recording and device changes are asynchronous, so steps that depend on them wait
 * for a visible state before going on.
 */
#include "Panel.h"

#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "foundation/TimeAlgor.h"
#include "resources/dialogs/AudioRecordDialog.h"
#include "resources/dialogs/RecordCircleButton.h"
#include "shell/controls/DarkComboBox.h"

#include "support/AppEditor.h"
#include "support/Media.h"
#include "support/Servers.h"

#include <QAudioDevice>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QProcess>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

using namespace test;

namespace {

/// The dialog's controls, as the user reaches them.
struct Controls {
    explicit Controls(AudioRecordDialog& dialog) : dialog(dialog) {}

    // A miss is recorded as a failure with the name, but null is still returned, because EXPECT
    // does not leave the function and ASSERT cannot be used in one that returns a value.
    template <class Widget>
    Widget* Find(const char* name) const
    {
        Widget* widget = dialog.findChild<Widget*>(name);
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    RecordCircleButton* Record() const { return Find<RecordCircleButton>("recordButton"); }
    QString Status() const { return Find<QLabel>("status")->text(); }
    // The checked button alone is not enough: it is checked during a countdown too. The locked
    // folder field tells a running take from one that is still waiting.
    bool Recording() const { return Record()->isChecked() && !Find<QWidget>("lineEdit")->isEnabled(); }

    // Types the folder straight into the field, so no folder prompt is involved. By default a take
    // starts without a countdown and with the draft muted.
    void Prepare(const QString& folder, int countdown = 0, bool mute = true) const
    {
        Find<QLineEdit>("lineEdit")->setText(folder);
        Find<QSpinBox>("countdown")->setValue(countdown);
        Find<QCheckBox>("draftMute")->setChecked(mute);
    }
    /// One take of about that long.
    void Take(std::chrono::milliseconds length = std::chrono::milliseconds(800)) const
    {
        // One button both starts and stops. The length is counted from the moment Recording()
        // holds, so the time the start takes does not shorten the take. A failed ASSERT leaves
        // Take() but not the test that called it.
        QTest::mouseClick(Record(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return Recording(); }));
        RunEventsFor(length);
        QTest::mouseClick(Record(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !Record()->isChecked(); }));
    }

    AudioRecordDialog& dialog;
};

QString Folder(const QString& name)
{
    // The folder is created on disk, and absolutePath() drops the trailing slash, so the result
    // can be compared directly with the dialog's saveDirectory().
    const QString folder = ScratchPath(name + "/");
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

// The stamp is taken at the moment of the call, so the name matches a take only while
// getTimeStamp() still returns what it did when the file was named. The suffix goes between stamp
// and extension.
QString TakeName(const QString& suffix = {})
{
    return "Rec_" + QString::fromStdString(TimeAlgor::getTimeStamp(true, false)) + suffix + ".m4a";
}

/// The clips of sound files, by the index of their track.
std::map<int, const U7TrackClip*> Takes(const U7Cutter& cutter)
{
    // Keeps one clip per track: a second sound clip on the same track would replace the first, so
    // the size counts tracks with sound. Iteration runs from the lowest track index up.
    std::map<int, const U7TrackClip*> takes;
    for (const U7TrackClip* clip : cutter.GetClips()) {
        if (clip->GetMaterial().GetType() == ResourceType::Audio)
            takes[clip->GetTrack()->GetIndex()] = clip;
    }
    return takes;
}

// Gives the peak as a fraction of full scale: a sample of 16384 yields 0.5 and -32768 yields 1.0,
// which needs the wider int. A file without samples yields 0.
double LoudestOf(const QString& file)
{
    const std::vector<std::int16_t> samples = DecodeSound(file);
    int loudest = 0;
    for (const std::int16_t sample : samples)
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    return loudest / 32768.0;
}

} // namespace

TEST(VoiceOver, TheTimelinesButtonRecordsTakesOntoNewTracksAtThePlayheadAndNumbersTheSecond)
{
    PrivateSound sound;
    AppEditor editor;
    editor.Add(MakeVideo("scene.mp4", {.frames = 120}));
    // A playhead away from zero shows that takes are placed at it and not at the start of the
    // timeline.
    editor->Preview(U7Time(1000));
    const QString folder = Folder("takes");
    std::vector<qint64> starts;
    QPointer<AudioRecordDialog> shown;

    // Must be registered before the click that opens the dialog. The check of starts right after
    // that click relies on the handler having run to its end by then.
    WhenShown<AudioRecordDialog>([&](AudioRecordDialog* dialog) {
        shown = dialog;
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), &editor.window);
        EXPECT_EQ(dialog->windowTitle(), "录制画外音");
        const Controls controls(*dialog);
        EXPECT_FALSE(controls.Find<DarkComboBox>("deviceList")->currentData().toByteArray().isEmpty());
        EXPECT_EQ(dialog->saveDirectory(), U7DraftResourceMgr::GetInstance().GetDraftResourceDir());
        // The answer to the folder prompt is queued before the click that asks for it.
        editor.prompts.files << QStringList{folder};
        QTest::mouseClick(controls.Find<QPushButton>("browseButton"), Qt::LeftButton);
        EXPECT_EQ(dialog->saveDirectory(), folder);
        // The box and the slider of the input volume follow each other.
        controls.Find<QSpinBox>("volume")->setValue(150);
        EXPECT_EQ(controls.Find<QSlider>("volumeSlider")->value(), 150);

        // Read before the take, since recording moves the playhead and the clip is expected where
        // the take began.
        starts.push_back(editor->GetCurTime().toNormalTime());
        controls.Take();
        // Playback moved the playhead; the next take starts where it stands now.
        starts.push_back(editor->GetCurTime().toNormalTime());
        controls.Take();
        EXPECT_EQ(controls.Status().left(5), "录制时间 ");
        QTest::mouseClick(controls.Find<QPushButton>("confirmButton"), Qt::LeftButton);
    });
    QTest::mouseClick(editor.window.findChild<QToolButton*>("toolButton_recordAudio"), Qt::LeftButton);
    ASSERT_EQ(starts.size(), 2U);
    EXPECT_GT(starts[1], starts[0]);
    // The QPointer turns null when the dialog is destroyed, so this waits for its deletion, not
    // just for it to be hidden.
    EXPECT_TRUE(WaitUntil([&] { return shown.isNull(); }));

    const std::map<int, const U7TrackClip*> takes = Takes(*editor.Cutter());
    ASSERT_EQ(takes.size(), 2U);
    // The map is walked by ascending track index, so the pairing with names and starts also
    // requires the first take to lie on the lower-numbered track.
    const QStringList names{TakeName(), TakeName("(1)")};
    int take = 0;
    for (const auto& [track, clip] : takes) {
        EXPECT_EQ(clip->GetTrack()->GetClipByIndex(0), clip);
        EXPECT_EQ(QFileInfo(clip->GetMaterial().GetOriginalFilePath()).fileName(), names[take]);
        EXPECT_NEAR(static_cast<double>(clip->GetTrackPos().toNormalTime()), static_cast<double>(starts[take]), 34);
        EXPECT_GT(clip->GetDuration().toNormalTime(), 300);
        // Probing the file checks the actual codec, which the extension would not prove.
        const QJsonArray streams = Probe(folder + "/" + names[take]).value("streams").toArray();
        ASSERT_FALSE(streams.isEmpty());
        EXPECT_EQ(streams[0]["codec_name"].toString(), "aac");
        ++take;
    }
    EXPECT_NE(takes.begin()->first, std::next(takes.begin())->first);
}

TEST(VoiceOver, TheDraftIsHeardInATakeOnlyWhenItIsNotMuted)
{
    PrivateSound sound;
    AppEditor editor;
    editor.Add(MakeVideo("tone.mp4", {.frames = 150, .sound = "aevalsrc=0.8*sin(2*PI*440*t)"}));
    const QString folder = Folder("heard");
    // Declared after the editor so that it is destroyed first and leaves its parent's children.
    // Otherwise the window would try to delete an object that lives on the stack.
    AudioRecordDialog dialog(&editor.window);
    dialog.show();
    const Controls controls(dialog);
    for (const bool mute : {false, true}) {
        // The previous take moved the playhead, so each pass rewinds to hear the same stretch of
        // the tone.
        editor->Preview(U7Time(0));
        controls.Prepare(folder, 0, mute);
        controls.Take(std::chrono::milliseconds(1500));
        if (mute)
            EXPECT_LT(LoudestOf(dialog.recordedFilePath()), 0.05);
        else
            EXPECT_GT(LoudestOf(dialog.recordedFilePath()), 0.2);
    }
}

TEST(VoiceOver, ACountdownCountsTheSecondsBeforeRecordingAndClosingDuringItRecordsNothing)
{
    PrivateSound sound;
    AppEditor editor;
    const QString folder = Folder("countdown");
    AudioRecordDialog dialog(&editor.window);
    dialog.show();
    const Controls controls(dialog);
    controls.Prepare(folder, 3);
    QTest::mouseClick(controls.Record(), Qt::LeftButton);
    // Checked without waiting, so the countdown text has to be set within the click itself.
    EXPECT_EQ(controls.Status(), "3 秒后开始...");
    EXPECT_FALSE(controls.Record()->isEnabled());
    EXPECT_TRUE(controls.Record()->isChecked());
    ASSERT_TRUE(WaitUntil([&] { return controls.Status() == "2 秒后开始..."; }));
    ASSERT_TRUE(WaitUntil([&] { return controls.Status() == "1 秒后开始..."; }));
    EXPECT_FALSE(controls.Recording());
    ASSERT_TRUE(WaitUntil([&] { return controls.Recording(); }));
    EXPECT_TRUE(controls.Record()->isEnabled());
    EXPECT_FALSE(controls.Find<QPushButton>("confirmButton")->isEnabled());
    EXPECT_TRUE(controls.Find<QSpinBox>("volume")->isEnabled());
    // Escape ends the take and keeps it.
    RunEventsFor(std::chrono::milliseconds(500));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Takes(*editor.Cutter()).size(), 1U);

    dialog.show();
    controls.Prepare(folder, 2);
    QTest::mouseClick(controls.Record(), Qt::LeftButton);
    RunEventsFor(std::chrono::milliseconds(300));
    QTest::mouseClick(controls.Find<QPushButton>("closeButton"), Qt::LeftButton);
    // Together with the 300 ms above this makes 2800 ms, longer than the 2 second countdown, so a
    // countdown that survived closing would have started a take by now.
    RunEventsFor(std::chrono::milliseconds(2500));
    EXPECT_FALSE(controls.Recording());
    // Still just the file of the take that Escape ended.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{TakeName()});
    EXPECT_EQ(Takes(*editor.Cutter()).size(), 1U);
}

namespace {

struct Refusal {
    // Becomes part of the test's name, so it must be unique among the rows and hold only
    // characters that GoogleTest accepts there.
    const char* name;
    const char* folder; ///< Under the scratch folder; empty for none.
    bool devices;
    const char* warning;
    // Rows that leave it out start at once.
    int countdown = 0;
};

const Refusal kRefusals[] = {
    {"NoFolder", "", true, "请选择有效的保存目录。"},
    {"MissingFolder", "gone/away", true, "请选择有效的保存目录。"},
    {"NoInputDevice", "here", false, "无可用输入设备。"},
    {"NoInputDeviceAfterTheCountdown", "here", false, "无可用输入设备。", 1},
};

} // namespace

class VoiceOverRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(VoiceOverRefusal, WarnsAndRecordsNothing)
{
    const Refusal& refusal = GetParam();
    PrivateSound sound;
    AppEditor editor;
    // Exists only for rows without devices. It is built before the dialog, so the dialog already
    // finds none, and it lasts until the end of the test.
    std::optional<NoSoundDevices> none;
    if (!refusal.devices)
        none.emplace();
    QString folder;
    // An empty entry leaves the folder empty, "gone/away" becomes a path that is not created here,
    // and "here" is really created, so that the missing device is the sole reason to refuse.
    if (*refusal.folder)
        folder = refusal.devices ? ScratchPath(refusal.folder) : Folder(refusal.folder);
    AudioRecordDialog dialog(&editor.window);
    dialog.show();
    const Controls controls(dialog);
    if (!refusal.devices) {
        auto* devices = controls.Find<DarkComboBox>("deviceList");
        // Without devices the list holds a single placeholder entry, which carries no device id.
        ASSERT_EQ(devices->count(), 1);
        EXPECT_EQ(devices->currentText(), "无可用输入设备");
        EXPECT_EQ(dialog.selectedDeviceId(), "");
    }
    controls.Prepare(folder, refusal.countdown);
    QTest::mouseClick(controls.Record(), Qt::LeftButton);

    // With a countdown the warning need not be there right after the click. The exact list that
    // follows also rules out a second warning.
    ASSERT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }));
    EXPECT_EQ(editor.prompts.texts, QStringList{refusal.warning});
    EXPECT_FALSE(controls.Record()->isChecked());
    EXPECT_TRUE(controls.Record()->isEnabled());
    // No countdown is left on show for a take that will not start.
    EXPECT_EQ(controls.Find<QLabel>("status")->text(), "录制时间 00:00:00");
    EXPECT_TRUE(controls.Find<QWidget>("lineEdit")->isEnabled());
    EXPECT_TRUE(dialog.recordedFilePath().isEmpty());
    EXPECT_TRUE(editor->GetClips().empty());
    // An empty path would make QDir look at the current directory, whose files have nothing to do
    // with this test.
    if (!folder.isEmpty())
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(VoiceOver, VoiceOverRefusal, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioLevelMeter, DrawsOneBarPerLevelBrightAboveAThirdAndAtRestWithoutLevels)
{
    AudioLevelMeterWidget meter;
    // Three bars of 17 pixels with two gaps of 3 make 57.
    meter.resize(3 * 20 - 3, 28);
    // The level of 3.0 lies beyond full scale and must be drawn no higher than 1.0.
    meter.setLevels({1.0f, 0.2f, 3.0f});
    QImage shot = meter.grab().toImage();
    // Bars are 17 pixels wide and 3 apart.
    const QColor ground = shot.pixelColor(18, 14);
    // Counts the pixels unlike the background in the bar's middle column: 8, 28 and 48 for bars 0
    // to 2.
    const auto barHeight = [&](int bar) {
        int height = 0;
        for (int y = 0; y < shot.height(); ++y)
            height += shot.pixelColor(bar * 20 + 8, y) != ground;
        return height;
    };
    const QColor loud = shot.pixelColor(8, 14);
    const QColor quiet = shot.pixelColor(28, 14);
    EXPECT_GT(loud.green(), 150);
    EXPECT_NE(quiet, ground);
    EXPECT_LT(quiet.green(), 80);
    EXPECT_GE(barHeight(0), 25);
    EXPECT_EQ(barHeight(0), barHeight(2));
    // A level of 0.2 in 28 rows is about 5.6 rows. The quiet bar was also found at row 14, so bars
    // grow from the middle and not from the bottom.
    EXPECT_LT(barHeight(1), 8);

    // Without levels, 28 bars of 2 pixels, 3 apart, all at rest.
    meter.setLevels({});
    meter.resize(28 * 5, 28);
    shot = meter.grab().toImage();
    // The last bar starts at 27 * 5 = 135, so column 136 lies inside it and 138 in the gap after
    // it.
    EXPECT_EQ(shot.pixelColor(27 * 5 + 1, 14), quiet);
    EXPECT_EQ(shot.pixelColor(27 * 5 + 3, 14), ground);
}

namespace {

// Runs the tool to its end and returns its trimmed output. After load-module that is the module's
// index, which unload-module needs later.
QString Pactl(const QStringList& arguments)
{
    QProcess pactl;
    pactl.start("pactl", arguments);
    EXPECT_TRUE(pactl.waitForFinished(10000));
    EXPECT_EQ(pactl.exitCode(), 0) << pactl.readAllStandardError().toStdString();
    return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
}

// Asks Qt for the current inputs on each call, so it can be polled while devices come and go.
bool HasInput(const QByteArray& id)
{
    return std::ranges::any_of(QMediaDevices::audioInputs(),
                               [&](const QAudioDevice& input) { return input.id() == id; });
}

} // namespace

TEST(VoiceOver, RefreshingAfterTheChosenInputIsGoneChoosesTheDefaultOne)
{
    PrivateSound sound;
    AppEditor editor;
    const QByteArray spare = "spare";
    // Adds a second input named "spare", fed by the monitor of "out", that can be removed again
    // without touching the default one.
    const QString module =
        Pactl({"load-module", "module-remap-source", "master=out.monitor", "source_name=" + QString(spare)});
    // Qt learns of new devices with a delay. Waiting here makes sure the dialog lists the input
    // when it is built.
    ASSERT_TRUE(WaitUntil([&] { return HasInput(spare); }));
    AudioRecordDialog dialog(&editor.window);
    dialog.show();
    const Controls controls(dialog);
    auto* devices = controls.Find<DarkComboBox>("deviceList");
    EXPECT_EQ(devices->currentData().toByteArray(), QMediaDevices::defaultAudioInput().id());
    devices->setCurrentIndex(devices->findData(spare));
    ASSERT_EQ(dialog.selectedDeviceId(), "spare");
    // Still there: the choice stays.
    QTest::mouseClick(controls.Find<QPushButton>("refreshButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.selectedDeviceId(), "spare");

    Pactl({"unload-module", module});
    // Refreshing before Qt has noticed the removal would list the input again and keep it chosen.
    ASSERT_TRUE(WaitUntil([&] { return !HasInput(spare); }));
    QTest::mouseClick(controls.Find<QPushButton>("refreshButton"), Qt::LeftButton);
    EXPECT_EQ(devices->currentData().toByteArray(), QMediaDevices::defaultAudioInput().id());
    // -1 means no entry has this id: the input is gone from the list, not merely deselected.
    EXPECT_EQ(devices->findData(spare), -1);
}
