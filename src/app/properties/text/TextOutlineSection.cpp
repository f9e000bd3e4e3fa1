/*
 * Adds the outline section to the text page and narrows its rows to one layer at a time. When the
 * section is built, AddLayerChoice looks up the two rows of each layer and puts a combo box above
 * them; from then on ShowLayer keeps the box, the visible rows and m_layer in step. OnBound folds
 * a built section and goes back to the inner layer.
 */
#include "properties/text/TextOutlineSection.h"

#include "properties/parts/FoldableSection.h"
#include "properties/text/TextPropertySub.h"
#include "shell/controls/DarkComboBox.h"
#include "text/TextParams.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using namespace TextParam;

constexpr const char* kLayerNames[] = {QT_TR_NOOP("外层"), QT_TR_NOOP("中层"), QT_TR_NOOP("内层")};

// AddLayerChoice finds the rows by these names, the digit being the layer; the last row has no
// digit and is left alone when the layer changes.
constexpr SectionRow kOutlineRows[] = {
    {"outlineColour0", &kOutlineLayers[0].colour},
    {"outlineWidth0", &kOutlineLayers[0].width},
    {"outlineColour1", &kOutlineLayers[1].colour},
    {"outlineWidth1", &kOutlineLayers[1].width},
    {"outlineColour2", &kOutlineLayers[2].colour},
    {"outlineWidth2", &kOutlineLayers[2].width},
    {"checkBox_outline_outside_extrude", &kOutlineOutsideExtrude},
};

constexpr SectionSpec kOutline{"outline", QT_TR_NOOP("描边"), kEnableOutlineKey, {}, kOutlineRows};

} // namespace

TextOutlineSection::TextOutlineSection(TextPropertySub& page) : QObject(&page), m_page(page)
{
    m_section = m_page.AddSection(kOutline);
    connect(m_section, &FoldableSection::built, this, &TextOutlineSection::AddLayerChoice);
}

void TextOutlineSection::AddLayerChoice()
{
    for (int layer = 0; layer < kLayers; ++layer) {
        const NamedRows& rows = m_section->Rows();
        m_rows[layer] = {rows.Row(QString("outlineColour%1").arg(layer)),
                         rows.Row(QString("outlineWidth%1").arg(layer))};
    }
    auto* row = new CaptionRow(tr("图层"));
    m_choice = new DarkComboBox(row);
    m_choice->setObjectName("comboBox_outline_index");
    m_choice->setFixedSize(100, 24);
    for (const char* name : kLayerNames)
        m_choice->addItem(tr(name));
    row->Row()->addStretch();
    row->Row()->addWidget(m_choice);
    m_section->Body()->insertWidget(0, row);
    connect(m_choice, &QComboBox::currentIndexChanged, this, &TextOutlineSection::ShowLayer);
    // Hides the new rows of the other layers; m_layer may have been set before the section was
    // built.
    ShowLayer(m_layer);
}

void TextOutlineSection::ShowLayer(int layer)
{
    // A combo box without a selection reports -1.
    if (layer < 0 || layer >= kLayers)
        return;
    m_layer = layer;
    if (m_choice) {
        // Without the blocker, setCurrentIndex could call ShowLayer again through
        // currentIndexChanged.
        const QSignalBlocker quiet(m_choice);
        m_choice->setCurrentIndex(layer);
    }
    for (int each = 0; each < kLayers; ++each) {
        for (QWidget* row : m_rows[each]) {
            if (row)
                row->setVisible(each == layer);
        }
    }
}

void TextOutlineSection::OnBound()
{
    if (m_section->IsBuilt())
        m_section->SetOpen(false);
    ShowLayer(kInnerLayer);
}
