/*
 * Builds the rows that choose a text's fill and keeps them in step with the bound clips. On a
 * refresh, ShowModeRows shows the rows of the common fill mode and ShowGradient loads the common
 * gradient into the bar. In the other direction, the bar's signals go through PreviewStops during
 * a drag and CommitStops at the end of an edit, and both write the stops as encoded text.
 * m_previewed tells the commit that a drag has already written to the clips.
 */
#include "properties/text/TextFillSection.h"

#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "properties/text/TextGradientBar.h"
#include "properties/text/TextPageKit.h"
#include "properties/text/TextPropertySub.h"
#include "shell/controls/U7FixedPushButton.h"
#include "text/TextParams.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>

namespace {

constexpr int kModeColour = static_cast<int>(TextFillMode::Color);
constexpr int kModeTexture = static_cast<int>(TextFillMode::Texture);
constexpr int kModeGradient = static_cast<int>(TextFillMode::Gradient);

// The encoded text is both the value of the parameter and the way to compare gradients, so two
// lists of stops count as equal when their texts do.
std::string StopsText(const std::vector<TextGradientStop>& stops)
{
    return TextGradientFill::EncodeStops(stops).toStdString();
}

} // namespace

TextFillSection::TextFillSection(TextPropertySub& page) : QObject(&page), m_page(page)
{
    TextPageKit::NarrowChoice(m_page.AddChoice("fillMode", TextParam::kFillMode), 88, 104);
    m_colourRow = m_page.AddColour("color_btn", TextParam::kFontColour)->parentWidget();
    AddGradient();
    AddTexture();
    // Registered last, because the refreshes use the rows and the bar made above without a null
    // check; ShowGradient also asks whether ShowModeRows hid the gradient row.
    m_page.OnRefresh([this] { ShowModeRows(); });
    m_page.OnRefresh([this] { ShowGradient(); }, true);
}

void TextFillSection::AddGradient()
{
    auto* row = m_page.Add(new CaptionRow(tr("渐变", TextParam::kGradientMeaning), m_page.Place()));
    m_gradientRow = row;
    row->Row()->setContentsMargins(16, 0, 0, 0);
    m_bar = new TextGradientBar(row);
    m_bar->setObjectName("gradientBar");
    row->Row()->addWidget(m_bar, 1);
    m_deleteStop = MakeIconButton(Theme::Icon("Remove.png"), {20, 20}, row);
    m_deleteStop->setObjectName("gradient_delete_btn");
    m_deleteStop->setToolTip(tr("删除色标"));
    m_deleteStop->setEnabled(false);
    row->Row()->addWidget(m_deleteStop);
    connect(m_deleteStop, &QPushButton::clicked, m_bar, &TextGradientBar::DeleteSelected);
    connect(m_bar, &TextGradientBar::selectionChanged, this,
            [this] { m_deleteStop->setEnabled(m_bar->CanDeleteSelected()); });
    // Forgets the last drag, so the first move is written even if it gives the same stops as
    // before, and a stale flag cannot make a later edit look previewed.
    connect(m_bar, &TextGradientBar::stopsDragBegan, this, [this] {
        m_lastPreview.clear();
        m_previewed = false;
    });
    connect(m_bar, &TextGradientBar::stopsPreview, this, [this](const auto& stops) { PreviewStops(StopsText(stops)); });
    connect(m_bar, &TextGradientBar::stopsEdited, this, [this](const auto& stops) { CommitStops(StopsText(stops)); });
    m_angleRow = m_page.AddRow("gradientAngle", TextParam::kGradientAngle);
}

void TextFillSection::AddTexture()
{
    // The rows of a picture sit under the list of the fill, as those of a gradient do.
    auto* row = m_page.Add(new CaptionRow(tr("贴图"), m_page.Place()));
    m_textureRow = row;
    row->Row()->setContentsMargins(16, 0, 0, 0);
    row->Row()->addStretch();
    m_texture = MakeIconButton(Theme::Icon("AddImage.png"), {20, 20}, row);
    m_texture->setObjectName("texture_btn");
    QPushButton* remove = MakeIconButton(Theme::Icon("Remove.png"), {20, 20}, row);
    remove->setObjectName("texture_delete_btn");
    row->Row()->addWidget(m_texture);
    row->Row()->addWidget(remove);
    connect(m_texture, &QPushButton::clicked, this, &TextFillSection::ChooseTexture);
    connect(remove, &QPushButton::clicked, this, [this] { m_page.ApplyParameter(TextParam::kFontTextureKey, ""); });
    QComboBox* align = m_page.AddChoice("comboBox_texture_align", TextParam::kFontTile);
    TextPageKit::NarrowChoice(align, 100, 100);
    m_textureAlignRow = align->parentWidget();
    // The cast is unchecked: it relies on AddChoice putting the box straight into a CaptionRow.
    static_cast<CaptionRow*>(m_textureAlignRow)->Row()->setContentsMargins(16, 0, 0, 0);
}

void TextFillSection::ChooseTexture()
{
    if (m_page.Clips().empty())
        return;
    const QString path = Prompts::OpenFile(m_page.window(), tr("选择图片"), QDir::homePath(), {});
    if (!path.isEmpty())
        m_page.ApplyParameter(TextParam::kFontTextureKey, path.toStdString());
}

void TextFillSection::ShowModeRows()
{
    // Without a common mode the optional is empty and equals none of the modes, so the five rows
    // below are all hidden.
    const std::optional<int> mode =
        m_page.Common<int>([](const U7TextClip& t) { return int(t.Style().GetFillMode()); });
    m_colourRow->setVisible(mode == kModeColour);
    m_textureRow->setVisible(mode == kModeTexture);
    m_textureAlignRow->setVisible(mode == kModeTexture);
    m_gradientRow->setVisible(mode == kModeGradient);
    m_angleRow->setVisible(mode == kModeGradient);
    const std::optional<QString> texture =
        m_page.Common<QString>([](const U7TextClip& t) { return t.Style().GetFontTexturePath(); });
    const U7TextClip* bound = m_page.BoundText();
    // One bound text can stand for the rest here, because the path is common to them.
    const QImage picture = texture && !texture->isEmpty() && bound ? bound->Style().GetFontTextureImage() : QImage();
    m_texture->setIcon(picture.isNull() ? QIcon(Theme::Icon("AddImage.png")) : QIcon(QPixmap::fromImage(picture)));
}

void TextFillSection::ShowGradient()
{
    // The bar is left alone while a stop is held, as each step of the drag comes back here.
    if (m_gradientRow->isHidden() || m_bar->IsPressed())
        return;
    const std::optional<std::string> stops =
        m_page.Common<std::string>([](const U7TextClip& t) { return StopsText(t.Style().GetLinearGradient().stops); });
    const QSignalBlocker quiet(m_bar);
    if (stops) {
        std::vector<TextGradientStop> decoded;
        TextGradientFill::DecodeStops(QString::fromStdString(*stops), decoded);
        m_bar->SetStops(decoded);
    } else {
        m_bar->SetMixed(true);
    }
    // SetStops and SetMixed can change the selection without emitting selectionChanged, so the
    // button is set by hand.
    m_deleteStop->setEnabled(m_bar->CanDeleteSelected());
}

void TextFillSection::PreviewStops(const std::string& text)
{
    if (text == m_lastPreview || m_page.Clips().empty())
        return;
    m_lastPreview = text;
    m_previewed = true;
    // Unlike the commit, this passes false, since a drag is to make one undo step and not one for
    // each move.
    m_page.ApplyParameters({{TextParam::kGradientStopsKey, text}}, false);
}

void TextFillSection::CommitStops(const std::string& text)
{
    m_lastPreview.clear();
    const bool previewed = std::exchange(m_previewed, false);
    // A drag returns each clip to its own stops; an edit without a drag needs a change to be a step.
    const bool changes = std::ranges::any_of(m_page.BoundTexts(), [&](const U7TextClip* clip) {
        return StopsText(clip->Style().GetLinearGradient().stops) != text;
    });
    // After a drag the clips already hold the previewed stops, so comparing is not enough. Say a
    // stop goes from 0.3 to 0.5: the last preview wrote 0.5, the release compares 0.5 with 0.5 and
    // `changes` is false, yet the drag must still be applied. Recolouring a stop with its own
    // colour sets neither flag and writes nothing.
    if (previewed || changes)
        m_page.ApplyParameters({{TextParam::kGradientStopsKey, text}});
}
