#pragma once

// Signal<Args...>: a named notification with any number of handlers.
//
// connect() returns a Connection that disconnects when it is destroyed, so an object that
// keeps its connections as members is disconnected by its own destruction. Handlers may
// connect and disconnect (themselves or others) during an emission: a handler removed
// during an emission is not called afterwards, one added during it is first called by the
// next emission. A one-shot handler is disconnected before it runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kw {

namespace detail {

struct SlotBase {
    bool alive = true;
    bool once = false;
};

// Shared by a signal and its connections; outlives either of them as needed.
struct SignalCore {
    virtual ~SignalCore() = default;
    virtual void remove(const SlotBase* slot) = 0;
};

} // namespace detail

class Connection {
  public:
    Connection() = default;
    Connection(std::weak_ptr<detail::SignalCore> core, std::weak_ptr<detail::SlotBase> slot)
        : _core(std::move(core)), _slot(std::move(slot)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& o) noexcept = default;
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            disconnect();
            _core = std::move(o._core);
            _slot = std::move(o._slot);
        }
        return *this;
    }
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto slot = _slot.lock()) {
            slot->alive = false;
            if (auto core = _core.lock())
                core->remove(slot.get());
        }
        _slot.reset();
        _core.reset();
    }
    // True while the handler is still registered (a fired one-shot is not).
    bool connected() const {
        auto slot = _slot.lock();
        return slot && slot->alive && !_core.expired();
    }
    // Keeps the handler for the signal's lifetime: the connection no longer owns it.
    void release() {
        _slot.reset();
        _core.reset();
    }

  private:
    std::weak_ptr<detail::SignalCore> _core;
    std::weak_ptr<detail::SlotBase> _slot;
};

// Holds any number of connections; all are disconnected together when it is destroyed.
class ConnectionBag {
  public:
    void add(Connection c) { _connections.push_back(std::move(c)); }
    ConnectionBag& operator+=(Connection c) {
        add(std::move(c));
        return *this;
    }
    void clear() { _connections.clear(); }
    size_t size() const { return _connections.size(); }

  private:
    std::vector<Connection> _connections;
};

template <class... Args> class Signal {
  public:
    using Handler = std::function<void(Args...)>;

    Signal() : _core(std::make_shared<Core>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        for (auto& slot : _core->slots)
            slot->alive = false;
    }

    [[nodiscard]] Connection connect(Handler handler) { return add(std::move(handler), false); }
    // The handler runs on the next emission only.
    [[nodiscard]] Connection connect_once(Handler handler) { return add(std::move(handler), true); }

    void emit(Args... args) {
        // Iterate over a copy: handlers may change the list while we run.
        const auto core = _core;
        const std::vector<std::shared_ptr<Slot>> current = core->slots;
        for (const auto& slot : current) {
            if (!slot->alive)
                continue;
            if (slot->once) {
                slot->alive = false;
                core->remove(slot.get());
            }
            slot->handler(args...);
        }
    }
    void operator()(Args... args) { emit(std::forward<Args>(args)...); }

    size_t handler_count() const { return _core->slots.size(); }
    bool empty() const { return _core->slots.empty(); }
    void disconnect_all() {
        for (auto& slot : _core->slots)
            slot->alive = false;
        _core->slots.clear();
    }

  private:
    struct Slot : detail::SlotBase {
        Handler handler;
    };
    struct Core : detail::SignalCore {
        std::vector<std::shared_ptr<Slot>> slots;
        void remove(const detail::SlotBase* slot) override {
            std::erase_if(slots, [slot](const auto& s) { return s.get() == slot; });
        }
    };

    Connection add(Handler handler, bool once) {
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        slot->once = once;
        _core->slots.push_back(slot);
        return Connection(std::weak_ptr<detail::SignalCore>(_core),
                          std::weak_ptr<detail::SlotBase>(slot));
    }

    std::shared_ptr<Core> _core;
};

} // namespace kw
