/*
 * Compares files by content, and uses that to pick a path for a copy, so that copying the same
 * file again leads back to the existing copy.
 */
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
        // An empty piece before the end means a failed read; without this test, two failing reads
        // would compare equal.
        if (piece.isEmpty() || piece != second.read(kPieceBytes))
            return false;
    }
    return true;
}

QString PlaceForCopy(const QFileInfo& source, const QString& folder, const QString& name)
{
    const QFileInfo named(name.isEmpty() ? source.fileName() : name);
    // `a.b.mp4` splits into `a.b` and `.mp4`, so the next name tried is `a.b(1).mp4`.
    const QString suffix = named.fileName().mid(named.completeBaseName().size());
    QString path = folder + '/' + named.fileName();
    for (int number = 1; QFileInfo::exists(path) && !HaveSameContents(source.filePath(), path); ++number)
        path = folder + '/' + named.completeBaseName() + '(' + QString::number(number) + ')' + suffix;
    return path;
}
