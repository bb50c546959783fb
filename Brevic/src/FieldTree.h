#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "FieldKey.h"
#include "SlotPool.h"

namespace brevic {

// The fields of a large record (a group of hundreds of thousands of entries)
// in key order: a B+ tree whose nodes hold many keys side by side, so that a
// lookup reads a few nodes of adjacent cache lines instead of one scattered
// node a level, and a field costs no allocation of its own. The leaves are
// linked in key order for walks and for access by position. A look-up
// starts at the leaf the last one reached when the key belongs there: a
// network is filed relation by relation, each looked up, removed or put
// again right after, and mostly in key order.
//
// Iterators stay valid until the next insertion or removal.
template <class Value>
class FieldTree {
  static_assert(std::is_nothrow_move_constructible_v<Value> && std::is_nothrow_move_assignable_v<Value>,
                "moving fields between nodes must not throw");

public:
  using Key = TreeFieldKey;
  static constexpr std::size_t leafFields = 16;
  static constexpr std::size_t innerChildren = 16;

private:
  // Far more levels than any number of fields in memory needs.
  static constexpr std::size_t maxDepth = 32;

  struct Inner;
  struct Node {
    Inner* parent = nullptr;
    std::uint32_t count = 0;  // fields of a leaf, children of an inner node
    bool leaf = true;
  };
  struct Leaf : Node {
    // A network's groups fill some hundred thousand leaves as it loads: taken
    // from the heap, each cost the fault of a fresh page as the heap grew.
    static void* operator new(std::size_t) { return leafPool().allocate(); }
    static void operator delete(void* leaf) noexcept { leafPool().deallocate(leaf); }

    Leaf* prev = nullptr;
    Leaf* next = nullptr;
    std::array<Key, leafFields> keys;
    std::array<Value, leafFields> values{};
  };
  // keys[i] is at most the first key under children[i + 1] and above every
  // key under children[i].
  struct Inner : Node {
    Inner() { this->leaf = false; }
    std::array<Key, innerChildren - 1> keys;
    std::array<Node*, innerChildren> children{};
  };

  struct NodeDeleter {
    void operator()(Node* node) const { deleteNode(node); }
  };
  using MadeNodes = std::array<std::unique_ptr<Node, NodeDeleter>, maxDepth + 1>;

public:
  class iterator {
  public:
    iterator() = default;
    FieldKeyView key() const { return leaf_->keys[slot_].view(); }
    Value& value() const { return leaf_->values[slot_]; }
    iterator& operator++() {
      if (++slot_ == leaf_->count) {
        leaf_ = leaf_->next;
        slot_ = 0;
      }
      return *this;
    }
    bool operator==(const iterator&) const = default;

  private:
    friend class FieldTree;
    iterator(Leaf* leaf, std::uint32_t slot) : leaf_(leaf), slot_(slot) {}
    Leaf* leaf_ = nullptr;  // null past the last field
    std::uint32_t slot_ = 0;
  };

  FieldTree() : root_(new Leaf), first_(static_cast<Leaf*>(root_)), last_(first_) {}
  ~FieldTree() { destroy(root_); }
  FieldTree(const FieldTree&) = delete;
  FieldTree& operator=(const FieldTree&) = delete;

  std::size_t size() const { return size_; }
  iterator begin() const { return size_ == 0 ? end() : iterator(first_, 0); }
  iterator end() const { return {}; }

  template <class Visit>
  void forEach(Visit&& visit) const {
    for (const Leaf* leaf = first_; leaf; leaf = leaf->next)
      for (std::uint32_t i = 0; i < leaf->count; ++i) visit(leaf->keys[i].view(), leaf->values[i]);
  }

  iterator find(FieldKeyView key) const {
    const auto [leaf, slot] = descend(key);
    if (slot < leaf->count && compareKeys(leaf->keys[slot].view(), key) == 0) return {leaf, slot};
    return end();
  }

  // Stores the value under the key, replacing what it held; true when the
  // key is new. On an exception the fields stay as they were.
  bool put(FieldKeyView key, Value&& value) {
    const auto [leaf, slot] = descend(key);
    if (slot < leaf->count && compareKeys(leaf->keys[slot].view(), key) == 0) {
      leaf->values[slot] = std::move(value);
      return false;
    }
    insertAt(leaf, slot, Key(key), std::move(value));
    return true;
  }

  // Adds a field after every field held; its key must follow theirs.
  void append(FieldKeyView key, Value&& value) { insertAt(last_, last_->count, Key(key), std::move(value)); }

  // The iterator `distance` fields on (or back, when negative); the caller
  // stays inside the fields or at their end.
  iterator advance(iterator it, std::ptrdiff_t distance) const {
    if (distance < 0) {
      if (!it.leaf_) {
        it = {last_, last_->count};
      }
      auto back = static_cast<std::size_t>(-distance);
      while (back > it.slot_) {
        back -= it.slot_ + 1;
        it.leaf_ = it.leaf_->prev;
        it.slot_ = it.leaf_->count - 1;
      }
      it.slot_ -= static_cast<std::uint32_t>(back);
      return it;
    }
    auto on = static_cast<std::size_t>(distance);
    while (it.leaf_ && on >= it.leaf_->count - it.slot_) {
      on -= it.leaf_->count - it.slot_;
      it = {it.leaf_->next, 0};
    }
    if (it.leaf_) it.slot_ += static_cast<std::uint32_t>(on);
    return it;
  }

  iterator last() const { return advance(end(), -1); }

  void erase(iterator it) {
    Leaf* const leaf = it.leaf_;
    // The value leaves the tree before it is destroyed: a record it releases
    // meets the tree whole.
    [[maybe_unused]] Value gone = std::move(leaf->values[it.slot_]);
    std::move(leaf->keys.begin() + it.slot_ + 1, leaf->keys.begin() + leaf->count, leaf->keys.begin() + it.slot_);
    std::move(leaf->values.begin() + it.slot_ + 1, leaf->values.begin() + leaf->count,
              leaf->values.begin() + it.slot_);
    --leaf->count;
    leaf->keys[leaf->count] = Key();
    leaf->values[leaf->count] = Value();
    --size_;
    if (leaf == root_) return;
    if (leaf->count == 0) {
      removeLeaf(leaf);
    } else if (leaf->count < leafFields / 4) {
      mergeWithSibling(leaf);
    }
    shrinkRoot();
  }

private:
  std::pair<Leaf*, std::uint32_t> descend(FieldKeyView key) const {
    Leaf* leaf = finger_.load(std::memory_order_relaxed);
    if (!leaf || !holds(*leaf, key)) {
      leaf = descendFromRoot(key);
      finger_.store(leaf, std::memory_order_relaxed);
    }
    const auto at = std::lower_bound(leaf->keys.begin(), leaf->keys.begin() + leaf->count, key,
                                     [](const Key& k, FieldKeyView wanted) { return compareKeys(k.view(), wanted) < 0; });
    return {leaf, static_cast<std::uint32_t>(at - leaf->keys.begin())};
  }

  // Whether a descent from the root reaches `leaf` for `key`: the separators
  // on its path lie at or below its first key and above its last, and the
  // first and last leaves are open to the outside.
  static bool holds(const Leaf& leaf, FieldKeyView key) {
    if (leaf.count == 0) return false;
    if (leaf.prev && compareKeys(key, leaf.keys[0].view()) < 0) return false;
    return !leaf.next || compareKeys(key, leaf.keys[leaf.count - 1].view()) <= 0;
  }

  Leaf* descendFromRoot(FieldKeyView key) const {
    const Node* node = root_;
    while (!node->leaf) {
      const auto* inner = static_cast<const Inner*>(node);
      const auto seps = inner->keys.begin();
      const auto at = std::upper_bound(seps, seps + (inner->count - 1), key, [](FieldKeyView k, const Key& sep) {
        return compareKeys(k, sep.view()) < 0;
      });
      node = inner->children[static_cast<std::size_t>(at - seps)];
    }
    return const_cast<Leaf*>(static_cast<const Leaf*>(node));
  }

  // Every node an insertion may need is made before the tree changes, so that
  // a failed allocation leaves it as it was.
  void insertAt(Leaf* leaf, std::uint32_t slot, Key&& key, Value&& value) {
    if (leaf->count < leafFields) {
      shiftIn(*leaf, slot, std::move(key), std::move(value));
      ++size_;
      return;
    }
    std::size_t needed = 1;  // the new leaf
    for (Inner* up = leaf->parent; up && up->count == innerChildren; up = up->parent) ++needed;
    if (needed == depth()) ++needed;  // a new root
    MadeNodes made;
    made[0].reset(new Leaf);
    for (std::size_t i = 1; i < needed; ++i) made[i].reset(new Inner);
    // An append to the last leaf leaves it full: a file's keys in order fill
    // the leaves instead of leaving them half empty.
    const std::uint32_t split = leaf == last_ && slot == leafFields ? leafFields : (leafFields + 1) / 2;
    // The first key of the new leaf, copied while a failure changes nothing.
    Key separator(slot == split ? key : leaf->keys[slot < split ? split - 1 : split]);
    auto* right = static_cast<Leaf*>(made[0].release());
    if (slot >= split) {
      moveFields(*leaf, split, slot, *right, 0);
      const std::uint32_t before = slot - split;
      right->keys[before] = std::move(key);
      right->values[before] = std::move(value);
      moveFields(*leaf, slot, leafFields, *right, before + 1);
      right->count = leafFields + 1 - split;
      leaf->count = split;
    } else {
      moveFields(*leaf, split - 1, leafFields, *right, 0);
      right->count = leafFields + 1 - split;
      leaf->count = split - 1;
      shiftIn(*leaf, slot, std::move(key), std::move(value));
    }
    ++size_;
    right->prev = leaf;
    right->next = leaf->next;
    (leaf->next ? leaf->next->prev : last_) = right;
    leaf->next = right;
    addChild(leaf, std::move(separator), right, made, 1);
  }

  // Adds `child` right after `after` under its parent, splitting the parents
  // that are full with the nodes made beforehand.
  void addChild(Node* after, Key&& separator, Node* child, MadeNodes& made,
                std::size_t next) {
    Inner* parent = after->parent;
    if (!parent) {
      auto* root = static_cast<Inner*>(made[next].release());
      root->children[0] = after;
      root->children[1] = child;
      root->keys[0] = std::move(separator);
      root->count = 2;
      after->parent = child->parent = root;
      root_ = root;
      return;
    }
    const auto at = indexOf(*parent, after) + 1;
    if (parent->count < innerChildren) {
      insertChild(*parent, at, std::move(separator), child);
      return;
    }
    // Gather the full node's children and separators with the new one, then
    // share them out between it and a new right sibling.
    std::array<Node*, innerChildren + 1> children;
    std::array<Key, innerChildren> keys;
    std::uint32_t c = 0, k = 0;
    for (std::uint32_t i = 0; i < innerChildren; ++i) {
      if (i == at) children[c++] = child;
      children[c++] = parent->children[i];
    }
    if (at == innerChildren) children[c++] = child;
    for (std::uint32_t i = 0; i < innerChildren - 1; ++i) {
      if (i + 1 == at) keys[k++] = std::move(separator);
      keys[k++] = std::move(parent->keys[i]);
    }
    if (at == innerChildren) keys[k++] = std::move(separator);
    auto* right = static_cast<Inner*>(made[next].release());
    constexpr std::uint32_t half = (innerChildren + 1) / 2;
    for (std::uint32_t i = 0; i < innerChildren + 1; ++i) {
      Inner* const owner = i < half ? parent : right;
      const std::uint32_t place = i < half ? i : i - half;
      owner->children[place] = children[i];
      children[i]->parent = owner;
    }
    for (std::uint32_t i = half; i < innerChildren; ++i) parent->children[i] = nullptr;
    for (std::uint32_t i = 0; i + 1 < half; ++i) parent->keys[i] = std::move(keys[i]);
    for (std::uint32_t i = half - 1; i < innerChildren - 1; ++i) parent->keys[i] = Key();
    for (std::uint32_t i = half; i < innerChildren; ++i) right->keys[i - half] = std::move(keys[i]);
    parent->count = half;
    right->count = innerChildren + 1 - half;
    addChild(parent, std::move(keys[half - 1]), right, made, next + 1);
  }

  static void insertChild(Inner& parent, std::uint32_t at, Key&& separator, Node* child) {
    std::move_backward(parent.children.begin() + at, parent.children.begin() + parent.count,
                       parent.children.begin() + parent.count + 1);
    std::move_backward(parent.keys.begin() + (at - 1), parent.keys.begin() + (parent.count - 1),
                       parent.keys.begin() + parent.count);
    parent.children[at] = child;
    parent.keys[at - 1] = std::move(separator);
    child->parent = &parent;
    ++parent.count;
  }

  static void shiftIn(Leaf& leaf, std::uint32_t slot, Key&& key, Value&& value) {
    std::move_backward(leaf.keys.begin() + slot, leaf.keys.begin() + leaf.count,
                       leaf.keys.begin() + leaf.count + 1);
    std::move_backward(leaf.values.begin() + slot, leaf.values.begin() + leaf.count,
                       leaf.values.begin() + leaf.count + 1);
    leaf.keys[slot] = std::move(key);
    leaf.values[slot] = std::move(value);
    ++leaf.count;
  }

  static void moveFields(Leaf& from, std::uint32_t begin, std::uint32_t end, Leaf& to, std::uint32_t at) {
    std::move(from.keys.begin() + begin, from.keys.begin() + end, to.keys.begin() + at);
    std::move(from.values.begin() + begin, from.values.begin() + end, to.values.begin() + at);
  }

  static std::uint32_t indexOf(const Inner& parent, const Node* child) {
    std::uint32_t at = 0;
    while (parent.children[at] != child) ++at;
    return at;
  }

  std::size_t depth() const {
    std::size_t levels = 1;
    for (const Node* node = root_; !node->leaf; node = static_cast<const Inner*>(node)->children[0]) ++levels;
    return levels;
  }

  // A leaf that fell to a few fields goes into its neighbour under the same
  // parent when they fit together, so that removals leave no long run of
  // nearly empty leaves.
  void mergeWithSibling(Leaf* leaf) {
    Leaf* left = leaf->prev && leaf->prev->parent == leaf->parent ? leaf->prev : leaf;
    Leaf* right = left == leaf ? leaf->next : leaf;
    if (!right || right->parent != left->parent || left->count + right->count > leafFields) return;
    moveFields(*right, 0, right->count, *left, left->count);
    left->count += right->count;
    right->count = 0;
    removeLeaf(right);
  }

  void removeLeaf(Leaf* leaf) {
    if (finger_.load(std::memory_order_relaxed) == leaf) finger_.store(nullptr, std::memory_order_relaxed);
    (leaf->prev ? leaf->prev->next : first_) = leaf->next;
    (leaf->next ? leaf->next->prev : last_) = leaf->prev;
    removeChild(leaf);
  }

  // Takes an empty node out of its parent, and the parent too when it is left
  // without children.
  void removeChild(Node* child) {
    Inner* const parent = child->parent;
    const std::uint32_t at = indexOf(*parent, child);
    deleteNode(child);
    std::move(parent->children.begin() + at + 1, parent->children.begin() + parent->count,
              parent->children.begin() + at);
    const std::uint32_t key = at == 0 ? 0 : at - 1;
    std::move(parent->keys.begin() + key + 1, parent->keys.begin() + (parent->count - 1),
              parent->keys.begin() + key);
    --parent->count;
    parent->children[parent->count] = nullptr;
    if (parent->count > 0) {
      parent->keys[parent->count - 1] = Key();
    } else if (parent != root_) {
      removeChild(parent);
    }
  }

  // A root with a single child gives way to it.
  void shrinkRoot() {
    while (!root_->leaf && root_->count == 1) {
      Node* const child = static_cast<Inner*>(root_)->children[0];
      static_cast<Inner*>(root_)->children[0] = nullptr;
      deleteNode(root_);
      root_ = child;
      root_->parent = nullptr;
    }
  }

  // Keeps as much empty room for the next load as the records' pool does.
  static SlotPool& leafPool() {
    static SlotPool& pool = SlotPool::lasting(sizeof(Leaf), std::size_t{8} << 20, std::size_t{64} << 20);
    return pool;
  }

  static void deleteNode(Node* node) {
    if (node->leaf) {
      delete static_cast<Leaf*>(node);
    } else {
      delete static_cast<Inner*>(node);
    }
  }

  static void destroy(Node* node) {
    if (!node->leaf) {
      auto* inner = static_cast<Inner*>(node);
      for (std::uint32_t i = 0; i < inner->count; ++i) destroy(inner->children[i]);
    }
    deleteNode(node);
  }

  Node* root_;
  Leaf* first_;
  Leaf* last_;
  std::size_t size_ = 0;
  // The leaf the last look-up reached. Look-ups may run on several threads
  // at once: each reads and sets it whole.
  mutable std::atomic<Leaf*> finger_ = nullptr;
};

}  // namespace brevic
