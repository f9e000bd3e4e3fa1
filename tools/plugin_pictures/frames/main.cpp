// Draws the shipped text plug-ins through the engine's own compositor: contact sheets of the text animations, the
// decorated-letter styles and the text templates, to look at; and the templates' thumbnails, which are content.
// Usage: content_frames CONTENT_FOLDER OUTPUT_FOLDER [--thumbnails] [--previews]
// With --thumbnails each template's thumb.png and each letter style's picture in CONTENT_FOLDER are drawn anew. With
// --previews the frames of the text animations' cards go to OUTPUT_FOLDER/previews/SLOT/NAME/N.png, N = 0 to
// kPreviewSteps, for the GIFs.

#include "clipmodel/SceneBaseContainer.h"
#include "clipmodel/U7Track.h"
#include "compositor/U7VideoOutputBase.h"
#include "compositor/U7VideoOutputFactory.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "project/ClipFactory.h"
#include "text/U7FontDatabase.h"
#include "text/U7TextClip.h"
#include "text/U7TextTemplateClip.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr QSize kCell(480, 270);
/// The size that the shipped styles and templates are measured for.
constexpr QSize kFullCanvas(1920, 1080);
constexpr int kLabelWidth = 170;
constexpr std::int64_t kClipMs = 6000;
const QColor kBackdropTop(0x39, 0x41, 0x5c);
const QColor kBackdropBottom(0x1b, 0x1d, 0x2b);
constexpr QSize kThumbnail(240, 136);
constexpr QSize kLetterThumbnail(160, 160);
/// Four times the size of a card, which is scaled down afterwards.
constexpr QSize kPreviewCanvas(448, 448);
constexpr int kPreviewSteps = 12;
const QColor kCardBackdrop(0x26, 0x28, 0x2e);

QImage Backdrop(QSize size, const QColor& flat = {})
{
    QImage picture(size, QImage::Format_ARGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, flat.isValid() ? flat : kBackdropTop);
    gradient.setColorAt(1, flat.isValid() ? flat : kBackdropBottom);
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

/// A scene of its own with an output that draws on this thread, as an export would.
class Stage : public SceneBaseContainer {
public:
    Stage(QSize canvas, const QString& scratch, const QColor& backdropColor = {}) : m_scratch(scratch)
    {
        m_previewSettings = U7PreviewSetting::FromSize(canvas.width(), canvas.height());
        m_output = U7VideoOutputFactory::Create(*this, U7RenderBackend::OpenGL);
        if (!m_output->Initialize({}))
            qFatal("The video output did not start");
        const QString backdrop = m_scratch + QString("/backdrop%1.png").arg(backdropColor.name().mid(1));
        Backdrop(canvas, backdropColor).save(backdrop);
        // It outlasts the others, which are gone at their very end.
        Add(U7Material(ResourceType::Decal, backdrop, "backdrop"),
            {{"image_width", std::to_string(canvas.width())}, {"image_height", std::to_string(canvas.height())}},
            2 * kClipMs);
    }

    U7TrackClip* Add(const U7Material& material, const ParamMap& parameters = {}, std::int64_t durationMs = kClipMs)
    {
        auto clip = GenerateTrackClip(&material);
        if (!clip || !clip->Initialize(m_previewSettings))
            qFatal("No clip could be made of %s", qPrintable(material.GetFilePath()));
        clip->SetDuration(U7Time(durationMs), true);
        clip->SetParameters(parameters);
        U7Track* track = AppendTrack(std::make_unique<U7Track>(clip->GetType()));
        U7TrackClip* placed = track->InsertClip(std::move(clip), U7Time());
        CountTimeLength();
        return placed;
    }

    QImage Render(std::int64_t timeMs)
    {
        const U7Time time(timeMs, true);
        PreviewClip(time);
        m_output->DrawClips(timeMs, GetClipPreview(time));
        const auto [width, height] = m_output->GetOutputParam();
        return QImage(m_output->MapFrameData(), width, height, QImage::Format_RGBA8888).copy();
    }

private:
    QString m_scratch;
    std::unique_ptr<U7VideoOutputBase> m_output;
};

/// Rows of frames with a name in front of each row and a caption above each column.
class Sheet {
public:
    Sheet(const QStringList& captions, int rows, QSize cell = kCell)
        : m_cell(cell),
          m_captions(captions),
          m_picture(kLabelWidth + cell.width() * static_cast<int>(captions.size()), 24 + cell.height() * rows,
                    QImage::Format_RGB32)
    {
        m_picture.fill(Qt::black);
        QPainter painter(&m_picture);
        painter.setPen(Qt::white);
        for (int column = 0; column < captions.size(); ++column)
            painter.drawText(QRect(kLabelWidth + column * cell.width(), 0, cell.width(), 24), Qt::AlignCenter,
                             captions[column]);
    }

    void Put(int row, int column, const QImage& frame, const QString& label = {})
    {
        QPainter painter(&m_picture);
        const QPoint corner(kLabelWidth + column * m_cell.width(), 24 + row * m_cell.height());
        painter.drawImage(QRect(corner, m_cell), frame);
        painter.setPen(QColor(255, 255, 255, 60));
        painter.drawRect(QRect(corner, m_cell).adjusted(0, 0, -1, -1));
        if (!label.isEmpty()) {
            painter.setPen(Qt::white);
            painter.drawText(QRect(8, corner.y(), kLabelWidth - 16, m_cell.height()),
                             Qt::AlignVCenter | Qt::TextWordWrap, label);
        }
    }

    bool Save(const QString& path) const { return m_picture.save(path); }

private:
    QSize m_cell;
    QStringList m_captions;
    QImage m_picture;
};

U7TextClip& AddWords(Stage& stage, const QString& words)
{
    auto& text = dynamic_cast<U7TextClip&>(*stage.Add({ResourceType::Text, {}, "text"}));
    text.SetFontSize(64);
    text.Style().SetFontColor(qRgb(255, 255, 255));
    text.Style().EnableOutLine(true);
    text.Style().SetOutLineColor(2, qRgb(230, 60, 120));
    text.Style().SetOutLineWidth(2, 4);
    text.Style().EnableShadow(true);
    text.Style().SetShadowColor(Qt::black);
    text.Style().SetShadowAlpha(60);
    text.Style().SetShadowDis(6);
    text.Style().SetShadowRotation(315);
    text.SetText(words);
    return text;
}

/// Puts the animation alone on the text, and gives the clip's time at a share of its run.
std::function<std::int64_t(double)> Play(U7TextClip& text, const TextAnimPluginDesc& plugin)
{
    text.SetTextEnterAnimId("none");
    text.SetTextExitAnimId("none");
    text.SetTextLoopAnimId("none");
    if (plugin.slot == TextAnimSlot::Enter) {
        text.SetTextEnterAnimId(plugin.name);
        text.SetTextEnterAnimDuration(1);
        return [](double share) { return std::llround(share * 1000); };
    }
    if (plugin.slot == TextAnimSlot::Exit) {
        text.SetTextExitAnimId(plugin.name);
        text.SetTextExitAnimDuration(1);
        return [](double share) { return kClipMs - 1000 + std::llround(share * 1000); };
    }
    text.SetTextLoopAnimId(plugin.name);
    const double cycleMs = plugin.cycle * 1000.0;
    return [cycleMs](double share) { return std::llround(share * cycleMs); };
}

QStringList TextAnimationNames()
{
    QStringList names;
    for (const TextAnimSlot slot : {TextAnimSlot::Enter, TextAnimSlot::Exit, TextAnimSlot::Loop})
        names << U7TextAnimPluginManager::GetInstance()->GetPluginList(slot);
    return names;
}

/// The frames of each text animation's card: plain white letters, as the cards of the other kinds show their media.
bool DrawPreviews(const QString& scratch, const QString& output)
{
    U7TextAnimPluginManager* registry = U7TextAnimPluginManager::GetInstance();
    Stage stage(kPreviewCanvas, scratch, kCardBackdrop);
    U7TextClip& text = dynamic_cast<U7TextClip&>(*stage.Add({ResourceType::Text, {}, "text"}));
    text.SetFontSize(195);
    text.Style().SetBold(true);
    text.Style().SetFontColor(qRgb(255, 255, 255));
    text.SetText("ABC");
    bool written = true;
    for (const QString& name : TextAnimationNames()) {
        const auto plugin = registry->GetPlugin(name);
        const auto timeOf = Play(text, *plugin);
        const QString folder = QString("%1/previews/%2").arg(output, QFileInfo(plugin->folder).fileName() + '/' + name);
        QDir().mkpath(folder);
        for (int step = 0; step <= kPreviewSteps; ++step) {
            const QImage frame = stage.Render(timeOf(static_cast<double>(step) / kPreviewSteps));
            written = frame.save(QString("%1/%2.png").arg(folder).arg(step)) && written;
        }
    }
    return written;
}

/// Every text animation of every slot, at five moments of its run.
bool DrawAnimations(const QString& scratch, const QString& output)
{
    const std::vector<double> moments = {0.1, 0.3, 0.5, 0.7, 0.95};
    QStringList captions;
    for (const double moment : moments)
        captions << QString("%1 %").arg(moment * 100);
    U7TextAnimPluginManager* registry = U7TextAnimPluginManager::GetInstance();
    const QStringList names = TextAnimationNames();
    Sheet sheet(captions, static_cast<int>(names.size()));
    Stage stage(kCell, scratch);
    U7TextClip& text = AddWords(stage, "Veldra 字幕\n第二行 Text");
    for (int row = 0; row < names.size(); ++row) {
        const auto timeOf = Play(text, *registry->GetPlugin(names[row]));
        for (int column = 0; column < std::ssize(moments); ++column)
            sheet.Put(row, column, stage.Render(timeOf(moments[column])),
                      column == 0 ? registry->GetDisplayName(names[row], true) : QString());
    }
    return sheet.Save(output + "/text_animations.png");
}

QStringList TemplateFolders(const QString& content)
{
    const QDir folder(content + "/TextTemplatePlugin");
    QStringList paths;
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

/// Where the frame differs from the empty one by more than `least` (the sum over the three channels).
QRect InkBox(const QImage& frame, const QImage& empty, int least = 24)
{
    QRect box;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb a = frame.pixel(x, y);
            const QRgb b = empty.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > least)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

/// A box of that shape around the ink, with some room, and at least `least` large.
QRect Framing(const QRect& ink, QSize canvas, QSize shape, QSize least = {})
{
    const double aspect = static_cast<double>(shape.width()) / shape.height();
    double width = std::max(ink.width() * 1.16, static_cast<double>(least.width()));
    double height = std::max(ink.height() * 1.16, static_cast<double>(least.height()));
    if (width / height < aspect)
        width = height * aspect;
    else
        height = width / aspect;
    width = std::min(width, static_cast<double>(canvas.width()));
    height = std::min(height, static_cast<double>(canvas.height()));
    const QPointF centre = ink.isValid() ? QRectF(ink).center() : QRectF(QPoint(), canvas).center();
    QRectF box(centre.x() - width / 2, centre.y() - height / 2, width, height);
    box.moveLeft(std::clamp(box.left(), 0.0, canvas.width() - width));
    box.moveTop(std::clamp(box.top(), 0.0, canvas.height() - height));
    return box.toAlignedRect() & QRect(QPoint(), canvas);
}

/// The frames of one row, cut to one box around all that they show.
std::vector<QImage> Framed(const std::vector<QImage>& frames, const QImage& empty)
{
    QRect ink;
    for (const QImage& frame : frames)
        ink |= InkBox(frame, empty);
    const QRect box = Framing(ink, empty.size(), kCell, kCell);
    std::vector<QImage> framed;
    for (const QImage& frame : frames)
        framed.push_back(frame.copy(box));
    return framed;
}

/// The style's card: its two words alone, with the transparency that they leave. Drawn over black and over white,
/// the difference between the two is what the style lets through.
QImage LetterThumbnail(const QString& scratch, const QString& name, const QImage& emptyBlack, const QImage& emptyWhite)
{
    const auto drawnOver = [&](const QColor& color) {
        Stage stage(kFullCanvas, scratch, color);
        U7TrackClip* letter = stage.Add({ResourceType::Decoratedletter, name, name});
        stage.Render(0);
        const bool bubble =
            U7DecoratedLetterPluginManager::GetInstance()->GetPluginList(DecoratedLetterType::Bubble).contains(name);
        letter->SetParameters({{"text", bubble ? "气泡" : "花字"}});
        return stage.Render(0);
    };
    const QImage overBlack = drawnOver(Qt::black);
    const QImage overWhite = drawnOver(Qt::white);
    // Faint rays and glows may reach past the card, so that the words keep a size that can be read.
    constexpr int kClearlyInked = 150;
    const QRect box =
        Framing(InkBox(overBlack, emptyBlack, kClearlyInked) | InkBox(overWhite, emptyWhite, kClearlyInked),
                overBlack.size(), kLetterThumbnail);
    // What is cut off there fades out instead of ending in an edge.
    const double fade = box.width() / 14.0;
    QImage matted(box.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const QRgb black = overBlack.pixel(box.x() + x, box.y() + y);
            const QRgb white = overWhite.pixel(box.x() + x, box.y() + y);
            const double edge = std::min({x + 0.5, box.width() - x - 0.5, y + 0.5, box.height() - y - 0.5}) / fade;
            const double share = std::min(edge, 1.0);
            const auto faded = [share](int value) { return static_cast<int>(std::lround(value * share)); };
            const int alpha = faded(std::clamp(255 - (qGreen(white) - qGreen(black)), 0, 255));
            const auto premultiplied = [&](int channel) { return std::min(faded(channel), alpha); };
            matted.setPixel(
                x, y,
                qRgba(premultiplied(qRed(black)), premultiplied(qGreen(black)), premultiplied(qBlue(black)), alpha));
        }
    }
    // The box may be a pixel off the square at the canvas's edge.
    const QImage scaled = matted.scaled(kLetterThumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage thumbnail(kLetterThumbnail, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::transparent);
    QPainter(&thumbnail)
        .drawImage((kLetterThumbnail.width() - scaled.width()) / 2, (kLetterThumbnail.height() - scaled.height()) / 2,
                   scaled);
    return thumbnail.convertToFormat(QImage::Format_ARGB32);
}

/// Each decorated-letter style on its own, and on two lines.
bool DrawLetterStyles(const QString& scratch, const QString& content, const QString& output, bool thumbnails)
{
    const U7DecoratedLetterPluginManager* letters = U7DecoratedLetterPluginManager::GetInstance();
    const QStringList names = letters->PluginRegistry::GetPluginList();
    Sheet sheet({"Veldra 花字", "两行\nTwo lines"}, static_cast<int>(names.size()));
    const QImage empty = Stage(kFullCanvas, scratch).Render(0);
    for (int row = 0; row < names.size(); ++row) {
        Stage stage(kFullCanvas, scratch);
        U7TrackClip* letter = stage.Add({ResourceType::Decoratedletter, names[row], names[row]});
        stage.Render(0);
        std::vector<QImage> frames;
        for (const QString& words : {"Veldra 花字", "两行\nTwo lines"}) {
            letter->SetParameters({{"text", words.toStdString()}});
            frames.push_back(stage.Render(0));
        }
        frames = Framed(frames, empty);
        for (int column = 0; column < std::ssize(frames); ++column)
            sheet.Put(row, column, frames[column], column == 0 ? names[row] : QString());
    }
    bool written = sheet.Save(output + "/letter_styles.png");
    if (!thumbnails)
        return written;
    const QImage emptyBlack = Stage(kFullCanvas, scratch, Qt::black).Render(0);
    const QImage emptyWhite = Stage(kFullCanvas, scratch, Qt::white).Render(0);
    for (const QString& name : names) {
        const QString path = QString("%1/decorated_letter_plugins/%2.png").arg(content, name);
        written = LetterThumbnail(scratch, name, emptyBlack, emptyWhite).save(path) && written;
    }
    return written;
}

/// Each template at five moments of its clip; with `thumbnails`, its thumbnail from the moment after it has entered.
bool DrawTemplates(const QString& scratch, const QString& content, const QString& output, bool thumbnails)
{
    const std::vector<std::int64_t> times = {200, 500, 1000, 2500, kClipMs - 300};
    QStringList captions;
    for (const std::int64_t time : times)
        captions << QString("%1 ms").arg(time);
    const QStringList folders = TemplateFolders(content);
    Sheet sheet(captions, static_cast<int>(folders.size()));
    const QImage empty = Stage(kFullCanvas, scratch).Render(0);
    bool written = true;
    for (int row = 0; row < folders.size(); ++row) {
        Stage stage(kFullCanvas, scratch);
        stage.Add({ResourceType::TextTemplate, folders[row], QFileInfo(folders[row]).fileName()});
        std::vector<QImage> frames;
        for (const std::int64_t time : times)
            frames.push_back(stage.Render(time));
        frames = Framed(frames, empty);
        for (int column = 0; column < std::ssize(frames); ++column)
            sheet.Put(row, column, frames[column], column == 0 ? QFileInfo(folders[row]).fileName() : QString());
        if (!thumbnails)
            continue;
        const QImage rest = stage.Render(2500);
        const QRect box = Framing(InkBox(rest, empty), kFullCanvas, kThumbnail);
        const QImage thumbnail = rest.copy(box)
                                     .scaled(kThumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB32);
        written = thumbnail.save(folders[row] + "/thumb.png") && written;
    }
    return sheet.Save(output + "/templates.png") && written;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("Usage: content_frames CONTENT_FOLDER OUTPUT_FOLDER [--thumbnails] [--previews]\n", stderr);
        return 2;
    }
    const QString content = QDir(arguments[1]).absolutePath();
    const QString output = QDir(arguments[2]).absolutePath();
    QDir().mkpath(output);
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;

    U7FontDatabase::GetInstance()->AddSystemFont();
    U7TextAnimPluginManager::OpenInstance(content);
    U7DecoratedLetterPluginManager::OpenInstance(content);
    const bool drawn = DrawAnimations(scratch.path(), output) &&
                       DrawLetterStyles(scratch.path(), content, output, arguments.contains("--thumbnails")) &&
                       DrawTemplates(scratch.path(), content, output, arguments.contains("--thumbnails")) &&
                       (!arguments.contains("--previews") || DrawPreviews(scratch.path(), output));
    if (!drawn)
        std::fputs("content_frames: a picture could not be written\n", stderr);
    return drawn ? 0 : 1;
}
