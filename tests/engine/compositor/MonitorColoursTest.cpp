// The monitor shows a video in the colours that the ffmpeg program reads from it, whatever its depth, matrix and range,
// also once it plays the video through a proxy.
#include "Scenes.h"

#include "compositor/U7VideoOutputBase.h"
#include "convert/U7VideoProxyManager.h"
#include "foundation/U7TempFileManager.h"
#include "render/U7RenderDeviceFactory.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDir>

namespace scenes {
namespace {

// Encodes a flat colour in several codings, lets the editor make a proxy of each and compares the
// monitor's picture with a reference, pixel by pixel. MakeSource writes the video, AccurateReading
// has the ffmpeg program turn its first frame into RGB, and the test body plays the same file
// through a Stage. The codings run one after another within one test per render backend and share
// the proxy manager and its folder.
constexpr QSize kSize(320, 180);

struct Coding {
    const char* name;
    const char* pixelFormat;
    const char* matrix;
    const char* range;
    const char* codec = "libx264";
};

constexpr Coding kCodings[] = {
    {"8-bit BT.709 full", "yuv420p", "bt709", "pc"},
    {"10-bit BT.601 full", "yuv420p10le", "smpte170m", "pc"},
    {"8-bit BT.709 limited", "yuv420p", "bt709", "tv"},
    {"10-bit BT.601 limited", "yuv420p10le", "smpte170m", "tv"},
    {"12-bit BT.709 full", "yuv420p12le", "bt709", "pc", "libx265"},
};

/// Two seconds of one colour in that coding, made as a user's camera or the ffmpeg program makes them: H.264 with a
/// single key frame, which the editor plays through a proxy.
QString MakeSource(const Coding& coding)
{
    // Pixel format, matrix and range together differ in every entry, so no video overwrites
    // another.
    const QString path =
        test::ScratchPath(QString("%1-%2-%3.mp4").arg(coding.pixelFormat, coding.matrix, coding.range));
    // The filter converts the pixels, while -colorspace and -color_range below label them, so both
    // must name the same matrix and range. The std::string makes == compare text instead of
    // pointers.
    const QString scale = QString("scale=out_range=%1:out_color_matrix=%2:flags=accurate_rnd+full_chroma_int,format=%3")
                              .arg(coding.range == std::string("pc") ? "full" : "limited",
                                   coding.matrix == std::string("bt709") ? "bt709" : "bt601", coding.pixelFormat);
    test::Ffmpeg({"-f", "lavfi", "-i",
                  QString("color=c=0xC8641E:s=%1x%2:r=30:d=2").arg(kSize.width()).arg(kSize.height()), "-vf", scale,
                  "-c:v", coding.codec, "-g", "300", "-pix_fmt", coding.pixelFormat, "-colorspace", coding.matrix,
                  "-color_range", coding.range, "-y", path});
    return path;
}

/// The first frame as the ffmpeg program converts it with its exact rounding and full chroma.
QImage AccurateReading(const QString& path)
{
    const QByteArray rgb =
        test::Ffmpeg({"-i", path, "-frames:v", "1", "-vf",
                      "scale=flags=accurate_rnd+full_chroma_int+bitexact,format=rgb24", "-f", "rawvideo", "-"});
    // Raw rgb24 has no header and no padding: 3 * 320 * 180 = 172800 bytes. A shorter output gives
    // a null image, which the test rejects.
    if (rgb.size() < 3 * kSize.width() * kSize.height())
        return {};
    // The image only wraps the buffer of rgb, which dies on return, hence the deep copy.
    return QImage(reinterpret_cast<const uchar*>(rgb.constData()), kSize.width(), kSize.height(), 3 * kSize.width(),
                  QImage::Format_RGB888)
        .copy();
}

class MonitorColours : public testing::TestWithParam<U7RenderBackend> {
protected:
    // Runs after each backend's test, even one that an ASSERT cut short, so the next starts with a
    // new manager.
    ~MonitorColours() override { U7VideoProxyManager::Destroy(); }
};

TEST_P(MonitorColours, AreTheSourcesWithinOneLevelThroughItsProxy)
{
    U7VideoProxyManager& proxies = *U7VideoProxyManager::GetInstance();
    proxies.EnableTranscode(true);
    for (const Coding& coding : kCodings) {
        SCOPED_TRACE(coding.name);
        const QString source = MakeSource(coding);
        const QImage truth = AccurateReading(source);
        ASSERT_FALSE(truth.isNull());

        const auto proxyCount = [] {
            return QDir(U7TempFileManager::GetInstance().GetTempDir("videoproxy")).entryList(QDir::Files).size();
        };
        // Counted before the video is added, since the folder may still hold the proxies of
        // earlier codings.
        const qsizetype proxiesBefore = proxyCount();
        test::Stage monitor(kSize, std::make_shared<platform::NativeWindow>(0, kSize), GetParam());
        monitor.AddVideo(source);
        ASSERT_TRUE(test::WaitUntil([&] { return !proxies.IsBusy(); }, std::chrono::minutes(1)));
        // Without this check the test could pass on the source itself, with no proxy involved.
        ASSERT_EQ(proxyCount(), proxiesBefore + 1) << "no proxy was made";
        monitor.Output().SetPreviewBackgroundActive(true);
        monitor.Compose(0);
        monitor.Output().UpdateOutput(0);
        monitor.Output().SetPreviewBackgroundActive(false);
        const QImage shown = monitor.WindowPicture().convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(shown.size(), kSize);

        int worst = 0;
        // Stays at 0, 0 when nothing differs, which is still a valid pixel to read below.
        QPoint where;
        for (int y = 0; y < kSize.height(); ++y) {
            for (int x = 0; x < kSize.width(); ++x) {
                const QRgb seen = shown.pixel(x, y);
                const QRgb wanted = truth.pixel(x, y);
                // The largest channel difference counts: 201 100 28 against 200 100 30 is a miss
                // of 2, one too many.
                const int miss = std::max({std::abs(qRed(seen) - qRed(wanted)), std::abs(qGreen(seen) - qGreen(wanted)),
                                           std::abs(qBlue(seen) - qBlue(wanted))});
                if (miss > worst) {
                    worst = miss;
                    where = {x, y};
                }
            }
        }
        const QRgb seen = shown.pixel(where);
        const QRgb wanted = truth.pixel(where);
        // EXPECT lets the remaining codings run after a miss, whereas the ASSERTs above end the
        // whole test.
        EXPECT_LE(worst, 1) << "at " << where.x() << ", " << where.y() << ": " << qRed(seen) << " " << qGreen(seen)
                            << " " << qBlue(seen) << " for " << qRed(wanted) << " " << qGreen(wanted) << " "
                            << qBlue(wanted);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, MonitorColours, testing::ValuesIn(kBackends),
                         [](const auto& info) { return U7RenderDeviceFactory::BackendName(info.param); });

} // namespace
} // namespace scenes
