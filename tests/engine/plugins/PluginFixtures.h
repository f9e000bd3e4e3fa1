#pragma once

#include "render/GpuResources.h"
#include "render/IU7RenderDevice.h"
#include "render/U7OpenglContext.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>

void PrintTo(const QString& text, std::ostream* out);

/// A program folder of a test's own, for it to put plug-ins into.
class ProgramFolder {
public:
    QString Path(const QString& relative = {}) const;
    void Add(const QString& relative, const QByteArray& contents = "x") const;
    /// A picture of 4 x 2 pixels that is known by its red value.
    void AddPicture(const QString& relative, int red) const;

private:
    QTemporaryDir m_dir;
};

/// The lines that `action` sends to the message log and to standard output.
QStringList ReportsOf(const std::function<void()>& action);

/// A render device on real OpenGL, current from its construction on.
class Gpu {
public:
    Gpu() { Restart(); }
    /// As a video output's end: the registries forget what they made on this device, whose address the next may have.
    ~Gpu();
    Q_DISABLE_COPY_MOVE(Gpu)

    /// Replaces the context, and everything in it, by a new one.
    void Restart();

    IU7RenderDevice* Device() const { return m_device.get(); }
    IU7ShaderCatalog* Catalog() { return &m_context; }

    /// Runs a program over the textures on units 0, 1 and so on. Row 0 of the result is at v = 0.
    QImage Draw(U7GpuHandle program, const std::vector<U7GpuHandle>& textures,
                const std::function<void(IU7RenderDevice&)>& setUniforms = {}, QSize size = {1, 1});
    /// The red value at a texture's centre; -1 for the empty handle and 0 for a destroyed texture.
    int RedOf(U7GpuHandle texture);
    U7GpuHandle Texture(const QImage& image);
    /// A glyph table of the text animations.
    U7GpuHandle FloatTable(const std::vector<float>& values);

private:
    U7OpenglContext m_context;
    std::unique_ptr<IU7RenderDevice> m_device;
};
