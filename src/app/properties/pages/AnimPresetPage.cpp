#include "properties/pages/AnimPresetPage.h"

#include "editor/dialogs/TextFeatureConflictDialog.h"
#include "foundation/NumberText.h"
#include "kit/Labels.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "properties/pages/ClipAnimDurationBar.h"
#include "shell/U7Controller.h"
#include "shell/controls/AnimPresetCard.h"
#include "shell/controls/U7FixedPushButton.h"
#include "text/U7TextClip.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

using enum PropertyPageId;

namespace {

enum Slot { kEnter, kExit, kLoop };

constexpr int kColumns = 3;
constexpr double kShortestSeconds = 0.1;
constexpr double kLongestCycleSeconds = 10;
constexpr QSize kFoldIcon{9, 8};
constexpr const char* kTypeTitles[] = {QT_TR_NOOP("入场类型"), QT_TR_NOOP("出场类型"), QT_TR_NOOP("循环类型")};

QString FoldIcon(bool expanded)
{
    return Theme::Icon(expanded ? "UpExpand.png" : "DownExpand.png");
}

} // namespace

AnimPresetPage::AnimPresetPage(PropertyPageId id, QWidget* parent)
    : ClipPage(id, parent), m_slot(static_cast<int>(id) - static_cast<int>(IsForText() ? Text_Anim_In : Video_Anim_In))
{
    if (IsForText()) {
        const auto& registry = *U7TextAnimPluginManager::GetInstance();
        AddCards(registry, registry.GetPluginList(static_cast<TextAnimSlot>(m_slot)));
    } else {
        const auto& registry = *U7ClipAnimPluginManager::GetInstance();
        AddCards(registry, registry.GetPluginList(static_cast<ClipAnimSlot>(m_slot)));
    }
    AddDurationBar();
    if (IsForText())
        AddTypeHeader();
}

void AnimPresetPage::AddTypeHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName("typeHeader");
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12, 4);
    row->setSpacing(4);
    m_typeTitle = MakeLabel(Tr(kTypeTitles[m_slot]), header);
    m_typeTitle->setObjectName("typeTitle");
    row->addWidget(m_typeTitle);
    auto* fold = MakeIconButton(FoldIcon(true), kFoldIcon, header);
    fold->setObjectName("typeFold");
    row->addWidget(fold);
    row->addStretch();
    // Above the scroll area of the cards, so that folding leaves the header and the bar in place.
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->insertWidget(0, header, 0, Qt::AlignTop);
    connect(fold, &QPushButton::pressed, this, [this, fold] {
        m_expanded = !m_expanded;
        if (auto* cards = findChild<QScrollArea*>("scrollArea"))
            cards->setVisible(m_expanded);
        fold->setIcon(QIcon(FoldIcon(m_expanded)));
    });
}

void AnimPresetPage::retranslateUi()
{
    if (m_typeTitle)
        m_typeTitle->setText(Tr(kTypeTitles[m_slot]));
    if (m_clipBar)
        m_clipBar->Retranslate();
    ClipPage::retranslateUi();
}

void AnimPresetPage::OnBound()
{
    if (m_clipBar)
        m_clipBar->SetClip(Clips().empty() ? nullptr : Clips().back());
}

bool AnimPresetPage::IsForText() const
{
    return PageId() != Video_Anim_In && PageId() != Video_Anim_Out;
}

std::string AnimPresetPage::TypeParam(int slot) const
{
    constexpr const char* kKeys[] = {"enter_anim", "exit_anim", "loop_anim"};
    return std::string(IsForText() ? "text_" : "") + kKeys[slot < 0 ? m_slot : slot];
}

std::string AnimPresetPage::DurationParam(int slot) const
{
    slot = slot < 0 ? m_slot : slot;
    return slot == kLoop ? "text_loop_cycle" : TypeParam(slot) + "_duration";
}

QString AnimPresetPage::CurrentAnimId(int slot) const
{
    slot = slot < 0 ? m_slot : slot;
    const U7TrackClip* clip = Clips().back();
    if (const auto* text = dynamic_cast<const U7TextClip*>(clip))
        return std::array{text->GetTextEnterAnimId(), text->GetTextExitAnimId(), text->GetTextLoopAnimId()}[slot];
    return slot == kEnter ? clip->GetEnterAnimId() : clip->GetExitAnimId();
}

double AnimPresetPage::LongestDuration(U7TrackClip& clip, int slot) const
{
    slot = slot < 0 ? m_slot : slot;
    if (const auto* text = dynamic_cast<const U7TextClip*>(&clip)) {
        if (slot == kLoop)
            return std::min<double>(text->MaxTextLoopCycleSec(), kLongestCycleSeconds);
        return slot == kEnter ? text->MaxTextEnterDurationSec() : text->MaxTextExitDurationSec();
    }
    return slot == kEnter ? clip.MaxEnterDurationSec() : clip.MaxExitDurationSec();
}

U7Time AnimPresetPage::PreviewTime(U7TrackClip& clip) const
{
    if (const auto* text = dynamic_cast<const U7TextClip*>(&clip))
        return text->GetTextAnimPreviewTime(static_cast<TextAnimSlot>(m_slot));
    return m_slot == kEnter ? clip.GetEnterAnimPreviewTime() : clip.GetExitAnimPreviewTime();
}

template <class Registry>
void AnimPresetPage::AddCards(const Registry& registry, QStringList ids)
{
    const bool english = U7Controller::GetU7Controller()->GetUiLanguage();
    auto* grid = new QGridLayout(Add(new QWidget));
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    ids.prepend(QString());
    for (int index = 0; index < ids.size(); ++index) {
        const QString id = ids[index];
        auto* card = id.isEmpty() ? new AnimPresetCard(tr("无"))
                                  : new AnimPresetCard(registry.GetDisplayName(id, english), registry.GetPluginGif(id));
        card->setObjectName(id.isEmpty() ? "none" : id);
        grid->addWidget(card, index / kColumns, index % kColumns, Qt::AlignTop);
        connect(card, &AnimPresetCard::clicked, this, [=, this] { OnCardClicked(id); });
        OnRefresh([=, this] { card->setSelected(std::max<qsizetype>(ids.indexOf(CurrentAnimId()), 0) == index); });
    }
}

void AnimPresetPage::AddDurationBar()
{
    if (!IsForText()) {
        using Slot = ClipAnimDurationBar::Slot;
        m_clipBar = new ClipAnimDurationBar(m_slot == kEnter ? Slot::Enter : Slot::Exit, this);
        InsertExtraWidget(m_clipBar);
        connect(m_clipBar, &ClipAnimDurationBar::durationEdited, this, [this](bool enter, double seconds, bool commit) {
            const std::string key = DurationParam(enter ? kEnter : kExit);
            Apply([&](U7TrackClip&) { return ClipChange{.parameters = {{key, NumberText::Fixed(seconds)}}}; }, commit);
        });
        OnRefresh([this] { m_clipBar->SyncFromClip(); });
        return;
    }
    AddDurationRow(m_slot, "duration");
    // Either side's bar also sets the other side's length, where the clip has that animation.
    if (m_slot != kLoop)
        AddDurationRow(m_slot == kEnter ? kExit : kEnter, "otherDuration");
}

void AnimPresetPage::AddDurationRow(int slot, const QString& name)
{
    constexpr const char* kCaptions[] = {QT_TR_NOOP("入场时长"), QT_TR_NOOP("出场时长")};
    const bool loop = slot == kLoop;
    const bool own = slot == m_slot;
    const ClipValue duration = ClipValue::Parameter(DurationParam(slot));
    const QString caption = loop ? tr("动画快慢") : own ? tr("动画时长") : Tr(kCaptions[slot]);
    auto* bar = new PropertyRow(caption, {kShortestSeconds, 1, loop ? 1 : 2}, "s", this);
    bar->setObjectName(name);
    bar->setContentsMargins(14, 4, 14, 0);
    InsertExtraWidget(bar);
    connect(bar, &PropertyRow::edited, this, [=, this](double seconds, bool commit) {
        Apply([&](U7TrackClip& clip) { return duration.write(clip, seconds); }, commit);
    });
    OnRefresh([=, this] {
        U7TrackClip& clip = *Clips().back();
        const double shortest = std::min<double>(clip.ClipDurationSec(), kShortestSeconds);
        bar->setVisible(!CurrentAnimId().isEmpty() && !CurrentAnimId(slot).isEmpty());
        bar->SetRange(shortest, std::max(LongestDuration(clip, slot), shortest));
        bar->ShowValue(duration.read(clip));
    });
}

void AnimPresetPage::OnCardClicked(const QString& id)
{
    if (!Clips().empty() && id != CurrentAnimId())
        ApplyAnimType(id);
    if (!Clips().empty())
        U7Controller::GetU7Controller()->PreviewCutter(PreviewTime(*Clips().back()));
}

void AnimPresetPage::ApplyAnimType(const QString& id)
{
    ClipChange change{.parameters = {{TypeParam(), id.isEmpty() ? "none" : id.toStdString()}}};
    if (const auto* text = dynamic_cast<const U7TextClip*>(Clips().back())) {
        if (!id.isEmpty() && text->IsPathTextEnabled()) {
            if (TextFeatureConflictDialog(tr("路径文字"), window()).exec() != QDialog::Accepted)
                return;
            change.parameters["path_enabled"] = "0";
        }
    } else if (const auto plugin = U7ClipAnimPluginManager::GetInstance()->GetPlugin(id)) {
        if (const double seconds = std::min<double>(plugin->duration, LongestDuration(*Clips().back())); seconds > 0)
            change.parameters[DurationParam()] = NumberText::Fixed(seconds);
    }
    Apply([&](U7TrackClip&) { return change; });
}
