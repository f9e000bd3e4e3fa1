#pragma once

#include "convert/LocalFileTaskInterface.h"
#include "convert/U7GifConverter.h"

/// Converts one video to another container, or to an animated GIF, in a folder.
class BackgroundVideoTranscodeTask : public LocalFileTaskInterface {
    Q_OBJECT

public:
    explicit BackgroundVideoTranscodeTask(const QString& source);

    /// `format` is the suffix, such as "mp4" or "gif". Chooses a free name, which `GetDestFile` gives from now on.
    void SetParam(const QString& folder, const QString& format);
    void SetGifSettings(const U7GifConverter::GifConvertSettings& settings);

protected:
    void runTask() override;

private:
    QString m_source;
    QString m_format;
    U7GifConverter::GifConvertSettings m_gifSettings;
};
