/*
 * Shows the animations of one slot as cards and writes the chosen one, with its length, into the
 * bound clip. The page id fixes at construction whether the page serves texts or other clips and
 * which slot it edits; parameter keys, plugin registry and length bar all follow from that. A
 * click changes the clip through Apply and then previews it, and edits in the bars go through
 * Apply too. In the other direction, refreshes and binding read the clip again to mark the card.
 * Card indexes tie everything together, so m_ids and m_cards must stay in the same order.
 */
#include "properties/pages/AnimPresetPage.h"

#include "foundation/NumberText.h"
#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "properties/pages/ClipAnimDurationBar.h"
#include "properties/pages/TextAnimCycleBar.h"
#include "resources/dialogs/TextFeatureConflictDialog.h"
#include "shell/U7Controller.h"
#include "shell/controls/AnimPresetCard.h"
#include "text/TextParams.h"
#include "text/U7TextClip.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

using enum PropertyPageId;

namespace {

// These values index the title and key tables below and are cast to the slot enums of both plugin
// managers, so the order enter, exit, loop must agree in all of them.
enum Slot { kEnter, kExit, kLoop };

constexpr int kColumns = 3;
constexpr int kCardMinimumWidth = 64;
constexpr QSize kFoldIcon{9, 8};
// Only marked for translation here; TypeHeaderText translates them on use, so they follow a
// language change.
constexpr const char* kTypeTitles[] = {QT_TR_NOOP("入场类型"), QT_TR_NOOP("出场类型"), QT_TR_NOOP("循环类型")};

/// What a slot stores: its animation's id, and its length (the loop's: its cycle).
struct SlotKeys {
    const char* type;
    const char* duration;
};
constexpr SlotKeys kClipSlots[] = {{U7TrackClip::kEnterAnimKey, U7TrackClip::kEnterAnimDurationKey},
                                   {U7TrackClip::kExitAnimKey, U7TrackClip::kExitAnimDurationKey}};
constexpr SlotKeys kTextSlots[] = {{TextParam::kEnterAnimKey, TextParam::kEnterAnimDurationKey},
                                   {TextParam::kExitAnimKey, TextParam::kExitAnimDurationKey},
                                   {TextParam::kLoopAnimKey, TextParam::kLoopCycleKey}};

QString FoldIcon(bool expanded)
{
    return Theme::Icon(expanded ? "UpExpand.png" : "DownExpand.png");
}

/// The keys of `slot` of a text's or of a visual clip's animations; only a text has a loop.
const SlotKeys& KeysOf(bool text, int slot)
{
    // kClipSlots has two entries, so kLoop must not be asked for when text is false.
    return text ? kTextSlots[slot] : kClipSlots[slot];
}

bool English()
{
    const U7Controller* controller = U7Controller::GetU7Controller();
    return controller && controller->GetUiLanguage();
}

} // namespace

// The slot is the distance from the first id of its kind: Text_Anim_In gives 0 and the id two
// above it gives 2. The ids of a kind must therefore be consecutive, in the order of Slot.
// IsForText can be called this early because it relies on the base class's page id and not on
// m_slot.
AnimPresetPage::AnimPresetPage(PropertyPageId id, QWidget* parent)
    : ClipPage(id, parent), m_slot(static_cast<int>(id) - static_cast<int>(IsForText() ? Text_Anim_In : Video_Anim_In))
{
    auto* cards = Add(new QWidget);
    auto* grid = new QGridLayout(cards);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    for (int column = 0; column < kColumns; ++column) {
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, kCardMinimumWidth);
    }
    RebuildCards(cards, grid);
    OnRefresh([this] { SyncSelection(); });
    AddBars();
    if (IsForText())
        SetupTypeHeader();
}

bool AnimPresetPage::IsForText() const
{
    // Any id besides the two video ones counts as a text page, so a new page id for clips has to
    // be added here.
    return PageId() != Video_Anim_In && PageId() != Video_Anim_Out;
}

void AnimPresetPage::SetupTypeHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName("typeHeader");
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12, 4);
    row->setSpacing(4);
    m_typeTitle = new QLabel(TypeHeaderText(), header);
    m_typeTitle->setObjectName("typeTitle");
    Theme::SetStyle(m_typeTitle, "color:@text; font:12px;");
    row->addWidget(m_typeTitle);
    m_typeFold = new TransparentToolButton(QIcon(FoldIcon(true)), header);
    m_typeFold->setObjectName("typeFold");
    m_typeFold->setIconSize(kFoldIcon);
    row->addWidget(m_typeFold);
    row->addStretch();
    // Above the scroll area of the cards, so that folding leaves the header and the bar in place.
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->insertWidget(0, header, 0, Qt::AlignTop);
    connect(m_typeFold, &QToolButton::pressed, this, &AnimPresetPage::ToggleTypeList);
}

void AnimPresetPage::ToggleTypeList()
{
    m_expanded = !m_expanded;
    // Hides the scroll area around the cards instead of the cards themselves; they keep their
    // selection while folded.
    if (QWidget* cards = ScrollArea())
        cards->setVisible(m_expanded);
    m_typeFold->setIcon(QIcon(FoldIcon(m_expanded)));
}

QString AnimPresetPage::TypeHeaderText() const
{
    return Tr(kTypeTitles[m_slot]);
}

void AnimPresetPage::retranslateUi()
{
    if (m_typeTitle)
        m_typeTitle->setText(TypeHeaderText());
    if (m_durationBar)
        m_durationBar->Retranslate();
    if (m_cycleBar)
        m_cycleBar->Retranslate();
    // Card titles depend on the UI language, but m_ids does not change with it, so the cards are
    // retitled in place and their click connections stay valid.
    for (std::size_t index = 0; index < m_cards.size(); ++index)
        m_cards[index]->setTitle(CardTitle(static_cast<int>(index)));
    ClipPage::retranslateUi();
}

void AnimPresetPage::OnBound()
{
    U7TrackClip* clip = Clip();
    auto* text = dynamic_cast<U7TextClip*>(clip);
    // The text bar is tried first because it is also a ClipAnimDurationBar and would match the
    // general branch. A bound clip that is no text reaches the text bars as null.
    if (auto* textBar = qobject_cast<TextAnimDurationBar*>(m_durationBar))
        textBar->SetClip(text);
    else if (m_durationBar)
        m_durationBar->SetClip(clip);
    if (m_cycleBar)
        m_cycleBar->SetClip(text);
    // Refreshes run only while a clip is bound: without one the "none" card is marked here.
    SyncSelection();
}

std::string AnimPresetPage::TypeParam(int slot) const
{
    return KeysOf(IsForText(), slot < 0 ? m_slot : slot).type;
}

std::string AnimPresetPage::DurationParam(int slot) const
{
    // A negative slot stands for the page's own. On a text's enter page, DurationParam() gives the
    // enter length's key and DurationParam(kExit) the exit length's.
    return KeysOf(IsForText(), slot < 0 ? m_slot : slot).duration;
}

QString AnimPresetPage::CurrentAnimId() const
{
    const U7TrackClip* clip = Clip();
    if (!clip)
        return {};
    if (IsForText()) {
        const auto* text = dynamic_cast<const U7TextClip*>(clip);
        if (!text)
            return {};
        // The array follows the order of Slot, so m_slot picks the matching id.
        return std::array{text->GetTextEnterAnimId(), text->GetTextExitAnimId(), text->GetTextLoopAnimId()}[m_slot];
    }
    return m_slot == kEnter ? clip->GetEnterAnimId() : clip->GetExitAnimId();
}

int AnimPresetPage::CurrentIndex() const
{
    // An id without a card gives -1 from indexOf, which is raised to 0. Without a clip the id is
    // empty and is found at 0 directly.
    return static_cast<int>(std::max<qsizetype>(m_ids.indexOf(CurrentAnimId()), 0));
}

double AnimPresetPage::LongestDuration(U7TrackClip& clip) const
{
    // Anything but kEnter is treated as exit. That suffices because the sole caller,
    // ApplyAnimType, asks for clips that are not texts, and these have no loop page.
    return m_slot == kEnter ? clip.MaxEnterDurationSec() : clip.MaxExitDurationSec();
}

void AnimPresetPage::RebuildCards(QWidget* content, QGridLayout* grid)
{
    // deleteLater postpones the deletion until control is back in the event loop, so a card is not
    // destroyed in the middle of its own signal.
    for (AnimPresetCard* card : m_cards)
        card->deleteLater();
    m_cards.clear();
    // The empty id comes first, which makes index 0 the "none" card that CurrentIndex falls back
    // to.
    m_ids = QStringList{QString()};
    if (IsForText())
        m_ids += U7TextAnimPluginManager::GetInstance()->GetPluginList(static_cast<TextAnimSlot>(m_slot));
    else
        m_ids += U7ClipAnimPluginManager::GetInstance()->GetPluginList(static_cast<ClipAnimSlot>(m_slot));
    for (int index = 0; index < m_ids.size(); ++index) {
        const QString& id = m_ids[index];
        QString previewPath;
        if (!id.isEmpty()) {
            previewPath = IsForText() ? U7TextAnimPluginManager::GetInstance()->GetPluginGif(id)
                                      : U7ClipAnimPluginManager::GetInstance()->GetPluginGif(id);
        }
        auto* card = new AnimPresetCard(CardTitle(index), previewPath, content);
        card->setObjectName(id.isEmpty() ? "none" : id);
        // Fills the grid row by row: with three columns, index 7 lands in row 2, column 1, both
        // counted from 0.
        grid->addWidget(card, index / kColumns, index % kColumns, Qt::AlignTop);
        // The click carries the card's index, not its id, so it is right only as long as m_ids
        // keeps the order used here.
        connect(card, &AnimPresetCard::clicked, this, [this, index] { OnCardClicked(index); });
        m_cards.push_back(card);
    }
}

QString AnimPresetPage::CardTitle(int index) const
{
    if (index < 0 || index >= m_ids.size())
        return {};
    const QString& id = m_ids[index];
    if (id.isEmpty())
        return tr("无");
    return IsForText() ? U7TextAnimPluginManager::GetInstance()->GetDisplayName(id, English())
                       : U7ClipAnimPluginManager::GetInstance()->GetDisplayName(id, English());
}

void AnimPresetPage::SyncSelection()
{
    const int current = CurrentIndex();
    for (std::size_t index = 0; index < m_cards.size(); ++index)
        m_cards[index]->setSelected(static_cast<int>(index) == current);
}

void AnimPresetPage::AddBars()
{
    if (IsForText() && m_slot == kLoop) {
        m_cycleBar = new TextAnimCycleBar(this);
        InsertExtraWidget(m_cycleBar);
        // DurationParam() resolves to the loop's cycle key on this page, so the edited seconds are
        // stored as the cycle. The commit flag passes from the bar to Apply unchanged.
        connect(m_cycleBar, &TextAnimCycleBar::cycleEdited, this, [this](double seconds, bool commit) {
            Apply(
                [&](U7TrackClip&) {
                    return ClipChange{.parameters = {{DurationParam(), NumberText::Fixed(seconds)}}};
                },
                commit);
        });
        OnRefresh([this] { m_cycleBar->SyncFromClip(); });
        return;
    }
    using BarSlot = ClipAnimDurationBar::Slot;
    const BarSlot slot = m_slot == kEnter ? BarSlot::Enter : BarSlot::Exit;
    m_durationBar = IsForText() ? new TextAnimDurationBar(slot, this) : new ClipAnimDurationBar(slot, this);
    InsertExtraWidget(m_durationBar);
    // The bar of either side also sets the other side's length, where the clip has that animation.
    connect(m_durationBar, &ClipAnimDurationBar::durationEdited, this, [this](bool enter, double seconds, bool commit) {
        // The key comes from the handle that moved and not from m_slot: on an enter page, dragging
        // the exit handle writes the exit length.
        const std::string key = DurationParam(enter ? kEnter : kExit);
        Apply([&](U7TrackClip&) { return ClipChange{.parameters = {{key, NumberText::Fixed(seconds)}}}; }, commit);
    });
    OnRefresh([this] { m_durationBar->SyncFromClip(); });
}

void AnimPresetPage::OnCardClicked(int index)
{
    // The marked card again only shows where its animation starts.
    if (index != CurrentIndex())
        ApplyAnimType(index);
    // Runs after ApplyAnimType because the preview time is read from the clip. If the user
    // declined the path dialog, the animation still stored is the one previewed.
    PreviewCurrent();
}

void AnimPresetPage::PreviewCurrent()
{
    U7TrackClip* clip = Clip();
    if (!clip)
        return;
    // On a text's loop page this first picks the exit time, but the text branch below replaces it
    // before it is used.
    U7Time time = m_slot == kEnter ? clip->GetEnterAnimPreviewTime() : clip->GetExitAnimPreviewTime();
    if (IsForText()) {
        const auto* text = dynamic_cast<const U7TextClip*>(clip);
        if (!text)
            return;
        time = text->GetTextAnimPreviewTime(static_cast<TextAnimSlot>(m_slot));
    }
    U7Controller::GetU7Controller()->PreviewCutter(time);
}

// Gathers everything a choice alters into one ClipChange before applying it. For clips that are no
// text, the plugin's length is capped by the room in the clip: a 1.0 s animation with 0.6 s free
// is stored as 0.6. When the result is 0 or less, no length is written and the stored one stays.
void AnimPresetPage::ApplyAnimType(int index)
{
    U7TrackClip* clip = Clip();
    if (!clip || index < 0 || index >= m_ids.size())
        return;
    const QString& id = m_ids[index];
    // The "none" card clears the slot.
    const std::string idText = id.isEmpty() ? "none" : id.toStdString();
    // The length key is not set yet; a text's choice never adds it, so its length stays with the
    // bar.
    ClipChange change{.parameters = {{TypeParam(), idText}}};
    if (IsForText()) {
        const auto* text = dynamic_cast<const U7TextClip*>(clip);
        if (!text)
            return;
        // A text laid along a path has no animations: choosing one turns the path off, once the user agrees.
        if (!id.isEmpty() && text->IsPathTextEnabled()) {
            if (TextFeatureConflictDialog(tr("路径文字"), window()).exec() != QDialog::Accepted)
                return;
            // Part of the same change as the animation id, so the path is not turned off by a
            // separate Apply. Declining returns before anything is changed.
            change.parameters[TextParam::kPathEnabledKey] = "0";
        }
    } else if (const auto plugin = U7ClipAnimPluginManager::GetInstance()->GetPlugin(id); plugin && !id.isEmpty()) {
        // The animation's own length, where it has one and the clip leaves room for it.
        if (const double seconds = std::min<double>(plugin->duration, LongestDuration(*clip)); seconds > 0)
            change.parameters[DurationParam()] = NumberText::Fixed(seconds);
    }
    // The finished change is returned whatever clip Apply passes in; its length was worked out
    // from the last bound clip.
    Apply([&](U7TrackClip&) { return change; });
}
