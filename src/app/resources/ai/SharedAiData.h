#pragma once

#include <QImage>
#include <QObject>
#include <QString>

/// What the AI and enhancement pages pass on to one another: the chosen file and its picture, the folder for
/// results and how many results are asked for. Process-wide; the last writer wins. GUI thread.
class SharedAiData : public QObject {
    Q_OBJECT
public:
    static SharedAiData& instance();

    QString getFilePath() const { return filePath; }
    void setFilePath(const QString& path) { filePath = path; }
    QString getSavePath() const { return savePath; }
    void setSavePath(const QString& path) { savePath = path; }
    /// A copy, null until a picture is set: a reader never holds another page's picture.
    QImage getFileImage() const { return fileImage; }
    void setFileImage(const QImage& image) { fileImage = image; }
    int getGenerateCount() const { return generateCount; }
    void setGenerateCount(int count) { generateCount = count; }

private:
    SharedAiData() = default;

    QString filePath;
    QString savePath;
    QImage fileImage;
    int generateCount = 0;
};
