#pragma once
// Typed signals with scoped connections: any number of listeners, none of
// which can silently replace another.
//
//   eng::Signal<bool> on_prompt;
//   eng::Connection c = handler->on_prompt.connect([](bool shown) { ... });
//
// A Connection disconnects when it is destroyed (hold it in the listener, so
// the listener's end is the connection's end) or by disconnect(); release()
// keeps the listener for the signal's whole life. Listeners run in connection
// order; one connected while the signal emits waits for the next emit, one
// disconnected while it emits is not called again.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
class SlotListBase {
 public:
  virtual ~SlotListBase() = default;
  virtual void remove(std::uint64_t id) = 0;
};
}  // namespace detail

class [[nodiscard]] Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::SlotListBase> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}
  Connection(Connection&& o) noexcept : list_(std::move(o.list_)), id_(std::exchange(o.id_, 0)) {}
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      disconnect();
      list_ = std::move(o.list_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { disconnect(); }

  void disconnect() {
    if (id_ == 0) return;
    if (auto l = list_.lock()) l->remove(id_);
    id_ = 0;
  }
  // The listener stays connected for the signal's life.
  void release() { id_ = 0; }
  bool connected() const { return id_ != 0 && !list_.expired(); }

 private:
  std::weak_ptr<detail::SlotListBase> list_;
  std::uint64_t id_ = 0;
};

template <class... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  Connection connect(Slot fn) {
    auto id = ++list_->next;
    list_->slots.push_back({id, std::move(fn)});
    return Connection(list_, id);
  }

  void emit(Args... args) const {
    auto keep = list_;  // a listener may destroy the signal's owner
    std::size_t n = keep->slots.size();
    ++keep->emitting;
    for (std::size_t i = 0; i < n; ++i) {
      if (keep->slots[i].id == 0) continue;
      Slot fn = keep->slots[i].fn;  // the slot may be disconnected while it runs
      fn(args...);
    }
    if (--keep->emitting == 0) keep->compact();
  }
  void operator()(Args... args) const { emit(args...); }

  std::size_t size() const {
    std::size_t n = 0;
    for (auto& s : list_->slots) n += s.id != 0;
    return n;
  }
  bool empty() const { return size() == 0; }

 private:
  struct Entry {
    std::uint64_t id;
    Slot fn;
  };
  struct List : detail::SlotListBase {
    std::vector<Entry> slots;
    std::uint64_t next = 0;
    int emitting = 0;
    void remove(std::uint64_t id) override {
      for (auto& s : slots)
        if (s.id == id) s.id = 0;
    }
    void compact() {
      std::erase_if(slots, [](const Entry& e) { return e.id == 0; });
    }
  };
  std::shared_ptr<List> list_ = std::make_shared<List>();
};

}  // namespace eng
