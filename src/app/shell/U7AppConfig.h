#pragma once

#include <QString>

/// The settings that outlive a run and belong to no draft, in "appConfig.json" under the drafts root. The file also
/// holds the guide-line templates, which live in PreviewReferenceLine while the program runs. The editor saves it
/// whenever the user changes one of them. GUI thread.
class U7AppConfig {
public:
    static U7AppConfig& Instance();
    /// Under the drafts root as it is now.
    static QString configFilePath();

    /// What the file lacks keeps its value. The file read first is the one written from then on: the drafts root that
    /// a start is pointed at names a place to work, and the settings stay the user's.
    void load();
    /// Replaces the file whole, so that it is never found half written.
    void save() const;
    /// Hands the preferred backend to the engine, unless the environment names one already.
    void applyRenderBackendEnv() const;

    bool showSafetyZone = false;
    bool showTransparentGrid = false;
    bool rulerEnabled = false;
    /// "d3d11", "opengl", or empty for no preference.
    QString renderBackend;

private:
    QString File() const;

    QString m_file;
};
