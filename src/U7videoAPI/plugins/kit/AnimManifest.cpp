/*
 * Reads the manifest members that animation plug-ins share and derives slot and display names from
 * them or from the folder.
 */
#include "plugins/kit/AnimManifest.h"

#include "plugins/kit/PluginFiles.h"
#include "plugins/kit/Truncate.h"

#include <QDir>

namespace AnimManifest {

bool ReadCommon(const QFileInfo& file, const Manifest::Json& json, const QStringList& otherFolders, PluginDesc& desc)
{
    constexpr int kDefaultOrder = 100;
    desc.name = Manifest::TextIf(json, {"name"}).value_or(QString());
    // Nothing but the name has been touched when this returns false.
    if (desc.name.isEmpty())
        return false;
    desc.nameCn = Manifest::TextIf(json, {"name-cn"}).value_or(QString());
    desc.order = TruncateToInt(Manifest::Number(json, "order", kDefaultOrder));
    desc.folder = file.absolutePath();
    // A picture named after the plug-in is listed before the one that the manifest names.
    desc.gif = PluginFiles::FindFirst({desc.name + ".gif", Manifest::TextIf(json, {"gif"}).value_or(QString())},
                                      QStringList(desc.folder) + otherFolders);
    return true;
}

QString SlotName(const QFileInfo& file, const Manifest::Json& json)
{
    // Only the folder's name is lower-cased, so a folder "OUT" counts as an exit slot.
    return Manifest::TextIf(json, {"slot"}).value_or(file.dir().dirName().toLower());
}

bool IsExitSlot(const QString& slotName)
{
    return slotName == u"out" || slotName == u"exit";
}

QString PrettifyPluginName(const QString& name)
{
    QStringList words = name.split(u'_', Qt::SkipEmptyParts);
    // Skipping empty parts guarantees a first character here, even for "fade__in".
    for (QString& word : words)
        word[0] = word[0].toUpper();
    return words.join(u' ');
}

} // namespace AnimManifest
