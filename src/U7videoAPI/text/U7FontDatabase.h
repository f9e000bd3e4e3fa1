#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class FreeTypeLibrary;

/// Splits a font reference ("file" or "file#index") into `path` and the index of the face in that file.
int SplitFontFaceIndex(const QString& reference, QString& path);

/// The fonts that text can be set in: family name to font reference. A reference is a file path, a path followed by
/// "#" and a face index, or a Qt resource path. Filled at engine start-up; safe to use from any thread.
class U7FontDatabase {
public:
    /// The family of new text, and the one that supplies the characters that other fonts lack.
    static QString DefaultFamily();

    static U7FontDatabase* GetInstance();
    static void ReleaseInstance();

    /// Starts the font engine that AddSystemFont() reads font files with.
    void Initialize();
    void Uninitialize();

    /// Registers the regular faces of all installed fonts, and stand-ins for the common families that are absent.
    void AddSystemFont();
    /// Registers a font file under `name`, replacing an earlier font of that name.
    void AddFont(const QString& path, const QString& name, const QString& language);
    /// Grows with every registration, so that text set in a family that was missing, or has another file now, can
    /// tell when to look it up again.
    static std::uint64_t Registrations();
    /// Registers a font embedded in the resources; `file` has no folder and no suffix.
    void AddFontResource(const QString& file, const QString& name, const QString& language);

    /// A snapshot of all families with their references.
    QMap<QString, QString> GetFonts() const;
    bool HasFont(const QString& name) const;
    /// The reference of a registered family or of an existing font file; empty for anything else.
    QString GetTtfPath(const QString& nameOrPath) const;
    /// The reference of DefaultFamily().
    QString GetDefaultFont() const;
    /// The family that a name or reference is registered under; empty when it is unknown.
    QString GetFontDisplayName(const QString& nameOrPath) const;
    /// Some family that supports the language code; empty when there is none.
    QString GetRandomFont(const QString& language) const;

private:
    U7FontDatabase() = default;

    void AddFontFile(const QString& path);
    void AddAliases();
    void Register(const QString& name, const QString& reference, const QStringList& languages);

    std::shared_ptr<FreeTypeLibrary> m_library;
    mutable QMutex m_mutex;
    /// In the order of their names, which decides among families that share a file.
    QMap<QString, QString> m_fonts;
    /// The same, for finding one: every text clip asks for its font several times as it loads.
    QHash<QString, QString> m_fontsByName;
    QMap<QString, QStringList> m_familiesByLanguage;
    QStringList m_aliases;
};
