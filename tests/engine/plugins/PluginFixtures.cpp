/*
 * Gives the plug-in tests a temporary program folder, a way to collect reported lines, and an
 * OpenGL device whose drawing can be read back. Draw is the core of the device part: it renders
 * into a target of its own and returns the pixels, and RedOf uses it to identify a texture.
 */
#include "PluginFixtures.h"

#include "compositor/PluginGpuResources.h"
#include "plugins/kit/TextureCache.h"
#include "render/U7RenderDeviceFactory.h"
#include "support/LogCapture.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

// GoogleTest finds this overload through the argument's namespace, so it must stay in the global
// one, beside QString.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

QString ProgramFolder::Path(const QString& relative) const
{
    return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
}

void ProgramFolder::Add(const QString& relative, const QByteArray& contents) const
{
    test::WriteFile(Path(relative), contents);
}

void ProgramFolder::AddPicture(const QString& relative, int red) const
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(QColor(red, 0, 0));
    // Writes a placeholder first, since QImage::save does not create missing folders.
    Add(relative);
    ASSERT_TRUE(picture.save(Path(relative)));
}

QStringList ReportsOf(const std::function<void()>& action)
{
    // Both captures must be in place before the action runs. Log lines come first in the result,
    // so the order between the two sources is lost.
    const test::LogCapture log;
    testing::internal::CaptureStdout();
    action();
    return log.Lines() +
           QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
}

Gpu::~Gpu()
{
    // A Restart that threw has already dropped the device.
    if (!m_device)
        return;
    // Another Gpu may have been made current since, and deleting textures acts on the current
    // context.
    m_device->MakeCurrent();
    ReleasePluginGpuResources(*m_device);
}

void Gpu::Restart()
{
    // The device was made on this context, so it goes before the context is closed.
    m_device.reset();
    m_context.CloseContext();
    if (!m_context.SetUpContext(nullptr))
        throw std::runtime_error("no OpenGL context");
    m_device = U7RenderDeviceFactory::CreateOpenGLDevice(m_context);
}

QImage Gpu::Draw(U7GpuHandle program, const std::vector<U7GpuHandle>& textures,
                 const std::function<void(IU7RenderDevice&)>& setUniforms, QSize size)
{
    EXPECT_TRUE(program);
    GpuTarget target;
    target.Ensure(*m_device, size);
    target.BindAndClear();
    // Uniforms are set on the program in use, so this comes before them. The caller's function
    // runs last and can replace the ones set here.
    m_device->UseProgram(program);
    m_device->SetImageDrawParams({});
    m_device->SetUniform("texture2", 1);
    m_device->SetUniform("texture3", 2);
    m_device->SetUniform("iResolution", size.width(), size.height());
    if (setUniforms)
        setUniforms(*m_device);
    for (std::size_t unit = 0; unit < textures.size(); ++unit)
        m_device->BindTexture2D(static_cast<int>(unit), textures[unit]);
    m_device->DrawFullscreenQuad(false);

    // Four bytes per pixel leave no padding between rows, so the pixels can be read straight into
    // the image.
    QImage result(size, QImage::Format_RGBA8888);
    m_device->ReadRenderTarget(target.Target(), 0, 0, size.width(), size.height(), result.bits());
    return result;
}

int Gpu::RedOf(U7GpuHandle texture)
{
    // The target is 1 x 1, and its single pixel samples the middle of the texture.
    return texture ? Draw(m_context.GetProgram(U7BuiltinProgram::Image), {texture}).pixelColor(0, 0).red() : -1;
}

U7GpuHandle Gpu::Texture(const QImage& image)
{
    return CreateImageTexture(*m_device, image);
}

U7GpuHandle Gpu::FloatTable(const std::vector<float>& values)
{
    // One texel per value, in a single row.
    return m_device->CreateTexture2D({static_cast<int>(values.size()), 1}, values.data());
}
