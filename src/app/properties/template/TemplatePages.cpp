/*
 * Provides the text and audio pages of template clips and registers the factories for them and
 * their host widgets. The text page rebuilds its controls on each binding of exactly one clip: a
 * video template gets one edit box per inner text, a text template gets an edit box plus layout,
 * animation and image controls per slot. Controls remember a slot's index, not a pointer, and look
 * the slot up again at each read and write. Layout edits pass through `LayoutChange`, which turns
 * an edited copy of the segments into one parameter change.
 */
#include "properties/template/TemplatePages.h"

#include "clips/TemplateParams.h"
#include "clips/U7TemplateClip.h"
#include "editing/U7CommandManager.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "properties/PropertyMixedUi.h"
#include "properties/template/TemplatePropertyWidget.h"
#include "shell/Features.h"
#include "shell/U7Controller.h"
#include "shell/controls/DarkComboBox.h"
#include "text/TextParams.h"
#include "text/TextTemplateParams.h"
#include "text/TextTemplateParts.h"
#include "text/U7TextTemplateClip.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

using enum PropertyPageId;
using SegmentEdit = TextTemplate::SegmentEdit;

namespace {

using namespace TextTemplateParam;

constexpr int kTextHeight = 56;

using TextTemplate::kAnchors;
// Paired with `kAnchors` by index, so both lists must keep the same order. The assertion below
// checks only that their lengths agree.
constexpr const char* kAnchorCaptions[] = {
    QT_TRANSLATE_NOOP("TemplateTextPage", "中心"), QT_TRANSLATE_NOOP("TemplateTextPage", "左上"),
    QT_TRANSLATE_NOOP("TemplateTextPage", "上中"), QT_TRANSLATE_NOOP("TemplateTextPage", "右上"),
    QT_TRANSLATE_NOOP("TemplateTextPage", "左中"), QT_TRANSLATE_NOOP("TemplateTextPage", "右中"),
    QT_TRANSLATE_NOOP("TemplateTextPage", "左下"), QT_TRANSLATE_NOOP("TemplateTextPage", "下中"),
    QT_TRANSLATE_NOOP("TemplateTextPage", "右下")};
static_assert(std::size(kAnchorCaptions) == std::size(kAnchors));

const U7TextTemplateClip* TextTemplateOf(const U7TrackClip& clip)
{
    return dynamic_cast<const U7TextTemplateClip*>(&clip);
}

// Returns a copy: editing it does not touch the clip until the result is written back as layout
// JSON. A clip that is not a text template has no segments, which makes the index checks of the
// callers fail cleanly.
std::vector<SegmentEdit> SegmentsOf(const U7TrackClip& clip)
{
    const U7TextTemplateClip* texts = TextTemplateOf(clip);
    return texts ? texts->GetSegmentEdits() : std::vector<SegmentEdit>();
}

/// The texts that a text clip or a text template stores, by slot id for a template.
QString TextOf(U7TrackClip& clip)
{
    ParamMap parameters;
    clip.GetParameters(parameters, false);
    return QString::fromStdString(parameters[TextParam::kTextKey]);
}

// Missing or malformed JSON yields an empty object, so every slot then reads as an empty text.
QJsonObject SlotTexts(U7TrackClip& clip)
{
    ParamMap parameters;
    clip.GetParameters(parameters, false);
    return QJsonDocument::fromJson(QByteArray::fromStdString(parameters[kTextsKey])).object();
}

/// The template's layout with one slot changed; nothing when the texts would no longer hang together.
ClipChange LayoutChange(U7TrackClip& clip, std::size_t index, const std::function<void(SegmentEdit&)>& change)
{
    // An index past the end gives an empty change, which covers a control whose slot has gone
    // since it was made.
    const U7TextTemplateClip* texts = TextTemplateOf(clip);
    std::vector<SegmentEdit> segments = SegmentsOf(clip);
    if (!texts || index >= segments.size())
        return {};
    // Works on the local copy, so a refused layout leaves the clip as it was.
    change(segments[index]);
    const QString json = texts->MakeLayoutJson(segments);
    // The layouts are compared as text. An edit that produces the same JSON as the present layout
    // therefore counts as no change and leaves no undo step.
    if (json == texts->ExportLayoutJson() || !texts->CanApplyLayoutJson(json))
        return {};
    return {.parameters = {{kLayoutKey, json.toStdString()}}};
}

/// A number of one slot's record, or of one of its images.
ClipValue SegmentNumber(std::size_t index, const std::function<float&(SegmentEdit&)>& field, double divisor = 1)
{
    // The reader multiplies by the divisor and the writer divides by it: with a divisor of 100, a
    // stored 0.5 is shown as 50, and an entered 50 is stored as 0.5. A slot that no longer exists
    // reads as 0.
    return {[=](U7TrackClip& clip) {
                std::vector<SegmentEdit> segments = SegmentsOf(clip);
                return index < segments.size() ? double(field(segments[index])) * divisor : 0.0;
            },
            [=](U7TrackClip& clip, double value) {
                return LayoutChange(
                    clip, index, [&](SegmentEdit& segment) { field(segment) = static_cast<float>(value / divisor); });
            }};
}

/// Commits its words when it loses the focus, as one undo step, and only when they changed.
class WordsEdit : public QPlainTextEdit {
public:
    WordsEdit(std::function<void(const QString&)> commit, QWidget* parent)
        : QPlainTextEdit(parent), m_commit(std::move(commit))
    {
        setFixedHeight(kTextHeight);
        // Else the column would share the page's spare height with it, and give it to the caption above.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Words being typed survive a refresh, because the box is not overwritten while it has the
    // focus. `m_shown` is updated even then, so that leaving the box compares its words with the
    // clip's latest text rather than with an older one.
    void Show(const QString& text)
    {
        if (!hasFocus() && toPlainText() != text)
            setPlainText(text);
        m_shown = text;
    }

protected:
    // Qt also sends this event when the whole window loses the focus, so switching to another
    // application commits too. `m_shown` is not set here; the next `Show` brings it up to date.
    void focusOutEvent(QFocusEvent* event) override
    {
        QPlainTextEdit::focusOutEvent(event);
        if (toPlainText() != m_shown)
            m_commit(toPlainText());
    }

private:
    std::function<void(const QString&)> m_commit;
    QString m_shown;
};

} // namespace

// Creates no widget itself: each lambda makes one when its id or host type is asked for, so this
// has to run before the first such request.
void RegisterTemplatePages()
{
    using Factories = Features::Pages<PropertyPageId>;
    Factories::Register(Template_Text, [](QWidget* parent) { return new TemplateTextPage(parent); });
    Factories::Register(Template_Audio, [](QWidget* parent) { return new TemplateAudioPage(parent); });
    using Hosts = Features::Pages<PropertyWidgetType>;
    Hosts::Register(PropertyWidgetType::Widget_Template,
                    [](QWidget* parent) { return new TemplatePropertyWidget(parent); });
    Hosts::Register(PropertyWidgetType::Widget_TextTemplate,
                    [](QWidget* parent) { return new TextTemplatePropertyWidget(parent); });
}

TemplateTextPage::TemplateTextPage(QWidget* parent) : ClipPage(Template_Text, parent)
{
    // A change of a text inside a video template, and its undo, announce no clip of the timeline: the page looks
    // again after every step instead.
    U7CommandManager::Instance()->AddChangeCallback([page = QPointer(this)] {
        // The callback is not removed when the page goes, so it can outlive it. The `QPointer` is
        // null by then and the call does nothing.
        if (page)
            page->Refresh();
    });
}

void TemplateTextPage::OnBound()
{
    // Controls of the former clip go first, since their indexes and choice lists were made for
    // that clip. With none or several bound the page stays empty, which matters because the
    // refresh functions read `Clips().front()` without a check.
    ClearControls();
    if (Clips().size() != 1)
        return;
    U7TrackClip* clip = Clips().front();
    if (const auto* video = dynamic_cast<const U7TemplateClip*>(clip)) {
        // Texts inside a video template get an edit box only; the layout rows need the segments of
        // a text template. Captions count from 1, so index 0 is shown as "文本 1".
        const std::size_t count = video->GetTextClips().size();
        for (std::size_t index = 0; index < count; ++index)
            AddTextEdit(static_cast<int>(index), tr("文本 %1").arg(index + 1));
        return;
    }
    const std::vector<SegmentEdit> segments = SegmentsOf(*clip);
    for (std::size_t index = 0; index < segments.size(); ++index) {
        AddTextEdit(static_cast<int>(index), tr("文本 %1").arg(index + 1));
        AddSlotLayout(static_cast<int>(index));
    }
}

// Serves both kinds of template. `inner` finds the text clip inside a video template and returns
// null for a text template, and that null sends both the commit and the refresh to the slot's
// entry in the texts JSON.
void TemplateTextPage::AddTextEdit(int index, const QString& caption)
{
    const auto slot = static_cast<std::size_t>(index);
    // The inner text clip is looked up again each time: an undo may have rebuilt the template's scene.
    const auto inner = [slot](U7TrackClip& clip) -> U7TrackClip* {
        const auto* video = dynamic_cast<const U7TemplateClip*>(&clip);
        if (!video)
            return nullptr;
        const std::vector<U7TrackClip*> texts = video->GetTextClips();
        return slot < texts.size() ? texts[slot] : nullptr;
    };
    const auto commit = [this, slot, inner](const QString& words) {
        // The commit comes only when the focus leaves, and the selection may have changed by then,
        // so the binding is checked again.
        if (Clips().size() != 1)
            return;
        U7TrackClip& clip = *Clips().front();
        if (U7TrackClip* text = inner(clip)) {
            // The command targets the inner text clip, which is not among the page's bound clips,
            // and therefore goes to the command manager directly instead of through `Apply`.
            auto* command = new U7ClipPropertyChangeCommand(&U7Cutter::Instance(), text);
            command->SetProperty(TextParam::kTextKey, words.toStdString());
            U7CommandManager::Instance()->CallCommand(command);
            return;
        }
        const std::vector<SegmentEdit> segments = SegmentsOf(clip);
        if (slot >= segments.size())
            return;
        // All texts share one parameter, so the whole object is read, one entry replaced and
        // everything written back. With {"a":"Hi","b":"Yo"}, changing b to "Hey" stores
        // {"a":"Hi","b":"Hey"}; writing the one entry alone would lose a.
        QJsonObject texts = SlotTexts(clip);
        texts.insert(segments[slot].id, words);
        const std::string json = QJsonDocument(texts).toJson(QJsonDocument::Compact).toStdString();
        Apply([&](U7TrackClip&) { return ClipChange{.parameters = {{kTextsKey, json}}}; });
    };
    Add(new QLabel(caption))->setObjectName(QString("templateTextCaption%1").arg(index));
    auto* edit = Add(new WordsEdit(commit, this));
    edit->setObjectName(QString("templateText%1").arg(index));
    OnRefresh([this, edit, slot, inner] {
        U7TrackClip& clip = *Clips().front();
        if (U7TrackClip* text = inner(clip)) {
            edit->Show(TextOf(*text));
            return;
        }
        const std::vector<SegmentEdit> segments = SegmentsOf(clip);
        if (slot < segments.size())
            edit->Show(SlotTexts(clip).value(segments[slot].id).toString());
    });
}

// Needs exactly one bound clip and an index below its segment count, as `OnBound` ensures, because
// `segments[slot]` is read here without a check.
void TemplateTextPage::AddSlotLayout(int index)
{
    const auto slot = static_cast<std::size_t>(index);
    const QString number = QString::number(index);

    // What the text hangs on: the template's origin or another text. A choice that would break the chain is refused.
    const std::vector<SegmentEdit> segments = SegmentsOf(*Clips().front());
    // The list is made at binding time. Leaving out the slot itself prevents a text from following
    // itself; a longer loop, such as two texts following each other, can still be picked and is
    // left to the check in `LayoutChange`.
    std::vector<std::pair<QString, QString>> targets{{tr("画布"), QString()}};
    for (const SegmentEdit& other : segments) {
        if (other.id != segments[slot].id)
            targets.emplace_back(other.id, other.id);
    }
    AddSegmentChoice("slotRelative" + number, tr("跟随"), targets, slot, &SegmentEdit::relativeTo);
    std::vector<std::pair<QString, QString>> anchors;
    // The translated caption is only shown; the value from `kAnchors` is what gets stored. One
    // list serves both the text's own anchor and the target's.
    for (std::size_t anchor = 0; anchor < std::size(kAnchors); ++anchor)
        anchors.emplace_back(tr(kAnchorCaptions[anchor]), kAnchors[anchor]);
    AddSegmentChoice("slotSelfAnchor" + number, tr("自身锚点"), anchors, slot, &SegmentEdit::selfAnchor);
    AddSegmentChoice("slotTargetAnchor" + number, tr("目标锚点"), anchors, slot, &SegmentEdit::targetAnchor);
    AddRow("slotOffsetX" + number, kOffsetX, SegmentNumber(slot, [](SegmentEdit& s) -> float& { return s.offsetX; }),
           "X");
    AddRow("slotOffsetY" + number, kOffsetY, SegmentNumber(slot, [](SegmentEdit& s) -> float& { return s.offsetY; }),
           "Y");
    // The switch works with numbers: the flag reads as 1 or 0, and anything above 0 turns it on.
    AddSwitch("slotSplitByLine" + number, tr("背景逐行"),
              {[slot](U7TrackClip& clip) {
                   const std::vector<SegmentEdit> now = SegmentsOf(clip);
                   return slot < now.size() && now[slot].backgroundSplitByLine ? 1.0 : 0.0;
               },
               [slot](U7TrackClip& clip, double on) {
                   return LayoutChange(clip, slot, [&](SegmentEdit& s) { s.backgroundSplitByLine = on > 0; });
               }});
    AddAnimationChoices(index);
    AddRow("slotEnter" + number, kEnterDuration,
           SegmentNumber(slot, [](SegmentEdit& s) -> float& { return s.enterDuration; }), "s");
    AddRow("slotExit" + number, kExitDuration,
           SegmentNumber(slot, [](SegmentEdit& s) -> float& { return s.exitDuration; }), "s");
    AddRow("slotLoop" + number, kLoopCycle, SegmentNumber(slot, [](SegmentEdit& s) -> float& { return s.loopCycle; }),
           "s");

    for (std::size_t image = 0; image < segments[slot].images.size(); ++image) {
        const QString name = QString("slot%1Image%2").arg(index).arg(image);
        // Builds an accessor from a member pointer, so one lambda serves the offsets and the
        // scale. It indexes `images` directly and so relies on the image still being in the
        // segment; `SegmentNumber` checks only the slot.
        const auto field = [image](float TextTemplate::ImageEdit::*member) {
            return [=](SegmentEdit& s) -> float& { return s.images[image].*member; };
        };
        Add(new QLabel(tr("图片 %1").arg(image + 1)));
        AddRow(name + "X", kOffsetX, SegmentNumber(slot, field(&TextTemplate::ImageEdit::offsetX)), "X");
        AddRow(name + "Y", kOffsetY, SegmentNumber(slot, field(&TextTemplate::ImageEdit::offsetY)), "Y");
        // One scale for both sides, so that the picture keeps its shape; the height follows the width's factor.
        const ClipValue width = SegmentNumber(slot, field(&TextTemplate::ImageEdit::scaleX), kImageScale.scale);
        AddRow(name + "Scale", kImageScale,
               {width.read,
                [=](U7TrackClip& clip, double value) {
                    return LayoutChange(clip, slot, [&](SegmentEdit& s) {
                        TextTemplate::ImageEdit& picture = s.images[image];
                        const float factor = static_cast<float>(value / kImageScale.scale);
                        // The height must be worked out before the width is overwritten, since it
                        // needs the old ratio. With a width factor of 0.5, a height factor of 0.25
                        // and a new factor of 1.0, the height becomes 0.25 * 1.0 / 0.5 = 0.5 and
                        // the width 1.0, still two to one. A width of 0 has no ratio to keep, so
                        // both sides take the new factor.
                        picture.scaleY = picture.scaleX > 0 ? picture.scaleY * factor / picture.scaleX : factor;
                        picture.scaleX = factor;
                    });
                }},
               "%");
    }
}

void TemplateTextPage::AddAnimationChoices(int index)
{
    const auto slot = static_cast<std::size_t>(index);
    // Each row ties a control name and caption to the kind of animation to list and the segment
    // field that stores the choice, so a further kind needs only another row.
    const struct {
        const char* name;
        const char* caption;
        TextAnimSlot kind;
        QString SegmentEdit::*id;
    } kinds[] = {{"slotEnterAnim", QT_TR_NOOP("入场动画"), TextAnimSlot::Enter, &SegmentEdit::enterAnim},
                 {"slotExitAnim", QT_TR_NOOP("出场动画"), TextAnimSlot::Exit, &SegmentEdit::exitAnim},
                 {"slotLoopAnim", QT_TR_NOOP("循环动画"), TextAnimSlot::Loop, &SegmentEdit::loopAnim}};
    const auto& registry = *U7TextAnimPluginManager::GetInstance();
    const bool english = U7Controller::GetU7Controller()->GetUiLanguage();
    for (const auto& kind : kinds) {
        // "none" stands first, and so it is also what the box falls back to when the stored id is
        // not in the list, for example when its plugin is absent.
        std::vector<std::pair<QString, QString>> items{{tr("无"), QStringLiteral("none")}};
        // Display names follow the interface language at the time of building, while the plugin
        // name is what is stored, so the saved layout does not depend on the language.
        for (const QString& name : registry.GetPluginList(kind.kind))
            items.emplace_back(registry.GetDisplayName(name, english), name);
        AddSegmentChoice(kind.name + QString::number(index), tr(kind.caption), items, slot, kind.id);
    }
}

// Adds one combo box bound to a string field of the slot. Each item pairs the text shown with the
// value stored.
void TemplateTextPage::AddSegmentChoice(const QString& name, const QString& caption,
                                        const std::vector<std::pair<QString, QString>>& items, std::size_t slot,
                                        QString SegmentEdit::*field)
{
    auto* row = Add(new CaptionRow(caption, Place()));
    auto* box = new DarkComboBox(row);
    box->setObjectName(name);
    row->Row()->addWidget(box, 1);
    for (const auto& [shown, stored] : items)
        box->addItem(shown, stored);
    // `activated` fires for the user's choices only, not for `setCurrentIndex`, so the refresh
    // below can set the box without writing to the clip.
    connect(box, &QComboBox::activated, this, [this, box, slot, field] {
        const QString chosen = box->currentData().toString();
        // The same choice again, or one that is refused, is no step at all.
        const ClipChange change = LayoutChange(*Clips().front(), slot, [&](SegmentEdit& s) { s.*field = chosen; });
        if (!change.parameters.empty())
            Apply([&](U7TrackClip&) { return change; });
        // After a refused choice the box still shows what the user picked; this puts it back on
        // the stored value.
        Refresh();
    });
    OnRefresh([this, box, slot, field] {
        const std::vector<SegmentEdit> now = SegmentsOf(*Clips().front());
        // `findData` gives -1 for an unknown value, which would leave the box blank; the maximum
        // with 0 selects the first item instead.
        if (slot < now.size())
            box->setCurrentIndex(std::max(box->findData(now[slot].*field), 0));
    });
}

// Both volumes are parameters of the clip itself, so the rows can be made once here and need no
// rebuilding per binding as the text page does.
TemplateAudioPage::TemplateAudioPage(QWidget* parent) : ClipPage(Template_Audio, parent)
{
    AddRow("tplVolume", TemplateParam::kTemplateVolume, "%");
    AddRow("musicVolume", TemplateParam::kMusicVolume, "%");
}
