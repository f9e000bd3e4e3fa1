#include "shell/U7DeviceUtility.h"

#include <QLockFile>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <vector>

QString U7DeviceUtility::GetDeviceID()
{
    QStringList addresses;
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        if (!adapter.flags().testFlag(QNetworkInterface::IsLoopBack) && !adapter.hardwareAddress().isEmpty())
            addresses.append(adapter.hardwareAddress().toLower());
    }
    return addresses.join(u',');
}

bool IsAnotherInstanceRunning(const QString& name)
{
    static std::vector<std::unique_ptr<QLockFile>> claims;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    auto claim = std::make_unique<QLockFile>(folder + '/' + QUrl::toPercentEncoding(name) + ".lock");
    // A claim ends with its process, not with age.
    claim->setStaleLockTime(0);
    if (!claim->tryLock())
        return true;
    claims.push_back(std::move(claim));
    return false;
}
