#pragma once

#include <QString>

namespace test {

/// A template file in the scratch folder whose one clip, a second long, names a cloud picture by its id alone and
/// packs nothing: loading it asks the service for that picture's address.
QString TemplateNamingACloudPicture(const QString& name, int resourceId);

} // namespace test
