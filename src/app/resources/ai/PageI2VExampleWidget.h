#pragma once

#include "resources/PageLoadingBase.h"

#include "api/CloudRecords.h"
#include "api/PictureDownloads.h"
#include "kit/CloudWaits.h"

#include <QMap>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class GenerationResultWidget;
class ImagePreviewItem2;
class ManagerAiItem;
class QTextEdit;

/// The product video's examples: a gallery of the service's example videos. Choosing one fills a row with its first
/// (and last) frame and its prompt, which the user may change, and generating submits a short video from them; the
/// result list of the product video follows it. The list is asked for on the GUI thread when the page is first shown
/// to a logged-in user; the loader thread only waits for its answer. GUI thread otherwise.
class PageI2VExampleWidget : public PageLoadingBase {
    Q_OBJECT
public:
    explicit PageI2VExampleWidget(QWidget* parent = nullptr);
    ~PageI2VExampleWidget() override;
    /// The list that hears the page's submissions and sends them.
    void SubmitThrough(GenerationResultWidget* results);

Q_SIGNALS:
    /// Just before a generation is submitted.
    void switchToResult();

protected:
    void PrepareLoad() override;
    void LoadContent() override;
    void onContentLoaded() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ListAnswer {
        int code = 0;
        QString message;
        std::vector<I2VExampleInfo> examples;
    };

    QWidget* CreateExampleInputWidget();
    void onGetI2VExampleFinished(int code, const QString& message, const std::vector<I2VExampleInfo>& examples);
    void onItemClicked(ManagerAiItem* item);
    void onDeselectExample();
    void ShowCover(const QString& id, const QImage& cover);
    void onProcess();
    /// Shows the cached copy of a cover, downloading it first if need be, and then calls `then`; an empty address
    /// empties and hides the tile. Nothing happens when another choice came while the cover was coming.
    void ShowInput(ImagePreviewItem2* preview, const QString& coverUrl, int choice, const std::function<void()>& then);
    /// The example whose tile is selected, if there is one.
    std::optional<I2VExampleInfo> SelectedExample() const;

    QWidget* inputWidget = nullptr;
    ImagePreviewItem2* firstPreview = nullptr;
    ImagePreviewItem2* secondPreview = nullptr;
    QTextEdit* promptEdit = nullptr;
    /// By the decimal id.
    QMap<QString, I2VExampleInfo> examples;
    QMap<QString, QPointer<ManagerAiItem>> exampleItems;
    PictureDownloads coverNetwork;
    /// Counts the choices of an example and the returns to none, so that a choice whose pictures are still coming
    /// gives way to a later one.
    int choices = 0;

    // Between the list's answer on the GUI thread and the loader that waits for it.
    std::mutex loadMutex;
    std::condition_variable loadCondition;
    bool requested = false;
    bool closing = false;
    std::optional<ListAnswer> answer;
    QPointer<GenerationResultWidget> m_results;
    /// Where the user's own pictures go up, off the GUI thread.
    CloudWaits m_uploads{this};
};
