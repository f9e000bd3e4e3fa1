#include "Audio/AudioReader.h"

#include "support/Media.h"
#include "support/Sandbox.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr int kBlock = U7Audio::kSamplesPerStep;

/// Both channels of `blocks` reads of one step, from `start` on; before each read whose index is in `letGoBefore`, the
/// reader lets its decoding state go.
std::vector<std::int16_t> ReadBlocks(AudioReader& reader, std::int64_t start, int blocks,
                                     const std::vector<int>& letGoBefore = {})
{
    reader.Seek(start);
    std::vector<std::int16_t> values;
    for (int block = 0; block < blocks; ++block) {
        if (std::ranges::find(letGoBefore, block) != letGoBefore.end()) {
            reader.LetGo();
            EXPECT_FALSE(reader.HoldsDecoding());
        }
        const U7Audio read = reader.Read(kBlock);
        values.insert(values.end(), read.Values().begin(), read.Values().end());
    }
    return values;
}

struct Source {
    const char* name;
    int rate;
    int channels;
    /// More for the encoder.
    QStringList options = {};
    /// How many levels a sample taken up after a let-go may be off, for a decoder whose state only comes close to the
    /// one of a decoder that went on.
    int levels = 0;
};

class EveryFormat : public testing::TestWithParam<Source> {};

INSTANTIATE_TEST_SUITE_P(
    AudioReader, EveryFormat,
    testing::Values(Source{"mono.wav", 44100, 1}, Source{"surround.wav", 48000, 6}, Source{"stereo.flac", 48000, 2},
                    Source{"stereo.mp3", 44100, 2}, Source{"surround.m4a", 48000, 6}, Source{"mono.m4a", 44100, 1},
                    Source{"stereo.ogg", 44100, 2}, Source{"stereo.m4a", 22050, 2},
                    // Delivered at a rate of its own. Its decoder carries its state far from frame to frame, and at a
                    // low rate comes close to, not onto, the one that went on.
                    Source{"stereo.opus", 48000, 2}, Source{"speech.opus", 48000, 1, {"-b:a", "24k"}, 1},
                    // Timestamps in milliseconds, with holes in the sound.
                    Source{"holes.mka", 44100, 2, {"-af", "asetpts='PTS+if(gte(T,2),0.5/TB,0)'", "-c:a", "flac"}},
                    // Frames whose timestamps the demuxer works out, as a raw stream's, or that only some packets
                    // carry, as in a transport stream.
                    Source{"raw.aac", 44100, 2}, Source{"plain.mp3", 44100, 2, {"-write_xing", "0"}},
                    Source{"stereo.ts", 48000, 2, {"-c:a", "aac"}},
                    Source{"interleaved.avi", 44100, 2, {"-c:a", "libmp3lame"}},
                    Source{"pcm.mkv", 44100, 2, {"-c:a", "pcm_s16le"}},
                    Source{"stereo.caf", 44100, 2, {"-c:a", "pcm_s16le"}}, Source{"stereo.aiff", 44100, 2},
                    // Timestamps that jitter by more than half a frame, every other frame late.
                    Source{"jitter.mka",
                           44100,
                           2,
                           {"-af", "asetpts='PTS+if(mod(N/1024,2),600,0)'", "-c:a", "flac", "-frame_size", "1024"}}),
    [](const auto& info) { return QString(info.param.name).replace('.', '_').toStdString(); });

} // namespace

// A reader that lets its decoding state go, at the start, after a seek, twice in a row or near the end, gives the very
// samples that it gives when it keeps it.
TEST_P(EveryFormat, AReaderLetGoOfTakesUpAtTheVerySample)
{
    const auto& [name, rate, channels, more, levels] = GetParam();
    // A sweep under a steady tone: every block differs, so a sample off anywhere shows.
    // Noise coded as such is drawn anew by a decoder that starts again, so the encoder codes none.
    QStringList options = QStringList{"-ac", QString::number(channels), "-ar", QString::number(rate)} + more;
    if (QString(name).endsWith(".m4a") || QString(name).endsWith(".aac") || QString(name).endsWith(".ts"))
        options << "-aac_pns"
                << "0";
    const QString path = test::MakeSound(name, 6, "aevalsrc=0.3*sin(2*PI*(200+900*t)*t)+0.2*sin(2*PI*440*t)", options);
    for (const std::int64_t start : {std::int64_t{0}, std::int64_t{2 * 44100 + 77}}) {
        SCOPED_TRACE(start);
        const int blocks = static_cast<int>((6 * 44100 - start) / kBlock) + 2;
        AudioReader kept(path);
        ASSERT_TRUE(kept);
        const std::vector<std::int16_t> expected = ReadBlocks(kept, start, blocks);
        ASSERT_GT(std::ssize(expected), (blocks - 3) * kBlock * 2);

        AudioReader reader(path);
        const std::vector<std::int16_t> heard =
            ReadBlocks(reader, start, blocks, {0, 1, 9, 10, 31, 58, 95, blocks - 3});
        EXPECT_TRUE(reader.HoldsDecoding() || reader.Position() >= 6 * 44100);
        ASSERT_EQ(heard.size(), expected.size());
        std::size_t differing = 0;
        for (std::size_t at = 0; at < heard.size(); ++at)
            differing += std::abs(heard[at] - expected[at]) > levels;
        EXPECT_EQ(differing, 0u) << "of " << heard.size() << " values";
    }
}

namespace {

// A reader gives the sound to its end and nothing past it, whether it kept its decoding state to the end or let it go
// on the way, from the start or after a seek.
void ExpectEndsWhereTheSoundEnds(const QString& path)
{
    // The holes of the sound are heard as silence; a frame's time in whole milliseconds leaves a seek within one.
    const std::int64_t length =
        test::Ffmpeg({"-i", path, "-af", "aresample=async=1,pan=mono|c0=c0", "-ar", "44100", "-f", "s16le", "-"})
            .size() /
        2;
    constexpr std::int64_t kRounding = 44100 / 1000;
    for (const std::int64_t start : {std::int64_t{0}, std::int64_t{44100 + 77}}) {
        SCOPED_TRACE(start);
        const int blocks = static_cast<int>((length - start) / kBlock) + 20;
        for (const std::vector<int>& letGoBefore :
             {std::vector<int>{}, std::vector<int>{5, blocks - 25, blocks - 22}}) {
            AudioReader reader(path);
            const std::int64_t read = std::ssize(ReadBlocks(reader, start, blocks, letGoBefore)) / 2;
            EXPECT_NEAR(read, length - start, kRounding) << letGoBefore.size();
        }
    }
}

} // namespace

TEST_P(EveryFormat, AReaderEndsWhereTheSoundEnds)
{
    const auto& [name, rate, channels, more, levels] = GetParam();
    ExpectEndsWhereTheSoundEnds(test::MakeSound(
        name, 3, "sine=440", QStringList{"-ac", QString::number(channels), "-ar", QString::number(rate)} + more));
}

namespace {

struct Landing {
    const char* name;
    QStringList options;
};

class LandingMidFrame : public testing::TestWithParam<Landing> {};

INSTANTIATE_TEST_SUITE_P(AudioReader, LandingMidFrame,
                         testing::Values(Landing{"program.mpg", {"-c:a", "mp2"}},
                                         Landing{"program48.mpg", {"-ar", "48000", "-c:a", "mp2"}},
                                         Landing{"transport.ts", {"-c:a", "mp2"}}),
                         [](const auto& info) { return QString(info.param.name).replace('.', '_').toStdString(); });

} // namespace

// A container that lands in the middle of a frame gives its first whole frame late, and a reader that takes up there
// goes further back rather than on from there: it takes up before every block without a sample lost or doubled. The
// decoder carries its rounding from frame to frame, which one that starts again has afresh, by a level or two.
TEST_P(LandingMidFrame, AReaderTakesUpBeforeEveryBlockWithoutASampleLostOrDoubled)
{
    const QString path = test::MakeSound(GetParam().name, 6, "aevalsrc=0.3*sin(2*PI*(200+900*t)*t)+0.2*sin(2*PI*440*t)",
                                         GetParam().options);
    AudioReader kept(path);
    AudioReader reader(path);
    // Where a take-up comes depends on how far the reader decodes ahead, so it starts from places of all kinds.
    for (const std::int64_t start : {0, 5111, 13331, 21773, 44807, 77777}) {
        SCOPED_TRACE(start);
        // On past the end, which is to come where it would.
        const int blocks = static_cast<int>((6 * 44100 - start) / kBlock) + 20;
        std::vector<int> everyBlock(blocks);
        std::iota(everyBlock.begin(), everyBlock.end(), 0);
        const std::vector<std::int16_t> expected = ReadBlocks(kept, start, blocks);
        const std::vector<std::int16_t> heard = ReadBlocks(reader, start, blocks, everyBlock);
        ASSERT_EQ(heard.size(), expected.size());
        int farthest = 0;
        for (std::size_t at = 0; at < heard.size(); ++at)
            farthest = std::max(farthest, std::abs(heard[at] - expected[at]));
        EXPECT_LE(farthest, 2);
    }
}

TEST_P(LandingMidFrame, AReaderEndsWhereTheSoundEnds)
{
    ExpectEndsWhereTheSoundEnds(test::MakeSound(GetParam().name, 3, "sine=440", GetParam().options));
}

namespace {

struct Resampled {
    const char* name;
    QStringList options;
    /// How many levels a sample may be off: Opus at a low rate comes close to, not onto, the state of a decoder that
    /// went on.
    int levels = 0;
};

class AtAnotherRate : public testing::TestWithParam<Resampled> {};

INSTANTIATE_TEST_SUITE_P(
    AudioReader, AtAnotherRate,
    testing::Values(Resampled{"stereo48.flac", {"-ac", "2"}}, Resampled{"stereo32.flac", {"-ac", "2", "-ar", "32000"}},
                    Resampled{"stereo96.flac", {"-ac", "2", "-ar", "96000"}},
                    Resampled{"stereo44.flac", {"-ac", "2", "-ar", "44100"}}, Resampled{"music.opus", {"-ac", "2"}},
                    Resampled{"speech.opus", {"-ac", "1", "-b:a", "24k"}, 1}, Resampled{"film.webm", {"-ac", "2"}}),
    [](const auto& info) { return QString(info.param.name).replace('.', '_').toStdString(); });

} // namespace

// A sound of 48 kHz (or 32 or 96, or 44.1 delivered at 48) delivered at another rate gives, after a seek and however
// often its reader lets go and takes up, the very samples of a reader that went on from the start. Wherever the seek
// or the take-up lands, at the start or near the end, and though an Opus decoder carries its state from frame to frame
// far longer than others, as at the file's own rate.
TEST_P(AtAnotherRate, AReaderSoughtAndTakenUpBeforeEveryBlockGivesTheSamplesOfAStraightRead)
{
    const auto& [name, options, levels] = GetParam();
    const QString path = test::MakeSound(name, 4, "aevalsrc=0.3*sin(2*PI*(200+900*t)*t)+0.2*sin(2*PI*440*t)",
                                         QStringList{"-ar", "48000"} + options);
    for (const int rate : {U7Audio::kSampleRate, 48000}) {
        SCOPED_TRACE(rate);
        AudioReader straight(path, rate);
        const std::vector<std::int16_t> whole = ReadBlocks(straight, 0, 4 * rate / kBlock + 4);
        // Once to the end and back, as a reader that plays a sound again is.
        AudioReader reader(path, rate);
        for (const std::int64_t start : {5111, 44807, 77777, 0, 12345, 100003, 176300, 3}) {
            SCOPED_TRACE(start);
            const int blocks = static_cast<int>((4 * rate - start) / kBlock) + 4;
            std::vector<int> everyBlock(blocks);
            std::iota(everyBlock.begin(), everyBlock.end(), 0);
            const std::vector<std::int16_t> heard = ReadBlocks(reader, start, blocks, everyBlock);
            ASSERT_EQ(std::ssize(heard), std::ssize(whole) - 2 * start);
            std::size_t differing = 0;
            for (std::size_t at = 0; at < heard.size(); ++at)
                differing += std::abs(heard[at] - whole[2 * start + at]) > levels;
            EXPECT_EQ(differing, 0u) << "of " << heard.size() << " values";
        }
    }
}

// A sound coded with noise in it, as AAC's noise substitution codes hiss, has that noise drawn by the decoder from a
// generator whose state rests on every frame decoded since the file opened, so a reader that takes up past the start
// hears other noise. It hears the same sound all the same: the tone goes on, the level stays, and no step across the
// take-up is larger than the sound has of its own.
TEST(AudioReader, ASoundCodedWithNoiseGoesOnAfterATakeUpWithoutAStep)
{
    const QString path = test::MakeSound(
        "hiss.m4a", 6,
        "aevalsrc=0.05*(2*random(0)-1),highpass=f=7000,highpass=f=7000[hiss];sine=frequency=300,volume=2[tone];"
        "[hiss][tone]amix=inputs=2:normalize=0",
        {"-aac_pns", "1", "-b:a", "96k"});
    constexpr int kBlocks = 5 * 30;
    const std::vector<int> letGoBefore{3, 31, 32, 58, 95, 140};
    AudioReader kept(path);
    AudioReader reader(path);
    const std::vector<std::int16_t> expected = ReadBlocks(kept, 0, kBlocks);
    const std::vector<std::int16_t> heard = ReadBlocks(reader, 0, kBlocks, letGoBefore);
    ASSERT_EQ(heard.size(), expected.size());
    ASSERT_EQ(std::ssize(heard), std::int64_t{2} * kBlocks * kBlock);

    int largestStep = 0;
    for (std::size_t at = 2; at < expected.size(); ++at)
        largestStep = std::max(largestStep, std::abs(expected[at] - expected[at - 2]));
    const auto power = [&](std::size_t from, const auto& value) {
        double sum = 0;
        for (std::size_t at = from; at < from + 2 * kBlock; ++at)
            sum += value(at) * value(at);
        return std::sqrt(sum / (2 * kBlock));
    };
    for (const int block : letGoBefore) {
        SCOPED_TRACE(block);
        const std::size_t from = std::size_t{2} * block * kBlock;
        for (const std::size_t channel : {0U, 1U})
            EXPECT_LE(std::abs(heard[from + channel] - heard[from + channel - 2]), largestStep);
        const double level = power(from, [&](std::size_t at) { return static_cast<double>(expected[at]); });
        EXPECT_NEAR(power(from, [&](std::size_t at) { return static_cast<double>(heard[at]); }), level, level * 0.05);
        // What differs is the hiss alone, well below the tone.
        EXPECT_LT(power(from, [&](std::size_t at) { return static_cast<double>(heard[at]) - expected[at]; }),
                  level * 0.2);
    }
}

// However many readers are read, no more than the bound of them hold decoding state, while each goes on where it was.
TEST(AudioReader, ReadersBeyondTheBoundLetTheirDecodingGoAndGoOnWhereTheyWere)
{
    constexpr int kReaders = static_cast<int>(AudioReader::kMostDecoding) + 72;
    const QString path = test::MakeSound("sweep.m4a", 3, "aevalsrc=0.3*sin(2*PI*(200+900*t)*t)", {"-aac_pns", "0"});
    const std::size_t before = AudioReader::HoldingCount();
    std::vector<std::unique_ptr<AudioReader>> readers;
    std::vector<std::vector<std::int16_t>> heard(kReaders);
    std::size_t mostHolding = 0;
    for (int round = 0; round < 4; ++round) {
        for (int index = 0; index < kReaders; ++index) {
            if (round == 0)
                readers.push_back(std::make_unique<AudioReader>(path));
            // Each reader is at a place of its own.
            if (round == 0)
                readers[index]->Seek(index * 331);
            const U7Audio read = readers[index]->Read(kBlock);
            heard[index].insert(heard[index].end(), read.Values().begin(), read.Values().end());
            mostHolding = std::max(mostHolding, AudioReader::HoldingCount() - before);
        }
    }
    EXPECT_LE(mostHolding, AudioReader::kMostDecoding);
    AudioReader alone(path);
    for (int index = 0; index < kReaders; index += 37)
        EXPECT_EQ(heard[index], ReadBlocks(alone, index * 331, 4)) << "reader " << index;
    readers.clear();
    EXPECT_EQ(AudioReader::HoldingCount(), before + 1);
}

namespace {

struct FileChange {
    const char* name;
    std::function<void(const QString& path)> make;

    friend void PrintTo(const FileChange& change, std::ostream* out) { *out << change.name; }
};

class FileChangedWhileLetGo : public testing::TestWithParam<FileChange> {};

INSTANTIATE_TEST_SUITE_P(AudioReader, FileChangedWhileLetGo,
                         testing::Values(FileChange{"Removed",
                                                    [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }},
                                         // Nobody writes the pipe: an open by its name would wait for good.
                                         FileChange{"ReplacedByAPipe",
                                                    [](const QString& path) {
                                                        ASSERT_TRUE(QFile::remove(path));
                                                        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                                                    }},
                                         FileChange{"ReplacedByAnotherSound",
                                                    [](const QString& path) {
                                                        const QString other =
                                                            test::MakeSound("other.m4a", 6, "sine=1000");
                                                        ASSERT_TRUE(QFile::remove(path));
                                                        ASSERT_TRUE(QFile::rename(other, path));
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A reader whose file went or changed while it had let go of its decoding state reads no more of it, and no sound it
// had decoded ahead turns up at the place it is sent to next.
TEST_P(FileChangedWhileLetGo, ASeekReadsNothingOfTheOldFile)
{
    const QString path = test::MakeSound("sound.m4a", 6, "sine=440");
    AudioReader reader(path);
    ASSERT_TRUE(reader);
    reader.Seek(3 * 44100);
    reader.LetGo();
    // Taken up again, it decodes ahead of what is read.
    ASSERT_EQ(reader.Read(kBlock).SampleCount(), kBlock);
    reader.LetGo();
    GetParam().make(path);

    reader.Seek(44100);
    EXPECT_EQ(reader.Read(4 * 44100).SampleCount(), 0);
    EXPECT_TRUE(reader.BrokeOff());
}

// A mix of a few more sounds than the bound takes each of the extra ones up about once for every stretch that it
// decodes ahead, not at every step: the readers let go are those that have the most sound to go on with.
TEST(AudioReader, AMixOfAFewMoreSoundsThanTheBoundTakesEachOfTheExtraOnesUpRarely)
{
    constexpr int kExtra = 22;
    constexpr int kReaders = static_cast<int>(AudioReader::kMostDecoding) + kExtra;
    constexpr int kSeconds = 3;
    const QString path = test::MakeSound("long.m4a", kSeconds + 2, "sine=440");
    std::vector<std::unique_ptr<AudioReader>> readers;
    for (int index = 0; index < kReaders; ++index) {
        readers.push_back(std::make_unique<AudioReader>(path));
        readers.back()->Seek(index * 331);
    }
    const std::int64_t before = AudioReader::TakenUpCount();
    for (int step = 0; step < kSeconds * 44100 / kBlock; ++step) {
        for (const auto& reader : readers)
            ASSERT_EQ(reader->Read(kBlock).SampleCount(), kBlock);
    }
    // A reader taken up decodes half a second ahead.
    EXPECT_LE(AudioReader::TakenUpCount() - before, kExtra * (2 * kSeconds + 1));
}
