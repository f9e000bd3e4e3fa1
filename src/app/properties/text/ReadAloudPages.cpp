#include "properties/text/ReadAloudPages.h"

#include "api/CallOutcome.h"
#include "home/EditorWindow.h"
#include "kit/FlowLayout.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/U7UIUtility.h"
#include "resources/ai/PageMusicAiVoiceWidget.h"
#include "shell/Features.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"
#include "shell/U7VideoApp.h"
#include "shell/U7VoiceActing.h"
#include "shell/controls/ItemButton.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/VoiceCloneFlow.h"
#include "shell/controls/VoiceListWidget.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <utility>

using enum PropertyPageId;

namespace {

constexpr char kTemplateId[] = "templateId";
constexpr char kGenerating[] = "generatingVoice";
constexpr int kShowAnswers = 3;

/// The dubbing page of the editor's resource panel, made if need be; null without an editor.
PageMusicAiVoiceWidget* DubbingPage()
{
    auto* editor = dynamic_cast<EditorWindow*>(U7UIUtility::GetMainWindow());
    return editor ? qobject_cast<PageMusicAiVoiceWidget*>(
                        editor->switchPage(PageType::Audio, PageSubType::AIBubbling_Audio))
                  : nullptr;
}

/// The content of a reading page: a panel holding one column.
QVBoxLayout* PanelColumn(QWidget* content, const QMargins& margins)
{
    content->setObjectName("widget");
    Theme::SetStyle(content, "#widget { background: @panel; }");
    auto* column = new QVBoxLayout(content);
    column->setObjectName("mainLayout");
    column->setSpacing(10);
    column->setContentsMargins(margins);
    return column;
}

} // namespace

VoiceReadingPage::VoiceReadingPage(PropertyPageId id, QWidget* parent) : PropertyContentWidgetBase(id, parent) {}

FlowLayout* VoiceReadingPage::MakeVoiceFlow(QWidget* parent)
{
    m_flow = new FlowLayout(parent, true);
    m_flow->setAnimation(250, QEasingCurve::OutQuad);
    m_flow->setContentsMargins(10, 10, 10, 10);
    m_flow->setVerticalSpacing(20);
    m_flow->setHorizontalSpacing(10);
    return m_flow;
}

VoiceUIItem* VoiceReadingPage::TileOf(int templateId) const
{
    const auto tile = std::ranges::find_if(
        m_items, [templateId](const VoiceUIItem* item) { return item->property(kTemplateId).toInt() == templateId; });
    return tile == m_items.end() ? nullptr : *tile;
}

VoiceUIItem* VoiceReadingPage::AddVoice(const U7VoiceTemplate& voice)
{
    // Names may repeat: the id is what stays.
    if (TileOf(voice.id))
        return nullptr;
    auto* item = new VoiceUIItem(m_flow->parentWidget());
    item->setObjectName(voice.name);
    item->setProperty(kTemplateId, voice.id);
    item->name = voice.name;
    item->voiceId = voice.id;
    item->setToolTip(voice.name);
    connect(item, &ClickableWidget::clicked, this, [this, item] { ChangeSelectedItem(item); });
    m_flow->addWidget(item);
    m_items << item;
    return item;
}

void VoiceReadingPage::ResetProperty()
{
    if (!m_items.isEmpty())
        ChangeSelectedItem(m_items.first());
}

void VoiceReadingPage::ChangeSelectedItem(VoiceUIItem* item)
{
    for (VoiceUIItem* each : m_items) {
        each->SetSelected(each == item);
        each->update();
    }
}

void VoiceReadingPage::ConnectProcessButton()
{
    if (ProcessButton())
        connect(ProcessButton(), &QPushButton::pressed, this, &VoiceReadingPage::Generate);
}

void VoiceReadingPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && ProcessButton()) {
        SetProcessButtonWidget(tr("Start Read"));
        ConnectProcessButton();
    }
    PropertyContentWidgetBase::changeEvent(event);
}

void VoiceReadingPage::Generate()
{
    if (ProcessBusy())
        return;
    auto* gate = ProcessButton() ? qobject_cast<ProcessButtonWidget*>(ProcessButton()->parentWidget()) : nullptr;
    if (gate && !gate->checkProcessBtnClicked())
        return;
    if (!m_text)
        return;
    const QString text = m_text->toPlainText();
    if (text.isEmpty()) {
        Prompts::Information(this, tr("Warning"), tr("No input text"));
        return;
    }
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(this);
    if (token.isEmpty())
        return;
    const auto chosen = std::ranges::find_if(m_items, &VoiceUIItem::selected);
    if (chosen == m_items.end() || (*chosen)->voiceId == 0) {
        Prompts::Information(this, tr("Warning"), tr("Please select voice"));
        return;
    }
    // Held before the dubbing page is shown, which runs the event loop: a press meanwhile would read the text twice.
    // It is let go of when the service has answered.
    const QPointer<VoiceReadingPage> self(this);
    m_reading = HoldProcess();
    // The dubbing page is made first, so that its results hear of the new generation.
    const QPointer<PageMusicAiVoiceWidget> dubbing = DubbingPage();
    if (!self)
        return;
    // The generations it starts are announced from the worker, queued before the answer here.
    m_waits.Run(
        [token, text, voiceId = (*chosen)->voiceId] {
            int code = 0;
            QString problem =
                U7VoiceActing::GetU7VoiceActing()->RequestMediaFromText(token, {text}, voiceId, {}, &code);
            return std::pair(std::move(problem), code);
        },
        [this, dubbing](const std::pair<QString, int>& answer) {
            m_reading.reset();
            const auto& [problem, code] = answer;
            if (!problem.isEmpty()) {
                // An expired login is told and offered again by the application itself.
                if (!cloud::IsLoginExpired(code))
                    Prompts::Warning(this, tr("Warning"), problem);
                return;
            }
            if (dubbing && ShowsResults())
                dubbing->onSwitchToResult();
        });
}

BaseVoiceEffectPropertySub::BaseVoiceEffectPropertySub(QWidget* parent) : VoiceReadingPage(Text_Read_Basic, parent)
{
    SetupUI(SetupContentUI(), tr("Start Read"));
    ConnectProcessButton();
    connect(U7VoiceActing::GetU7VoiceActing(), &U7VoiceActing::submitGetVoiceListFinished, this,
            &BaseVoiceEffectPropertySub::SetVioceList);
}

QWidget* BaseVoiceEffectPropertySub::SetupContentUI()
{
    auto* content = new QWidget;
    auto* column = PanelColumn(content, {});
    auto* voices = new QWidget(content);
    voices->setObjectName("voiceFlowWidget");
    MakeVoiceFlow(voices);
    column->addWidget(voices);
    m_failure = MakeLabel({}, content, "@dimText");
    m_failure->setObjectName("voiceListFailure");
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->hide();
    column->addWidget(m_failure);
    column->addStretch(1);
    return content;
}

void BaseVoiceEffectPropertySub::showEvent(QShowEvent* event)
{
    VoiceReadingPage::showEvent(event);
    U7VoiceActing::GetU7VoiceActing()->GetVoiceList(false);
}

void BaseVoiceEffectPropertySub::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        RetranslateFailure();
    VoiceReadingPage::changeEvent(event);
}

void BaseVoiceEffectPropertySub::RetranslateFailure()
{
    m_failure->setText(tr("没有获取到音色，请检查网络后重试"));
}

void BaseVoiceEffectPropertySub::SetVioceList(int code, const std::vector<U7VoiceTemplate>& voices)
{
    // A list that failed keeps the voices it has; an empty one says why it is empty.
    if (code != 0) {
        RetranslateFailure();
        m_failure->setVisible(!HasVoices());
        return;
    }
    m_failure->hide();
    const bool wasEmpty = !HasVoices();
    for (const U7VoiceTemplate& voice : voices) {
        // The user's own voices belong to the clone page.
        if (!voice.userVoice)
            AddVoice(voice);
    }
    if (wasEmpty)
        ResetProperty();
}

QWidget* Ui_voiceClonePropertySub::setupUi()
{
    auto* content = new QWidget;
    auto* column = PanelColumn(content, {12, 16, 12, 16});
    auto* tiles = new QHBoxLayout;
    tiles->setObjectName("horizontalLayout_2");
    tiles->setSpacing(0);
    tiles->setContentsMargins({});
    tiles->addStretch(1);
    record = new ItemButton(content);
    addFile = new ItemButton(content);
    for (auto [tile, icon, name] :
         {std::tuple{record, "Record.png", "recordTile"}, std::tuple{addFile, "PlusMedia.png", "addVoiceFileTile"}}) {
        tile->setObjectName(name);
        tile->setFixedSize(100, 75);
        tile->button()->setIcon(QIcon(Theme::Icon(icon)));
        tile->button()->setIconSize({14, 14});
        Theme::SetStyle(tile, "ItemTile { background: @field; border: none; border-radius: 6px; }"
                              "QPushButton { background: @field; color: @text; font-size: 12px; border: none; }");
    }
    tiles->addWidget(record);
    tiles->addSpacing(40);
    tiles->addWidget(addFile);
    // Uploading an existing file as a sample is not offered.
    addFile->hide();
    tiles->addStretch(1);
    column->addLayout(tiles);
    voiceLabel = new QLabel(content);
    voiceLabel->setObjectName("voiceLabel");
    voiceLabel->setAlignment(Qt::AlignLeft);
    Theme::SetStyle(voiceLabel, "color: @text; font-size: 12px;");
    column->addWidget(voiceLabel);
    auto* flowWidget = new QWidget(content);
    flowWidget->setObjectName("voiceFlowWidget");
    column->addWidget(flowWidget);
    column->addStretch(1);
    retranslateUi();
    return content;
}

void Ui_voiceClonePropertySub::retranslateUi()
{
    record->button()->setText(QCoreApplication::translate("cloneProperty", "Record"));
    addFile->button()->setText(QCoreApplication::translate("cloneProperty", "Add Voice File"));
    voiceLabel->setText(QCoreApplication::translate("cloneProperty", "Clone Voice"));
}

VoiceClonePropertySub::VoiceClonePropertySub(QWidget* parent)
    : VoiceReadingPage(Text_Read_Clone, parent), m_clone(new VoiceCloneFlow(this))
{
    SetupUI(SetupContentUI(), tr("Start Read"));
    ConnectProcessButton();
    connect(m_form.record->button(), &QPushButton::pressed, this, &VoiceClonePropertySub::Record);
    connect(U7VoiceActing::GetU7VoiceActing(), &U7VoiceActing::submitGetVoiceListFinished, this,
            &VoiceClonePropertySub::SetVioceList);
}

VoiceClonePropertySub::~VoiceClonePropertySub() = default;

QWidget* VoiceClonePropertySub::SetupContentUI()
{
    QWidget* content = m_form.setupUi();
    m_form.voices = MakeVoiceFlow(content->findChild<QWidget*>("voiceFlowWidget"));
    return content;
}

void VoiceClonePropertySub::retranslateUi()
{
    m_form.retranslateUi();
}

void VoiceClonePropertySub::showEvent(QShowEvent* event)
{
    VoiceReadingPage::showEvent(event);
    m_clone->SetPollBudget(kShowAnswers);
    U7VoiceActing::GetU7VoiceActing()->GetVoiceList(true);
}

void VoiceClonePropertySub::Record()
{
    m_clone->Start();
}

void VoiceClonePropertySub::SetVioceList(int code, const std::vector<U7VoiceTemplate>& voices)
{
    if (code != 0)
        return;
    const bool wasEmpty = !HasVoices();
    for (const U7VoiceTemplate& voice : voices) {
        // The service's own voices belong to the voice effect page.
        if (!voice.userVoice)
            continue;
        if (VoiceUIItem* known = TileOf(voice.id)) {
            // A voice that was being made and now is ready can be read with.
            if (known->property(kGenerating).toBool() && voice.readyState == 0) {
                known->setProperty(kGenerating, false);
                known->name = voice.name;
                known->setObjectName(voice.name);
                known->voiceId = voice.id;
                known->setToolTip(voice.name);
                known->update();
            }
            continue;
        }
        VoiceUIItem* item = AddVoice(voice);
        if (voice.readyState == 2) {
            item->name = tr("Generating...");
            item->voiceId = 0;
            item->setProperty(kGenerating, true);
        }
    }
    if (wasEmpty && HasVoices())
        ResetProperty();
}

ReadPropertySub::ReadPropertySub(QWidget* parent)
    : PropertySubWidgetBase(parent), m_basic(new BaseVoiceEffectPropertySub(this))
{
    AddSubPage(titleForPageId(Text_Read_Basic), m_basic, Text_Read_Basic);
    AddSubPage(titleForPageId(Text_Read_Clone), nullptr, Text_Read_Clone);
}

QWidget* ReadPropertySub::ConstructSubPage(PropertyPageId page)
{
    if (page != Text_Read_Clone)
        return nullptr;
    if (!m_clone) {
        m_clone = new VoiceClonePropertySub(this);
        m_clone->setTextWidget(m_text);
    }
    return m_clone;
}

void ReadPropertySub::setTextWidget(QTextEdit* text)
{
    m_text = text;
    m_basic->setTextWidget(text);
    if (m_clone)
        m_clone->setTextWidget(text);
}

void ReadPropertySub::ResetProperty()
{
    m_basic->ResetProperty();
    if (m_clone)
        m_clone->ResetProperty();
}

void RegisterReadAloudPages()
{
    Features::Pages<PropertyPageId>::Register(Text_Read_Basic,
                                              [](QWidget* parent) { return new ReadPropertySub(parent); });
    Features::Pages<PropertyPageId>::Register(Text_Read_Clone,
                                              [](QWidget* parent) { return new VoiceClonePropertySub(parent); });
}
