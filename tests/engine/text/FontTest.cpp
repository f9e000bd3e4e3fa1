/*
 * Tests the font registry, the list it keeps between starts, and the text measuring and glyph
 * cache that work from its fonts. Fonts with chosen family names are made by giving an installed
 * font a new naming table, then written to the user's font folder or to scratch files. The
 * registry is one instance for the process, so a test that changes the installed fonts releases it
 * and fills it again to see them. Making a font needs a filled registry, which fixes the order of
 * many set-up steps.
 */
#include "TextFixture.h"
#include "session/U7VideoAPI.h"
#include "support/PipeSwap.h"
#include "text/TextBlock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using Fonts = TextFixture;

// One entry of a font's naming table. The three numbers are written to the table as they are, and
// the tests choose them to see which of several names the registry prefers.
struct NameRecord {
    quint16 platform, encoding, language;
    QString family;
};

/// A real font whose naming table holds only those family names.
QByteArray FontNamed(const std::vector<NameRecord>& records)
{
    QByteArray table;
    QByteArray strings;
    QDataStream out(&table, QIODevice::WriteOnly);
    // The last value is where the strings begin: three 16-bit values of header make 6 bytes and
    // each record has six more, 12 bytes, so two records put the strings at byte 30. QDataStream
    // writes big-endian by default, as font files need.
    out << quint16(0) << quint16(records.size()) << quint16(6 + 12 * records.size());
    for (const NameRecord& record : records) {
        const QByteArray bytes = QStringEncoder(QStringEncoder::Utf16BE).encode(record.family);
        // Length and offset count bytes, not characters: "毛笔𠮷" takes 2 + 2 + 4 = 8 bytes. The
        // offset is taken before the string is appended, so the first record has 0 and the next
        // starts where the first string ends.
        out << record.platform << record.encoding << record.language << quint16(1) << quint16(bytes.size())
            << quint16(strings.size());
        strings += bytes;
    }
    table += strings;

    // The registry must already know this family, or there is no file to read; tests that begin
    // with a released registry fill it before they come here.
    QByteArray font = test::ReadFile(U7FontDatabase::GetInstance()->GetTtfPath("DejaVu Sans Mono"));
    // The first "name" in the file is taken as the tag in the table directory at its start. An
    // entry there is tag, checksum, offset and length of 4 bytes each, so the offset lies at +8
    // and the length at +12. Both are pointed at the new table, which is appended at the end; the
    // old one stays in the file unused.
    const qsizetype entry = font.indexOf("name");
    qToBigEndian<quint32>(font.size(), font.data() + entry + 8);
    qToBigEndian<quint32>(table.size(), font.data() + entry + 12);
    return font + table;
}

TEST_F(Fonts, CommonChineseFamiliesResolveAndFilesKeepTheirOwnName)
{
    const U7FontDatabase* fonts = U7FontDatabase::GetInstance();
    const QString noto = fonts->GetTtfPath("Noto Sans CJK SC");
    // A face inside a collection is referred to by the file's path, '#' and the index of the face.
    EXPECT_THAT(noto.toStdString(), testing::ContainsRegex("Regular.ttc#[0-9]$"));
    // The three names share one file with Noto, yet asking by alias gives the alias back, while
    // asking by the file's reference gives the family's own name.
    for (const char* alias : {"宋体", "黑体", "Microsoft YaHei"}) {
        EXPECT_EQ(fonts->GetTtfPath(alias), noto);
        EXPECT_EQ(fonts->GetFontDisplayName(alias), alias);
    }
    EXPECT_EQ(fonts->GetDefaultFont(), noto);
    EXPECT_EQ(fonts->GetFontDisplayName(noto), "Noto Sans CJK SC");
    EXPECT_EQ(fonts->GetTtfPath("No Such Family"), "");
    // The ending decides here, not the content: both files hold just "x", but the .fon path gives
    // nothing, while the .TTC path comes back unchanged with its index, in capitals and
    // unregistered as it is.
    EXPECT_EQ(fonts->GetTtfPath(test::WriteFile(test::ScratchPath("a.fon"), "x")), "");
    const QString unregistered = test::WriteFile(test::ScratchPath("a.TTC"), "x") + "#2";
    EXPECT_EQ(fonts->GetTtfPath(unregistered), unregistered);
    EXPECT_EQ(fonts->GetFontDisplayName(unregistered), "");
}

TEST_F(Fonts, UserFontsAreListedByTheirChineseNameAndDamagedOnesPassedOver)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::FontsLocation) + "/子目录/";
    // Two names in one font: the one under language 2052 is expected to win, and the other must
    // not be registered beside it.
    const QString both =
        test::WriteFile(folder + "both.ttf", FontNamed({{3, 1, 1033, "Brush"}, {3, 1, 2052, "毛笔𠮷"}}));
    // The 2052 name stands under encoding 0 here and the font is expected under its other name, so
    // the language alone does not decide.
    const QString symbol =
        test::WriteFile(folder + "symbol.otf", FontNamed({{3, 0, 2052, "符号"}, {3, 1, 1042, "한글"}}));
    const QString real = test::WriteFile(folder + "song.ttf", FontNamed({{3, 1, 2052, "黑体"}}));
    test::WriteFile(folder + "damaged.ttf", "not a font");

    // The registry in place was filled before these files existed; a new one has to read the
    // folders to find them.
    U7FontDatabase::ReleaseInstance();
    U7FontDatabase* fonts = U7FontDatabase::GetInstance();
    fonts->AddSystemFont();
    EXPECT_EQ(fonts->GetTtfPath("毛笔𠮷"), both);
    EXPECT_FALSE(fonts->HasFont("Brush"));
    EXPECT_EQ(fonts->GetTtfPath("한글"), symbol);
    EXPECT_TRUE(fonts->HasFont(fonts->GetRandomFont("kor")));
    EXPECT_EQ(fonts->GetRandomFont("xx"), "");
    EXPECT_EQ(fonts->GetTtfPath("黑体"), real) << "an installed family needs no stand-in";
    // The next test has a home of its own, without these fonts.
    U7FontDatabase::ReleaseInstance();
}

TEST(FontList, TheEngineStartReadsTheSystemFontsOnlyWhenAFamilyIsFirstLookedUp)
{
    // The registry is filled just long enough to make the two fonts and released again, so that
    // the engine start below begins with an empty one.
    U7FontDatabase::ReleaseInstance();
    U7FontDatabase::GetInstance()->AddSystemFont();
    const QByteArray late = FontNamed({{3, 1, 2052, "晚到"}});
    const QByteArray bundled = FontNamed({{3, 1, 2052, "自带"}});
    U7FontDatabase::ReleaseInstance();

    U7VideoAPI::Initialize("1.5.0.0", "200");
    // Fonts that arrive after the start, but before any text is set, are there for the first text.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::FontsLocation) + "/";
    const QString installed = test::WriteFile(folder + "late.ttf", late);
    test::WriteFile(folder + "bundled.ttf", bundled);
    // A font registered by name before the system fonts were read keeps its place, as it did when they were read
    // at the start.
    const QString own = test::WriteFile(test::ScratchPath("own.ttf"), bundled);
    U7FontDatabase* fonts = U7FontDatabase::GetInstance();
    // Comes before the first lookup on purpose: the bundled copy in the user's folder is still
    // unread and must not take the name over afterwards.
    fonts->AddFont(own, "自带", "zh");

    // The first lookup since the start. The file was written after Initialize, so it is found only
    // if the reading was put off until now.
    EXPECT_EQ(fonts->GetTtfPath("晚到"), installed);
    EXPECT_EQ(fonts->GetTtfPath("自带"), own);
    EXPECT_FALSE(fonts->GetDefaultFont().isEmpty());
    U7VideoAPI::Uninitialize();
    // No fixture gives this test a home of its own, so its fonts are taken out by hand.
    QFile::remove(installed);
    QFile::remove(folder + "bundled.ttf");
}

/// Whether the thread is held in a call that opens a file.
bool IsOpeningAFile(pid_t thread)
{
    // For a thread blocked in a system call, Linux begins this file with the call's number and a
    // space. The space belongs to the comparison: where open is 2 and openat is 257, a bare "2"
    // would match both.
    const QByteArray call = test::ReadFile(QString("/proc/self/task/%1/syscall").arg(thread));
    return call.startsWith(QByteArray::number(SYS_openat) + ' ') || call.startsWith(QByteArray::number(SYS_open) + ' ');
}

TEST(FontList, AFontAddedWhileAnotherThreadReadsTheSystemFontsWinsOverTheirsOfItsFamily)
{
    U7FontDatabase::ReleaseInstance();
    U7FontDatabase::GetInstance()->AddSystemFont();
    const QByteArray installed = FontNamed({{3, 1, 1033, "Raced Family"}});
    U7FontDatabase::ReleaseInstance();

    // The reading stops at a pipe that poses as a font, in a folder read before the user's, until this test opens its
    // other end; the user's folder holds a font of the family.
    const QString pipe = test::ScratchPath("slow-fonts/pipe");
    // Opening a pipe for reading blocks until someone opens it for writing, which holds the
    // reading thread at a known point.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString slowData = test::ScratchPath("slow-data/fonts/a.ttf");
    // The link gives the pipe a name ending in .ttf, so that the reading takes it for a font.
    ASSERT_TRUE(QFile::link(pipe, slowData));
    const QByteArray dataFolders = qgetenv("XDG_DATA_DIRS");
    // Chopping 6 characters takes "/fonts" off the path and leaves the data folder, below which
    // fonts are looked for. It stands first in the list; the two usual folders follow so that the
    // installed fonts are still found.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(QFileInfo(slowData).path().chopped(6)) + ":/usr/local/share:/usr/share");
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::FontsLocation) + "/";
    const QString systemFont = test::WriteFile(userFolder + "raced.ttf", installed);
    const QString own = test::WriteFile(test::ScratchPath("own-raced.ttf"), installed);

    U7FontDatabase* fonts = U7FontDatabase::GetInstance();
    // Nothing is read yet; the lookup on the other thread below sets the reading off.
    fonts->AddSystemFontOnFirstUse();
    // Only a reading of the fonts opens files on that thread.
    std::promise<pid_t> readerThread;
    std::future<void> read = std::async(std::launch::async, [&] {
        // The kernel's thread id is needed, since that is what /proc names its task folders by.
        readerThread.set_value(static_cast<pid_t>(syscall(SYS_gettid)));
        fonts->HasFont("DejaVu Sans");
    });
    const pid_t readerId = readerThread.get_future().get();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!IsOpeningAFile(readerId) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the system fonts were never read";

    // The font is added while the reading goes on, which the pipe holds at each opening until its other end is opened.
    std::future<void> added = std::async(std::launch::async, [&] { fonts->AddFont(own, "Raced Family", "en"); });
    // Gives AddFont time to run into the reading while the pipe still holds it. The result is
    // ignored, as it may have returned or be waiting by then.
    added.wait_for(std::chrono::milliseconds(300));
    while (read.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        // Without blocking, this opening succeeds only while a reader has the pipe open or waits
        // to, and gives -1 otherwise. Closing at once lets the reader go on and find an end of
        // file. The loop repeats it because the reading may open the pipe more than once.
        if (const int writer = open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK); writer >= 0)
            close(writer);
    }
    added.get();

    // Both files hold the same bytes, so the path alone shows which of them won.
    EXPECT_EQ(fonts->GetTtfPath("Raced Family").toStdString(), own.toStdString());
    qputenv("XDG_DATA_DIRS", dataFolders);
    QFile::remove(systemFont);
    U7FontDatabase::ReleaseInstance();
}

/// What the registry tells its callers: the families with their references, the default font and the stand-ins among
/// them, the family that each reference is shown as, and the one family of a language that only the user's font has.
struct Answers {
    QMap<QString, QString> fonts;
    QString defaultFont;
    QStringList shownAs;
    QString french;

    // Compares member by member, so one expectation covers the whole registry.
    bool operator==(const Answers&) const = default;
};

Answers AnswersOf(const U7FontDatabase& fonts)
{
    Answers answers{fonts.GetFonts(), fonts.GetDefaultFont(), {}, fonts.GetRandomFont("fr")};
    // Iterating a QMap yields its values in the order of the keys, so two registries with equal
    // fonts give their shown names in the same order.
    for (const QString& reference : answers.fonts)
        answers.shownAs << fonts.GetFontDisplayName(reference);
    return answers;
}

/// The registry as the next start of the program fills it.
U7FontDatabase& Restarted()
{
    // Any reference from an earlier call dies here, which is why tests that compare two starts
    // keep Answers, made of copied values, and not the registry.
    U7FontDatabase::ReleaseInstance();
    U7FontDatabase& fonts = *U7FontDatabase::GetInstance();
    fonts.AddSystemFont();
    return fonts;
}

/// A font of the user's that no installed font shares a name with, among the system's fonts.
class KeptFontList : public testing::Test {
protected:
    KeptFontList()
    {
        U7FontDatabase::ReleaseInstance();
        U7FontDatabase::GetInstance()->AddSystemFont();
        m_font = FontNamed({{3, 1, 1036, "Pinceau"}, {3, 1, 2052, "毛笔"}});
        m_other = FontNamed({{3, 1, 2052, "新字体"}});
        U7FontDatabase::ReleaseInstance();
        // Filling the registry for FontNamed can have written a list that lacks the brush font. It
        // is removed after the release, so that a test's first start reads the folders.
        QFile::remove(U7FontDatabase::ListFile());
        test::WriteFile(m_brush, m_font);
    }
    ~KeptFontList() override { U7FontDatabase::ReleaseInstance(); }

    /// Renames the user's font in the kept list alone, its times left as they are: only a start that reads the list
    /// knows the family by that name.
    static QByteArray Renamed(const QByteArray& kept)
    {
        // The JSON accessors hand out copies, so each changed face is assigned back through its
        // reference and the array is put back into the list at the end.
        QJsonObject list = QJsonDocument::fromJson(kept).object();
        QJsonArray faces = list["faces"].toArray();
        for (QJsonValueRef value : faces) {
            QJsonObject face = value.toObject();
            if (face["family"] == "毛笔")
                face["family"] = kRenamed;
            value = face;
        }
        list["faces"] = faces;
        return QJsonDocument(list).toJson();
    }
    static void RenameInTheList()
    {
        test::WriteFile(U7FontDatabase::ListFile(), Renamed(test::ReadFile(U7FontDatabase::ListFile())));
    }
    static constexpr char kRenamed[] = "改名";

    // Must stay above m_brush, whose initialiser uses it. Both are set before the constructor's
    // body writes the font.
    const QString m_fonts = QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
    const QString m_brush = m_fonts + "/子目录/更深/brush.ttf";
    QByteArray m_font;
    QByteArray m_other;
};

TEST_F(KeptFontList, AStartFromTheKeptListAnswersAsAReadingOfTheFonts)
{
    // The first start finds no list, reads the fonts and writes one; the start after it can work
    // from that list.
    const Answers read = AnswersOf(Restarted());
    ASSERT_TRUE(QFileInfo::exists(U7FontDatabase::ListFile()));
    ASSERT_EQ(read.fonts.value("毛笔"), m_brush);
    ASSERT_EQ(read.french, "毛笔");
    ASSERT_TRUE(read.fonts.value("宋体").contains('#')) << "a face of a collection stands in";

    EXPECT_EQ(AnswersOf(Restarted()), read);
    // Equal answers would also come from a second reading of the fonts. The new name exists in the
    // list alone, so finding it shows where the answer came from.
    RenameInTheList();
    EXPECT_TRUE(Restarted().HasFont(kRenamed)) << "the kept list was not read";
}

TEST_F(KeptFontList, AFontInstalledOrRemovedSinceIsSeen)
{
    // Each change is made between two starts, the first of which has left a list without it; the
    // family and the flag say what the second start must know.
    const struct {
        const char* change;
        std::function<void()> make;
        const char* family;
        bool listed;
    } cases[] = {
        {"installed beside the others", [&] { test::WriteFile(m_fonts + "/子目录/更深/new.ttf", m_other); }, "新字体",
         true},
        {"installed in a new folder", [&] { test::WriteFile(m_fonts + "/新/更深/new.otf", m_other); }, "新字体", true},
        {"installed beside a folder linked into its own parent",
         [&] {
             // The link leads back to a folder above itself, so a walk that follows links without
             // noting where it has been would not end.
             ASSERT_TRUE(QFile::link(m_fonts + "/子目录", m_fonts + "/子目录/更深/回环"));
             test::WriteFile(m_fonts + "/子目录/new.ttf", m_other);
         },
         "新字体", true},
        {"removed", [&] { QFile::remove(m_brush); }, "毛笔", false},
        {"written over where it lies, with the time of the font before",
         [&] {
             // The old modification time is put back, so a check by that time alone would keep the
             // old family. The size still differs: the naming table has 30 + 14 + 4 = 48 bytes in
             // the first font and 18 + 6 = 24 in the second.
             const QDateTime modified = QFileInfo(m_brush).lastModified();
             test::WriteFile(m_brush, m_other);
             QFile written(m_brush);
             ASSERT_TRUE(written.open(QIODevice::ReadWrite) &&
                         written.setFileTime(modified, QFileDevice::FileModificationTime));
         },
         "新字体", true},
    };
    for (const auto& [change, make, family, listed] : cases) {
        // Clears what the case before left behind, so that each begins with the brush font alone
        // in the user's folder.
        QDir(m_fonts).removeRecursively();
        test::WriteFile(m_brush, m_font);
        ASSERT_TRUE(Restarted().HasFont("毛笔")) << change;
        make();
        EXPECT_EQ(Restarted().HasFont(family), listed) << change;
    }
}

TEST_F(KeptFontList, ADamagedOrStrangeListIsReadAnewAndWrittenAgain)
{
    // Turns a change to the parsed list into a function from the kept bytes to the damaged ones.
    // The edit is captured by value because the returned function is called long after this one
    // has ended.
    const auto edited = [](const std::function<void(QJsonObject&)>& edit) {
        return [edit](const QByteArray& kept) {
            QJsonObject list = QJsonDocument::fromJson(kept).object();
            edit(list);
            return QJsonDocument(list).toJson();
        };
    };
    // Each time of the list's folders changed.
    const auto editedTimes = [&](const std::function<double(double)>& change) {
        return edited([change](QJsonObject& list) {
            QJsonObject folders = list["folders"].toObject();
            for (QJsonValueRef time : folders)
                time = change(time.toDouble());
            list["folders"] = folders;
        });
    };
    // Several of these still parse as JSON, so a parser's error is not enough to refuse them. The
    // 65 << 20 spaces, 68,157,440 bytes, are valid after the closing brace, which leaves the size
    // as the one thing wrong. The fraction is added to times from 0 up, so 5 becomes 5.5, and
    // negative ones stay as they are.
    const struct {
        const char* damage;
        std::function<QByteArray(const QByteArray&)> make;
    } cases[] = {
        {"not a list", [](const QByteArray&) { return QByteArray("\x89PNG not a list"); }},
        {"cut short", [](const QByteArray& kept) { return kept.first(kept.size() / 2); }},
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"of another version", edited([](QJsonObject& list) { list["version"] = list["version"].toInt() + 1; })},
        {"a face without a family", edited([](QJsonObject& list) {
             QJsonArray faces = list["faces"].toArray();
             QJsonObject face = faces[0].toObject();
             face.remove("family");
             faces[0] = face;
             list["faces"] = faces;
         })},
        {"a face of a file that no font folder holds", edited([](QJsonObject& list) {
             QJsonArray faces = list["faces"].toArray();
             faces.append(QJsonObject{{"family", "外来"}, {"reference", "/etc/passwd"}, {"languages", QJsonArray{}}});
             list["faces"] = faces;
         })},
        {"larger than any list of fonts", [](const QByteArray& kept) { return kept + QByteArray(65 << 20, ' '); }},
        {"a time with a fraction", editedTimes([](double time) { return time >= 0 ? time + 0.5 : time; })},
        {"a time beyond any clock", editedTimes([](double) { return 1e300; })},
        {"a time before any clock", editedTimes([](double) { return -1e300; })},
    };
    for (const auto& [damage, make] : cases) {
        QFile::remove(U7FontDatabase::ListFile());
        test::WriteFile(m_brush, m_font);
        ASSERT_TRUE(Restarted().HasFont("毛笔")) << damage;
        // The font is renamed before the damage is done, so a list that is accepted in spite of it
        // gives itself away by the new name.
        const QByteArray damaged = make(Renamed(test::ReadFile(U7FontDatabase::ListFile())));
        test::WriteFile(U7FontDatabase::ListFile(), damaged);

        const Answers read = AnswersOf(Restarted());
        EXPECT_TRUE(read.fonts.contains("毛笔") && !read.fonts.contains(kRenamed))
            << damage << ": the fonts were not read anew";
        EXPECT_NE(test::ReadFile(U7FontDatabase::ListFile()), damaged) << damage;
        // A third start, now from the list that the second one wrote in place of the damaged one.
        EXPECT_EQ(AnswersOf(Restarted()), read) << damage << ": the list written again does not hold";
    }
}

TEST(FontReference, SplitsOnlyAtATrailingNumber)
{
    // The last '#' counts, and digits must follow it: "a#b.ttc#12" gives "a#b.ttc" and 12, while
    // "a.ttc#" and "a.ttc#x" stay whole with index 0. A path may come out empty, as for "#3".
    const std::tuple<QString, QString, int> cases[] = {
        {"a#b.ttc#12", "a#b.ttc", 12}, {"#3", "", 3}, {"a.ttc#", "a.ttc#", 0}, {"a.ttc#x", "a.ttc#x", 0}};
    for (const auto& [reference, expectedPath, index] : cases) {
        QString path;
        EXPECT_EQ(SplitFontFaceIndex(reference, path), index);
        EXPECT_EQ(path, expectedPath);
    }
}

TEST_F(Fonts, MeasuresAgreeWithTheBitmapsThatAreMadeLater)
{
    for (const char* family : {"宋体", "DejaVu Serif"}) {
        for (const int pixelSize : {13, 47}) {
            TextBlock block;
            ASSERT_TRUE(block.SetFont(family));
            block.SetPixelSize(pixelSize);
            block.LayOut("一国gj_.W ", {});
            GlyphCache::Instance().Prepare(block.Glyphs());
            for (const auto& [code, glyph] : block.Glyphs()) {
                const QImage image = glyph.Image();
                EXPECT_EQ(image.size(), QSize(glyph.width, glyph.rows)) << family << ' ' << code;
                // The bitmap has one byte a pixel and no padding. QImage's own rows are aligned to
                // 4 bytes, so a width of 13 would give 16 there.
                EXPECT_EQ(image.bytesPerLine(), glyph.width);
                EXPECT_GT(glyph.advanceX, 0);
                // The space is the one character here without ink: it has an advance but a null
                // image, with width and rows of 0.
                EXPECT_EQ(image.isNull(), code == ' ');
            }
            // A full stop is ink in the middle of its field, just above the baseline.
            const CharacterGlyph& stop = block.Glyph('.');
            EXPECT_GT(qGray(stop.Image().pixel(stop.width / 2, stop.rows / 2)), 128);
            EXPECT_LT(qGray(stop.Image().pixel(0, 0)), 10);
            // The bitmap reaches kSpread beyond the ink, and the stop sits on the baseline, so the
            // lower edge, top minus rows, lies about kSpread below it; one pixel is left for
            // rounding.
            EXPECT_NEAR(stop.top - stop.rows, -GlyphCache::kSpread, 1);
        }
    }
}

TEST_F(Fonts, ALineLaidOutFromAdvancesAloneGetsItsBoxesWhenDrawn)
{
    const auto laidOut = [](bool boxes) {
        TextBlock block;
        EXPECT_TRUE(block.SetFont("DejaVu Serif"));
        block.SetPixelSize(31);
        // Without boxes the layout works from the advances alone; size and positions must come out
        // the same either way.
        block.SetNeedsBoxes(boxes);
        block.LayOut("Wj 一国.\n第二行", {});
        return block;
    };
    const TextBlock quick = laidOut(false);
    const TextBlock full = laidOut(true);
    EXPECT_EQ(quick.Size(), full.Size());
    for (std::size_t line = 0; line < full.Lines().size(); ++line) {
        for (std::size_t i = 0; i < full.Lines()[line].characters.size(); ++i)
            EXPECT_EQ(quick.Lines()[line].characters[i].x, full.Lines()[line].characters[i].x) << line << ' ' << i;
    }

    // A copy, so that measuring fills in these boxes and leaves those in the block unknown for the
    // drawing check at the end of the loop.
    GlyphMap glyphs = quick.Glyphs();
    EXPECT_TRUE(std::ranges::none_of(glyphs, [](const auto& entry) { return entry.second.boxKnown; }));
    GlyphCache::Instance().MeasureBoxes(glyphs);
    for (const auto& [code, glyph] : full.Glyphs()) {
        const CharacterGlyph& measured = glyphs.at(code);
        EXPECT_EQ(std::tuple(measured.width, measured.rows, measured.left, measured.top, measured.advanceX),
                  std::tuple(glyph.width, glyph.rows, glyph.left, glyph.top, glyph.advanceX))
            << code;
        EXPECT_EQ(quick.Glyph(code).Image().size(), QSize(glyph.width, glyph.rows)) << "drawn without its box";
    }
}

// A font file that a draft names may be swapped for a pipe between a look at its name and its opening: the face is the
// font that was looked at, and nothing waits.
TEST_F(Fonts, AFontSwappedForAPipeAfterItsLookOpensAsTheFontLookedAt)
{
    const QString path =
        QFileInfo(test::WriteFile(test::ScratchPath("swap/own.ttf"), FontNamed({{3, 1, 1033, "Own Family"}})))
            .absoluteFilePath();
    // A cache of its own, so the face cannot have been opened by an earlier test.
    GlyphCache cache(8000);
    const test::PipeAtWaitingOpen swap(path);
    std::shared_ptr<FontFace> face;
    EXPECT_TRUE(swap.ReturnsWithoutWaiting([&] { face = cache.OpenFace(path); }));
    EXPECT_FALSE(swap.Swapped()) << "the font was opened by its name again";
    ASSERT_NE(face, nullptr);
    EXPECT_GT(cache.Measure(face, 24, 'A')->width, 0);
}

TEST_F(Fonts, TheGlyphCacheSharesFacesAndBitmapsAndKeepsItsBound)
{
    // Small on purpose: the threads below make 3 x 25 = 75 bitmaps, so an average above 106 bytes
    // is enough to pass the bound if nothing is dropped.
    constexpr std::size_t kBound = 8000;
    GlyphCache cache(kBound);
    const QString reference = U7FontDatabase::GetInstance()->GetDefaultFont();
    const auto face = cache.OpenFace(reference);
    EXPECT_EQ(cache.OpenFace(reference), face);
    EXPECT_EQ(cache.OpenFace("/missing.ttf"), nullptr);

    // Copied out of the cache, so it can still be used at the end, whatever the cache has dropped
    // by then.
    const CharacterGlyph first = *cache.Measure(face, 24, 'A');
    EXPECT_LT(cache.UsedBytes(), std::size_t(first.width * first.rows)) << "measuring must not rasterise";
    const QImage image = cache.Rasterize(first);
    // The same address means shared pixels, not a second drawing; the first image is still held,
    // so its memory cannot have been reused.
    EXPECT_EQ(cache.Rasterize(first).constBits(), image.constBits());
    {
        // The threads join as this vector goes out of scope, so the bound is checked once all of
        // them are done.
        std::vector<std::jthread> threads;
        for (const int pixelSize : {20, 30, 40}) {
            // The size is captured by value, as the loop variable moves on while the thread runs.
            threads.emplace_back([&, pixelSize] {
                for (std::uint32_t code = 'B'; code <= 'Z'; ++code) {
                    const CharacterGlyph glyph = *cache.Measure(face, pixelSize, code);
                    EXPECT_EQ(cache.Rasterize(glyph).size(), QSize(glyph.width, glyph.rows));
                }
            });
        }
    }
    EXPECT_LE(cache.UsedBytes(), kBound);
    // Compared by pixels and not by address, since the bitmap may have been dropped and drawn
    // again.
    EXPECT_EQ(cache.Rasterize(first), image);
}

} // namespace
