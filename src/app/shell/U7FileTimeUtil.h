#pragma once

#include <QStringList>

#include <filesystem>
#include <string>

class QImage;
class QWidget;

/// Files as the pages meet them: chosen, shown, dated and uploaded. Those with a parent belong to the GUI thread.
namespace U7FileTimeUtil {

/// Empty, with a warning, when the file cannot be read.
QString calculateMd5(const QString& path);
QString getFileMimeType(const QString& path);
/// Opens the folder, or the file's folder, in the file manager; where the system has no program to open it with, tells
/// the user beside `parent` where the folder is, in a box that holds nothing. Returns at once either way.
void openExplorerFile(QWidget* parent, const QString& path);

/// An ISO 8601 time in a QDateTime format; empty when it is none.
QString parseISODataStr(const QString& text, const QString& format);
/// Local time in a strftime format.
std::string toString(const std::filesystem::file_time_type& time, const std::string& format);

// Empty when the user cancels.
QString selectImage(QWidget* parent);
/// `patterns` such as "*.png *.jpg"; none offers every kind of picture.
QStringList selectImages(QWidget* parent, const QString& patterns = {});
/// Asks for one video; the caption is "选择视频" unless one is given.
QString selectVideo(QWidget* parent, const QString& caption = {});
QStringList selectVideos(QWidget* parent);
QStringList selectAudios(QWidget* parent);
QStringList selectMediaFiles(QWidget* parent);

/// Waits for the service on the calling thread, which is a worker's, never the GUI thread. The cloud's resource id,
/// or -1 when the file did not get there.
int uploadFile(const QString& path);
/// The same for a picture, sent as PNG.
int uploadImageFile(const QImage& image, const QString& name);

} // namespace U7FileTimeUtil
