/*
 * Parses a text file of extra clip attributes into a map from clip kind to attribute name to
 * definition, and answers lookups by kind from it. The constructor hands each line to
 * AddCustomizeAttr, and nothing changes the map after that. A later edit of the file therefore
 * does not reach an existing object, although IsCustomizeAttrEnabled asks the disk on each call.
 */
#include "clipmodel/CustomizeAttrManager.h"

#include "PlatformOpen.h"

#include "foundation/LazyInstance.h"
#include "foundation/U7ProcessUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {

constinit LazyInstance<CustomizeAttrManager> s_instance;

CustomizeAttrManager::AttrType TypeOfWord(const QString& word)
{
    using enum CustomizeAttrManager::AttrType;
    if (word == u"bool")
        return Bool;
    // The match is exact, so `Bool` or an unknown word such as `int` makes a String attribute; the
    // line is not dropped.
    return word == u"enum" ? Enum : String;
}

} // namespace

CustomizeAttrManager* CustomizeAttrManager::GetInstance()
{
    return &s_instance.Get(
        [] { return new CustomizeAttrManager(U7ProcessUtil::getExecutablePath() + "/ClipCustomizeAttrConfig.txt"); });
}

void CustomizeAttrManager::ReleaseInstance()
{
    s_instance.Release();
}

CustomizeAttrManager::CustomizeAttrManager(QString configFile) : m_configFile(std::move(configFile))
{
    QFile file(m_configFile);
    if (!platform::OpenForReading(file, QIODevice::Text))
        return;
    QTextStream lines(&file);
    for (QString line; lines.readLineInto(&line);)
        AddCustomizeAttr(line);
}

bool CustomizeAttrManager::IsCustomizeAttrEnabled() const
{
    return QFileInfo(m_configFile).isFile();
}

void CustomizeAttrManager::GetCustomizeAttrs(const QString& clipKind, std::map<QString, CustomizeAttr>& out) const
{
    out.clear();
    if (m_attrsByKind.empty() || clipKind.trimmed().isEmpty())
        return;
    // An insertion keeps what is there, so the kind's own definitions win over those for every kind.
    for (const QString& kind : {clipKind.trimmed(), QStringLiteral("*")}) {
        if (const auto attrs = m_attrsByKind.find(kind); attrs != m_attrsByKind.end())
            out.insert(attrs->second.begin(), attrs->second.end());
    }
}

void CustomizeAttrManager::AddCustomizeAttr(const QString& line)
{
    enum Field { Kind, Type, Name, Default, Options };
    static const QRegularExpression kSeparators(QStringLiteral("[\\s,，]+"));
    // A run of blanks and commas is one separator, so `video, enum, Mood, calm, calm|wild` gives
    // kind `video` an attribute `mood` with default `calm` and options `calm` and `wild`.
    const QStringList fields = line.split(kSeparators, Qt::SkipEmptyParts);
    if (fields.size() <= Name || fields[Kind].startsWith(u'#') || fields[Kind].startsWith(u"//"))
        return;

    CustomizeAttr attr{.type = TypeOfWord(fields[Type]), .defaultValue = fields.value(Default), .options = {}};
    if (attr.type == AttrType::Enum)
        attr.options = fields.value(Options).split(u'|', Qt::SkipEmptyParts);
    // A later line for the same kind and name replaces the earlier one. Only the name is
    // lowercased, so kinds must match in case.
    m_attrsByKind[fields[Kind]].insert_or_assign(fields[Name].toLower(), attr);
}
