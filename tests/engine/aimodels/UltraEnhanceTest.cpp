/*
 * Runs the real enlarging network on numbered pictures and a short video and checks size, colours,
 * direction, transparency, sound and length. The fixture fetches the model through its store
 * before each test. Some tests then drive the bridge directly with OpenCV frames; the others go
 * through RunWorker, which starts a worker, gathers its reports and returns the names of the saved
 * files. Pictures are judged by a point in each coloured quarter and by reading their number back.
 */
#include "aimodels/HighResWorker.h"
#include "aimodels/U7ModelStore.h"
#include "enhance/U7RealESRGANBridge.h"

#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

using namespace test;

namespace {

// The first cv::Mat merely points into the local QImage, so without clone() the pixels would be
// gone on return. The row length has to be passed because QImage pads rows to four bytes: 33
// pixels are 99 bytes but take 100.
cv::Mat ToBgr(const QImage& picture)
{
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    return cv::Mat(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar*>(bgr.constBits()), bgr.bytesPerLine()).clone();
}

// Expects three channels of 8 bits. The copy() is needed because a QImage built on foreign memory
// borrows it from the matrix.
QImage FromBgr(const cv::Mat& bgr)
{
    return QImage(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888).copy();
}

/// Each quarter of a numbered picture near its colour, away from the number and the bars.
void ExpectQuarters(const QImage& picture, const std::string& what)
{
    const int w = picture.width();
    const int h = picture.height();
    const struct {
        QPoint at;
        QRgb colour;
    } quarters[] = {{{w / 8, h * 5 / 16}, kTopLeft},
                    {{w * 7 / 8, h * 5 / 16}, kTopRight},
                    {{w / 8, h * 7 / 8}, kBottomLeft},
                    {{w * 7 / 8, h * 7 / 8}, kBottomRight}};
    for (const auto& [at, colour] : quarters) {
        const QColor seen = picture.pixelColor(at);
        EXPECT_NEAR(seen.red(), qRed(colour), 24) << what << " at " << at.x() << "," << at.y();
        EXPECT_NEAR(seen.green(), qGreen(colour), 24) << what << " at " << at.x() << "," << at.y();
        EXPECT_NEAR(seen.blue(), qBlue(colour), 24) << what << " at " << at.x() << "," << at.y();
    }
}

// What one run reported. The wait polls finished; reports sent before it are already in the lists
// by then, since queued calls arrive in order.
struct Reports {
    QStringList saved;
    QStringList failures;
    bool finished = false;
};

// Runs one worker to its end. At level 2 the result keeps the size of the source, apart from an
// odd column or row.
Reports RunWorker(const QString& source, int level)
{
    const QString folder = ScratchPath("ultra-out");
    HighResWorker worker(source, folder, level, nullptr);
    Reports run;
    // The worker reports from its own thread: the reports are read here, on this one.
    const QObject context;
    QObject::connect(&worker, &HighResWorker::fileSaved, &context, [&](const QString& file) { run.saved << file; });
    QObject::connect(&worker, &HighResWorker::failed, &context,
                     [&](const QString& message) { run.failures << message; });
    QObject::connect(&worker, &HighResWorker::finished, &context, [&] { run.finished = true; });
    worker.start();
    EXPECT_TRUE(WaitUntil([&] { return run.finished; }, std::chrono::minutes(3)));
    // The last report can arrive before the thread has ended, and the worker must not be destroyed
    // while its thread runs.
    worker.wait();
    return run;
}

/// The real network, downloaded through its model store from the loopback model server.
class UltraEnhance : public testing::Test {
protected:
    // The listener is connected before EnsureReady so that no answer is missed. A fatal failure
    // here keeps the test body from running, so the tests can count on a model path.
    void SetUp() override
    {
        VELDRA_SERVE_SHARED_MODELS(server);
        U7EnhanceModelStore& store = U7EnhanceModelStore::Instance();
        // Empty means no answer yet, which tells a timeout from a reported failure.
        std::optional<bool> ready;
        QObject context;
        QObject::connect(&store, &U7ModelStore::ready, &context, [&](bool ok, const QString&) { ready = ok; });
        store.EnsureReady();
        ASSERT_TRUE(WaitUntil([&] { return ready.has_value(); }, std::chrono::minutes(1)));
        ASSERT_TRUE(*ready);
        model = U7EnhanceModelStore::ResolvedModelPath();
        ASSERT_FALSE(model.isEmpty());
    }

    ModelServer server;
    QString model;
};

TEST_F(UltraEnhance, TheNetworkEnlargesFourTimesUprightAndInItsColours)
{
    U7RealESRGANBridge bridge;
    const cv::Mat frame = ToBgr(NumberedPicture({640, 360}, 7));
    EXPECT_TRUE(bridge.enhance(frame).empty());
    // Expects a runtime without CUDA. The refusal must leave the bridge usable, as the same object
    // is initialized again below.
    EXPECT_EQ(bridge.initialize(model.toStdString(), true), U7RealESRGANBridge::CudaUnavailable);
    ASSERT_EQ(bridge.initialize(model.toStdString(), false), U7RealESRGANBridge::Ready);

    const cv::Mat enlarged = bridge.enhance(frame);
    ASSERT_EQ(enlarged.cols, 2560);
    ASSERT_EQ(enlarged.rows, 1440);
    ASSERT_EQ(enlarged.type(), CV_8UC3);
    const QImage picture = FromBgr(enlarged);
    picture.save(ScratchPath("enlarged.png"));
    ExpectQuarters(picture, "enlarged");
    EXPECT_EQ(NumberOf(picture), 7);
    // The tiles join without seams: scaled back, the picture is the one given.
    cv::Mat back;
    // INTER_AREA averages each block of 4x4 pixels into one. The norm sums the differences of 640
    // * 360 * 3 = 691200 values, so the limit is a mean of 6 levels out of 255.
    cv::resize(enlarged, back, frame.size(), 0, 0, cv::INTER_AREA);
    EXPECT_LT(cv::norm(back, frame, cv::NORM_L1) / double(frame.total() * 3), 6.0);

    // The bridge is ready by now, so these come back empty because of their pixel type: four
    // channels, then 16 bits.
    EXPECT_TRUE(bridge.enhance(cv::Mat(32, 32, CV_8UC4, cv::Scalar::all(0))).empty());
    EXPECT_TRUE(bridge.enhance(cv::Mat(32, 32, CV_16UC3, cv::Scalar::all(0))).empty());
}

TEST_F(UltraEnhance, AModelFileThatIsNotThereLeavesTheBridgeUnusable)
{
    for (const std::string& path : {std::string(), ScratchPath("missing.onnx").toStdString()}) {
        U7RealESRGANBridge bridge;
        EXPECT_EQ(bridge.initialize(path, false), U7RealESRGANBridge::NoModelFile);
        EXPECT_TRUE(bridge.enhance(ToBgr(NumberedPicture({64, 36}, 0))).empty());
    }
    // This file exists, so it gets past the check for a missing file and fails when the session is
    // made.
    const QString notAModel = WriteFile(ScratchPath("not-a-model.onnx"), QByteArray(4096, 'x'));
    U7RealESRGANBridge bridge;
    EXPECT_EQ(bridge.initialize(notAModel.toStdString(), false), U7RealESRGANBridge::SessionFailed);
    EXPECT_FALSE(bridge.LastError().empty());
}

TEST_F(UltraEnhance, APictureKeepsItsTransparencyAndLosesOnlyAnOddColumnAndRow)
{
    QImage picture = NumberedPicture({1921, 1081}, 3).convertToFormat(QImage::Format_RGBA8888);
    // A transparent band down the middle.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 900; x < 1020; ++x)
            picture.setPixelColor(x, y, QColor(0, 0, 0, 0));
    const QString source = ScratchPath("with-alpha.png");
    ASSERT_TRUE(picture.save(source));

    const Reports run = RunWorker(source, 2);
    ASSERT_TRUE(run.failures.isEmpty()) << run.failures.join(",").toStdString();
    ASSERT_EQ(run.saved.size(), 1);
    const QImage result(run.saved.first());
    EXPECT_EQ(result.size(), QSize(1920, 1080));
    ASSERT_TRUE(result.hasAlphaChannel());
    // Column 960 lies in the band of 900 to 1019 and column 400 outside it. The quarters are
    // sampled at 240 and 1680, clear of it.
    EXPECT_EQ(qAlpha(result.pixel(960, 540)), 0);
    EXPECT_EQ(qAlpha(result.pixel(400, 540)), 255);
    ExpectQuarters(result, "picture");
    EXPECT_EQ(NumberOf(result.convertToFormat(QImage::Format_RGB32)), 3);
}

TEST_F(UltraEnhance, ATurnedVideoComesOutUprightWithItsSoundAndLength)
{
    const QString plain = MakeVideo("plain.mp4", {.size = {320, 180}, .frames = 30, .rate = "30", .sound = "sine=440"});
    const QString turned = ScratchPath("turned.mp4");
    // With -c copy the coded frames stay 320x180 and just the tag says they are turned, so the
    // worker has to turn the pixels.
    Ffmpeg({"-i", plain, "-c", "copy", "-metadata:s:v", "rotate=90", turned});

    const Reports run = RunWorker(turned, 2);
    ASSERT_TRUE(run.failures.isEmpty()) << run.failures.join(",").toStdString();
    ASSERT_EQ(run.saved.size(), 1);
    const QJsonObject probe = Probe(run.saved.first());
    bool sound = false;
    for (const QJsonValue& stream : probe["streams"].toArray()) {
        const QJsonObject info = stream.toObject();
        if (info["codec_type"] == "audio")
            sound = true;
        if (info["codec_type"] == "video") {
            EXPECT_EQ(info["width"].toInt(), 180);
            EXPECT_EQ(info["height"].toInt(), 320);
        }
    }
    EXPECT_TRUE(sound);
    EXPECT_NEAR(probe["format"].toObject()["duration"].toString().toDouble(), 1.0, 0.1);

    const std::vector<QImage> frames = DecodeFrames(run.saved.first(), {180, 320});
    ASSERT_EQ(frames.size(), 30u);
    // A player turns the source's frames a quarter: the copy holds them turned so.
    const std::vector<QImage> shown = DecodeFrames(turned, {180, 320});
    ASSERT_EQ(shown.size(), 30u);
    frames[12].save(ScratchPath("turned-12.png"));
    shown[12].save(ScratchPath("shown-12.png"));
    // One point in each quarter. A turn the wrong way gives the same 180x320 size but swaps
    // opposite quarters, which shows here.
    for (const QPoint at : {QPoint(20, 60), QPoint(160, 60), QPoint(20, 300), QPoint(160, 300)}) {
        const QColor seen = frames[12].pixelColor(at);
        const QColor expected = shown[12].pixelColor(at);
        EXPECT_NEAR(seen.red(), expected.red(), 30) << at.x() << "," << at.y();
        EXPECT_NEAR(seen.blue(), expected.blue(), 30) << at.x() << "," << at.y();
    }
}

} // namespace
