#pragma once

#include "plugins/U7Transition.h"

/// The built-in transitions. Drafts store the numbers.
enum class TransitionType : std::int32_t {
    None = 0, ///< drawn as the fade
    Fade = 1,
    HMove = 2,
    VMove = 3,
    Diagonal = 4,
    Diagonal2 = 5,
    HLouver = 6,
    VLouver = 7,
    IRound = 8,
    ORound = 9,
};

/// A transition that one of the shader catalog's own programs draws.
class U7TransitionLocal final : public U7Transition {
public:
    U7TransitionLocal(TransitionType type, U7TrackClip* first, U7TrackClip* second);

    TransitionType GetTransitionType() const { return m_type; }
    /// The type whose name, translated or not, is the material's path.
    static TransitionType GetTransitionType(const U7Material* material);
    /// Every built-in transition, with the path by which a material names it in any language.
    static std::vector<std::pair<TransitionType, QString>> MaterialPaths();
    /// In the interface language; empty for None.
    static QString GetTransitionName(TransitionType type);

    QString GetTransitionName() const override { return GetTransitionName(m_type); }
    TransitionData SaveScene() const override;
    bool LoadScene(const TransitionData& data) override;
    void serialize(QDataStream& stream) const override;
    void deserialize(QDataStream& stream) override;

private:
    TransitionType m_type;
};
