#pragma once

#include "ai/fission/FissionRecords.h"
#include "kit/CloudWaits.h"

#include <QWidget>

#include <stop_token>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace VideoFussionAIInterface {
struct VideoMediaDesc;
} // namespace VideoFussionAIInterface

/// The second step of the product-video wizard: analyses the chosen span of the reference video (cuts, keyframes,
/// what is said, the language model's reading), shows one box a scene on the left, and offers the one-to-one replica
/// and the model's schemes as cards on the right. Picking a card hands its job on. A run goes on from step to step as
/// the ffmpeg runs and the model's answers, awaited on a worker of the tab's own, and the transcription of the span's
/// speech come back, with a busy indicator in the panel it fills; one run at a time. Keeps nothing on disk but the
/// run's work files. Child of the wizard; GUI thread.
class ParseDocTabWidget : public QWidget {
    Q_OBJECT

public:
    /// One scene of the reference as its box shows it.
    struct FissionVideoScript {
        QString subject;
        QString scene;
        QString photograph;
        QString speech;
    };

    explicit ParseDocTabWidget(QWidget* parent = nullptr);
    /// Does not wait for the run: its ffmpeg program is killed, and what the run would still have done is not done.
    ~ParseDocTabWidget() override;

    /// Analyses `range` (milliseconds from the start of the file) of the video for the product; returns at once, and
    /// the run ends when the cards or a failure text are shown (`isAnalyzing` says whether it still runs). A call while
    /// a run is under way is ignored.
    void StartAnalyze(const QString& videoPath, const std::pair<quint64, quint64>& range,
                      const FissionGoodsInfo& goods);
    bool isAnalyzing() const { return m_running; }

Q_SIGNALS:
    /// The job of the card the user picked.
    void documentSelected(const VideoFissionGenerationData& data);

private:
    void SetupUI();
    QWidget* createLeftPanel();
    QWidget* createRightPanel();
    /// `start` and `end` in seconds from the span's start.
    QWidget* createVideoScriptBox(const FissionVideoScript& script, double start, double end);
    struct Scenes;
    struct SpeechSource;
    /// Reads the span's scenes and keyframes into the run's folder. Any thread.
    static Scenes ReadScenes(const QString& videoPath, std::pair<quint64, quint64> range, const QString& runFolder,
                             const std::stop_token& stop);
    /// The file's own subtitles, else its sound of the span cut out to `audioPath`. Any thread.
    static SpeechSource FindSpeech(const QString& videoPath, std::pair<quint64, quint64> range,
                                   const QString& audioPath, const std::stop_token& stop);

    /// The steps of a run, each begun by the one before when its work has come back; each ends the run where it stops.
    void Analyze();
    void AnalyzeScenes(const Scenes& scenes, const QString& runFolder);
    void Transcribe(const VideoFussionAIInterface::VideoMediaDesc& media, const SpeechSource& source,
                    qint32 audioNumber);
    void AnalyzeSpeech(const VideoFussionAIInterface::VideoMediaDesc& media, const QString& prompt,
                       const QString& timed);
    void ShowAnalysis(const VideoAnalysisResult& analysis, const QString& timed);
    void GenerateFissionDocuments();
    void ShowSchemes(std::vector<FissionDocument> schemes, const FissionDuplicateDocument& duplicate);
    void CreateAllSchemeCard(QWidget* parent, const std::vector<FissionDocument>& documents,
                             const FissionDuplicateDocument& duplicate);
    QWidget* CreateSchemeCard(QWidget* parent, const FissionDocument& document, VideoFissionGenerationData data);
    QWidget* CreateCard(QWidget* parent, const QString& name, const QStringList& summaries);
    void AddChooseButton(QWidget* card, const VideoFissionGenerationData& data);
    void ShowFailure(const QString& text);
    void ShowLoading(QVBoxLayout* layout, const QString& caption);
    void ShowSchemeWaiting();
    double SpanStartSec() const { return static_cast<double>(m_range.first) / 1000; }
    double SpanSec() const;
    /// Where each scene ends, from the span's start, for that many storyboards; the last is the span's end.
    std::vector<double> SceneEnds(std::size_t storyboards) const;

    QString m_videoPath;
    std::pair<quint64, quint64> m_range{0, 0};
    FissionGoodsInfo m_goods;
    std::vector<SceneChangePoint> m_sceneChangePoints;
    std::vector<SceneKeyframeInfo> m_keyframeInfos;
    VideoAnalysisResult m_analysis;
    qint32 m_audioCounter = 1;
    bool m_running = false;

    QWidget* m_scriptContainer = nullptr;
    QVBoxLayout* m_scriptLayout = nullptr;
    QWidget* m_schemeContainer = nullptr;
    QVBoxLayout* m_schemeLayout = nullptr;
    QLabel* m_failureLabel = nullptr;
    /// Asked for when the tab goes: the ffmpeg work of its run ends at once.
    std::stop_source m_stop;
    /// The run's ffmpeg work and the language model's calls, one after another away from this thread.
    CloudWaits m_waits{this};
};
