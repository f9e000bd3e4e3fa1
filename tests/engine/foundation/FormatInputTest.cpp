#include "foundation/ffmpeg/FormatInput.h"
#include "foundation/ffmpeg/StreamDecoder.h"

#include "support/Media.h"
#include "support/PipeSwap.h"
#include "support/Sandbox.h"
#include "support/StreamServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace u7video::av;

TEST(KeptInputs, ServeTheNextOpenOfTheirFileOnce)
{
    const QString path = test::MakeVideo("a.mp4", {.frames = 30});
    const QString other = test::MakeVideo("b.mp4", {.frames = 30});
    FormatInput first = FormatInput::Open(path);
    ASSERT_TRUE(first);
    const AVFormatContext* opened = first.get();
    FormatInput::Keep(std::move(first));

    const FormatInput ofAnother = FormatInput::Open(other);
    EXPECT_NE(ofAnother.get(), opened);
    const FormatInput again = FormatInput::Open(path);
    EXPECT_EQ(again.get(), opened);
    const FormatInput third = FormatInput::Open(path);
    ASSERT_TRUE(third);
    EXPECT_NE(third.get(), opened);
}

TEST(KeptInputs, AFileChangedMeanwhileIsOpenedAnew)
{
    const QString path = test::MakeVideo("a.mp4", {.frames = 90});
    FormatInput first = FormatInput::Open(path);
    ASSERT_TRUE(first);
    FormatInput::Keep(std::move(first));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(test::MakeVideo("short.mp4", {.frames = 15}), path));

    const FormatInput again = FormatInput::Open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.DurationMs(*again.BestStream(AVMEDIA_TYPE_VIDEO)), 500);
}

TEST(KeptInputs, ADecoderGivesItsInputBackAsItWasOpenedAndNoneOnceItHasRead)
{
    const QString path = test::MakeVideo("a.mp4", {.frames = 30, .sound = "sine=440"});
    StreamDecoder picture = StreamDecoder::Open(path, AVMEDIA_TYPE_VIDEO);
    ASSERT_TRUE(picture);
    FormatInput::Keep(std::move(picture).TakeInput());

    // The picture's decoder passed over the sound; the sound's decoder reads it from the input given back.
    StreamDecoder sound = StreamDecoder::Open(path, AVMEDIA_TYPE_AUDIO);
    ASSERT_TRUE(sound);
    const FramePtr frame = MakeFrame();
    EXPECT_TRUE(sound.Receive(frame.get()));
    EXPECT_FALSE(std::move(sound).TakeInput());
}

TEST(KeptInputs, PassOverTheStreamsThatTheirFilePassesOverWhenOpened)
{
    // The chapters of an MP4 are a track that its reading passes over from the start.
    const QString plain = test::MakeVideo("plain.mp4", {.frames = 30});
    const QString chapters = test::ScratchPath("chapters.txt");
    QFile list(chapters);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=One\n");
    list.close();
    const QString path = test::ScratchPath("chapters.mp4");
    test::Ffmpeg({"-i", plain, "-i", chapters, "-map_metadata", "1", "-map_chapters", "1", "-c", "copy", path});

    FormatInput fresh = FormatInput::Open(path);
    ASSERT_TRUE(fresh);
    std::vector<AVDiscard> opened;
    for (const AVStream* stream : std::span(fresh->streams, fresh->nb_streams))
        opened.push_back(stream->discard);
    ASSERT_TRUE(std::ranges::count(opened, AVDISCARD_ALL) > 0) << "no track passed over";
    FormatInput::Keep(std::move(fresh));

    // The picture's decoder passes over every other track, the chapters' among them.
    StreamDecoder picture = StreamDecoder::Open(path, AVMEDIA_TYPE_VIDEO);
    ASSERT_TRUE(picture);
    FormatInput::Keep(std::move(picture).TakeInput());
    const FormatInput again = FormatInput::Open(path);
    ASSERT_TRUE(again);
    std::vector<AVDiscard> reopened;
    for (const AVStream* stream : std::span(again->streams, again->nb_streams))
        reopened.push_back(stream->discard);
    EXPECT_EQ(reopened, opened);
}

namespace {

/// What a decoder gives of one of a file's streams: each frame's time, then a seek to the middle and the frames from
/// there, then whether it noted damage.
std::string Decoded(const QString& path, AVMediaType type)
{
    StreamDecoder decoder = StreamDecoder::Open(path, type);
    if (!decoder)
        return "no decoder";
    std::string out;
    const FramePtr frame = MakeFrame();
    const auto readAll = [&] {
        while (decoder.Receive(frame.get()))
            out += std::to_string(frame->best_effort_timestamp) + ' ';
    };
    readAll();
    out += "| ";
    const AVStream& stream = *decoder.Stream();
    decoder.Seek(StartTimestamp(stream) + stream.duration / 2);
    readAll();
    out += decoder.HadErrors() ? "errors " : "";
    out += decoder.BrokeOff() ? "broke off" : "";
    return out;
}

struct LookFirst {
    const char* name;
    std::function<void(const QString&)> look;
};

} // namespace

TEST(KeptInputs, DecodeAsAFreshOpenDoes)
{
    const QString sound = test::MakeVideo("sound.mp4", {.frames = 45, .sound = "sine=440"});
    const QString damaged = test::EmptySamples(test::MakeVideo("damaged.mp4", {.frames = 45, .sound = "sine=440"}));
    const QString matroska = test::MakeVideo("sound.mkv", {.frames = 45, .sound = "sine=440"});
    const LookFirst looks[] = {
        {"the input alone", [](const QString& path) { FormatInput::Keep(FormatInput::Open(path)); }},
        {"the picture's decoder",
         [](const QString& path) { FormatInput::Keep(StreamDecoder::Open(path, AVMEDIA_TYPE_VIDEO).TakeInput()); }},
        {"the sound's decoder",
         [](const QString& path) { FormatInput::Keep(StreamDecoder::Open(path, AVMEDIA_TYPE_AUDIO).TakeInput()); }},
    };
    for (const QString& path : {sound, damaged, matroska}) {
        for (const AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
            FormatInput::CloseKept();
            const std::string fresh = Decoded(path, type);
            ASSERT_NE(fresh, "no decoder");
            for (const LookFirst& look : looks) {
                look.look(path);
                EXPECT_EQ(Decoded(path, type), fresh) << qPrintable(QFileInfo(path).fileName()) << ' '
                                                      << av_get_media_type_string(type) << " after " << look.name;
            }
        }
    }
}

namespace {

/// Opens `path` on a thread of its own, so that an open that waits for a writer of a pipe fails the test instead of
/// holding it; such a wait is ended by opening the pipe for writing.
bool OpensNothingAtOnce(const QString& path, const QString& pipe)
{
    std::promise<bool> opened;
    std::future<bool> result = opened.get_future();
    std::thread opener([&opened, path] { opened.set_value(static_cast<bool>(FormatInput::Open(path))); });
    const bool waited = result.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    if (waited) {
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    opener.join();
    return !waited && !result.get();
}

} // namespace

TEST(FormatInputs, ANameOfAPipeOpensNothingAndAtOnceHoweverItIsSpelt)
{
    const QString folder = QFileInfo(test::ScratchPath("pipes/x")).absolutePath();
    const QString pipe = folder + "/clip%41.mp4";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // What the address would name, decoded as an address is, is a good film; the name FFmpeg opens is the pipe's.
    ASSERT_TRUE(QFile::copy(test::MakeVideo("good.mp4", {.frames = 30}), folder + "/clipA.mp4"));
    for (const QString& name : {pipe, "file:" + pipe, "file://" + pipe})
        EXPECT_TRUE(OpensNothingAtOnce(name, pipe)) << name.toStdString();
    EXPECT_TRUE(FormatInput::Open("file:" + folder + "/clipA.mp4"));
}

// A server that sends without end, and never falls silent, would keep the open reading for good: the open gives up.
TEST(FormatInputs, AnAddressWhoseBodyHasNoEndOpensNothing)
{
    auto endless = std::make_unique<test::StreamServer>(-1, -1, "video/mp4");
    auto opened = std::async(
        std::launch::async, [url = endless->Url("/endless.mp4")] { return static_cast<bool>(FormatInput::Open(url)); });
    // Generous: the bound of the open is a quarter of it.
    const bool ended = opened.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "still open after a minute, having read " << endless->Sent() << " bytes";
    // Gone, the server ends the open that still reads, so that the test can end.
    endless.reset();
    EXPECT_FALSE(opened.get());
}

// A medium's name that is a regular file when looked at and a pipe at a later open by name: FFmpeg reads the file that
// was looked at, through the descriptor of the look, and nothing waits.
TEST(FormatInputs, ANameSwappedForAPipeAfterItsLookIsReadAsTheFileLookedAtWithoutAWait)
{
    const QString path = QFileInfo(test::MakeVideo("swapped.mp4", {.frames = 30})).absoluteFilePath();
    for (const QString& name : {path, "file:" + path}) {
        const test::PipeAtWaitingOpen swap(path);
        std::int64_t durationMs = 0;
        EXPECT_TRUE(swap.ReturnsWithoutWaiting([&] {
            if (const FormatInput input = FormatInput::Open(name); input && input.BestStream(AVMEDIA_TYPE_VIDEO))
                durationMs = input.DurationMs(*input.BestStream(AVMEDIA_TYPE_VIDEO));
        })) << name.toStdString();
        EXPECT_FALSE(swap.Swapped()) << "an open that could wait came to " << name.toStdString();
        EXPECT_EQ(durationMs, 1000) << name.toStdString();
    }
}

namespace {

/// Whether the process holds a descriptor of `path` open.
bool HeldOpen(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo& entry : QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System)) {
        if (entry.symLinkTarget() == target)
            return true;
    }
    return false;
}

} // namespace

// More media files are open than the process holds at once: the one read longest ago gives its descriptor back and
// reads on from where it was, as the same file; a file that another took the name of meanwhile is read no further.
TEST(FormatInputs, AFileThatGaveItsDescriptorBackReadsOnAsTheSameFileOrNotAtAll)
{
    const QString small = test::MakeSound("small.wav", 0.1);
    std::vector<QString> others;
    for (std::size_t index = 0; index <= FileInput::kMostOpenFiles; ++index) {
        others.push_back(test::ScratchPath(QString("others/%1.wav").arg(index)));
        ASSERT_TRUE(QFile::copy(small, others.back()));
    }
    const QString path = test::MakeSound("long.wav", 10);
    const auto samples = [](StreamDecoder& decoder) {
        std::int64_t count = 0;
        for (const FramePtr frame = MakeFrame(); decoder.Receive(frame.get());)
            count += frame->nb_samples;
        return count;
    };
    StreamDecoder whole = StreamDecoder::Open(path, AVMEDIA_TYPE_AUDIO);
    const std::int64_t all = samples(whole);
    ASSERT_GT(all, 400'000);

    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "left as it was");
        StreamDecoder decoder = StreamDecoder::Open(path, AVMEDIA_TYPE_AUDIO);
        ASSERT_TRUE(decoder);
        const FramePtr frame = MakeFrame();
        ASSERT_TRUE(decoder.Receive(frame.get()));
        std::int64_t count = frame->nb_samples;
        std::vector<FormatInput> inputs;
        for (const QString& other : others)
            inputs.push_back(FormatInput::Open(other));
        EXPECT_FALSE(HeldOpen(path));
        if (replaced) {
            ASSERT_TRUE(QFile::copy(path, path + ".copy"));
            ASSERT_EQ(std::rename(QFile::encodeName(path + ".copy").constData(), QFile::encodeName(path).constData()),
                      0);
        }
        count += samples(decoder);
        EXPECT_EQ(count < all, replaced) << count << " of " << all;
    }
}

namespace {

/// Serves one file over HTTP on loopback, a few bytes a second at first, never silent for long, then the rest: a slow
/// server that sends a real medium.
class SlowServer {
public:
    SlowServer(QByteArray body, std::chrono::seconds slowFor) : m_body(std::move(body))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::jthread([this, slowFor](const std::stop_token& stop) { Serve(stop, slowFor); });
    }
    ~SlowServer()
    {
        m_thread.request_stop();
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
    }
    Q_DISABLE_COPY_MOVE(SlowServer)

    QString Url() const { return QString("http://127.0.0.1:%1/slow.ts").arg(m_port); }

private:
    void Serve(const std::stop_token& stop, std::chrono::seconds slowFor)
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char request[4096];
        [[maybe_unused]] const auto read = ::recv(client, request, sizeof(request), 0);
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n";
        ::send(client, head.constData(), head.size(), MSG_NOSIGNAL);
        qsizetype sent = 0;
        const auto slowUntil = std::chrono::steady_clock::now() + slowFor;
        while (!stop.stop_requested() && sent < m_body.size() && std::chrono::steady_clock::now() < slowUntil) {
            ::send(client, m_body.constData() + sent, 1, MSG_NOSIGNAL);
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        if (!stop.stop_requested() && sent < m_body.size())
            ::send(client, m_body.constData() + sent, m_body.size() - sent, MSG_NOSIGNAL);
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }

    QByteArray m_body;
    int m_listener = -1;
    int m_port = 0;
    std::jthread m_thread;
};

} // namespace

// An open is not cut for its server being slow, as long as the server keeps sending: 20 s of a byte at a time, past
// any bound that counted the open's time alone.
TEST(FormatInputs, AnAddressWhoseServerIsSlowButSendsOpens)
{
    QFile file(test::MakeVideo("slow.ts", {.frames = 30}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const SlowServer server(file.readAll(), std::chrono::seconds(20));
    const FormatInput input = FormatInput::Open(server.Url());
    ASSERT_TRUE(input);
    EXPECT_TRUE(input.BestStream(AVMEDIA_TYPE_VIDEO));
}
