/*
 * Turns the path settings of the bound text clips into widgets and writes edits back as parameter
 * changes through the page. The constructor makes the switch first, then the rows it governs, and
 * registers refreshes that read the clips again. The progress curve has the longest route: the
 * editor's signals go to WriteCurve, unrecorded while points move and recorded at the end, and
 * ShowCurve brings the stored curve back. m_curveEdited links the two, so that a refresh in the
 * middle of a drag leaves the editor's points alone.
 */
#include "properties/text/TextPathSection.h"

#include "kit/Theme.h"
#include "properties/parts/PchipCurveEditor.h"
#include "properties/parts/Switch.h"
#include "properties/text/TextPropertySub.h"
#include "resources/dialogs/TextFeatureConflictDialog.h"
#include "shell/controls/U7FixedPushButton.h"
#include "text/TextParams.h"
#include "text/TextPath.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace {

using TextParam::kPathDuration;
using TextParam::kPathEnabledKey;

constexpr int kMsPerSecond = 1000;
constexpr int kMaxCurvePoints = 12;

std::string CurveText(const std::vector<QPointF>& points)
{
    return TextPathSpline::EncodePointsStd(points);
}

/// A stored duration in whole seconds, rounded, and back.
const ClipValue kDuration{
    [](U7TrackClip& clip) {
        // Adding half a second before the division rounds to the nearest: 1499 ms gives 1 and 1500
        // ms gives 2. A clip that is not text reads as 0.
        const U7TextClip* text = AsText(&clip);
        return text ? (text->GetPathDurationMs() + kMsPerSecond / 2) / kMsPerSecond : 0;
    },
    [](U7TrackClip&, double seconds) {
        // The fraction is cut off and negative input becomes 0, so 2.9 is stored as 2000.
        return ClipChange{
            .parameters = {{kPathDuration.key, std::to_string(std::max(0, int(seconds)) * kMsPerSecond)}}};
    }};

} // namespace

TextPathSection::TextPathSection(TextPropertySub& page) : QObject(&page), m_page(page)
{
    auto* row = m_page.Add(new CaptionRow(tr("路径文字"), m_page.Place()));
    auto* enable = new Switch(row);
    m_enable = enable;
    m_enable->setObjectName("pathTextCB");
    connect(m_enable, &QCheckBox::clicked, this, &TextPathSection::EnableClicked);
    AddSettings();
    AddCurve();
    m_page.OnRefresh([this, enable] {
        // Clips that disagree give no common value: the switch then gets nullopt and the settings
        // hide, as they do when the path is off.
        const std::optional<bool> on = m_page.Common<bool>([](const U7TextClip& t) { return t.IsPathTextEnabled(); });
        enable->ShowValue(on ? std::optional<double>(*on) : std::nullopt);
        for (QWidget* widget : m_settings)
            widget->setVisible(on.value_or(false));
    });
}

void TextPathSection::AddSettings()
{
    m_settings.push_back(m_page.AddRow("pathOffset", TextParam::kPathOffset));
    m_settings.push_back(m_page.AddRow("pathDuration", kPathDuration, kDuration, tr("秒")));
    m_settings.push_back(m_page.AddSwitch("pathLoopCB", TextParam::kPathLoop)->parentWidget());
    auto* row = m_page.Add(new CaptionRow({}, m_page.Place()));
    m_settings.push_back(row);
    row->Row()->addStretch();
    auto* reset = new U7FixedPushButton(tr("重置路径"), row);
    reset->setObjectName("pathResetBtn");
    row->Row()->addWidget(reset);
    connect(reset, &QPushButton::clicked, this, &TextPathSection::ResetPaths);
}

void TextPathSection::AddCurve()
{
    auto* row = m_page.Add(new CaptionRow(tr("进度曲线"), m_page.Place()));
    m_settings.push_back(row);
    row->Row()->addStretch();
    auto* add = new U7FixedPushButton("+", row);
    add->setObjectName("pathCurveAddBtn");
    add->setFixedSize(22, 22);
    add->setToolTip(tr("在播放头处添加点"));
    QPushButton* reset = MakeIconButton(Theme::Icon("Reset.png"), {14, 14}, row);
    reset->setObjectName("pathCurveResetBtn");
    reset->setToolTip(tr("重置进度曲线"));
    row->Row()->addWidget(add);
    row->Row()->addWidget(reset);
    m_curve = m_page.Add(new PchipCurveEditor);
    m_curve->setObjectName("pathProgressEditor");
    m_curve->setMinimumHeight(140);
    m_curve->SetCurveColor(QColor(58, 160, 232));
    m_settings.push_back(m_curve);
    m_curve->SetMaxPoints(kMaxCurvePoints);
    m_curve->SetAddsOnCurveOnly(true);
    // A press gives the curve the keys: Delete and Backspace remove the selected point between the ends.
    m_curve->setFocusPolicy(Qt::StrongFocus);
    m_curve->installEventFilter(this);
    // The button adds a point at the play head, or removes the selected point between the ends.
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_page.BoundTexts().empty())
            return;
        // RemoveSelected answers whether it took a point away; only when it did not does the click
        // add one at the marker.
        if (!m_curve->RemoveSelected())
            m_curve->AddPointAt(m_marker);
    });
    connect(m_curve, &PchipCurveEditor::selectionChanged, add, [this, add](int index) {
        // The end points do not count as removable: of four points, indices 1 and 2 turn the
        // button to minus, while 0, 3 and a negative index leave it at plus.
        const bool inner = index > 0 && index + 1 < static_cast<int>(m_curve->Points().size());
        add->setText(inner ? "-" : "+");
        add->setToolTip(inner ? tr("删除选中的点") : tr("在播放头处添加点"));
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        const std::vector<QPointF> straight = TextPathSpline::DefaultProgressCurve();
        // Clips with differing curves yield an empty optional, which is unequal to any text, so
        // the reset still writes. Clips that are all straight already get no further step.
        if (m_page.Common<std::string>([](const U7TextClip& t) { return CurveText(t.GetPathProgressCurve()); }) !=
            CurveText(straight))
            WriteCurve(straight, true);
    });
    connect(m_curve, &PchipCurveEditor::editStarted, this, [this] { m_curveEdited = false; });
    connect(m_curve, &PchipCurveEditor::pointsChanged, this, [this](const auto& points) {
        m_curveEdited = true;
        WriteCurve(points, false);
    });
    connect(m_curve, &PchipCurveEditor::editFinished, this, [this](const auto& points) {
        // A press that moved nothing leaves no step.
        const bool changes = std::ranges::any_of(m_page.BoundTexts(), [&](const U7TextClip* text) {
            return CurveText(text->GetPathProgressCurve()) != CurveText(points);
        });
        // The unrecorded writes may already have given the clips this curve, so the comparison
        // alone could miss a drag; the flag remembers it. exchange stands first so that the flag
        // is cleared whatever the comparison says, and ShowCurve can load stored points again.
        if (std::exchange(m_curveEdited, false) || changes)
            WriteCurve(points, true);
    });
    m_page.OnRefresh([this] { ShowCurve(); }, true);
}

bool TextPathSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_curve || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Delete && key != Qt::Key_Backspace)
        return false;
    // Taken even when there is nothing to remove, so that the keys do not reach the editor's window.
    if (!m_page.BoundTexts().empty())
        m_curve->RemoveSelected();
    return true;
}

void TextPathSection::ShowCurve()
{
    // isHidden looks at the curve's own state, which the refresh of the switch sets, not at
    // whether the page is on screen.
    if (m_curve->isHidden())
        return;
    const U7TextClip* text = m_page.BoundText();
    if (!text)
        return;
    // With several clips the curve shown last stays, and an edit gives it to them all.
    if (m_page.IsSingle() && m_curve->Points() != text->GetPathProgressCurve() && !m_curveEdited)
        m_curve->SetPoints(text->GetPathProgressCurve());
    // At least one frame keeps the division valid for an empty clip. An offset of 30 in 120 frames
    // puts the marker at 0.25; a negative offset gives 0 and one past the end gives 1.
    const int frames = std::max(text->GetDuration().getFrameNo(), 1);
    const double marker = std::clamp(double(PlayHeadOffset(*text)) / frames, 0.0, 1.0);
    m_marker = marker;
    m_curve->SetMarker(marker);
}

void TextPathSection::WriteCurve(const std::vector<QPointF>& points, bool record)
{
    // Each step of a drag shows on every clip; the recorded end returns each clip to its own curve.
    m_page.ApplyParameters({{TextParam::kPathProgressKey, CurveText(points)}}, record);
}

void TextPathSection::EnableClicked(bool checked)
{
    const std::vector<U7TextClip*> texts = m_page.BoundTexts();
    if (texts.empty())
        return;
    // One animated clip is enough to ask, and the answer then applies to all bound clips.
    const bool animated = std::ranges::any_of(texts, [](const U7TextClip* text) { return text->HasTextAnim(); });
    if (checked && animated) {
        if (TextFeatureConflictDialog(tr("文本动画"), m_page.window()).exec() != QDialog::Accepted) {
            // The click has already flipped the switch, so a refusal must refresh it back to the
            // stored state.
            m_page.Refresh();
            return;
        }
        // All four keys travel in one map, so the path is not switched on in a change of its own
        // with the animations still set.
        m_page.ApplyParameters({{kPathEnabledKey, "1"},
                                {TextParam::kEnterAnimKey, "none"},
                                {TextParam::kExitAnimKey, "none"},
                                {TextParam::kLoopAnimKey, "none"}});
        return;
    }
    m_page.ApplyParameter(kPathEnabledKey, checked ? "1" : "0");
}

void TextPathSection::ResetPaths()
{
    // Each clip gets the default path of its own text's size.
    m_page.Apply([](U7TrackClip& clip) {
        const U7TextClip* text = AsText(&clip);
        if (!text)
            return ClipChange{};
        TextPath path;
        path.ResetToDefault(text->GetTextSize());
        return ClipChange{.parameters = {{TextParam::kPathPointsKey, TextPathSpline::EncodePointsStd(path.points)}}};
    });
}
