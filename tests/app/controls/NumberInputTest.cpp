/*
 * Exercises number boxes, sliders, combo boxes and the angle dial with keys, mouse and wheel, and
 * compares what they show with what they signal. For the boxes, Form supplies a second field to
 * take the focus and CheckTyping runs a table of typed texts through it, feeding each reported
 * number back into the box. That loop matters because a box must not rewrite its text under the
 * user's hands when its owner answers. The slider, wheel and dial tests record signals with spies
 * or a list, so missing and surplus signals both fail.
 */
#include "shell/controls/AngleDialWidget.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/DoubleNumberBox.h"
#include "shell/controls/ImageComboBox.h"
#include "shell/controls/NumberBox.h"
#include "shell/controls/U7ComboBox.h"
#include "shell/controls/U7FloatSlider.h"

#include "support/AppInput.h"
#include "support/Wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

/// A box beside another field that can take the focus from it.
template <typename Box>
struct Form {
    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(box);
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a window that
        // fails to show is recorded and the test goes on.
        EXPECT_TRUE(test::ShowActive(window));
    }

    void Type(const QString& text) const
    {
        box->GetEdit()->setFocus();
        // With everything selected, the first key replaces the old text instead of adding to it.
        // An empty text just puts the focus in the box.
        box->GetEdit()->selectAll();
        QTest::keyClicks(box->GetEdit(), text);
    }
    // Losing the focus is what ends the typing, and with it the time in which an unfinished text
    // may stand.
    void Leave() const { other->setFocus(); }
    void Press(const char* button) const
    {
        QTest::mouseClick(box->template findChild<QPushButton*>(button), Qt::LeftButton);
    }
    std::string Text() const { return box->GetEdit()->text().toStdString(); }

    // The layout makes both fields children of this window, which deletes them with itself; the
    // raw pointers own nothing.
    QWidget window;
    QLineEdit* other = new QLineEdit;
    Box* box = new Box;
};

// One typed text, what the box shows before and after the focus leaves it, and the last number it
// had reported by the end of the typing.
struct Typing {
    const char* keys;
    const char* whileTyping;
    const char* afterwards;
    double value;
};

/// The owner hands every number back, as a page that follows its clip does.
template <typename Box>
void CheckTyping(const Form<Box>& form, std::initializer_list<Typing> cases)
{
    // Kept across the cases, so a text that is no number, such as "-", must leave the value of the
    // case before.
    double value = 0;
    // Ends the connection when this function returns. The form lives on in the test and may signal
    // again, and the handler refers to the local value above.
    const QObject owner;
    QObject::connect(form.box, &Box::numberChanged, &owner, [&](auto number) {
        value = number;
        form.box->SetValue(number);
    });
    for (const Typing& typing : cases) {
        SCOPED_TRACE(typing.keys);
        form.Type(typing.keys);
        EXPECT_EQ(form.Text(), typing.whileTyping);
        EXPECT_EQ(value, typing.value);
        form.Leave();
        EXPECT_EQ(form.Text(), typing.afterwards);
    }
}

} // namespace

TEST(NumberBox, ATooSmallNumberCanBeTypedOnAndIsRaisedOnlyAtTheEnd)
{
    const Form<NumberBox> form;
    form.box->SetMin(10);
    form.box->SetMax(100);
    // While "5" is typed, the text stays but 10, the minimum, is reported, and the text follows
    // when the focus leaves. "150" is cut to 100 at once, since more digits could not bring it
    // back into range. The x in "4x2" is dropped, and "-" reports nothing and gives way to the
    // last number, 42.
    CheckTyping(form, {{"15", "15", "15", 15},
                       {"5", "5", "10", 10},
                       {"150", "100", "100", 100},
                       {"4x2", "42", "42", 42},
                       {"-", "-", "42", 42}});

    // The focus stays in the box here, so the text is still "1" while the number asked for is
    // already raised to the minimum.
    form.Type("1");
    EXPECT_EQ(form.box->GetNumber(), 10) << "an owner that asks before the typing has ended";
}

TEST(DoubleNumberBox, TheTextIsFormattedOnlyAtTheEndOrPastTheMaximum)
{
    const Form<DoubleNumberBox> form;
    form.box->SetMin(0.1);
    form.box->SetMax(20);
    CheckTyping(form, {{"12", "12", "12.00", 12},
                       {"0.5", "0.5", "0.50", 0.5},
                       {"25", "20.00", "20.00", 20},
                       {"0", "0", "0.10", 0.1},
                       {".", ".", "0.10", 0.1}});

    form.box->SetValue(19.5);
    const QSignalSpy changes(form.box, &DoubleNumberBox::numberChanged);
    // The first press reaches the maximum, 20; the second finds the box there already and signals
    // nothing.
    form.Press("upBtn");
    form.Press("upBtn");
    EXPECT_EQ(form.Text(), "20.00");
    EXPECT_EQ(changes.size(), 1);
}

TEST(NumberBox, AMixedBoxEmptiesForTypingAndStepsFromItsDefault)
{
    const Form<NumberBox> form;
    const QSignalSpy changes(form.box, &NumberBox::numberChanged);
    form.box->SetDefault(7);
    form.Leave();
    form.box->SetMixed();
    // Typing no keys still puts the focus in the box, which clears the words for mixed values.
    // Leaving without a number brings them back and reports nothing.
    form.Type("");
    EXPECT_EQ(form.Text(), "");
    form.Leave();
    EXPECT_EQ(form.Text(), "多个值");
    EXPECT_FALSE(form.box->HasValue());
    EXPECT_TRUE(changes.isEmpty());

    // With no value of its own the box steps from the default, 7 to 8. Setting that same 8
    // afterwards adds no second signal.
    form.Press("upBtn");
    form.box->SetValue(8);
    EXPECT_EQ(changes, (QList<QVariantList>{{8}}));

    const QSignalSpy downs(form.box, &NumberBox::downBtnClicked);
    // In custom mode the down button signals the press and leaves the number at 30. The one change
    // counted is still the 8 from above, so the typing did not report through numberChanged
    // either.
    form.box->SetCustom(true);
    form.Type("30");
    form.Press("downBtn");
    EXPECT_EQ(std::tuple(changes.size(), downs.size(), form.box->GetNumber()), std::tuple(1, 1, 30));
}

TEST(Slider, ADragIsPressedOnceMovedAndReleasedOnceNoLongerDown)
{
    U7Slider slider;
    slider.setRange(0, 100);
    slider.setFixedSize(200, 20);
    ASSERT_TRUE(test::ShowActive(slider));
    QStringList seen;
    QObject::connect(&slider, &QSlider::sliderPressed, [&] { seen << "pressed"; });
    QObject::connect(&slider, &QSlider::valueChanged, [&](int value) { seen << QString::number(value); });
    QObject::connect(&slider, &QSlider::sliderReleased,
                     [&] { seen << (slider.isSliderDown() ? "still down" : "released"); });

    // The press at the middle of the 200 pixel slider gives 50, and the drag beyond its end stops
    // at 100. Of the two keys just one moves the slider, to 99.
    test::DragBetween(&slider, {100, 10}, {250, 10});
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Down})
        QTest::keyClick(&slider, key);
    EXPECT_EQ(seen.join(' ').toStdString(), "pressed 50 100 released 99");
}

TEST(Slider, APressOnTheHandleTakesHoldOfItAndOneBesideItBringsTheHandlesMiddleThere)
{
    U7Slider slider;
    slider.setRange(0, 100);
    slider.setFixedSize(200, 20);
    ASSERT_TRUE(test::ShowActive(slider));
    QSignalSpy changes(&slider, &QSlider::valueChanged);
    const auto middle = [&] { return test::HandleMiddle(slider); };
    for (const int value : {0, 37, 100}) {
        slider.setValue(value);
        // Setting the value signals too, so the spy is emptied before the press.
        changes.clear();
        // Let go where it was taken: nothing changes.
        const QPoint handle = middle();
        QTest::mousePress(&slider, Qt::LeftButton, {}, handle);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, handle);
        EXPECT_EQ(slider.value(), value);
        EXPECT_TRUE(changes.isEmpty()) << value;
        // Taken off its middle and dragged, it keeps to the pointer.
        if (value != 100) {
            // Held 3 pixels off its middle, the handle must move by the 20 of the pointer and not
            // jump the 3 as well. At 100 there is no room to the right, so that value is left out.
            const QPoint taken = handle + QPoint(3, 0);
            test::DragBetween(&slider, taken, taken + QPoint(20, 0));
            EXPECT_NEAR(middle().x(), handle.x() + 20, 1) << value;
        }
    }
    for (const int x : {30, 100, 170}) {
        QTest::mouseClick(&slider, Qt::LeftButton, {}, {x, 10});
        EXPECT_NEAR(middle().x(), x, 1) << x;
    }
}

TEST(Slider, AFloatSliderRoundsAndReportsWhatWasAskedFor)
{
    U7FloatSlider slider;
    slider.setRange(0, 1);
    const QSignalSpy changes(&slider, &U7FloatSlider::valueChanged);
    // Values are rounded to four decimals, so 0.12346 is reported as 0.1235. The second call, with
    // true, signals nothing. The third reports the 5.0 it was given although the slider itself
    // stops at 1.0.
    slider.setValue(0.12346);
    slider.setValue(0.5, true);
    slider.setValue(5.0);
    EXPECT_EQ(changes, (QList<QVariantList>{{0.1235}, {5.0}}));
    EXPECT_EQ(slider.value(), 1.0);
}

TEST(Wheel, ChangesNoSliderOrChoiceAndOnlyAPictureListPassesItToThePage)
{
    QScrollArea page;
    page.resize(200, 150);
    page.setWidgetResizable(true);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* slider = new U7Slider;
    slider->setOrientation(Qt::Horizontal);
    slider->setValue(50);
    auto* dark = new DarkComboBox;
    auto* grey = new U7ComboBox;
    auto* pictures = new ImageComboBox;
    for (QComboBox* choice : std::initializer_list<QComboBox*>{dark, grey, pictures})
        choice->addItems({"a", "b"});
    for (QWidget* widget : std::initializer_list<QWidget*>{slider, dark, grey, pictures})
        layout->addWidget(widget);
    // Makes the column far taller than the 150 pixel page, so that a turn of the wheel has
    // something to scroll.
    layout->addSpacing(1000);
    page.setWidget(column);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QScrollBar* bar = page.verticalScrollBar();
    for (QWidget* widget : std::initializer_list<QWidget*>{dark, grey, slider, pictures}) {
        page.ensureWidgetVisible(widget);
        test::RunEventsFor(std::chrono::milliseconds(50));
        // Bringing the widget into view may itself scroll the page, so the position is read after
        // that has settled.
        const int before = bar->value();
        // With the display's own wheel: Qt passes on to the page only a turn that came from the display.
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        QProcess pointer;
        // Button 5 is the wheel turned down by one notch, which raises the scroll bar's value when
        // the page gets it.
        pointer.start("xdotool",
                      {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click", "5"});
        ASSERT_TRUE(test::WaitUntil([&] { return pointer.state() == QProcess::NotRunning; }));
        const bool scrolled = test::WaitUntil([&] { return bar->value() > before; }, std::chrono::milliseconds(500));
        EXPECT_EQ(scrolled, widget == pictures) << widget->metaObject()->className();
    }
    // 50 lies inside the range and the boxes stand at the first of two entries, so a turn taken by
    // one of them would have shown.
    EXPECT_EQ(slider->value(), 50);
    for (QComboBox* choice : std::initializer_list<QComboBox*>{dark, grey, pictures})
        EXPECT_EQ(choice->currentIndex(), 0) << choice->metaObject()->className();
}

TEST(AngleDial, FollowsThePointerAndWrapsWhatItIsGiven)
{
    AngleDialWidget dial;
    const QSignalSpy changes(&dial, &AngleDialWidget::angleChanged);
    const QSignalSpy chosen(&dial, &AngleDialWidget::angleChosen);
    // The points lie above, below and left of the dial's middle and give 90, -90 and 180.
    for (const QPoint point : {QPoint(14, 2), {14, 26}, {2, 14}, {2, 14}})
        QTest::mouseClick(&dial, Qt::LeftButton, {}, point);
    // A click where it points already chooses nothing.
    EXPECT_EQ(chosen, (QList<QVariantList>{{90}, {-90}, {180}}));
    // Angles are brought into the range above -180 up to 180 by whole turns: 540 - 360 = 180, 181
    // - 360 = -179, -450 + 360 = -90. Setting an angle in code signals no change, as the last
    // check shows.
    for (const auto& [given, shown] : {std::pair{540, 180}, {181, -179}, {-181, 179}, {-450, -90}}) {
        dial.setAngle(given);
        EXPECT_EQ(dial.angle(), shown);
    }
    EXPECT_EQ(changes, (QList<QVariantList>{{90}, {-90}, {180}}));
}
