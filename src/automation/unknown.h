// Reference-counted interfaces: IUnknown, the smart pointer that holds them, and
// Implements<>, the base that gives an object its reference count and its
// QueryInterface over the interfaces it lists.
//
// Ownership follows COM: an interface handed out (a return through an out pointer,
// a successful QueryInterface) carries one reference that the receiver releases.
// ComPtr does this by itself; Put() gives the out pointer to fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "automation/guid.h"
#include "automation/hresult.h"

namespace automation {

using ULONG = std::uint32_t;

class IUnknown {
 public:
  static constexpr const IID& kIid = IID_IUnknown;
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Objects are freed through Release (or by their owner), never through an interface.
  ~IUnknown() = default;
};

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a reference of its own: the caller keeps any reference it holds.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& other) : ComPtr(other.Get()) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // Adopts a reference the caller already owns.
  void Attach(T* p) {
    Reset();
    p_ = p;
  }
  // Gives up the reference without releasing it.
  T* Detach() { return std::exchange(p_, nullptr); }
  // Releases what is held and returns the out pointer for a call to fill.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  // Hands a new reference out through an out pointer.
  void CopyTo(T** out) const {
    *out = p_;
    if (p_) p_->AddRef();
  }

  // QueryInterface for U; empty when the object does not answer it.
  template <class U>
  ComPtr<U> As() const {
    ComPtr<U> result;
    if (p_) p_->QueryInterface(U::kIid, result.PutVoid());
    return result;
  }

 private:
  T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const ComPtr<T>& a, const ComPtr<U>& b) {
  return a.Get() == b.Get();
}

// How many objects built on Implements<> are alive: the tests' leak check.
std::size_t LiveObjectCount();

namespace detail {
void CountObject(int delta);

template <class... Interfaces>
void* FindInterface(void*, const IID&) {
  return nullptr;
}
template <class I, class... Rest, class Self>
void* FindInterface(Self* self, const IID& iid) {
  if (iid == I::kIid) return static_cast<I*>(self);
  return FindInterface<Rest...>(self, iid);
}
}  // namespace detail

// An object that implements the listed interfaces. It starts with no reference
// (MakeObject or a ComPtr gives it its first) and deletes itself on the last
// Release. IUnknown is answered with the first interface.
template <class First, class... Rest>
class Implements : public First, public Rest... {
 public:
  Implements(const Implements&) = delete;
  Implements& operator=(const Implements&) = delete;

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    void* found = iid == IID_IUnknown ? static_cast<IUnknown*>(static_cast<First*>(this))
                                      : detail::FindInterface<First, Rest...>(this, iid);
    if (found == nullptr) found = QueryOtherInterface(iid);
    *object = found;
    if (found == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  Implements() { detail::CountObject(+1); }
  virtual ~Implements() { detail::CountObject(-1); }
  // Further identifiers the object answers (a dispatch object's own interface
  // identifier); the returned pointer is one of the object's interfaces.
  virtual void* QueryOtherInterface(const IID&) { return nullptr; }

 private:
  ULONG refs_ = 0;
};

template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace automation
