/*
 * Shows a clip's material as one large frame above a film strip, and lets the user play it or
 * slide the segment. SetClip, the timer's ticks and the strip's timeChanged signal all lead to
 * ShowFrame, which keeps the position, the picture and the time label in step. SelectVideoSegment
 * sets the clip before it runs the dialog, and turns an accepted start into a command.
 */
#include "timeline/dialogs/TemplateReplaceResourceDialog.h"

#include "clips/U7TemplateClip.h"
#include "editing/commands/U7TemplateModifyMatStartPosCommand.h"
#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/U7UIUtility.h"
#include "shell/controls/ImageWidget.h"
#include "timeline/TimelineCalls.h"
#include "timeline/dialogs/TemplateImageSequenceWidget.h"

#include <QBoxLayout>
#include <QMainWindow>
#include <QTimer>

TemplateReplaceResourceDialog::TemplateReplaceResourceDialog(QWidget* parent)
    : DialogBase(parent),
      m_preview(new ImageWidget(this)),
      m_play(new TransparentToolButton(this)),
      m_strip(new TemplateImageSequenceWidget(this)),
      m_time(MakeLabel(U7Time().toString(), this)),
      m_timer(new QTimer(this))
{
    m_preview->setFixedSize(379, 290);
    // One tick stands for one frame. play() counts ticks and reads no clock, so late ticks slow
    // the playing down and skip nothing.
    m_timer->setInterval(1000 / U7Time::kFrameRate);
    SetPlaying(false);
    connect(m_timer, &QTimer::timeout, this, &TemplateReplaceResourceDialog::play);
    connect(m_play, &QToolButton::clicked, this, &TemplateReplaceResourceDialog::PlayClicked);
    connect(m_strip, &TemplateImageSequenceWidget::timeChanged, this, &TemplateReplaceResourceDialog::onTimeChanged);

    auto* cancel = new PushButton(tr("取消"), this);
    auto* replace = new PrimaryPushButton(tr("Replace Segment"), this);
    replace->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(replace, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(replace);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->addLayout(MakeTitleRow(tr("Replace")));
    for (QWidget* widget : std::initializer_list<QWidget*>{m_preview, m_play, m_strip, m_time})
        layout->addWidget(widget, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
}

void TemplateReplaceResourceDialog::SetClip(const U7TrackClip& clip)
{
    m_frames.Open(clip);
    m_strip->SetClip(clip);
    m_start = U7Time(clip.GetMaterialStartPos(), true);
    m_duration = clip.GetDuration();
    // Must follow the assignment of m_start, which ShowFrame subtracts for the label; here the
    // label comes to zero.
    ShowFrame(m_start);
}

void TemplateReplaceResourceDialog::SetPlaying(bool playing)
{
    m_play->setIcon(QIcon(playing ? Theme::Icon("Pause.png") : Theme::Icon("Play.png")));
    playing ? m_timer->start() : m_timer->stop();
}

void TemplateReplaceResourceDialog::PlayClicked()
{
    // At the end of the segment the button starts over: with a start of 2 s and a duration of 3 s,
    // a position of 5 s goes back to 2 s.
    if (m_position >= m_start + m_duration)
        m_position = m_start;
    SetPlaying(!m_timer->isActive());
}

void TemplateReplaceResourceDialog::play()
{
    ShowFrame(m_position + U7Time::FromFrame(1));
    m_strip->onPlaying(m_position);
    // ShowFrame has already moved m_position on. The position comes to rest just past the end,
    // which PlayClicked recognizes as a reason to rewind.
    if (m_position > m_start + m_duration)
        SetPlaying(false);
}

void TemplateReplaceResourceDialog::onTimeChanged(const U7Time& current, const U7Time& start)
{
    // A tick after the user's move would otherwise carry the picture away from the frame pointed
    // at.
    SetPlaying(false);
    m_start = start;
    ShowFrame(current);
}

void TemplateReplaceResourceDialog::ShowFrame(const U7Time& time)
{
    m_position = time;
    m_preview->SetImage(m_frames.At(time));
    // Counted from the start of the segment: 7 s into the material reads as 2 s when the segment
    // starts at 5 s.
    m_time->setText((time - m_start).toString());
}

void SelectVideoSegment(const QString& templateId, int trackIndex, int clipIndex)
{
    // Looks the slot up afresh on each call, because the clip may be gone or replaced after the
    // dialog's event loop has run. Null when the id does not name a template clip.
    const auto findSlot = [&]() -> U7TrackClip* {
        const auto* owner = dynamic_cast<U7TemplateClip*>(timeline::Cutter().FindClip(templateId));
        return owner ? owner->GetTemplateClip(trackIndex, clipIndex) : nullptr;
    };
    if (!findSlot())
        return;
    TemplateReplaceResourceDialog dialog(U7UIUtility::GetMainWindow());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.SetClip(*findSlot());
    if (dialog.exec() == QDialog::Accepted && findSlot())
        timeline::Run(new U7TemplateModifyMatStartPosCommand(&timeline::Cutter(), findSlot(), dialog.Start()));
}
