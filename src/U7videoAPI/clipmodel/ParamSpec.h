#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

/// The numbers that a control offers: in the units that it shows, with that many decimals. Without a slider the
/// control is a box alone.
struct NumberRange {
    double minimum = -1e9;
    double maximum = 1e9;
    int decimals = 0;
    bool slider = true;
    /// What the control counts as while the selected clips disagree: where its slider stands and what its box's arrows
    /// step from. Without it, the slider stays where it was and the arrows step from 0.
    std::optional<double> mixedAt = std::nullopt;

    static constexpr NumberRange Unbounded(int decimals) { return {.decimals = decimals, .slider = false}; }
};

/// What the editor's control of one parameter needs, and the range that every edit of it is held to. Declared once,
/// as a constant of the header of the kind that stores the parameter; the property pages point at it, and the
/// commands and the scripting module hold what they write to its range. A draft that is read keeps what it holds.
/// Immutable; any thread.
struct ParamSpec {
    enum class Kind : std::uint8_t {
        /// Slider and box; a keyframed one has keyframe buttons.
        Number,
        /// A button that shows the colour and opens the colour dialog.
        Colour,
        /// A list whose index is the value.
        Choice,
        /// An on/off switch, "1" or "0".
        Switch,
    };

    /// The stored key: of a parameter, or of a keyframed property's value where the property has one of its own;
    /// otherwise null.
    const char* key = nullptr;
    /// The keyframed property, by the id that drafts store; -1 for a parameter.
    int id = -1;
    /// Of a keyframed point ("x|y"), the part that the row shows: 0 the first, 1 the second.
    int channel = 0;
    /// Untranslated (QT_TR_NOOP): the page translates it.
    const char* caption = nullptr;
    Kind kind = Kind::Number;
    /// In the units that the control shows. A choice's range is that of its items' indexes.
    NumberRange range = {0, 100};
    /// The shown number is the stored one times this.
    double scale = 1;
    /// A choice's items, untranslated.
    std::span<const char* const> items = {};
    /// Where the items mean something else than the same texts elsewhere, what tells their translations apart.
    const char* itemsDisambiguation = nullptr;

    constexpr bool Keyed() const { return id >= 0; }
    /// Whether an edit is held to `range`: numbers and choices are, colours and switches are not.
    constexpr bool Bounded() const { return kind == Kind::Number || kind == Kind::Choice; }
    /// How many decimals the stored text has: six where the control shows decimals, else as many as the scale shifts.
    int StoredDecimals() const;
    /// A stored number held to the range.
    double Limit(double stored) const;
    /// The text of an edit, held to the range: a number outside it becomes the nearest bound, written with the
    /// decimals that the stored value has (see `range` and `scale`). Any other text is given back as it is, so that a
    /// value inside the range is stored byte for byte as it was given.
    std::string Limit(const std::string& text) const;
};

/// The declared row of that key, or of that keyframed property (its first part, for a point); null when `specs` has
/// none.
const ParamSpec* FindParamSpec(std::span<const ParamSpec* const> specs, std::string_view key);
const ParamSpec* FindParamSpec(std::span<const ParamSpec* const> specs, int id, int channel = 0);

/// The text of an edit of the keyframed property `id`, held to its declared rows (see ParamSpec::Limit). Each part of
/// a point is held to the row of its part; a part of a point that equals the property's value in `current` is kept as
/// it is, however far out it lies, so that an edit of one coordinate leaves the other as the draft holds it.
std::string LimitKeyedValue(std::span<const ParamSpec* const> specs, int id, const std::string& text,
                            std::span<const double> current = {});
