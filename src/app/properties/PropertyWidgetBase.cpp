#include "properties/PropertyWidgetBase.h"

#include "kit/Theme.h"
#include "kit/Translations.h"
#include "properties/ClipPage.h"
#include "shell/Features.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QBoxLayout>
#include <QStackedWidget>

namespace {

using Factories = Features::Pages<PropertyPageId>;

const char* titleForPageId(PropertyPageId id)
{
    using enum PropertyPageId;
    switch (id) {
    case Video_Base_ColorFilter: return QT_TR_NOOP("抠图");
    case Video_Base_ColorRubber: return QT_TR_NOOP("智能橡皮");
    case Video_Base_Mask:
    case Decal_Base_Mask: return QT_TR_NOOP("蒙版");
    case Video_Beauty: return QT_TR_NOOP("美颜");
    case Video_Adjust_HSL: return "HSL";
    case Video_Adjust_Curve: return QT_TR_NOOP("曲线");
    case Video_Adjust_Wheel: return QT_TR_NOOP("色轮");
    case Video_Speed: return QT_TR_NOOP("常规变速");
    case Video_Curve_Speed: return QT_TR_NOOP("曲线变速");
    case Video_Audio_VoiceChange: return QT_TR_NOOP("换音色");
    case Video_Anim_In:
    case Text_Anim_In: return QT_TR_NOOP("入场");
    case Video_Anim_Out:
    case Text_Anim_Out: return QT_TR_NOOP("出场");
    case Text_Anim_Loop: return QT_TR_NOOP("循环");
    default: return QT_TR_NOOP("基础");
    }
}

QWidget* MakeBar(const char* name, const QMargins& margins, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(margins);
    row->setSpacing(0);
    return bar;
}

QPushButton* AddButton(const char* text, QWidget* bar)
{
    auto* button = new U7FixedPushButton(Tr(text), bar);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    bar->layout()->addWidget(button);
    return button;
}

} // namespace

PropertyWidgetBase::PropertyWidgetBase(const std::vector<Tab>& tabs, QWidget* parent)
    : QWidget(parent), m_buttonRow(MakeBar("buttonRow", {14, 12, 14, 0}, this)), m_stack(new QStackedWidget(this))
{
    Theme::SetStyle(this, R"(
        #titleBar { border-bottom: 1px solid @line; }
        #titleBar QPushButton, #buttonRow QPushButton { border: none; color: @dimText; font-size: 12px; }
        #titleBar QPushButton { background: transparent; padding: 0 14px; height: 46px; }
        #buttonRow QPushButton { background: @field; border-radius: 4px; height: 28px; padding: 0; }
        #titleBar QPushButton:checked { color: @text; }
        #buttonRow QPushButton:checked { color: @text; background: @groove; })");
    QWidget* titleBar = MakeBar("titleBar", {0, 0, 0, 1}, this);
    for (const Tab& tab : tabs) {
        QPushButton* title = AddButton(tab.title, titleBar);
        connect(title, &QPushButton::clicked, this, [this, title] {
            const auto isFirstOfTab = [&](const Entry& entry) { return entry.title == title && IsOffered(entry); };
            if (const auto first = std::ranges::find_if(m_entries, isFirstOfTab); first != m_entries.end())
                Activate(*first);
        });
        for (const PropertyPageId id : tab.pages) {
            m_entries.push_back({id, title, AddButton(titleForPageId(id), m_buttonRow)});
            connect(m_entries.back().button, &QPushButton::clicked, this, [this, id] { SwitchToSubPage(id); });
        }
    }
    static_cast<QHBoxLayout*>(titleBar->layout())->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addWidget(m_buttonRow);
    column->addWidget(m_stack, 1);
}

bool PropertyWidgetBase::IsOffered(const Entry& entry) const
{
    return Factories::Has(entry.id) && PropertySelectionModel::AllowsPage(m_selection, entry.id);
}

void PropertyWidgetBase::BindTrackClips(const std::vector<U7TrackClip*>& clips,
                                        const PropertySelectionResult& selection)
{
    m_clips = clips;
    m_selection = selection;
    Entry* shown = nullptr;
    for (Entry& entry : m_entries) {
        if (IsOffered(entry) && (!shown || (entry.page && entry.page == CurrentPage())))
            shown = &entry;
    }
    shown ? Activate(*shown) : BindCurrentPage({});
}

void PropertyWidgetBase::UnbindTrackClip()
{
    m_clips.clear();
    BindCurrentPage({});
}

QWidget* PropertyWidgetBase::SwitchToSubPage(PropertyPageId page)
{
    const auto entry = std::ranges::find(m_entries, page, &Entry::id);
    if (entry == m_entries.end() || !IsOffered(*entry))
        return nullptr;
    Activate(*entry);
    return entry->page;
}

QWidget* PropertyWidgetBase::CurrentPage() const
{
    return m_stack->currentWidget();
}

void PropertyWidgetBase::Activate(Entry& entry)
{
    if (entry.page != CurrentPage())
        BindCurrentPage({});
    if (!entry.page) {
        entry.page = Factories::Create(entry.id, m_stack);
        m_stack->addWidget(entry.page);
    }
    m_stack->setCurrentWidget(entry.page);
    BindCurrentPage(m_clips);

    std::map<QPushButton*, int> offeredPages;
    for (const Entry& other : m_entries) {
        offeredPages[other.title] += IsOffered(other);
        other.button->setVisible(other.title == entry.title && IsOffered(other));
        other.button->setChecked(&other == &entry);
    }
    for (const auto& [title, count] : offeredPages) {
        title->setVisible(count > 0);
        title->setChecked(title == entry.title);
    }
    m_buttonRow->setVisible(offeredPages[entry.title] > 1);
}

void PropertyWidgetBase::BindCurrentPage(const std::vector<U7TrackClip*>& clips)
{
    if (auto* page = qobject_cast<ClipPage*>(CurrentPage()))
        page->BindTrackClips(clips);
}
