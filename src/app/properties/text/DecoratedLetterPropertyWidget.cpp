#include "properties/text/DecoratedLetterPropertyWidget.h"

#include "properties/PropertySelectionModel.h"
#include "properties/text/DecoratedLetterPropertySub.h"
#include "shell/Features.h"

#include <QTextEdit>

using enum PropertyPageId;

DecoratedLetterPropertyWidget::DecoratedLetterPropertyWidget(QWidget* parent)
    : PropertyWidgetBase(parent, false), m_letter(new DecoratedLetterPropertySub(this))
{
    AddSubPage(tr("文本"), m_letter);
    AddSubPage(tr("朗读"), nullptr);
    ShowTitles(false);
}

bool DecoratedLetterPropertyWidget::HasReading()
{
    return Features::Pages<PropertyPageId>::Has(Text_Read_Basic);
}

void DecoratedLetterPropertyWidget::ShowTitles(bool several)
{
    // The reading is of one clip's words, and only where the build has a reading page.
    SetSubPageIndicesVisible(several || !HasReading() ? std::vector{int(Title_Letter)} : std::vector<int>{});
}

void DecoratedLetterPropertyWidget::retranslateSubPageTitles()
{
    setSubPageTitle(Title_Letter, tr("文本"));
    setSubPageTitle(Title_Read, tr("朗读"));
}

QWidget* DecoratedLetterPropertyWidget::ConstructSubPage(int index)
{
    if (index != Title_Read)
        return nullptr;
    if (!m_read)
        m_read = Features::Pages<PropertyPageId>::Create(Text_Read_Basic, this);
    // The reading page reads the words as they are being typed.
    if (m_read)
        QMetaObject::invokeMethod(m_read, "setTextWidget", Q_ARG(QTextEdit*, m_letter->textEdit()));
    return m_read;
}

QWidget* DecoratedLetterPropertyWidget::SwitchToSubPage(PropertyPageId page)
{
    if (page != Text_Read_Basic && page != Text_Read_Clone)
        return nullptr;
    if (!HasReading())
        return nullptr;
    DoSwitchPage(tr("朗读"));
    auto* reading = qobject_cast<PropertySubWidgetBase*>(ConstructSubPage(Title_Read));
    return reading ? reading->SwitchPage(page) : nullptr;
}

void DecoratedLetterPropertyWidget::ResetUI()
{
    if (m_read)
        QMetaObject::invokeMethod(m_read, "ResetProperty");
}

void DecoratedLetterPropertyWidget::BindTrackClip(U7TrackClip* clip)
{
    BindTrackClips(clip ? std::vector{clip} : std::vector<U7TrackClip*>());
}

void DecoratedLetterPropertyWidget::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    ShowTitles(clips.size() >= 2);
    m_letter->BindTrackClips(clips);
}

void DecoratedLetterPropertyWidget::UnbindTrackClip()
{
    m_letter->UnbindTrackClip();
}

void DecoratedLetterPropertyWidget::UpdateClipProperty(U7TrackClip* clip)
{
    m_letter->UpdateClipProperty(clip);
}

void DecoratedLetterPropertyWidget::UpdateClipProperties(const std::vector<U7TrackClip*>& clips)
{
    m_letter->UpdateClipProperties(clips);
}

void DecoratedLetterPropertyWidget::UpdateClipAnimProperty(const U7Time& time)
{
    m_letter->UpdateClipAnimProperty(time);
}

void RegisterDecoratedLetterPages()
{
    Features::Pages<PropertyWidgetType>::Register(PropertyWidgetType::Widget_DecoratedLetter, [](QWidget* parent) {
        return new DecoratedLetterPropertyWidget(parent);
    });
    Features::Pages<PropertyPageId>::Register(DecoratedLetter,
                                              [](QWidget* parent) { return new DecoratedLetterPropertySub(parent); });
}
