/*
 * Checks the text helpers by giving them small inputs with known results: times, string pieces,
 * language names and SRT subtitles. Most cases sit at a limit, such as the last millisecond before
 * an hour or an empty piece at the end of a list. The subtitle tests mainly parse a text and write
 * it back, so that differences in layout disappear and one tidy text can serve as the expected
 * result.
 */
#include "foundation/SrtSubtitle.h"
#include "foundation/TimeAlgor.h"
#include "foundation/U7LanguageUtil.h"
#include "foundation/U7StringUtility.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTranslator>
#include <gtest/gtest.h>

#include <random>

namespace {

TEST(TimeTexts, DurationsAreWrittenAndRead)
{
    // Milliseconds are cut off, not rounded, and the hours appear only from 3,600,000 ms on.
    EXPECT_EQ(TimeAlgor::toStamp(3'599'999), "59:59");
    EXPECT_EQ(TimeAlgor::toStamp(3'600'000), "01:00:00");
    EXPECT_EQ(TimeAlgor::toHMSM(360'123'004), "100:02:03.004");
    EXPECT_EQ(TimeAlgor::hmsmtoMs("100:02:03.004"), 360'123'004);
    // The digits behind the dot are a count of milliseconds, not a decimal fraction: .5 adds 5 ms.
    EXPECT_EQ(TimeAlgor::hmsmtoMs("00:00:01.5"), 1005);
    EXPECT_EQ(TimeAlgor::hmstoMs("1:2:3"), 3'723'000);
    EXPECT_EQ(TimeAlgor::hmstoMs("1:2"), 0);
    EXPECT_EQ(TimeAlgor::hmsmtoMs("1:2:3"), 0);
    // The result is the second time minus the first, in whole minutes cut towards zero: -119 s
    // gives -1.
    EXPECT_EQ(TimeAlgor::TimeDifferenceInMinutes(119, 0), -1);
}

TEST(TimeTexts, StampsAreInLocalTime)
{
    // The stamp is built from local time, so the expected texts hold in whatever zone the test
    // runs.
    const qint64 stamp = QDateTime({2026, 3, 7}, {9, 5, 2, 45}).toMSecsSinceEpoch();
    EXPECT_EQ(TimeAlgor::timestampToString(stamp, "%Y-%m-%d %H:%M:%S.zzz zzz"), "2026-03-07 09:05:02.045 zzz");
    EXPECT_EQ(TimeAlgor::toDate(stamp, false), "2026年03月07日");
    EXPECT_EQ(TimeAlgor::toDate(stamp, true), "2026_03_07");
}

TEST(Strings, SplittingKeepsEmptyPieces)
{
    using Pieces = std::vector<std::string>;
    const std::tuple<const char*, const char*, Pieces> cases[] = {
        {"", ",", {}}, {"a", ",", {"a"}}, {",a,,b,", ",", {"", "a", "", "b", ""}}, {"a||b", "||", {"a", "b"}}};
    for (const auto& [text, separator, expected] : cases) {
        Pieces pieces;
        U7StringUtility::SplitString(text, separator, pieces);
        EXPECT_EQ(pieces, expected);
    }
}

TEST(Strings, MarksAndLoneCharactersJoinTheClauseBefore)
{
    const auto clauses = U7StringUtility::advancedSplitByPunctuation("！ 你好，世界！好");
    ASSERT_EQ(clauses.size(), 3U);
    EXPECT_TRUE(clauses[0].punctuation);
    EXPECT_EQ(clauses[1].text, "你好，");
    // Positions count characters of the whole text, and the end is inclusive: 1 is the blank
    // before 你, which the text leaves out, and 4 is the comma.
    EXPECT_EQ(std::pair(clauses[1].start, clauses[1].end), std::pair(1, 4));
    EXPECT_EQ(clauses[2].text, "世界！好");
    EXPECT_TRUE(U7StringUtility::advancedSplitByPunctuation("  ").empty());
}

TEST(Strings, TheLanguageIsGuessedFromEnoughCharacters)
{
    // The share of Chinese decides: four such characters outweigh 10 others, but not 20.
    const std::pair<const char*, const char*> cases[] = {{"一二三", "unknown"},
                                                         {"一二三四 with text", "zh"},
                                                         {"一二三四 with much more text", "en"},
                                                         {"12345", "en"},
                                                         {"😀", "zh"}};
    for (const auto& [text, language] : cases)
        EXPECT_EQ(U7StringUtility::CheckStringLanguage(text), language) << text;
}

TEST(Strings, ConversionsKeepChinese)
{
    EXPECT_EQ(U7StringUtility::UrlEncode("a-b_.~/ 中"), "a-b_.~%2F%20%E4%B8%AD");
    EXPECT_EQ(U7StringUtility::Wstring2String(U7StringUtility::LowerWstring(U7StringUtility::String2Wstring("A中😀É"))),
              "a中😀É");
}

TEST(Languages, NamesAreUnderstoodInTheInterfaceLanguageToo)
{
    struct English : QTranslator {
        // This translator loads no file, so it has to say itself that it has texts.
        bool isEmpty() const override { return false; }
        QString translate(const char*, const char* text, const char*, int) const override
        {
            // A null string means "no translation here", and Qt then falls back to the source
            // text.
            return QString(text) == "韩文" ? "Korean" : QString();
        }
    } english;
    QCoreApplication::installTranslator(&english);

    ASSERT_EQ(U7LanguageUtil::GetSupportedTranslationLang().last(), "Korean");
    EXPECT_EQ(U7LanguageUtil::DisplayNameToLang("Korean"), "ko");
    EXPECT_EQ(U7LanguageUtil::DisplayNameToTranlationLang("韩文"), "kor");
    EXPECT_EQ(U7LanguageUtil::DisplayNameToLang("Latin"), "");
}

QString Rewritten(const QString& srt)
{
    std::vector<Subtitle> subtitles;
    SrtSubtitle::ParseSrt(srt, subtitles);
    return SrtSubtitle::ToSrt(subtitles);
}

TEST(Srt, UntidyFilesReadLikeTheTidyOne)
{
    const QString tidy = "1\n00:00:01,100 --> 00:00:02,000\none\ntwo\n\n2\n100:00:00,000 --> 100:00:01,000\n三\n";
    const auto with = [&tidy](const char* before, const char* after) { return QString(tidy).replace(before, after); };
    // Each variant must come out as the tidy text. The one with ,130 shows that 30 ms are dropped;
    // the last holds an entry without text, which vanishes, so that entry 3 is written as 2.
    for (const QString& srt : {tidy, tidy.trimmed(), "\n \n" + tidy, QChar(QChar::ByteOrderMark) + ('\n' + tidy),
                               with("\n", "\r\n"), with("\n", "\r"), with("\n\n", "\n \n\n"), with("two", "  two"),
                               with(",100", ",130"), with("\n2\n", "\n2\n00:00:03,000 --> 00:00:04,000\n \n\n3\n")})
        EXPECT_EQ(Rewritten(srt).toStdString(), tidy.toStdString());
}

TEST(Srt, DamagedTextGivesDefaults)
{
    EXPECT_EQ(Rewritten("1\n00:00:01.000 -> x\ntext"), "1\n00:00:00,000 --> 00:00:00,000\ntext\n");
    const QStringList scraps{"\n", "\n\n", "1", "2147483647", "-9", ":", ",", " --> ", "x"};
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(1);
    for (int round = 0; round < 300; ++round) {
        QString noise;
        for (int scrap = 0; scrap < 60; ++scrap)
            noise += scraps[random() % scraps.size()];
        // Two split times make three pieces whatever the text holds, even if they are out of
        // order, negative or too large for an integer.
        EXPECT_EQ(SrtSubtitle::SplitSubtitle(noise, {1e300, -1.0}).size(), 3U);
    }
}

TEST(Srt, SplitsByStartTime)
{
    std::vector<Subtitle> subtitles;
    for (const int startMs : {500, 3000, 5000, 8000})
        subtitles.push_back({0, U7Time(startMs), U7Time(startMs + 4000), QString::number(startMs)});
    // Sorted, the times are 0, 3, 7.5 and 9. An entry goes whole into the piece in which it
    // starts: 500 stays in the first although it lasts until 4500, and 3000 opens the second. The
    // split at 0 adds no piece, while nothing starts after 9 and that piece is empty.
    EXPECT_EQ(SrtSubtitle::SplitSubtitle(SrtSubtitle::ToSrt(subtitles), {7.5, 3.0, 0, 9}),
              (std::vector<QString>{"500", "3000\n5000", "8000", ""}));
}

} // namespace
