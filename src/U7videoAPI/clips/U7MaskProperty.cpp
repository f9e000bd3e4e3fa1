#include "clips/U7MaskProperty.h"

#include "clipmodel/ParamTable.h"
#include "clipmodel/StreamIO.h"

#include <array>

namespace {

using MaskParam = U7MaskProperty::MaskParam;

/// "MASK".
constexpr std::int32_t kRecordTag = 0x4D41534B;

std::string SwitchToText(bool on)
{
    return U7DraftParam::ToText(on);
}

bool SwitchFromText(const std::string& text)
{
    return U7DraftParam::FromText<int>(text) == 1;
}

const ParamTable<MaskParam>& Table()
{
    const auto x = [](const MaskParam& mask) { return mask.position.GetValue().x(); };
    const auto y = [](const MaskParam& mask) { return mask.position.GetValue().y(); };
    const auto setX = [](MaskParam& mask, int value) { mask.position.StaticValue().setX(value); };
    const auto setY = [](MaskParam& mask, int value) { mask.position.StaticValue().setY(value); };
    static const ParamTable<MaskParam> table = {
        Param("mask_type", &MaskParam::type, MaskType::None),
        Param("mask_x", x, setX, 0),
        Param("mask_y", y, setY, 0),
        Param("mask_r", &MaskParam::rotation, 0),
        Param("mask_s", &MaskParam::widthScale, 1.0f),
        Param("mask_s_height", &MaskParam::heightScale, 1.0f),
        Param("mask_feather", &MaskParam::feather, 0.0f),
        Param("mask_s_same_ratio", &MaskParam::sameRatio, true).As(SwitchToText, SwitchFromText),
        Param("mask_invert", &MaskParam::invert, false).As(SwitchToText, SwitchFromText),
    };
    return table;
}

struct Curve {
    const char* key;
    U7AnimPropertyInterface* property;
};

/// In the order of the stream record. Writable whatever the mask is, as `ForEachAnimProperty` needs them.
std::array<Curve, 5> CurvesOf(const MaskParam& constMask)
{
    auto& mask = const_cast<MaskParam&>(constMask);
    return {{
        {"mask_anim_pos", &mask.position},
        {"mask_anim_rot", &mask.rotation},
        {"mask_anim_scale", &mask.widthScale},
        {"mask_anim_scale_h", &mask.heightScale},
        {"mask_anim_feather", &mask.feather},
    }};
}

} // namespace

void U7MaskProperty::ReadMaskParameters(const ParamMap& params, bool withAnimations)
{
    Table().Reset(m_mask);
    Table().Read(m_mask, params);
    if (!withAnimations)
        return;
    for (const auto& [key, property] : CurvesOf(m_mask)) {
        if (const std::string* text = U7DraftParam::Find(params, key))
            property->FromString(*text);
        else
            property->ClearKeys();
    }
}

void U7MaskProperty::WriteMaskParameters(ParamMap& params, bool onlyIfChanged) const
{
    Table().Write(m_mask, params, onlyIfChanged);
}

void U7MaskProperty::WriteMaskCurves(ParamMap& params, bool onlyIfChanged) const
{
    for (const auto& [key, property] : CurvesOf(m_mask)) {
        if (!onlyIfChanged || !property->IsAtInitialValue())
            params[key] = property->ToString();
    }
}

void U7MaskProperty::SerializeMask(QDataStream& stream) const
{
    StreamWriter{stream}(kRecordTag, m_mask.type, m_mask.sameRatio, m_mask.invert);
    for (const Curve& curve : CurvesOf(m_mask))
        curve.property->Serialize(stream);
}

bool U7MaskProperty::DeserializeMask(QDataStream& stream)
{
    StreamReader read(stream);
    if (!read.Ok() || stream.device()->bytesAvailable() < qint64{sizeof kRecordTag} ||
        read.Next<std::int32_t>() != kRecordTag)
        return false;
    read(m_mask.type, m_mask.sameRatio, m_mask.invert);
    for (const Curve& curve : CurvesOf(m_mask))
        curve.property->Deserialize(stream);
    return read.Ok();
}

U7AnimPropertyInterface* U7MaskProperty::MaskAnim(int id)
{
    for (const Curve& curve : CurvesOf(m_mask)) {
        if (curve.property->GetId() == id)
            return curve.property;
    }
    return nullptr;
}

void U7MaskProperty::ForEachMaskAnim(const std::function<void(U7AnimPropertyInterface*)>& visit) const
{
    for (const Curve& curve : CurvesOf(m_mask))
        visit(curve.property);
}

void U7MaskProperty::SetMaskAnimKeyTimeScalable(bool scalable)
{
    for (const Curve& curve : CurvesOf(m_mask))
        curve.property->SetKeyTimeScalable(scalable);
}
