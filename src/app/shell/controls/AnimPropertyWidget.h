#pragma once

#include "shell/controls/IAnimTimeHost.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;

/// The three keyframe buttons beside a control: previous key, add or remove the key at the play head, next key.
/// The properties bound together are keyed together, as one undo step. The page unbinds before their clip goes.
class AnimPropertyWidget : public QWidget {
    Q_OBJECT

public:
    explicit AnimPropertyWidget(QWidget* parent = nullptr);

    /// Null properties are left out. The buttons change only with the next `UpdateProperty`.
    void BindHosts(std::shared_ptr<IAnimTimeHost> host, const std::vector<U7AnimPropertyInterface*>& properties);
    void BindHost(std::shared_ptr<IAnimTimeHost> host, U7AnimPropertyInterface* property);
    void BindProperties(U7TrackClip* clip, const std::vector<U7AnimPropertyInterface*>& properties);
    void BindProperty(U7TrackClip* clip, U7AnimPropertyInterface* property) { BindProperties(clip, {property}); }
    /// After a binding: a property that is keyed along whenever the filter accepts the clip.
    void BindAssociateProperty(U7AnimPropertyInterface* property, std::function<bool(U7TrackClip*)> filter);
    void Unbind() { BindHosts(nullptr, {}); }

    void UpdateProperty(int frameOffset);

private:
    QPushButton* AddButton(const char* name, const QSize& size, void (AnimPropertyWidget::*action)());
    bool IsBound() const { return m_host && !m_properties.empty(); }
    bool AllKeyedAt(int frameOffset) const;
    int PlayHeadOffset() const;
    void onPreKey();
    void onNextKey();
    void onKey();

    QPushButton* m_previous;
    QPushButton* m_key;
    QPushButton* m_next;
    std::shared_ptr<IAnimTimeHost> m_host;
    std::vector<U7AnimPropertyInterface*> m_properties;
    U7AnimPropertyInterface* m_associate = nullptr;
    std::function<bool(U7TrackClip*)> m_associateFilter;
};
