#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

/// The extra clip attributes that a deployment defines in "ClipCustomizeAttrConfig.txt" beside the program, one a
/// line: `kind type name [default [option|option...]]`. Read once when created, so any thread may look things up.
class CustomizeAttrManager {
public:
    enum class AttrType : std::int32_t { Bool = 0, String = 1, Enum = 2 };

    struct CustomizeAttr {
        AttrType type = AttrType::String;
        QString defaultValue;
        QStringList options;
    };

    static CustomizeAttrManager* GetInstance();
    static void ReleaseInstance();

    /// A registry of the given file; the process-wide one reads the file beside the program.
    explicit CustomizeAttrManager(QString configFile);

    /// Whether the file exists now.
    bool IsCustomizeAttrEnabled() const;
    /// Whether the file defined any attribute at all.
    bool HasDefinitions() const { return !m_attrsByKind.empty(); }
    /// Replaces `out` with the definitions for a clip kind (see GetResourceTypeName), by attribute name.
    void GetCustomizeAttrs(const QString& clipKind, std::map<QString, CustomizeAttr>& out) const;

private:
    void AddCustomizeAttr(const QString& line);

    QString m_configFile;
    std::map<QString, std::map<QString, CustomizeAttr>> m_attrsByKind;
};
