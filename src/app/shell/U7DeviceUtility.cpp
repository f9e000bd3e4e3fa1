#include "shell/U7DeviceUtility.h"

#include "LiveClaim.h"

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
    static std::vector<std::unique_ptr<LiveClaim>> claims;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    auto claim = std::make_unique<LiveClaim>(folder + '/' + QUrl::toPercentEncoding(name));
    if (!claim->IsHeld())
        return true;
    claims.push_back(std::move(claim));
    return false;
}
