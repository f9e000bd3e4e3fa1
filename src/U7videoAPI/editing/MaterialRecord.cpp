/*
 * Writes and reads a material as five bare values. `Read` must take them in the order and with the
 * types `Write` used, and its callers check the stream before they use the result.
 */
#include "editing/MaterialRecord.h"

#include "clipmodel/StreamIO.h"

void MaterialRecord::Write(QDataStream& stream, const U7Material& material)
{
    StreamWriter write(stream);
    write(material.GetType(), material.GetFilePath(), material.GetLabel(), material.GetSubType(),
          material.GetResourceId());
}

U7Material MaterialRecord::Read(QDataStream& stream)
{
    auto type = ResourceType::None;
    QString path;
    QString label;
    auto subType = ResourceSubType::Local;
    int resourceId = U7Material::kNoResourceId;
    StreamReader read(stream);
    read(type, path, label, subType, resourceId);
    return {type, path, label, subType, resourceId};
}
