/*
 * Builds a page of face and body sliders from one table, and keeps it in step with two switches
 * and a store of models. Each entry of kRows becomes a row in a face panel or in the body group,
 * and ResetRows walks the same table. UpdateEnabledState reads the switches' boxes to enable what
 * depends on them. Binding clips or turning a switch on calls EnsureModels, whose answer comes
 * back through the store's signals. Captions carry their source text, from which retranslateUi
 * sets them again.
 */
#include "properties/video/VideoBeautyRetouchPropertySub.h"

#include "aimodels/U7BeautyRetouchParams.h"
#include "aimodels/U7ModelStore.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/U7Cutter.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "shell/U7Controller.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

using enum BeautyParam;

/// The face's categories, then the body's group.
constexpr const char* kCategoryTexts[] = {QT_TR_NOOP("皮肤"), QT_TR_NOOP("脸型"), QT_TR_NOOP("眼睛"),
                                          QT_TR_NOOP("鼻子"), QT_TR_NOOP("嘴巴"), QT_TR_NOOP("眉毛")};
// One past the face categories: groups 0 to 5 index both kCategoryTexts and m_panels, so this
// value must be tested for before a group is used as an index.
constexpr int kBodyGroup = 6;

// The text is the untranslated source string; it goes through Tr when the row is made and again in
// retranslateUi.
struct SliderRow {
    int group;
    BeautyParam param;
    const char* text;
};

/// In the page's order, which puts whiter teeth with the mouth.
constexpr SliderRow kRows[] = {
    {0, Smooth, QT_TR_NOOP("磨皮")},
    {0, Whiten, QT_TR_NOOP("美白")},
    {0, Sharpen, QT_TR_NOOP("清晰")},
    {0, Nasolabial, QT_TR_NOOP("法令纹")},
    {0, Pouch, QT_TR_NOOP("眼袋")},
    {1, SlimFace, QT_TR_NOOP("瘦脸")},
    {1, FaceWidth, QT_TR_NOOP("窄脸")},
    {1, Chin, QT_TR_NOOP("下巴")},
    {1, Forehead, QT_TR_NOOP("额头")},
    {2, EyeSize, QT_TR_NOOP("大眼")},
    {2, EyeBright, QT_TR_NOOP("亮眼")},
    {2, EyeDistance, QT_TR_NOOP("眼距")},
    {2, EyeOpenCorner, QT_TR_NOOP("开眼角")},
    {2, EyeHeight, QT_TR_NOOP("眼高低")},
    {2, EyeTilt, QT_TR_NOOP("眼倾斜")},
    {3, NoseSlim, QT_TR_NOOP("瘦鼻")},
    {3, NoseBridge, QT_TR_NOOP("鼻梁")},
    {3, NoseRoot, QT_TR_NOOP("山根")},
    {3, NoseWidth, QT_TR_NOOP("鼻宽窄")},
    {3, NoseHeight, QT_TR_NOOP("鼻高低")},
    {4, MouthSmile, QT_TR_NOOP("微笑")},
    {4, Teeth, QT_TR_NOOP("白牙")},
    {4, MouthSize, QT_TR_NOOP("嘴大小")},
    {4, LipThickness, QT_TR_NOOP("唇厚度")},
    {4, MouthHeight, QT_TR_NOOP("嘴高低")},
    {5, BrowTilt, QT_TR_NOOP("眉倾斜")},
    {5, BrowDistance, QT_TR_NOOP("眉间距")},
    {5, BrowHeight, QT_TR_NOOP("眉高低")},
    {5, BrowLength, QT_TR_NOOP("眉长度")},
    {5, BrowWidth, QT_TR_NOOP("眉宽度")},
    {5, BrowPeak, QT_TR_NOOP("眉峰")},
    {kBodyGroup, BodySlim, QT_TR_NOOP("瘦身")},
    {kBodyGroup, LongLeg, QT_TR_NOOP("长腿")},
    {kBodyGroup, SmallHead, QT_TR_NOOP("小头")},
};
// Stops the build when a parameter is added without a row. It compares the counts alone, so each
// parameter still has to be listed exactly once.
static_assert(std::size(kRows) == kBeautyParams.size());

constexpr char kPreparingText[] = QT_TR_NOOP("正在准备美颜模型…");
constexpr char kNotReadyText[] = QT_TR_NOOP("模型未就绪，将使用 3rdParty/models 中的本地文件。");
constexpr char kReadyText[] = QT_TR_NOOP("模型已就绪");

// Property ids follow the order of the enum: a parameter whose enum value is 3 has the id kFirstId
// + 3. Reordering BeautyParam would therefore make the rows address other properties.
int IdOf(BeautyParam param)
{
    return U7BeautyRetouchParams::kFirstId + static_cast<int>(param);
}

int DefaultOf(BeautyParam param)
{
    // Indexed by the enum value, so kBeautyParams must keep the order of BeautyParam.
    return kBeautyParams[static_cast<std::size_t>(param)].neutral;
}

/// The row's value at the play head; a clip without beauty settings holds the default.
ClipValue BeautyValue(BeautyParam param)
{
    // Captured by value below, since the returned readers outlive this call. Only reading is
    // guarded by the test for the property; writing is taken over from the animated value
    // unchanged.
    const ClipValue stored = ClipValue::Animated(IdOf(param), 0);
    return {[param, stored](U7TrackClip& clip) {
                return clip.GetAnimProperty(IdOf(param)) ? stored.read(clip) : DefaultOf(param);
            },
            stored.write};
}

// Language 0 and a missing controller both give 60, any other language 120. The slider rows share
// this one width, so their controls begin at the same place.
int CaptionWidth()
{
    const U7Controller* controller = U7Controller::GetU7Controller();
    return controller && controller->GetUiLanguage() ? 120 : 60;
}

QWidget* MakeColumn(QWidget* parent, int spacing)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return column;
}

} // namespace

VideoBeautyRetouchPropertySub::VideoBeautyRetouchPropertySub(QWidget* parent)
    : ClipPage(PropertyPageId::Video_Beauty, parent)
{
    setObjectName("VideoBeautyRetouchPropertySub");
    m_faceSwitch =
        AddSwitchRow("beautySwitch", QT_TR_NOOP("美颜"), U7BeautyRetouchParams::kFaceSwitchKey, m_faceReset, false);

    m_categoryBar = Add(new QWidget);
    m_categoryBar->setObjectName("beautyCategories");
    auto* bar = new QHBoxLayout(m_categoryBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(4);
    m_categories = new QButtonGroup(this);
    m_categories->setExclusive(true);
    for (int i = 0; i < kCategoryCount; ++i) {
        auto* button = new U7FixedPushButton(m_categoryBar);
        button->setObjectName(QString("beautyCategory%1").arg(i));
        button->setCheckable(true);
        button->setFixedHeight(22);
        button->setCursor(Qt::PointingHandCursor);
        Theme::SetStyle(button, R"(
            QPushButton { background: @field; color: @dimText; border: none; border-radius: 4px; padding: 0 8px; }
            QPushButton:checked { background: @chosenTab; color: @text; }
            QPushButton:disabled { color: @disabled; }
            QPushButton:checked:disabled { background: @line; color: @dimText; })");
        // The button's id in the group is its category index; idClicked passes it on, and
        // button(i) finds the button by it.
        m_categories->addButton(button, i);
        bar->addWidget(button);
    }
    bar->addStretch();
    // idClicked comes from a click and not from setChecked, so ShowFaceCategory can set the
    // buttons without being called again.
    connect(m_categories, &QButtonGroup::idClicked, this, &VideoBeautyRetouchPropertySub::ShowFaceCategory);

    m_status = Add(new QLabel);
    m_status->setObjectName("beautyStatus");
    m_status->setWordWrap(true);
    Theme::SetStyle(m_status, "QLabel { color: @text; font-size: 12px; }");
    m_status->hide();
    m_progress = Add(new QProgressBar);
    m_progress->setObjectName("beautyProgress");
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    Theme::SetStyle(m_progress, R"(
        QProgressBar { background: @panel; border: none; border-radius: 3px; }
        QProgressBar::chunk { background: @info; border-radius: 3px; })");
    m_progress->hide();

    // The six panels stand one after another in the page; ShowFaceCategory leaves one visible, so
    // they seem to share one place.
    for (int i = 0; i < kCategoryCount; ++i) {
        m_panels[static_cast<std::size_t>(i)] = Add(MakeColumn(nullptr, 8));
        m_panels[static_cast<std::size_t>(i)]->setObjectName(QString("beautyPanel%1").arg(i));
    }
    m_bodySwitch =
        AddSwitchRow("bodySwitch", QT_TR_NOOP("美体"), U7BeautyRetouchParams::kBodySwitchKey, m_bodyReset, true);
    auto* group = Add(new QGroupBox);
    group->setObjectName("bodyGroup");
    group->setFlat(true);
    Theme::SetStyle(group, R"(
        QGroupBox { color: @text; font-size: 12px; border: 1px solid @outline; border-radius: 6px; margin-top: 12px;
                    padding: 8px; }
        QGroupBox::title { subcontrol-origin: margin; left: 8px; })");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(6, 12, 6, 6);
    groupLayout->setSpacing(8);
    m_bodyGroup = group;

    // Has to come after the panels and the body group are made, because each row is moved into one
    // of them.
    for (std::size_t row = 0; row < std::size(kRows); ++row)
        AddBeautyRow(
            kRows[row].group == kBodyGroup ? m_bodyGroup : m_panels[static_cast<std::size_t>(kRows[row].group)], row);

    U7BeautyRetouchModelStore& store = U7BeautyRetouchModelStore::Instance();
    // The connections last as long as the page and do not depend on its own request, so a download
    // started elsewhere shows here too.
    connect(&store, &U7ModelStore::progressChanged, this, &VideoBeautyRetouchPropertySub::OnModelsProgress);
    connect(&store, &U7ModelStore::ready, this, &VideoBeautyRetouchPropertySub::OnModelsReady);
    OnRefresh([this] { UpdateEnabledState(); });
    // Needs the rows and buttons in place: it finds the rows among the children, and it gives the
    // category buttons their first texts.
    retranslateUi();
    ShowFaceCategory(0);
    UpdateEnabledState();
}

// The reset button is handed back through the reference, so that UpdateEnabledState can disable it
// with its switch; body decides which half of the table it resets.
QCheckBox* VideoBeautyRetouchPropertySub::AddSwitchRow(const QString& name, const char* caption, const char* key,
                                                       QWidget*& reset, bool body)
{
    QCheckBox* box = AddSwitch(name, Tr(caption), ClipValue::Parameter(key, 0));
    // Relies on AddSwitch placing the box directly in a CaptionRow.
    auto* row = static_cast<CaptionRow*>(box->parentWidget());
    row->setProperty("sourceText", caption);
    U7FixedPushButton* button = MakeIconButton(Theme::Icon("Reset.png"), {14, 14}, row);
    button->setObjectName(body ? "bodyResetBtn" : "resetBtn");
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    row->Row()->addWidget(button);
    connect(button, &QPushButton::pressed, this, [this, body] { ResetRows(body); });
    // The page's switch writes the clips itself; then the controls follow, and turning on fetches the models.
    connect(box, &QCheckBox::clicked, this, [this](bool on) { OnSwitched(on); });
    reset = button;
    return box;
}

void VideoBeautyRetouchPropertySub::AddBeautyRow(QWidget* panel, std::size_t index)
{
    const SliderRow& spec = kRows[index];
    const int id = IdOf(spec.param);
    const ParamSpec& declared = kBeautySpecs[static_cast<std::size_t>(spec.param)];
    // A copy, so that mixedAt can be set to this parameter's neutral value without touching the
    // declared range.
    NumberRange range = declared.range;
    range.mixedAt = DefaultOf(spec.param);
    PropertyRow* row = AddRow(declared.key, Tr(spec.text), range, BeautyValue(spec.param), Keys(id));
    // Marks a slider row, whose caption retranslateUi gives a fixed width; the switch rows lack
    // the mark and keep their own.
    row->setProperty("rowWidget", true);
    row->setProperty("sourceText", spec.text);
    // Moves the row into the panel's layout, which makes the panel its parent: hiding or disabling
    // the panel then covers the row as well.
    panel->layout()->addWidget(row);
}

void VideoBeautyRetouchPropertySub::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    // The base class goes first, so that the switches already stand for the new selection when
    // their state is read. An empty selection asks for no models.
    ClipPage::BindTrackClips(clips);
    UpdateEnabledState();
    if (!clips.empty())
        EnsureModels();
}

// Serves both switches. A refresh that sets a box emits no clicked signal, so loading a clip does
// not lead here. Turning a switch off leaves a running download alone.
void VideoBeautyRetouchPropertySub::OnSwitched(bool on)
{
    UpdateEnabledState();
    if (on)
        EnsureModels();
}

void VideoBeautyRetouchPropertySub::ShowFaceCategory(int category)
{
    // An index out of range is moved to the nearest category: with six of them, 9 becomes 5 and -1
    // becomes 0.
    m_category = std::clamp(category, 0, kCategoryCount - 1);
    for (int i = 0; i < kCategoryCount; ++i) {
        m_panels[static_cast<std::size_t>(i)]->setVisible(i == m_category);
        QAbstractButton* button = m_categories->button(i);
        const QSignalBlocker quiet(button);
        // An exclusive group refuses to uncheck its current button; that one goes off when the new
        // one is checked, so the order of the loop does not matter.
        button->setChecked(i == m_category);
    }
    Refresh();
}

void VideoBeautyRetouchPropertySub::UpdateEnabledState()
{
    // A partially checked box counts as off, so the sliders are enabled only when the switch is
    // fully on.
    const bool face = m_faceSwitch->checkState() == Qt::Checked;
    const bool body = m_bodySwitch->checkState() == Qt::Checked;
    m_categoryBar->setEnabled(face);
    m_faceReset->setEnabled(face);
    for (QWidget* panel : m_panels)
        panel->setEnabled(face);
    m_bodyGroup->setEnabled(body);
    m_bodyReset->setEnabled(body);
}

void VideoBeautyRetouchPropertySub::ResetRows(bool body)
{
    std::vector<int> ids;
    std::vector<std::string> defaults;
    for (const SliderRow& row : kRows) {
        // Keeps one half of the table: with body true the three body rows, with body false the 31
        // face rows. The switches are not in the table, so a reset leaves them as they are.
        if ((row.group == kBodyGroup) != body)
            continue;
        // The two lists grow together, so that the default at an index belongs to the id at the
        // same index.
        ids.push_back(IdOf(row.param));
        defaults.push_back(std::to_string(DefaultOf(row.param)));
    }
    if (Clips().empty())
        return;
    // The defaults do not depend on the clip, so each one gets the same list.
    PropertyBatchApply::ApplyReset(Clips(), ids, [&](U7TrackClip&) { return defaults; });
    Refresh();
}

void VideoBeautyRetouchPropertySub::EnsureModels()
{
    U7BeautyRetouchModelStore& store = U7BeautyRetouchModelStore::Instance();
    // Only a known yes ends here; an answer not yet known goes on to the request, just like a no.
    if (store.ReadyIfKnown() == true) {
        m_status->hide();
        m_progress->hide();
        return;
    }
    // Until the store answers: the files are looked at on its worker, and downloaded where they are missing.
    m_downloadShown = false;
    m_status->setText(Tr(kPreparingText));
    m_status->show();
    m_progress->show();
    // Comes last, so that the texts and the flag are in place should the store answer at once;
    // otherwise the preparing text would cover its answer.
    store.EnsureReady();
}

void VideoBeautyRetouchPropertySub::OnModelsProgress(int percent, const QString& text)
{
    // Noted for OnModelsReady, which announces success only if progress was shown since the last
    // request.
    m_downloadShown = true;
    m_progress->setValue(percent);
    m_progress->show();
    m_status->setText(text);
    m_status->show();
}

void VideoBeautyRetouchPropertySub::OnModelsReady(bool ok, const QString& message)
{
    if (!ok) {
        // The download is over: a bar stopped part of the way would read as one still running.
        m_progress->hide();
        m_status->setText(message.isEmpty() ? Tr(kNotReadyText) : message);
        m_status->show();
        return;
    }
    m_progress->setValue(100);
    m_progress->hide();
    // The user who waited for the download is told that it is over, until the page is bound again; models that were
    // there all along say nothing, as when they were known at once.
    m_status->setText(Tr(kReadyText));
    m_status->setVisible(m_downloadShown);
    // Frames retouched without the models are drawn again with them.
    U7Cutter& cutter = U7Cutter::Instance();
    // Asks for the current time again, which redraws the frame without moving the play head.
    cutter.Preview(cutter.GetCurTime());
}

void VideoBeautyRetouchPropertySub::retranslateUi()
{
    for (CaptionRow* row : findChildren<CaptionRow*>()) {
        const QVariant source = row->property("sourceText");
        // Rows without a source text were not made by AddSwitchRow or AddBeautyRow and keep their
        // caption.
        if (!source.isValid())
            continue;
        // The property holds the text as a QString, and toByteArray turns it back into UTF-8 for
        // the lookup. The temporary array lives to the end of the statement, so the pointer is
        // valid throughout the call.
        row->Caption()->setText(Tr(source.toByteArray().constData()));
        if (row->property("rowWidget").toBool())
            row->Caption()->setFixedWidth(CaptionWidth());
    }
    for (int i = 0; i < kCategoryCount; ++i)
        m_categories->button(i)->setText(Tr(kCategoryTexts[i]));
    // The cast relies on the constructor having stored a QGroupBox in m_bodyGroup.
    static_cast<QGroupBox*>(m_bodyGroup)->setTitle(Tr("美体"));
    for (QWidget* reset : {m_faceReset, m_bodyReset})
        reset->setToolTip(Tr("重置"));
}
