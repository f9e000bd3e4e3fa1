// Renders the rows of resources/pictures.tsv and lists the results in a Qt resource file. A step of the build.
// Usage: render_pictures TABLE ICON_FOLDER DRAWING_FOLDER OUTPUT_FOLDER

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Turns each table line that starts with ":/" into one picture file and an entry in pictures.qrc.
// main parses a line into a Row, picks the source folder, and hands both to Render, which
// recolours the SVG text before parsing it. The result is saved as SVG text or painted to an
// image. The first failing row ends the run before the listing is written.
struct Row {
    QString path;
    QString source;
    QSize size;
    QString color;
    QMap<QString, QString> options;
};

Row ParseRow(const QString& line)
{
    // Runs of tabs count as one separator, so a column left blank shifts the later ones left.
    const QStringList fields = line.split('\t', Qt::SkipEmptyParts);
    const QStringList sides = fields.value(2).split('x');
    // ":/a/b.png" becomes "a/b.png". "24x16" gives 24 by 16, and a lone "24" gives a square; text
    // that is no number gives 0, which Render rejects.
    Row row{
        fields.value(0).mid(2), fields.value(1), {sides.first().toInt(), sides.last().toInt()}, fields.value(3), {}};
    // "pad=2 filled" stores pad as "2" and filled as an empty string, so flags are tested with
    // contains().
    for (const QString& option : fields.mid(4).join(' ').split(' ', Qt::SkipEmptyParts))
        row.options[option.section('=', 0, 0)] = option.section('=', 1);
    return row;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Works by exact text match. The colour goes in last because "filled" adds further currentColor
// marks.
QByteArray Styled(QByteArray svg, const Row& row)
{
    if (row.options.contains("filled"))
        svg.replace("fill=\"none\"", "fill=\"currentColor\"");
    if (row.options.contains("stroke"))
        svg.replace("stroke-width=\"2\"", "stroke-width=\"" + row.options["stroke"].toUtf8() + '"');
    return svg.replace("currentColor", row.color.toUtf8());
}

QImage Draw(QSvgRenderer& drawing, const Row& row)
{
    QImage image(row.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF whole = image.rect();
    if (row.options.contains("plate")) {
        painter.setBrush(QColor(row.options["plate"]));
        const double radius = row.options.contains("corner") ? row.options["corner"].toDouble()
                                                             : std::min(whole.width(), whole.height()) / 5;
        painter.drawRoundedRect(whole, radius, radius);
    }
    if (row.options.contains("disc")) {
        painter.setBrush(QColor(row.options["disc"]));
        painter.drawEllipse(whole);
    }
    const double pad = row.options.value("pad").toDouble();
    // Fits the view box inside the padding: 24x24 in a 64x32 image with pad 4 has 56x24 of room,
    // so it stays 24x24, centred at (32, 16).
    QRectF place({}, drawing.viewBoxF().size().scaled(whole.size() - 2 * QSizeF(pad, pad), Qt::KeepAspectRatio));
    place.moveCenter(whole.center());
    drawing.render(&painter, place);
    painter.end();
    return image;
}

bool Render(const Row& row, const QString& sourceFile, const QString& target)
{
    const QByteArray svg = Styled(Read(sourceFile), row);
    QSvgRenderer drawing(svg);
    if (!drawing.isValid() || row.size.isEmpty() || !QDir().mkpath(QFileInfo(target).path()))
        return false;
    // An SVG target keeps only the text changes; size, plate, disc and pad do not affect it.
    return target.endsWith(".svg") ? Write(target, svg) : Draw(drawing, row).save(target);
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the application object, which loads the platform plugin; offscreen needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    const QDir icons(arguments[2]), drawings(arguments[3]), output(arguments[4]);

    QSet<QString> rendered;
    QString listing = "<RCC><qresource>\n";
    for (const QString& line : QString::fromUtf8(Read(arguments[1])).split('\n')) {
        const Row row = ParseRow(line);
        // Skips blank and other lines; for a repeated path the first row wins.
        if (!line.startsWith(":/") || rendered.contains(row.path))
            continue;
        const QString source =
            row.source.endsWith(".svg") ? drawings.filePath(row.source) : icons.filePath(row.source + ".svg");
        if (!Render(row, source, output.filePath(row.path))) {
            std::fprintf(stderr, "render_pictures: cannot render this row: %s\n", qUtf8Printable(line));
            return 1;
        }
        rendered.insert(row.path);
        listing += "<file>" + row.path.toHtmlEscaped() + "</file>\n";
    }
    return Write(output.filePath("pictures.qrc"), (listing + "</qresource></RCC>\n").toUtf8()) ? 0 : 1;
}
