#pragma once

#include "WinTypes.h"

#include <atomic>

namespace d3d11_detail {

/// The reference count of one object of the layer; the object deletes itself at zero.
class RefCount {
public:
    ULONG Add() { return ++m_count; }
    /// True when this was the last reference.
    bool Drop(ULONG& left) { return (left = --m_count) == 0; }
    ULONG Count() const { return m_count.load(); }

private:
    std::atomic<ULONG> m_count{1};
};

/// QueryInterface over the listed interfaces, the first of which also stands for IUnknown.
template <class First, class... Rest, class Self>
HRESULT QueryAmong(Self* self, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    void* found = nullptr;
    if (iid == IidOf<IUnknown>() || iid == IidOf<First>())
        found = static_cast<First*>(self);
    const auto tryOne = [&]<class Interface>() {
        if (!found && iid == IidOf<Interface>())
            found = static_cast<Interface*>(self);
    };
    (tryOne.template operator()<Rest>(), ...);
    *object = found;
    if (!found)
        return E_NOINTERFACE;
    self->AddRef();
    return S_OK;
}

} // namespace d3d11_detail

/// AddRef and Release for a class with a d3d11_detail::RefCount member `m_refs` and a virtual destructor.
#define VELDRA_REFCOUNTED                                                                                              \
    ULONG AddRef() override                                                                                            \
    {                                                                                                                  \
        return m_refs.Add();                                                                                           \
    }                                                                                                                  \
    ULONG Release() override                                                                                           \
    {                                                                                                                  \
        ULONG left = 0;                                                                                                \
        if (m_refs.Drop(left))                                                                                         \
            delete this;                                                                                               \
        return left;                                                                                                   \
    }
