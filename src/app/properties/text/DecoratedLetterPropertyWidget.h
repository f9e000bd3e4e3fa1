#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "properties/PropertyWidgetBase.h"

#include <QPointer>

class DecoratedLetterPropertySub;

/// The host of decorated letters: their page and, where the build has it, the reading aloud of the words. The
/// reading is offered for one clip and made when first shown. The host edits nothing itself; unbinding lets go of
/// every clip. Made by the property panel, on the GUI thread.
class DecoratedLetterPropertyWidget : public PropertyWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit DecoratedLetterPropertyWidget(QWidget* parent = nullptr);

    QWidget* SwitchToSubPage(PropertyPageId page) override;
    void ResetUI() override;

    void BindTrackClip(U7TrackClip* clip) override;
    void UnbindTrackClip() override;
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipAnimProperty(const U7Time& time) override;

    DecoratedLetterPropertySub* LetterPage() const { return m_letter; }

protected:
    void retranslateSubPageTitles() override;
    QWidget* ConstructSubPage(int index) override;

private:
    enum Title { Title_Letter = 0, Title_Read = 1 };

    void ShowTitles(bool several);
    static bool HasReading();

    DecoratedLetterPropertySub* m_letter;
    QPointer<QWidget> m_read;
};

/// Gives the property panel the host and page of decorated letters. Once, before the panel makes its first host.
void RegisterDecoratedLetterPages();
