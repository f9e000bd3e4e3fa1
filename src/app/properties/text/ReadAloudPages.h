#pragma once

#include "kit/CloudWaits.h"
#include "properties/PropertyWidgetBase.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <vector>

class FlowLayout;
class ItemButton;
class QLabel;
class QTextEdit;
class VoiceCloneFlow;
class VoiceUIItem;
struct U7VoiceTemplate;

/// What the two reading pages share: a flow of voice tiles, one of them chosen, and "Start Read", which has the words
/// of the host's text box spoken by the cloud with the chosen voice and then opens the dubbing page, where the speech
/// arrives. A refusal is told over the page. GUI thread; the order waits for the service on a worker of the page, and
/// the button stays held until it is answered.
class VoiceReadingPage : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    VoiceReadingPage(PropertyPageId id, QWidget* parent);

    /// The box whose words are read; the host keeps it.
    Q_INVOKABLE void setTextWidget(QTextEdit* text) { m_text = text; }
    /// Chooses the first voice.
    Q_INVOKABLE void ResetProperty();
    void ChangeSelectedItem(VoiceUIItem* item);

protected:
    /// The flow for the tiles, with the look that both pages give it, in `parent`.
    FlowLayout* MakeVoiceFlow(QWidget* parent);
    /// Makes a tile for the voice, unless it has one; a tile is known by the voice's id. Null when it had one.
    VoiceUIItem* AddVoice(const U7VoiceTemplate& voice);
    VoiceUIItem* TileOf(int templateId) const;
    bool HasVoices() const { return !m_items.isEmpty(); }
    /// Connects the process button to the reading, again after a new button row.
    void ConnectProcessButton();
    /// After a reading was taken, whether the dubbing page is to show its results.
    virtual bool ShowsResults() const = 0;

    void changeEvent(QEvent* event) override;

private:
    void Generate();

    FlowLayout* m_flow = nullptr;
    QList<VoiceUIItem*> m_items;
    QPointer<QTextEdit> m_text;
    /// The process button, held while an order is out.
    std::shared_ptr<void> m_reading;
    CloudWaits m_waits{this};
};

/// The voice effect page: the service's own voices, to read a text with. GUI thread.
class BaseVoiceEffectPropertySub : public VoiceReadingPage {
    Q_OBJECT

public:
    explicit BaseVoiceEffectPropertySub(QWidget* parent = nullptr);

    QWidget* SetupContentUI() override;

protected:
    bool ShowsResults() const override { return true; }
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetVioceList(int code, const std::vector<U7VoiceTemplate>& voices);
    void RetranslateFailure();

    /// In the empty list, while the voices did not come; each show asks for them again.
    QLabel* m_failure = nullptr;
};

/// The form of the voice clone page, built into the page's content.
struct Ui_voiceClonePropertySub {
    ItemButton* record = nullptr;
    ItemButton* addFile = nullptr;
    QLabel* voiceLabel = nullptr;
    FlowLayout* voices = nullptr;

    QWidget* setupUi();
    void retranslateUi();
};

/// The voice clone page: the user's own voices, to read a text with, and "Record", which clones a new one; a voice
/// still being made shows as "Generating..." and cannot be chosen for reading until it is ready. GUI thread.
class VoiceClonePropertySub : public VoiceReadingPage {
    Q_OBJECT

public:
    explicit VoiceClonePropertySub(QWidget* parent = nullptr);
    ~VoiceClonePropertySub() override;

    QWidget* SetupContentUI() override;
    void retranslateUi() override;

protected:
    bool ShowsResults() const override { return false; }
    void showEvent(QShowEvent* event) override;

private:
    void Record();
    void SetVioceList(int code, const std::vector<U7VoiceTemplate>& voices);

    Ui_voiceClonePropertySub m_form;
    VoiceCloneFlow* m_clone;
};

/// The read-aloud tab's page: the voice effect page, and the voice clone page once it is opened. Each is given the
/// host's text box. GUI thread.
class ReadPropertySub : public PropertySubWidgetBase {
    Q_OBJECT

public:
    explicit ReadPropertySub(QWidget* parent = nullptr);

    Q_INVOKABLE void setTextWidget(QTextEdit* text);
    Q_INVOKABLE void ResetProperty();

protected:
    QWidget* ConstructSubPage(PropertyPageId page) override;

private:
    BaseVoiceEffectPropertySub* m_basic;
    VoiceClonePropertySub* m_clone = nullptr;
    QPointer<QTextEdit> m_text;
};

/// Gives the read-aloud and voice clone pages their factories.
void RegisterReadAloudPages();
