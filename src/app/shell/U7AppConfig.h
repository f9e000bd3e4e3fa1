#pragma once

#include <QString>

/// The settings that outlive a run and belong to no draft, in "appConfig.json" under the drafts root. The file also
/// holds the guide-line templates, which live in PreviewReferenceLine while the program runs. GUI thread.
class U7AppConfig {
public:
    static U7AppConfig& Instance();
    static QString configFilePath();

    /// What the file lacks keeps its value.
    void load();
    void save() const;
    /// Hands the preferred backend to the engine, unless the environment names one already.
    void applyRenderBackendEnv() const;

    bool showSafetyZone = false;
    bool showTransparentGrid = false;
    bool rulerEnabled = false;
    /// "d3d11", "opengl", or empty for no preference.
    QString renderBackend;
};
