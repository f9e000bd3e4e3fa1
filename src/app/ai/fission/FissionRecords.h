#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <vector>

class QDataStream;
class QJsonObject;

/// The records of one product-video fission job: the reference video's analysis, the user's product, the schemes
/// written for it and the chosen one. Plain values that the wizard's tabs hand each other by copy; none owns a widget
/// or a thread.

/// The user's product.
struct FissionGoodsInfo {
    QStringList imagePaths; ///< Local pictures, in the order the tabs list them.
    QString goodsName;
    QString targetCustomer;
    QString targetMarket;
    QString mainSellingPoint;
    QString secondSellingPoint1;
    QString secondSellingPoint2;
};

/// How one scene of the reference video begins. `Uniform` marks a sampling point placed by the keyframe selection.
enum SceneCutType : qint32 { HardCut = 0, Gradual = 1, Uniform = 2 };

/// "HardCut", "Gradual", and "Uniform" for every other value.
QString CutTypeText(SceneCutType type);

struct SceneChangePoint {
    double time = 0;  ///< Seconds in the reference video.
    double score = 0; ///< The detector's scene score, 0 to 1; 0 for a point that was not detected.
    SceneCutType cutType = HardCut;
};

struct SceneKeyframeInfo {
    double timestamp = 0; ///< Seconds from the start of the file.
    QString keyframePath;
    double sceneScore = 0;
    qint32 storyBoardIndex = 0; ///< The scene the frame belongs to, counted from 1.
    SceneCutType cutType = HardCut;
};

/// The model's reading of one scene of the reference video.
struct StoryBoard {
    QString subject;
    QString scene;
    QString photograph;
    QString speech;
};

/// A whole video described in ten aspects.
struct VideoAnalysisDetail {
    QString goodsName;
    QString viewpoint;
    QString scene;
    QString character;
    QString photographMethod;
    QString photographDevice;
    QString stageProp;
    QString action;
    QString result;
    QString style;
};

struct VideoAnalysisResult {
    std::vector<StoryBoard> storyboards; ///< One a scene, in time order.
    VideoAnalysisDetail finalResult;
};

/// One aspect in which a scheme differs from the reference video.
struct FissionDocumentChange {
    QString subject;
    QString orgDocument;
    QString newDocument;
};

/// The script of one scene of a new video.
struct FissionRewriteDocument {
    QString title;
    QString scene;
    QString action;
    QString speech;
};

/// A scheme: a new video that changes two or three aspects of the reference.
struct FissionDocument {
    QString title;
    QString changeDesc1;
    QString changeDesc2;
    std::vector<FissionDocumentChange> docChanges;
    std::vector<FissionRewriteDocument> newDocuments;
};

/// The reference video copied one to one for the user's product.
struct FissionDuplicateDocument {
    std::vector<FissionRewriteDocument> newDocuments;
    VideoAnalysisDetail sceneDetail;
};

/// Everything known of one job. It carries a scheme, or a one-to-one copy when `dupDocument` has scenes.
struct VideoFissionGenerationData {
    FissionGoodsInfo goodsInfo;
    QString videoPath;
    double duration = 0;                             ///< Seconds of the chosen span of the reference video.
    std::vector<SceneChangePoint> sceneChangePoints; ///< Ending with the end marker.
    std::vector<SceneKeyframeInfo> keyframeInfos;
    VideoAnalysisResult videoResult;
    FissionDocument fissionDocument;
    VideoAnalysisDetail newDocDetail;
    FissionDuplicateDocument dupDocument;

    /// The job as the generation sends it: every key written, empty ones too.
    QJsonObject ToJson() const;
    /// `ToJson` as an indented document.
    QString ToJsonText() const;
};

/// The video model of a generation.
enum VideoFissionGenerateModel : qint32 { NewKling = 0, Seedance2 = 1, HappyHorse1 = 2 };

/// The name the cloud knows the model by.
QString ModelName(VideoFissionGenerateModel model);

QDataStream& operator<<(QDataStream& stream, VideoFissionGenerateModel model);
QDataStream& operator>>(QDataStream& stream, VideoFissionGenerateModel& model);

Q_DECLARE_METATYPE(FissionGoodsInfo)
Q_DECLARE_METATYPE(VideoFissionGenerationData)
Q_DECLARE_METATYPE(VideoFissionGenerateModel)
