#include "clipmodel/FileCompare.h"

#include "PlatformOpen.h"

#include <QFile>
#include <QFileInfo>

bool HaveSameContents(const QString& firstPath, const QString& secondPath)
{
    constexpr qint64 kPieceBytes = 1 << 20;
    QFile first(firstPath);
    QFile second(secondPath);
    if (!platform::OpenForReading(first) || !platform::OpenForReading(second) || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        const QByteArray piece = first.read(kPieceBytes);
        if (piece.isEmpty() || piece != second.read(kPieceBytes))
            return false;
    }
    return true;
}

QString PlaceForCopy(const QFileInfo& source, const QString& folder)
{
    const QString suffix = source.fileName().mid(source.completeBaseName().size());
    QString path = folder + '/' + source.fileName();
    for (int number = 1; QFileInfo::exists(path) && !HaveSameContents(source.filePath(), path); ++number)
        path = folder + '/' + source.completeBaseName() + '(' + QString::number(number) + ')' + suffix;
    return path;
}
