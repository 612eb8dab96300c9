#pragma once
/// Multicast events whose handlers belong to a game object, their owner.
/// `GoEvent<bool(Args...)>` is embedded by value in an object or component; its
/// handlers return bool and firing stops at the first that returns true.
/// `GoEventT<void(Args...)>` is a separately counted event held by components
/// through a `StrongPtr`; its handlers return nothing.
///
/// Firing calls the live handlers in subscription order; a handler subscribed
/// during a firing runs in that same firing. A handler is dropped, not called,
/// once its owner is dead or freed, once it is cancelled, or once the object
/// its function was bound to (its target) is freed. Owners and targets are held
/// weakly, so a subscription never keeps an object alive — an object that
/// listens to its own events is still freed when its last outside holder lets
/// go. Dead handlers are erased when a firing reaches them, and pruned at a
/// subscription made while the event is not firing. Nothing a handler does
/// (subscribe, kill, cancel, fire the same event again) moves a handler the
/// firing has still to reach. Main thread only.

#include "core/RefCounted.h"

#include <functional>
#include <vector>

class GameObject;

/// One subscription. Untyped half of the handler classes.
class GoEventHandlerBase : public RefCounted {
public:
    explicit GoEventHandlerBase(GameObject* owner);
    ~GoEventHandlerBase() override;

    /// Cancels the subscription: the event drops it when it next walks its list.
    void cancel();
    /// The owner, or null once it is freed or the subscription is cancelled.
    GameObject* getOwner() const;
    /// Whether the handler may still be called: owner alive, not cancelled,
    /// target (when bound to one) still there.
    bool isLive() const;
    /// Binds the handler's life to an object its function calls into.
    void setTarget(WeakPtrTarget* target);

private:
    WeakPtr<GameObject> m_owner;
    WeakPtr<WeakPtrTarget> m_target;
    bool m_hasTarget = false;
};

/// Reports a subscription refused because its function is empty (a
/// programming error caught where it is made rather than where it fires).
void reportEmptyHandler();

/// The list and firing rule shared by both event families.
template <class Handler>
class GoHandlerList {
public:
    /// Appends a handler for the owner; null (and an error) for an empty function.
    template <class Fn>
    StrongPtr<Handler> add(GameObject* owner, Fn&& function) {
        if (!function) {
            reportEmptyHandler();
            return nullptr;
        }
        // Pruning under a firing would move handlers below its position.
        if (m_firing == 0) prune();
        StrongPtr<Handler> h(new Handler(owner, std::forward<Fn>(function)));
        m_handlers.push_back(h);
        return h;
    }

    /// Calls each live handler with the arguments until `call` returns true;
    /// returns whether one did. The outermost firing erases the handlers it
    /// finds dead; a firing nested in a handler only skips them, since erasing
    /// would shift the outer firing's position.
    /// `skipped`, when not null, is passed over as if it were not there.
    template <class Call>
    bool fire(Call&& call, const GoEventHandlerBase* skipped = nullptr) {
        FiringScope scope(m_firing);
        const bool outermost = m_firing == 1;
        for (size_t i = 0; i < m_handlers.size();) {
            if (m_handlers[i].get() == skipped) {
                ++i;
                continue;
            }
            if (!m_handlers[i]->isLive()) {
                if (outermost) {
                    m_handlers.erase(m_handlers.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    ++i;
                }
                continue;
            }
            StrongPtr<Handler> h = m_handlers[i];  // survives an unsubscribe from inside
            if (call(*h)) return true;
            ++i;
        }
        return false;
    }

    size_t size() const { return m_handlers.size(); }
    /// The first handler on the list (dead or alive); null for none.
    const Handler* front() const { return m_handlers.empty() ? nullptr : m_handlers.front().get(); }
    /// Whether `handler` is the only one on the list (dead or alive).
    bool holdsOnly(const GoEventHandlerBase* handler) const {
        return m_handlers.size() == 1 && m_handlers.front().get() == handler;
    }

private:
    // Counts the firings in progress, also when a handler throws.
    struct FiringScope {
        explicit FiringScope(int& depth) : m_depth(depth) { ++m_depth; }
        ~FiringScope() { --m_depth; }
        int& m_depth;
    };

    void prune() {
        size_t kept = 0;
        for (size_t i = 0; i < m_handlers.size(); ++i) {
            if (m_handlers[i]->isLive()) m_handlers[kept++] = m_handlers[i];
        }
        m_handlers.resize(kept);
    }

    std::vector<StrongPtr<Handler>> m_handlers;
    int m_firing = 0;  // firings in progress (a handler may fire the event again)
};

template <class Signature>
class GoEvent;

/// An embedded event with handlers bool(Args...): firing returns true as soon
/// as one handler returns true (later ones are not called), false otherwise.
template <class... Args>
class GoEvent<bool(Args...)> {
public:
    using Function = std::function<bool(Args...)>;

    class Handler : public GoEventHandlerBase {
    public:
        Handler(GameObject* owner, Function f) : GoEventHandlerBase(owner), m_function(std::move(f)) {}
        Function m_function;
    };

    StrongPtr<Handler> subscribe(GameObject* owner, Function function) {
        return m_list.add(owner, std::move(function));
    }
    /// Subscribes a member function of a counted object (usually a component of
    /// the owner); the handler is dropped once that object is freed.
    template <class T>
    StrongPtr<Handler> subscribe(GameObject* owner, T* target, bool (T::*method)(Args...)) {
        StrongPtr<Handler> h = subscribe(owner, [target, method](Args... args) { return (target->*method)(args...); });
        if (h) h->setTarget(target);
        return h;
    }

    bool fire(Args... args) {
        return m_list.fire([&](Handler& h) { return h.m_function(args...); });
    }
    /// Fires to every handler but `skipped`: for a writer that listens to
    /// the event too and would only ignore its own news.
    bool fireSkipping(const GoEventHandlerBase* skipped, Args... args) {
        return m_list.fire([&](Handler& h) { return h.m_function(args...); }, skipped);
    }

    size_t handlerCount() const { return m_list.size(); }
    /// The first handler on the list (dead or alive); null for none.
    const GoEventHandlerBase* firstHandler() const { return m_list.front(); }
    /// Whether a firing that skips `skipped` would find no handler to call.
    bool reachesNoneBut(const GoEventHandlerBase* skipped) const {
        return m_list.size() == 0 || (skipped && m_list.holdsOnly(skipped));
    }

private:
    GoHandlerList<Handler> m_list;
};

/// Base of the counted events.
class GoEventBase : public RefCounted {};

template <class Signature>
class GoEventHandlerT;

template <class... Args>
class GoEventHandlerT<void(Args...)> : public GoEventHandlerBase {
public:
    using Function = std::function<void(Args...)>;
    GoEventHandlerT(GameObject* owner, Function f) : GoEventHandlerBase(owner), m_function(std::move(f)) {}
    Function m_function;
};

template <class Signature>
class GoEventT;

/// A counted event with handlers void(Args...); every live handler is called.
template <class... Args>
class GoEventT<void(Args...)> : public GoEventBase {
public:
    using Handler = GoEventHandlerT<void(Args...)>;
    using Function = typename Handler::Function;

    StrongPtr<Handler> subscribe(GameObject* owner, Function function) {
        return m_list.add(owner, std::move(function));
    }
    template <class T>
    StrongPtr<Handler> subscribe(GameObject* owner, T* target, void (T::*method)(Args...)) {
        StrongPtr<Handler> h = subscribe(owner, [target, method](Args... args) { (target->*method)(args...); });
        if (h) h->setTarget(target);
        return h;
    }

    void fire(Args... args) {
        // A handler may drop the last holder of the event; keep it for the firing.
        StrongPtr<GoEventT> self(refCount() > 0 ? this : nullptr);
        m_list.fire([&](Handler& h) {
            h.m_function(args...);
            return false;
        });
    }

    size_t handlerCount() const { return m_list.size(); }

private:
    GoHandlerList<Handler> m_list;
};
