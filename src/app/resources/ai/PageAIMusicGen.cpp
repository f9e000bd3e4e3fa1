#include "resources/ai/PageAIMusicGen.h"

#include "kit/Theme.h"
#include "resources/ai/TextService.h"
#include "resources/ai/TextWriterDialogs.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/PromptTextEdit.h"
#include "shell/controls/U7CheckBox.h"
#include "shell/controls/U7SegmentControlButton.h"
#include "shell/controls/U7TextEdit.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>

namespace {

/// In the order the lists offer them; the first is chosen at the start.
constexpr const char* kStyleNames[] = {
    QT_TRANSLATE_NOOP("QObject", "华语流行"),
    QT_TRANSLATE_NOOP("QObject", "韩流(K-pop)"),
    QT_TRANSLATE_NOOP("QObject", "节奏布鲁斯(R&B)"),
    QT_TRANSLATE_NOOP("QObject", "放克"),
    QT_TRANSLATE_NOOP("QObject", "迪斯科"),
    QT_TRANSLATE_NOOP("QObject", "摇滚"),
    QT_TRANSLATE_NOOP("QObject", "经典摇滚"),
    QT_TRANSLATE_NOOP("QObject", "重金属"),
    QT_TRANSLATE_NOOP("QObject", "朋克"),
    QT_TRANSLATE_NOOP("QObject", "独立摇滚"),
    QT_TRANSLATE_NOOP("QObject", "嘻哈"),
    QT_TRANSLATE_NOOP("QObject", "老派嘻哈"),
    QT_TRANSLATE_NOOP("QObject", "说唱"),
    QT_TRANSLATE_NOOP("QObject", "陷阱音乐(Trap)"),
    QT_TRANSLATE_NOOP("QObject", "电子舞曲(EDM)"),
    QT_TRANSLATE_NOOP("QObject", "浩室(House)"),
    QT_TRANSLATE_NOOP("QObject", "科技舞曲(Techno)"),
    QT_TRANSLATE_NOOP("QObject", "迷幻舞曲(Trance)"),
    QT_TRANSLATE_NOOP("QObject", "蓝调"),
    QT_TRANSLATE_NOOP("QObject", "爵士"),
    QT_TRANSLATE_NOOP("QObject", "灵魂乐"),
    QT_TRANSLATE_NOOP("QObject", "雷鬼"),
    QT_TRANSLATE_NOOP("QObject", "乡村"),
    QT_TRANSLATE_NOOP("QObject", "民谣"),
    QT_TRANSLATE_NOOP("QObject", "轻音乐"),
    QT_TRANSLATE_NOOP("QObject", "古典"),
    QT_TRANSLATE_NOOP("QObject", "交响乐"),
    QT_TRANSLATE_NOOP("QObject", "歌剧"),
    QT_TRANSLATE_NOOP("QObject", "中国风"),
    QT_TRANSLATE_NOOP("QObject", "古风"),
    QT_TRANSLATE_NOOP("QObject", "二次元"),
    QT_TRANSLATE_NOOP("QObject", "ACG音乐"),
    QT_TRANSLATE_NOOP("QObject", "世界音乐"),
    QT_TRANSLATE_NOOP("QObject", "民族音乐"),
};

constexpr char kRowLabelStyle[] = "color: @text; background: transparent;";

U7TextEdit* PromptEdit(QWidget* form)
{
    auto* edit = new U7TextEdit(form);
    edit->setObjectName("textEdit_prompt");
    edit->setMinimumHeight(100);
    edit->setMaximumHeight(200);
    edit->setAcceptRichText(false);
    edit->ApplyStyleSheet();
    return edit;
}

/// The row of the style's label and list.
void AddStyleRow(QVBoxLayout* column, QWidget* form, QLabel*& label, DarkComboBox*& box, int boxWidth)
{
    auto* row = new QHBoxLayout;
    label = new QLabel(form);
    label->setObjectName("label");
    label->setMinimumWidth(50);
    label->setMaximumWidth(100);
    Theme::SetStyle(label, kRowLabelStyle);
    box = new DarkComboBox(form);
    box->setObjectName("comboBox");
    box->setMinimumSize(boxWidth, 25);
    row->addWidget(label);
    row->addWidget(box, 1);
    column->addLayout(row);
}

/// Refills the list from the keys, keeping the chosen style.
void FillStyles(DarkComboBox* box)
{
    const int chosen = box->currentIndex();
    const QSignalBlocker blocker(box);
    box->clear();
    for (const QString& key : musicStyleApiKeys())
        box->addItem(key, QVariant());
    if (chosen >= 0 && chosen < box->count())
        box->setCurrentIndex(chosen);
}

QString StyleOf(const DarkComboBox* box)
{
    const int index = box->currentIndex();
    return index >= 0 && index < musicStyleApiKeys().size() ? musicStyleApiKeys().at(index) : QString();
}

} // namespace

const QStringList& musicStyleApiKeys()
{
    static const QStringList keys = [] {
        QStringList translated;
        for (const char* name : kStyleNames)
            translated << QCoreApplication::translate("QObject", name);
        return translated;
    }();
    return keys;
}

void Ui_PageAIMusicGenClass::setupUi(QWidget* form, QWidget* songForm, QWidget* instrumentalForm)
{
    form->setObjectName("PageAIMusicGenClass");
    form->resize(639, 400);
    auto* column = new QVBoxLayout(form);
    column->setSpacing(10);
    column->setContentsMargins(11, 13, 11, 13);
    segmentBtn = new U7SegmentControlButton(form);
    segmentBtn->setObjectName("segmentBtn");
    column->addWidget(segmentBtn);
    stackedWidget = new QStackedWidget(form);
    stackedWidget->setObjectName("stackedWidget");
    stackedWidget->addWidget(songForm);
    stackedWidget->addWidget(instrumentalForm);
    stackedWidget->setCurrentIndex(0);
    column->addWidget(stackedWidget, 1);
}

void Ui_PageAIMusicGenLyricsClass::setupUi(QWidget* form)
{
    form->setObjectName("PageAIMusicGenLyricsClass");
    form->resize(600, 330);
    auto* column = new QVBoxLayout(form);
    column->setSpacing(18);
    column->setContentsMargins(0, 0, 0, 10);
    textEdit_prompt = PromptEdit(form);
    column->addWidget(textEdit_prompt);
    AddStyleRow(column, form, label, comboBox, 100);
    checkBox = new U7CheckBox(form);
    checkBox->setObjectName("checkBox");
    checkBox->setFontSize(12);
    checkBox->setChecked(true);
    column->addWidget(checkBox);
    textEdit_Lyrics = new PromptTextEdit(form);
    textEdit_Lyrics->setObjectName("textEdit_Lyrics");
    textEdit_Lyrics->setMinimumHeight(100);
    textEdit_Lyrics->setMaximumHeight(200);
    textEdit_Lyrics->setBtnIcon(QIcon(":/icon/resources/icon/lygen3x.png"));
    column->addWidget(textEdit_Lyrics);
    column->addStretch(1);
    retranslateUi(form);
}

void Ui_PageAIMusicGenLyricsClass::retranslateUi(QWidget* /*form*/)
{
    textEdit_prompt->setPlaceholderText(QObject::tr("描述你想生成的音乐"));
    label->setText(QObject::tr("音乐风格"));
    checkBox->setText(QObject::tr("自定义歌词"));
    textEdit_Lyrics->setTextPlaceHolder(QObject::tr("请直接输入歌词或者使用智能歌词生成"));
    textEdit_Lyrics->setBtnText(QObject::tr("智能歌词"));
}

void Ui_PageAIMusicGenBGMClass::setupUi(QWidget* form)
{
    form->setObjectName("PageAIMusicGenBGMClass");
    form->resize(600, 173);
    auto* column = new QVBoxLayout(form);
    column->setSpacing(18);
    column->setContentsMargins(0, 0, 0, 10);
    textEdit_prompt = PromptEdit(form);
    column->addWidget(textEdit_prompt);
    AddStyleRow(column, form, label, comboBox, 150);
    column->addStretch(1);
    retranslateUi(form);
}

void Ui_PageAIMusicGenBGMClass::retranslateUi(QWidget* /*form*/)
{
    textEdit_prompt->setPlaceholderText(QObject::tr("描述你想生成的音乐"));
    label->setText(QObject::tr("音乐风格"));
}

PageAIMusicGenLyrics::PageAIMusicGenLyrics(QWidget* parent)
    : QWidget(parent), m_writer(new TextWriterDialogs(textservice::kLyricsPath, this))
{
    ui.setupUi(this);
    connect(m_writer, &TextWriterDialogs::promptSent, this, &PageAIMusicGenLyrics::onLyricsBtnClicked);
    connect(m_writer, &TextWriterDialogs::resultSent, this, &PageAIMusicGenLyrics::onLyricsResultBtnClicked);
    FillStyles(ui.comboBox);
    connect(ui.checkBox, &QCheckBox::toggled, this, &PageAIMusicGenLyrics::onCustomLyricsToggled);
    connect(ui.textEdit_Lyrics, &PromptTextEdit::btnClicked, this, &PageAIMusicGenLyrics::ShowLyricsPrompt);
}

QString PageAIMusicGenLyrics::getPromptText() const
{
    return ui.textEdit_prompt->toPlainText();
}

QString PageAIMusicGenLyrics::getLyricsText() const
{
    return ui.textEdit_Lyrics->toPlainText();
}

QString PageAIMusicGenLyrics::getStyle() const
{
    return StyleOf(ui.comboBox);
}

void PageAIMusicGenLyrics::retranslateUi()
{
    ui.retranslateUi(this);
    FillStyles(ui.comboBox);
    m_writer->retranslateUi();
}

void PageAIMusicGenLyrics::onCustomLyricsToggled(bool checked)
{
    if (!checked)
        m_writer->HideResult();
    ui.textEdit_Lyrics->setVisible(checked);
    Q_EMIT lyricsEnabled(checked);
}

void PageAIMusicGenLyrics::ShowLyricsPrompt()
{
    // The asking dialog's own title and placeholder are those of lyrics.
    m_writer->ShowPrompt();
}

void PageAIMusicGenLyrics::onLyricsBtnClicked(const QString& prompt)
{
    m_writer->Write(prompt);
}

void PageAIMusicGenLyrics::onLyricsResultBtnClicked(const QString& text)
{
    ui.textEdit_Lyrics->setMarkdown(text);
}

PageAIMusicGenBGM::PageAIMusicGenBGM(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
    FillStyles(ui.comboBox);
}

QString PageAIMusicGenBGM::getPromptText() const
{
    return ui.textEdit_prompt->toPlainText();
}

QString PageAIMusicGenBGM::getStyle() const
{
    return StyleOf(ui.comboBox);
}

void PageAIMusicGenBGM::retranslateUi()
{
    ui.retranslateUi(this);
    FillStyles(ui.comboBox);
}
