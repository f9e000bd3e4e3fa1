/*
 * Tests the two stored forms of keyframed properties, comma-separated text and a binary record,
 * for the float, int, vector, two-float and colour types. One table of texts drives the round
 * trips: each text is parsed, written as text or record, read into a fresh property and compared
 * as text again. Other tests feed short, odd or randomly damaged input and check what remains, or
 * that the property can still be used afterwards. Make and the table hide the concrete type behind
 * U7AnimPropertyInterface, so the same loops serve all of them.
 */
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7ColorAnimProperty.h"
#include "clipmodel/U7Float2AnimProperty.h"
#include "clipmodel/U7FloatAnimProperty.h"
#include "clipmodel/U7IntAnimProperty.h"
#include "clipmodel/U7Vector2AnimProperty.h"
#include "support/DecimalComma.h"

#include <gmock/gmock.h>

#include <memory>
#include <random>

namespace {

// Gives each type a function of the same signature, so that the table can hold them side by side.
// The second constructor argument is the initial value, to which a property falls back when there
// is nothing to read.
template <class Property>
std::unique_ptr<U7AnimPropertyInterface> Make()
{
    return std::unique_ptr<Property>(new Property(7, {}));
}

// The texts must be exactly what ToString writes, since they are compared as they stand. In the
// first, the value 1 is followed by the number of keys, 2, then frame and value pairs (0 with 0,
// 30 with 1.5) and the word for scaling. After supportScaleTime comes a count with pairs of frame
// and clip time, and after easeV2 the easing.
const struct {
    std::unique_ptr<U7AnimPropertyInterface> (*make)();
    std::string text;
} kStoredTexts[] = {
    {Make<U7FloatAnimProperty>, "1.000000,2,0,0.000000,30,1.500000,unSupportScaleTime"},
    {Make<U7FloatAnimProperty>, "1.000000,2,0,0.000000,30,1.000000,supportScaleTime,2,0,0,30,1000"},
    {Make<U7FloatAnimProperty>, "1.000000,2,0,0.000000,30,1.000000,unSupportScaleTime,easeV2,2,1,"
                                "0,0,0,1,4,0,0,0.5,0.5,30,0,0,0,1,0.25,0,0.333333343,0.333333343"},
    {Make<U7IntAnimProperty>, "-3,0,supportScaleTime,0"},
    {Make<U7Vector2AnimProperty>, "10|20,1,-5,3|-4,unSupportScaleTime"},
    {Make<U7Float2AnimProperty>, "0.250000|-1.500000,1,4,1.000000|2.000000,supportScaleTime,1,4,9000000000,easeV2,1,2,"
                                 "4,0,3,0,5,1.5,-2.25,0.25,1,1.00000001e-07,3,0.00999999978,0.75"},
    {Make<U7ColorAnimProperty>, "255|0|0|255,0,unSupportScaleTime"},
    {Make<U7ColorAnimProperty>, "1|2|3|4,1,0,5|6|7|8,unSupportScaleTime,easeV2,1,0,0,2,3,0,5"},
};

QByteArray RecordOf(const U7AnimPropertyInterface& property)
{
    QByteArray record;
    RecordStream out(&record);
    property.Serialize(out);
    return record;
}

/// What a clip does with whatever it has read.
void Use(U7AnimPropertyInterface& property)
{
    property.EvaluateChannel(3.5, 0);
    property.AddKey(2, 0);
    property.ScaleKeyTime(100, 0.5f);
    property.OffsetStartPos(-7);
    property.CutAfterOffset(11);
    // Sends whatever the shifts and cuts above have left through the text form once more.
    property.FromString(property.ToString());
}

} // namespace

TEST(KeyframeText, ComesBackByteForByteUnderADecimalComma)
{
    // Has to live as long as the loop. Under such a locale a careless conversion would write 1.5
    // with a comma, which is also what separates the fields.
    const test::DecimalComma locale;
    for (const auto& [make, text] : kStoredTexts) {
        const auto property = make();
        property->FromString(text);
        EXPECT_EQ(property->ToString(), text);
    }
}

TEST(KeyframeText, ShortAndOddTextsReadAsFarAsTheyGo)
{
    // A lone "7" has no key count, so the initial 9 remains. Of two keys at frame 10 the first
    // wins, and a count that is too large ends with the last full pair. 4294967306 is 2^32 + 10
    // and comes back as 10. One clip time is enough to derive the others: with frame 30 at 5000
    // ms, frames 0 and 60 get 4000 and 6000. If the only clip time belongs to a frame without a
    // key, the keys go.
    const std::pair<const char*, const char*> cases[] = {
        {"", "9,0,unSupportScaleTime"},
        {"7", "9,0,unSupportScaleTime"},
        {"5,1,10,2", "5,1,10,2,unSupportScaleTime"},
        {"5,2,10,2,10,3,other", "5,1,10,2,unSupportScaleTime"},
        {"5,2147483647,10,2,11", "5,1,10,2,unSupportScaleTime"},
        {"5,-4,supportScaleTime,2147483647", "5,0,supportScaleTime,0"},
        {"5,1,4294967306,x", "5,1,10,0,unSupportScaleTime"},
        {"5,1,10,2,supportScaleTime,1,99,500", "5,0,supportScaleTime,0"},
        {"5,3,0,1,30,2,60,3,supportScaleTime,1,30,5000", "5,3,0,1,30,2,60,3,supportScaleTime,3,0,4000,30,5000,60,6000"},
        {"5,1,0,1,x,easeV2,2147483647,2147483647,0,0,0,0,0", "5,1,0,1,unSupportScaleTime"},
        {"5,1,0,1,x,easeV2,2,1,8,0,0,0,0,1,1,1,1,0,-1,0,7,9,1,2,5,0",
         "5,1,0,1,unSupportScaleTime,easeV2,1,1,0,2,0,1,0,0,2,0.333333343,0.00999999978"},
    };
    for (const auto& [text, expected] : cases) {
        U7IntAnimProperty property(1, 9);
        // Present before the text is read, to show that FromString replaces earlier keys even when
        // the text is empty.
        property.AddKey(77, 0);
        property.FromString(text);
        EXPECT_EQ(property.ToString(), expected) << text;
    }
}

TEST(KeyframeText, KeysWithoutClipTimesSurviveRetiming)
{
    // Scaling can be switched on before the text is read or after it; either way the keys have no
    // clip times of their own. At factor 2 the frames 30 and 60 still have to become 15 and 30.
    U7IntAnimProperty fromOldText(1, 0);
    fromOldText.SetKeyTimeScalable(true);
    fromOldText.FromString("0,2,30,1,60,2");
    U7IntAnimProperty madeScalable(1, 0);
    madeScalable.FromString("0,2,30,1,60,2,unSupportScaleTime");
    madeScalable.SetKeyTimeScalable(true);
    for (auto* property : {&fromOldText, &madeScalable}) {
        property->ScaleKeyTime(0, 2.0f);
        EXPECT_THAT(property->GetKeyTimes(), testing::ElementsAre(15, 30));
    }
}

TEST(KeyframeRecord, HasItsFixedLayout)
{
    U7IntAnimProperty property(7, 0);
    property.FromString("5,1,-3,6,supportScaleTime,1,-3,256,easeV2,1,1,-3,0,3,1,5,2,0,0.5,1");
    // Compares with fixed bytes instead of reading the record back, as a change made to writer and
    // reader alike would pass a round trip but make stored records unreadable.
    EXPECT_EQ(RecordOf(property), QByteArray::fromHex("00000005 00000007 c0000001 fffffffffffffffd 00000006 0003010501"
                                                      "4000000000000000 0000000000000000 3fe0000000000000"
                                                      "3ff0000000000000 01 fffffffffffffffd 0000000000000100"));
}

TEST(KeyframeRecord, RestoresEverythingOrWhenCutShortNothing)
{
    for (const auto& [make, text] : kStoredTexts) {
        const auto source = make();
        source->FromString(text);
        const QByteArray record = RecordOf(*source);
        // Runs up to and including the full length, the only one that may succeed. A shorter
        // record must set the stream status and leave the property like a new one, with no
        // half-read keys.
        for (qsizetype size = 0; size <= record.size(); ++size) {
            const auto target = make();
            RecordStream in(record.left(size));
            target->Deserialize(in);
            const bool whole = size == record.size();
            ASSERT_EQ(in.status() == QDataStream::Ok, whole);
            ASSERT_EQ(target->ToString(), whole ? text : make()->ToString());
        }
    }
}

TEST(KeyframeForms, DamageNeverCrashesOrHangs)
{
    U7IntAnimProperty hugeCount(1, 9);
    // Announces 1073741823 keys and then ends, so a reader that trusted the count would reserve or
    // loop far too much.
    RecordStream billionKeys(QByteArray::fromHex("00000005 00000007 3fffffff"));
    hugeCount.Deserialize(billionKeys);
    EXPECT_TRUE(hugeCount.IsAtInitialValue());

    const char* const oddFields[] = {"", "-1", "2147483647", "-2147483648", "9223372036854775807", "nan", "1e308", "|"};
    // The fixed seed makes every run damage the same places, so a failure can be repeated.
    std::mt19937 random(1);
    for (int round = 0; round < 500; ++round) {
        for (const auto& [make, text] : kStoredTexts) {
            const auto property = make();
            property->FromString(text);
            QByteArray record = RecordOf(*property);
            QStringList fields = QString::fromStdString(text).split(',');
            for (int fault = 0; fault < 3; ++fault) {
                record[random() % record.size()] = static_cast<char>(random());
                fields[random() % fields.size()] = oddFields[random() % std::size(oddFields)];
            }
            RecordStream in(record);
            // The status is deliberately not looked at: the property has to be usable whether or
            // not the read succeeded. The damaged text then goes into the same object, on top of
            // what Use has left.
            property->Deserialize(in);
            Use(*property);
            property->FromString(fields.join(',').toStdString());
            Use(*property);
        }
    }
}
