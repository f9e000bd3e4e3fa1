#include "shell/U7FileTimeUtil.h"

#include "foundation/TimeAlgor.h"

#include <QDateTime>
#include <QDebug>

#include <chrono>

namespace U7FileTimeUtil {

QString parseISODataStr(const QString& text, const QString& format)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        qDebug() << "解析失败！";
    return time.toString(format);
}

std::string toString(const std::filesystem::file_time_type& time, const std::string& format)
{
    using namespace std::chrono;
    const milliseconds sinceEpoch = floor<seconds>(file_clock::to_sys(time)).time_since_epoch();
    return TimeAlgor::timestampToString(sinceEpoch.count(), QString::fromStdString(format)).toStdString();
}

} // namespace U7FileTimeUtil
