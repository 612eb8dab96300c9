#pragma once
/// `SmallList<T, N>`: a list whose size is known when it is made, kept inside
/// itself when it holds N values or fewer and on the heap otherwise: for the
/// short lists that are made and dropped many times a step (what an object
/// walks while it starts or dies), which then cost no allocation. Values go in
/// with `push_back` up to the size given and are let go in the order they
/// went in, as a vector lets them go.

#include <cassert>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

template <class T, size_t N>
class SmallList {
public:
    /// Room for `size` values.
    explicit SmallList(size_t size) : m_room(size), m_onHeap(size > N) {
        if (m_onHeap) m_heap.reserve(size);
    }
    /// A copy of every value of the vector, in its order.
    explicit SmallList(const std::vector<T>& from) : SmallList(from.size()) {
        for (const T& value : from) push_back(value);
    }
    SmallList(const SmallList&) = delete;
    SmallList& operator=(const SmallList&) = delete;
    ~SmallList() {
        for (size_t i = 0; i < m_inline; ++i) at(i)->~T();
    }

    void push_back(T value) {
        assert(size() < m_room);
        if (m_onHeap) {
            m_heap.push_back(std::move(value));
        } else {
            new (m_storage + m_inline * sizeof(T)) T(std::move(value));
            ++m_inline;
        }
    }
    size_t size() const { return m_onHeap ? m_heap.size() : m_inline; }
    T* begin() { return m_onHeap ? m_heap.data() : at(0); }
    T* end() { return begin() + size(); }
    const T* begin() const { return const_cast<SmallList*>(this)->begin(); }
    const T* end() const { return begin() + size(); }

private:
    T* at(size_t i) { return std::launder(reinterpret_cast<T*>(m_storage)) + i; }

    alignas(T) unsigned char m_storage[N * sizeof(T)];
    size_t m_inline = 0;
    size_t m_room;
    bool m_onHeap;
    std::vector<T> m_heap;
};
