#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QJsonObject;

// The results that U7VideoHttpCallAsync delivers: plain values. FromJson reads one from the service's object; a member
// that is missing or of another type reads as zero or empty.

/// The user's cloud space and its quota.
struct CloudSpaceBasicInfo {
    int id = 0;
    QString spaceName;
    QString spaceCode;
    QString spaceType;
    QString spaceStatus;
    bool isDefault = false;
    QString createAt;
    qint64 createAtStamp = 0;
    qint64 spaceMaxSize = 0;
    qint64 spaceUsedSize = 0;
    qint64 spaceAvailableSize = 0;
    double usagePercent = 0;
    int fileCount = 0;

    static CloudSpaceBasicInfo FromJson(const QJsonObject& json);
    bool operator==(const CloudSpaceBasicInfo&) const = default;
};

/// The stored file behind an entry of the cloud space, or its thumbnail.
struct CloudFileResourceInfo {
    int id = 0;
    QString resourceName;
    QString fileName;
    QString fileType;
    QString fileSize;
    QString fileFullPath;
    QString fileStatus;
    QString mediaDuration;
    QString previewUrl;
    int width = 0;
    int height = 0;
    qint64 durationMs = 0;

    static CloudFileResourceInfo FromJson(const QJsonObject& json);
    bool operator==(const CloudFileResourceInfo&) const = default;
};

/// A file or a folder of the cloud space.
struct CloudFileItemInfo {
    int id = 0;
    QString fileName;
    QString fileCode;
    QString fileType;
    QString fileInnerType;
    bool isFolder = false;
    QString folderPath;
    QString fileStatus;
    qint64 createAtStamp = 0;
    qint64 updateAtStamp = 0;
    CloudFileResourceInfo fileResource;
    CloudFileResourceInfo thumbResource;

    static CloudFileItemInfo FromJson(const QJsonObject& json);
    bool operator==(const CloudFileItemInfo&) const = default;
};

/// One page of a folder of the cloud space.
struct CloudFileListResult {
    std::vector<CloudFileItemInfo> items;
    int page = 1;
    int pageSize = 50;
    int total = 0;
    int totalPages = 0;
    int totalCount = 0;
    int folderCount = 0;
    int fileCount = 0;

    static CloudFileListResult FromJson(const QJsonObject& json);
    bool operator==(const CloudFileListResult&) const = default;
};

struct CloudFontInfo {
    int id = 0;
    QString fontName;
    QString fontImageUrl;
    QString fontFileUrl;
    QStringList languages; ///< One element: the service's text as it stands.

    static CloudFontInfo FromJson(const QJsonObject& json);
    bool operator==(const CloudFontInfo&) const = default;
};

/// A category of stock materials or templates.
struct MaterialClassifyInfo {
    int id = 0;
    QString classifyType;
    QString classifyName;

    static MaterialClassifyInfo FromJson(const QJsonObject& json);
    bool operator==(const MaterialClassifyInfo&) const = default;
};

/// An input picture of an AI example.
struct I2VInputImageInfo {
    int id = 0;
    QString mediaUrl;
    int mediaId = 0;
    QString coverUrl;

    static I2VInputImageInfo FromJson(const QJsonObject& json);
    bool operator==(const I2VInputImageInfo&) const = default;
};

/// An AI example: a prompt, its input pictures and what came of them.
struct I2VExampleInfo {
    int id = 0;
    QString exampleName;
    QString examplePrompt;
    QString examplePromptEnglish;
    QString exampleRatio;
    std::vector<I2VInputImageInfo> inputs;
    QString demoMediaUrl;
    QString demoCoverUrl;

    static I2VExampleInfo FromJson(const QJsonObject& json);
    bool operator==(const I2VExampleInfo&) const = default;
};

/// The detail of an image-agent task. The addresses are filled once it is complete.
struct PictureAgentTaskInfo {
    int id = 0;
    QString taskStatus;
    qint64 createAtStamp = 0;
    int taskProgress = 0;
    QString taskStatusText;
    QStringList inputImageUrls;
    QStringList outputImageUrls;
    QStringList outputCoverUrls;

    static PictureAgentTaskInfo FromJson(const QJsonObject& json);
    bool operator==(const PictureAgentTaskInfo&) const = default;
};

/// One row of a list of image-agent tasks. The input lists run in step, and so do the output lists.
struct PictureAgentTaskList {
    int id = 0;
    qint64 createAtStamp = 0;
    QString taskStatus;
    QString userPrompt;
    int outputCount = 0;
    int width = 1024;
    int height = 1080;
    QString inputCoverUrl;
    std::vector<int> inputImageIds;
    QStringList inputImageUrls;
    std::vector<int> outputIds;
    QStringList outputImageUrls;

    static PictureAgentTaskList FromJson(const QJsonObject& json);
    bool operator==(const PictureAgentTaskList&) const = default;
};

/// A group of image-agent tasks, such as an image suite.
struct PictureAgentGroupList {
    QString groupCode;
    QString groupType;
    std::vector<PictureAgentTaskList> tasks;

    static PictureAgentGroupList FromJson(const QJsonObject& json);
    bool operator==(const PictureAgentGroupList&) const = default;
};

/// The progress of a video translation.
struct VideoTranslateProgressRes {
    int id = 0;
    QString processStatus;
    int processProgress = 0;
    QString processErrorMessage;
    QString sourceSrtStatus;
    QString sourceSrtUrl;
    QString resultVideoUrl;
    QString resultCoverUrl;
    // Filled once the job is complete.
    QString inputVideoUrl;
    QString targetSrtUrl;
    QStringList voiceUrls;

    /// Everything but the source subtitle.
    static VideoTranslateProgressRes FromJson(const QJsonObject& json);
    /// Only the id and the source subtitle.
    static VideoTranslateProgressRes SubtitleFromJson(const QJsonObject& json);
    bool operator==(const VideoTranslateProgressRes&) const = default;
};

/// Product facts recognised in product photos.
struct ArticleImageInfo {
    QString goodsName;
    QString goodsType;
    QString corePoint;
    QString targetUser;
    QString targetScene;
    QString sizeParam;

    static ArticleImageInfo FromJson(const QJsonObject& json);
    bool operator==(const ArticleImageInfo&) const = default;
};

/// The extended product facts.
struct ArticleImageInfo2 {
    QString goodsName;
    QString corePoint1;
    QString corePoint2;
    QString corePoint3;
    QString targetUser;
    QString targetCountry;
    QString secondaryPoint1;
    QString secondaryPoint2;
    QString secondaryPoint3;

    static ArticleImageInfo2 FromJson(const QJsonObject& json);
    bool operator==(const ArticleImageInfo2&) const = default;
};

/// The state of a cut-out job. The addresses are filled once it is complete.
struct ImageEraseProcessInfo {
    int id = 0;
    QString processStatus;
    QString processProgress;
    QString outputUrl;
    QString outputInvertUrl;

    static ImageEraseProcessInfo FromJson(const QJsonObject& json);
    bool operator==(const ImageEraseProcessInfo&) const = default;
};

/// One row of the list of product-video fission results.
struct VideoFissionTaskList {
    int id = 0;
    qint64 createAt = 0;
    QString generateStatus;
    QString outputFileUrl;
    QString outputCoverUrl;

    static VideoFissionTaskList FromJson(const QJsonObject& json);
    bool operator==(const VideoFissionTaskList&) const = default;
};
