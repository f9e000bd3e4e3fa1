#pragma once

#include <QMap>
#include <QString>

#include <string>

/// The edition code ("EC" is the e-commerce edition), empty by default. The launcher sets it before any request.
extern std::string sVeldraBranchCode;

/// Percent-encodes every byte but ASCII letters, digits and "-._~".
std::string AUrlEncode(const std::string& text);

/// What every request to the cloud shares. Callable from any thread.
namespace U7HttpCallUtil {

/// 32 lower-case hex digits; empty when the file cannot be read or the calling thread is asked to stop.
QString calculateMd5(const QString& filePath);
/// Never empty: "application/octet-stream" when the type is unknown.
QString getFileMimeType(const QString& filePath);

} // namespace U7HttpCallUtil

namespace cloud {

using StringMap = QMap<QString, QString>;

constexpr char kVersionHeader[] = "U7-Software-Version";
constexpr char kChannelHeader[] = "U7-Software-Channel";

/// Who is calling, as told to the service with each request.
struct AppInfo {
    QString version;
    QString channel;

    /// Sets the edition, version and channel headers, replacing values of the same names.
    void FillHeaders(StringMap& headers) const;
};

} // namespace cloud
