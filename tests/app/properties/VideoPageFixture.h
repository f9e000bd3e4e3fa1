/*
 * Puts a property panel on screen over a draft and gives the tests helpers that type, drag, click
 * and read values back. The row helpers go through Find, which settles the event loop before it
 * looks, so they see the page as it is at that moment. They use the result unchecked, so the named
 * row must exist on the current page.
 */
#pragma once

#include "properties/PropertyWidget.h"
#include "properties/parts/PropertyRow.h"
#include "shell/controls/NumberField.h"
#include "shell/controls/PropertyContentWidgetBase.h"
#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/Media.h"

#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

namespace test {

/// The property panel on screen over a fresh draft, with what the tests of the video pages do to it.
class VideoPanel : public testing::Test {
protected:
    void SetUp() override
    {
        panel.resize(420, 900);
        ASSERT_TRUE(ShowActive(panel));
    }

    static QString Video()
    {
        // Static, so the file is made once and shared by the tests of a run.
        static const QString file = MakeVideo("video.mp4", {.size = {320, 180}, .sound = "sine=440"});
        return file;
    }
    static QString Narrow()
    {
        static const QString file = MakeVideo("narrow.mp4", {.size = {120, 180}});
        return file;
    }
    static QString Picture()
    {
        static const QString file = MakePicture("picture.png");
        return file;
    }

    /// Lets the page finish what it posted, such as its lower sections.
    static void Settle()
    {
        // processEvents does not carry out deleteLater by itself, so widgets due to go could still
        // be found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    template <class Widget = PropertyRow>
    Widget* Find(const QString& name)
    {
        Settle();
        return panel.CurrentPage() ? panel.CurrentPage()->findChild<Widget*>(name) : nullptr;
    }
    QString Shown(const QString& row) { return Find(row)->findChild<QLineEdit*>()->text(); }
    bool IsMixed(const QString& row) { return Find(row)->findChild<NumberField*>()->IsMixed(); }
    void Type(const QString& row, const QString& text)
    {
        auto* edit = Find(row)->findChild<QLineEdit*>();
        edit->setFocus();
        // The typed text has to replace the old one; Return then commits it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QSlider* SliderOf(const QString& row) { return Find(row)->findChild<QSlider*>(); }
    /// From the middle of the row's slider to that fraction of its width.
    void Drag(const QString& row, double to = 0.2)
    {
        QSlider* slider = SliderOf(row);
        const int y = slider->height() / 2;
        // On a slider 200 wide the default of 0.2 drags from 100 to 40.
        DragBetween(slider, {slider->width() / 2, y}, {int(slider->width() * to), y});
    }
    void Click(const QString& name) { QTest::mouseClick(Find<QWidget>(name), Qt::LeftButton); }
    void Press(const QString& name) { QTest::mousePress(Find<QWidget>(name), Qt::LeftButton); }
    static std::string Stored(const U7TrackClip* clip, const std::string& key)
    {
        ParamMap parameters;
        clip->GetParameters(parameters, false);
        return parameters[key];
    }
    static std::string Animated(U7TrackClip* clip, int id, int frame = 0)
    {
        // Prints six significant digits at most, which keeps small float errors out of the
        // compared text.
        return QString::number(clip->GetAnimProperty(id)->EvaluateChannel(frame, 0)).toStdString();
    }

    // Declared before the panel, so the panel is destroyed while the draft still exists.
    AppDraft draft;
    PropertyWidget panel;
};

} // namespace test
