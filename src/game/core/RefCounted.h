#pragma once
/// Intrusive ownership: `RefCounted` carries the count, `StrongPtr` holds one
/// counted reference, `WeakPtr` observes an object and is cleared when it dies.
/// Main thread only: the count is a plain integer. A new object starts at 0, so
/// only make a `StrongPtr` from a raw pointer that another owner holds or that
/// was just constructed.

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

class WeakPtrBase;

/// Keeps a circular list of the weak pointers that point at this object and
/// clears them when it is destroyed.
class WeakPtrTarget {
public:
    WeakPtrTarget() { m_next = m_prev = reinterpret_cast<WeakPtrBase*>(this); }
    WeakPtrTarget(const WeakPtrTarget&) : WeakPtrTarget() {}
    WeakPtrTarget& operator=(const WeakPtrTarget&) { return *this; }
    virtual ~WeakPtrTarget();

private:
    friend class WeakPtrBase;
    // The list is circular through the target itself: the target's address,
    // cast to a node pointer, marks the head. It is only ever compared
    // (isHead), never dereferenced as a node, since the layouts differ.
    WeakPtrBase* m_next;
    WeakPtrBase* m_prev;
    bool isHead(const WeakPtrBase* node) const { return node == reinterpret_cast<const WeakPtrBase*>(this); }
};

/// A node of a target's weak list; untyped half of `WeakPtr`.
class WeakPtrBase {
public:
    WeakPtrBase() = default;
    WeakPtrBase(const WeakPtrBase& o) { link(o.m_target); }
    WeakPtrBase& operator=(const WeakPtrBase& o) {
        if (this != &o) link(o.m_target);
        return *this;
    }
    ~WeakPtrBase() { unlink(); }

protected:
    void link(WeakPtrTarget* target);
    void unlink();
    WeakPtrTarget* rawTarget() const { return m_target; }

private:
    friend class WeakPtrTarget;
    WeakPtrBase* m_next = nullptr;
    WeakPtrBase* m_prev = nullptr;
    WeakPtrTarget* m_target = nullptr;
};

/// Base of nearly every engine object: deleted through the virtual destructor
/// by the release that takes its count to 0 or below.
class RefCounted : public WeakPtrTarget {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) : WeakPtrTarget() {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    ~RefCounted() override = default;

    void addRef() { ++m_refCount; }
    void release() {
        if (--m_refCount <= 0) delete this;
    }
    int refCount() const { return m_refCount; }

private:
    int m_refCount = 0;
};

/// One counted reference to a `RefCounted` object, or null.
template <class T>
class StrongPtr {
public:
    StrongPtr() = default;
    StrongPtr(std::nullptr_t) {}
    StrongPtr(T* p) : m_p(p) {
        if (m_p) m_p->addRef();
    }
    StrongPtr(const StrongPtr& o) : StrongPtr(o.m_p) {}
    StrongPtr(StrongPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    StrongPtr(const StrongPtr<U>& o) : StrongPtr(o.get()) {}
    ~StrongPtr() { reset(); }

    // The new reference is taken before the old one goes, so `p = p->child`
    // cannot free the child along with its parent.
    StrongPtr& operator=(T* p) {
        if (p != m_p) {
            if (p) p->addRef();
            T* old = m_p;
            m_p = p;
            if (old) old->release();
        }
        return *this;
    }
    StrongPtr& operator=(const StrongPtr& o) { return *this = o.m_p; }
    StrongPtr& operator=(StrongPtr&& o) noexcept {
        if (this != &o) {
            T* old = m_p;
            m_p = o.m_p;
            o.m_p = nullptr;
            if (old) old->release();
        }
        return *this;
    }

    void reset() {
        T* old = m_p;
        m_p = nullptr;
        if (old) old->release();
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    template <class U>
    bool operator==(const StrongPtr<U>& o) const {
        return m_p == o.get();
    }
    template <class U>
    bool operator!=(const StrongPtr<U>& o) const {
        return m_p != o.get();
    }
    bool operator==(const T* p) const { return m_p == p; }
    bool operator!=(const T* p) const { return m_p != p; }
    bool operator<(const StrongPtr& o) const { return std::less<T*>()(m_p, o.m_p); }

private:
    T* m_p = nullptr;
};

/// Observes an object without owning it; reads null once the object is gone.
template <class T>
class WeakPtr : public WeakPtrBase {
public:
    WeakPtr() = default;
    WeakPtr(std::nullptr_t) {}
    WeakPtr(T* p) { link(p); }
    WeakPtr(const StrongPtr<T>& p) { link(p.get()); }
    WeakPtr& operator=(T* p) {
        link(p);
        return *this;
    }
    WeakPtr& operator=(const StrongPtr<T>& p) {
        link(p.get());
        return *this;
    }

    T* get() const { return static_cast<T*>(rawTarget()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    bool operator!=(const T* p) const { return get() != p; }
    StrongPtr<T> lock() const { return StrongPtr<T>(get()); }
};
