#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <vector>

/// Reads the arrays of the service's replies. A value that is no array reads as an empty one.
namespace cloud {

/// The address of a stored file.
inline QString PreviewUrl(const QJsonValue& resource)
{
    return resource[u"previewUrl"].toString();
}

/// What `read` makes of each element.
template <typename List, typename Read>
List ReadEach(const QJsonValue& array, Read read)
{
    List list;
    for (const QJsonValue element : array.toArray())
        list.push_back(read(element));
    return list;
}

/// A record for each element; one that is no object gives the empty record.
template <typename Record>
std::vector<Record> ReadRecords(const QJsonValue& array)
{
    return ReadEach<std::vector<Record>>(
        array, [](const QJsonValue& element) { return Record::FromJson(element.toObject()); });
}

/// The array without the elements that are no objects.
inline QJsonArray ObjectsOf(const QJsonValue& array)
{
    QJsonArray objects;
    for (const QJsonValue element : array.toArray()) {
        if (element.isObject())
            objects.append(element);
    }
    return objects;
}

} // namespace cloud
