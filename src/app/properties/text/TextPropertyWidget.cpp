#include "properties/text/TextPropertyWidget.h"

#include "properties/PropertySelectionModel.h"
#include "properties/text/TextAnimPropertySub.h"
#include "properties/text/TextPropertySub.h"
#include "shell/Features.h"

#include <QTextEdit>

using enum PropertyPageId;

TextPropertyWidget::TextPropertyWidget(QWidget* parent)
    : PropertyWidgetBase(parent, false), m_text(new TextPropertySub(this))
{
    AddSubPage(tr("Text"), m_text);
    AddSubPage(tr("动画"), nullptr);
    AddSubPage(tr("Read"), nullptr);
    ShowTitles(false);
}

bool TextPropertyWidget::HasReading()
{
    return Features::Pages<PropertyPageId>::Has(Text_Read_Basic);
}

void TextPropertyWidget::ShowTitles(bool several)
{
    if (several)
        return SetSubPageIndicesVisible({Title_Text});
    if (HasReading())
        return SetSubPageIndicesVisible({});
    SetSubPageIndicesVisible({Title_Text, Title_Anim});
}

void TextPropertyWidget::retranslateSubPageTitles()
{
    setSubPageTitle(Title_Text, tr("Text"));
    setSubPageTitle(Title_Anim, tr("动画"));
    setSubPageTitle(Title_Read, tr("Read"));
}

QWidget* TextPropertyWidget::ConstructSubPage(int index)
{
    if (index == Title_Anim) {
        if (!m_anim) {
            m_anim = new TextAnimPropertySub(this);
            m_anim->BindTrackClip(m_last);
        }
        return m_anim;
    }
    if (index != Title_Read)
        return nullptr;
    if (!m_read)
        m_read = Features::Pages<PropertyPageId>::Create(Text_Read_Basic, this);
    // The reading page reads the words as they are being typed.
    if (m_read)
        QMetaObject::invokeMethod(m_read, "setTextWidget", Q_ARG(QTextEdit*, m_text->textEdit()));
    return m_read;
}

QWidget* TextPropertyWidget::SwitchToSubPage(PropertyPageId page)
{
    switch (page) {
    case Text_Text: DoSwitchPage(tr("Text")); return m_text;
    case Text_Read_Basic:
    case Text_Read_Clone: {
        if (!HasReading())
            return nullptr;
        DoSwitchPage(tr("Read"));
        auto* reading = qobject_cast<PropertySubWidgetBase*>(m_read.data());
        return reading ? reading->SwitchPage(page) : nullptr;
    }
    case Text_Anim:
    case Text_Anim_In:
    case Text_Anim_Out:
    case Text_Anim_Loop:
        DoSwitchPage(tr("动画"));
        return m_anim ? m_anim->SwitchPage(page == Text_Anim ? Text_Anim_In : page) : nullptr;
    default: return nullptr;
    }
}

void TextPropertyWidget::ResetUI()
{
    if (m_read)
        QMetaObject::invokeMethod(m_read, "ResetProperty");
}

void TextPropertyWidget::BindTrackClip(U7TrackClip* clip)
{
    BindTrackClips(clip ? std::vector{clip} : std::vector<U7TrackClip*>());
}

void TextPropertyWidget::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    m_last = clips.empty() ? nullptr : clips.back();
    ShowTitles(clips.size() >= 2);
    m_text->BindTrackClips(clips);
    if (m_anim)
        m_anim->BindTrackClip(m_last);
}

void TextPropertyWidget::UnbindTrackClip()
{
    m_last = nullptr;
    m_text->UnbindTrackClip();
    if (m_anim)
        m_anim->UnbindTrackClip();
}

void TextPropertyWidget::UpdateClipProperty(U7TrackClip* clip)
{
    m_text->UpdateClipProperty(clip);
    if (m_anim)
        m_anim->UpdateClipProperty(clip);
}

void TextPropertyWidget::UpdateClipProperties(const std::vector<U7TrackClip*>& clips)
{
    m_text->UpdateClipProperties(clips);
    if (m_anim && !clips.empty())
        m_anim->UpdateClipProperty(clips.back());
}

void TextPropertyWidget::UpdateClipAnimProperty(const U7Time& time)
{
    m_text->UpdateClipAnimProperty(time);
}

void RegisterTextPages()
{
    Features::Pages<PropertyWidgetType>::Register(PropertyWidgetType::Widget_Text,
                                                  [](QWidget* parent) { return new TextPropertyWidget(parent); });
    Features::Pages<PropertyPageId>::Register(Text_Text, [](QWidget* parent) { return new TextPropertySub(parent); });
}
