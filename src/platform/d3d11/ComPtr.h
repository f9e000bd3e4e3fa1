#pragma once

#include "WinTypes.h"

#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VELDRA_LEAK_CHECK 1
#endif
#endif

/// Owns one reference to an interface. Detach hands the reference to the caller; the address operators give a slot
/// for the calls that return an interface through a pointer to a pointer.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    /// Adds a reference: the caller keeps its own.
    ComPtr(T* object) : m_object(object) { AddRefHeld(); }
    ComPtr(const ComPtr& other) : m_object(other.m_object) { AddRefHeld(); }
    ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& other)
    {
        if (this != &other)
            ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(T* object)
    {
        ComPtr(object).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    /// The slot, after releasing what was held.
    T** operator&() { return ReleaseAndGetAddressOf(); }
    T** ReleaseAndGetAddressOf()
    {
        Reset();
        return &m_object;
    }
    /// The slot, without releasing what is held.
    T** GetAddressOf() { return &m_object; }
    T* const* GetAddressOf() const { return &m_object; }

    /// Gives up the reference without releasing it.
    T* Detach() { return std::exchange(m_object, nullptr); }
    /// Forgets the reference for good, without releasing it: for an object whose device may already be gone, or
    /// whose release must not run on this thread. The leak check of a sanitizer build is told that it stays on
    /// purpose, with what it holds.
    void Abandon()
    {
        [[maybe_unused]] T* const object = std::exchange(m_object, nullptr);
#ifdef VELDRA_LEAK_CHECK
        if (object)
            __lsan_ignore_object(object);
#endif
    }
    /// Takes over a reference the caller owned.
    void Attach(T* object)
    {
        Reset();
        m_object = object;
    }
    ULONG Reset()
    {
        T* object = std::exchange(m_object, nullptr);
        return object ? object->Release() : 0;
    }
    void Swap(ComPtr& other) noexcept { std::swap(m_object, other.m_object); }

    /// Asks for another interface of the object; `slot` is a pointer's slot, such as `&other` of a ComPtr.
    template <class U>
    HRESULT As(U** slot) const
    {
        if (!slot)
            return E_POINTER;
        *slot = nullptr;
        if (!m_object)
            return E_POINTER;
        return m_object->QueryInterface(IidOf<U>(), reinterpret_cast<void**>(slot));
    }
    /// Adds a reference for the caller.
    HRESULT CopyTo(T** slot) const
    {
        if (!slot)
            return E_POINTER;
        AddRefHeld();
        *slot = m_object;
        return S_OK;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_object == b.m_object; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.m_object == nullptr; }

private:
    void AddRefHeld() const
    {
        if (m_object)
            m_object->AddRef();
    }

    T* m_object = nullptr;
};
