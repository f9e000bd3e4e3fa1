#pragma once

#include "shell/controls/PropertyContentWidgetBase.h"

#include <QIcon>
#include <QImage>

class FlowLayout;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

/// The controls of the restyle page, made by `setupUi` on the page's content widget.
class Ui_PageAIRedrawClass {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* pushButton_VideoInput = nullptr;
    QLabel* label = nullptr;
    QWidget* widget_VideoInput = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QToolButton* toolButton_Style = nullptr;
    QWidget* widget_Styles = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

/// The input page of a video restyle: a video file and one of three picture styles. It collects them only; what a
/// restyle sends is not decided yet, so its start button starts nothing. GUI thread.
class PageAIRedraw : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    struct Styles {
        QString name;
        QString id;
        QImage picture;
    };

    explicit PageAIRedraw(QWidget* parent = nullptr);

    QWidget* SetupContentUI() override;

    const QString& videoPath() const { return m_videoPath; }
    /// Null while none is chosen.
    const Styles* checkedStyle() const;
    const Ui_PageAIRedrawClass& form() const { return ui; }

private Q_SLOTS:
    void onVideoInputBtnClicked();
    void onStyleBtnClicked(bool status);

private:
    void addStyleItem(const QString& name, const QImage& image);

    QList<Styles> m_styles;
    QString m_videoPath;
    QIcon m_foldIcon;
    QIcon m_unfoldIcon;
    bool m_stylesFolded = false;
    Ui_PageAIRedrawClass ui;
    QButtonGroup* m_styleButtons = nullptr;
    FlowLayout* m_videoFlow = nullptr;
    FlowLayout* m_styleFlow = nullptr;
};

/// An empty form that goes with the restyle page.
class PageAIRedrawContent : public QWidget {
    Q_OBJECT

public:
    explicit PageAIRedrawContent(QWidget* parent = nullptr);
};
