/*
 * Makes a click on a generated sound start it in the shared preview monitor or stop it there.
 * Whether it is playing is not stored: the click and the painted icon both ask the monitor at that
 * moment, so they agree. The monitor's signals merely cause a repaint.
 */
#include "resources/ManagerAIVoiceItem.h"

#include "clipmodel/U7TrackClip.h"
#include "resources/MediaFiles.h"
#include "shell/U7Controller.h"

#include <QPainter>

namespace {

U7MaterialPreview& Monitor()
{
    return U7Controller::GetU7Controller()->GetPreviewScene();
}

} // namespace

ManagerAIVoiceItem::ManagerAIVoiceItem(const U7Material* material, int id, const QString& musicUrl, QWidget* parent)
    : ManagerAiItem(material, MediaFiles::Thumbnail({}, ResourceType::Audio),
                    material ? material->GetLabel() : QString(), musicUrl, false, parent),
      m_id(id)
{
    // The monitor is shared, so its signals also report other sounds; the repaint turns a Pause
    // icon back to Play when another item takes over.
    for (const auto signal : {&U7PreviewScene::startPlay, &U7PreviewScene::endPlay})
        connect(&Monitor(), signal, this, qOverload<>(&QWidget::update));
}

void ManagerAIVoiceItem::setMusicUrl(const QString& url, const QString& id)
{
    m_id = id.toInt();
    SetFilePath(url);
}

bool ManagerAIVoiceItem::IsPlaying() const
{
    const std::vector<U7TrackClip*> shown = Monitor().GetClips();
    // The first clip decides, compared by material. An item without a material is not playing, and
    // that test must stand before the dereference.
    return Monitor().IsPlaying() && GetMaterial() && !shown.empty() && shown.front()->GetMaterial() == *GetMaterial();
}

void ManagerAIVoiceItem::Preview()
{
    if (IsPlaying())
        Monitor().StopPlay();
    else
        ManagerAiItem::Preview();
}

void ManagerAIVoiceItem::PaintOverlay(QPainter& painter)
{
    ManagerAiItem::PaintOverlay(painter);
    if (!HasResult())
        return;
    QRect control(0, 0, 28, 28);
    control.moveCenter(PictureRect().center());
    painter.drawPixmap(control, QPixmap(IsPlaying() ? ":/icon/resources/icon/panel/Pause.png"
                                                    : ":/icon/resources/icon/panel/Play.png"));
}
