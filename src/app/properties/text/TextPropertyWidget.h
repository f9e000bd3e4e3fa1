#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "properties/PropertyWidgetBase.h"

#include <QPointer>

class TextAnimPropertySub;
class TextPropertySub;

/// The host of text clips: the text page, the text animations and, where the build has it, the reading aloud of the
/// text. Only the text page is made at once; the others when first shown. A selection of several clips shows only
/// the text page. Unbinding lets go of every clip. Made by the property panel, on the GUI thread.
class TextPropertyWidget : public PropertyWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit TextPropertyWidget(QWidget* parent = nullptr);

    QWidget* SwitchToSubPage(PropertyPageId page) override;
    void ResetUI() override;

    void BindTrackClip(U7TrackClip* clip) override;
    void UnbindTrackClip() override;
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipAnimProperty(const U7Time& time) override;

    TextPropertySub* TextPage() const { return m_text; }

protected:
    void retranslateSubPageTitles() override;
    QWidget* ConstructSubPage(int index) override;

private:
    enum Title { Title_Text = 0, Title_Anim = 1, Title_Read = 2 };

    void ShowTitles(bool several);
    static bool HasReading();

    TextPropertySub* m_text;
    QPointer<QWidget> m_read;
    TextAnimPropertySub* m_anim = nullptr;
    U7TrackClip* m_last = nullptr;
};

/// Gives the property panel the host and pages of text clips. Once, before the panel makes its first host.
void RegisterTextPages();
