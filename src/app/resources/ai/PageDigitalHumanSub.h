#pragma once

#include "kit/CloudWaits.h"
#include "resources/ResourcePageInterface.h"
#include "resources/ai/DigitalHumanPresetManager.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QImage>
#include <QMap>
#include <QPointer>

class ClickableWidget;
class DigitalHumanResultWidget;
class FlowLayout;
class ImagePreviewItem2;
class ManagerAiItem;
class PromptTextEdit;
class QCheckBox;
class QLabel;
class PictureDownloads;
class QPushButton;
class QStackedWidget;
class TextWriterDialogs;
class VoiceListWidget;

/// The digital human's form, in two steps: the presenter (one of the service's presets, or a video of the user's own,
/// with a face to put in if they like), then the text to speak and the voice. Submitting uploads what is local and
/// asks the service to make the video. GUI thread; the presets are read on a worker of the page's.
class DigitalManPropertySub : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    explicit DigitalManPropertySub(QWidget* parent = nullptr);
    ~DigitalManPropertySub() override;

    void ResetUI() override;
    void retranslateUi() override;
    QWidget* SetupContentUI() override;

    /// How often an uploaded file is looked for on the service before its upload counts as failed.
    static constexpr int kResourceChecks = 5;

Q_SIGNALS:
    void switchToResult();
    /// With true when the service has no further presets.
    void loadPresetsFinished(const std::vector<DigitalHumanPresetManager::ItemInfo>& items, bool hasMore);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using ItemInfo = DigitalHumanPresetManager::ItemInfo;

    struct Form {
        QStackedWidget* stack;
        FlowLayout* tiles;
        QLabel* customLabel;
        ClickableWidget* addVideo;
        QPushButton* loadMore;
        QCheckBox* faceCheck;
        QLabel* faceLabel;
        QWidget* faceArea;
        ImagePreviewItem2* faceTile;
        ClickableWidget* addFaceArea;
        QPushButton* addFace;
        QWidget* speechPage;
        QLabel* textTitle;
        PromptTextEdit* text;
        VoiceListWidget* voices;
    };

    void LoadPresets();
    void onLoadPresetsFinished(const std::vector<ItemInfo>& items, bool noMore);
    void createDigitalHumanPreset(const ItemInfo& info);
    void onAddVideo();
    void SelectOwnVideo(const QString& path);
    void onAddFaceImage();
    void toggleFaceReplacementCheckbox(bool checked);
    void showWordsGenDialogWidget();
    void onWordsBtnClicked(const QString& prompt);
    void onWordsResultBtnClicked(const QString& result);
    void onFaceTransplantButton();
    void onGoBack();
    void ShowStep(int step);
    void Submit();
    /// The uploads of the own video, its first frame and the face, made on the page's worker behind the progress box's
    /// own modal loop; false, with the user told, when one fails.
    bool Upload(int& videoId, int& coverId, int& faceId, bool& cancelled);

    Form m_form{};
    QString m_ownVideo;
    QString m_facePath;
    QImage m_preview;
    ItemInfo m_preset{.id = -1};
    TextWriterDialogs* m_writer = nullptr;
    PictureDownloads* m_covers = nullptr;
    QMap<QString, ImagePreviewItem2*> m_ownVideos;
    QList<ManagerAiItem*> m_presetTiles;
    /// The uploads and their checks, one after another away from this thread.
    CloudWaits m_waits{this};
    /// The pages of presets, apart from the uploads, so that a slow list never holds a submission up.
    CloudWaits m_presetLoads{this};
};

/// The digital human: its form, and the list of the user's digital humans.
class PageDigitalHumanSub : public PageAIWidgetBase, public ResourcePageInterface {
    Q_OBJECT

public:
    explicit PageDigitalHumanSub(QWidget* parent = nullptr);
    ~PageDigitalHumanSub() override;

    void retranslateUi() override { PageAIWidgetBase::retranslateUi(); }
    void onSwitchToResult();

protected:
    void retranslateSubPageTitles() override;

private:
    DigitalManPropertySub* m_form;
    DigitalHumanResultWidget* m_results;
};
