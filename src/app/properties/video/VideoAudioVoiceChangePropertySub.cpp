/*
 * Builds a page whose whole content is one word-wrapped notice; nothing here reads or writes a
 * clip.
 */
#include "properties/video/VideoAudioVoiceChangePropertySub.h"

#include "kit/Labels.h"

#include <QLabel>

VideoAudioVoiceChangePropertySub::VideoAudioVoiceChangePropertySub(QWidget* parent)
    : PropertyContentWidgetBase(PropertyPageId::Video_Audio_VoiceChange, parent)
{
    // A virtual call inside a constructor stops at this class anyway; the qualified name makes
    // that plain, so a subclass's override would not be used here.
    SetupUI(VideoAudioVoiceChangePropertySub::SetupContentUI());
}

QWidget* VideoAudioVoiceChangePropertySub::SetupContentUI()
{
    QWidget* content = MakeColumnContent();
    QLabel* notice = Add(MakeLabel(tr("换音色功能即将上线"), nullptr, "@text", 13));
    notice->setObjectName("voiceChangeNotice");
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->setWordWrap(true);
    return content;
}
