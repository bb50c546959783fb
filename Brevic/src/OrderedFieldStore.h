#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>

#include "FieldKey.h"
#include "FieldTree.h"
#include "InlineBlock.h"

namespace brevic {

// The fields of a record in key order, with the record's cursor and access by
// position.
//
// Almost every record holds a handful of fields: those sit in one sorted block,
// found by halving and inserted by shifting, which keeps a record's fields
// together in memory; the first `inlineFields` of them inside the store itself,
// so that such a record takes no allocation of its own for its fields. A record
// that grows past `blockLimit` fields (a register of every object under its
// name, say) moves them into a tree for good, so that an insertion never shifts
// thousands of fields. Lookups are logarithmic in both forms.
//
// Access by position is direct in the block; in the tree it walks from the
// nearest of the first field, the last field and the position asked for last,
// so a walk over every position in order costs linear time in all.
//
// The cursor is the position the last find() landed on. Any insertion or removal
// moves it to the end, so it never refers to a field that is gone.
template <class Value>
class OrderedFieldStore {
public:
  static constexpr std::size_t blockLimit = 64;
  // An observation's record holds its two ends, its value and its deviation.
  static constexpr std::size_t inlineFields = 4;

  // A field seen by position; its value null past the end. Valid until the
  // next insertion or removal.
  struct FieldRef {
    FieldKeyView key;
    Value* value = nullptr;
    explicit operator bool() const { return value != nullptr; }
  };

  OrderedFieldStore() = default;
  // The cursor and the position hint point into this store's own fields.
  OrderedFieldStore(const OrderedFieldStore&) = delete;
  OrderedFieldStore& operator=(const OrderedFieldStore&) = delete;

  std::size_t size() const { return tree_ ? tree_->size() : block_.size(); }
  bool empty() const { return size() == 0; }

  // Calls visit(FieldKeyView, const Value&) for every field in key order.
  template <class Visit>
  void forEach(Visit&& visit) const {
    if (tree_) {
      tree_->forEach(visit);
    } else {
      for (const Field& field : block_) visit(field.key.view(), field.value);
    }
  }

  // Moves the cursor to the key's field (or to the end); true when it exists.
  bool find(FieldKeyView key) {
    if (tree_) {
      tree_->cursor = tree_->find(key);
      return tree_->cursor != tree_->end();
    }
    const auto found = blockFind(key);
    blockCursor_ = found == block_.end() ? noCursor : static_cast<std::size_t>(found - block_.begin());
    return found != block_.end();
  }

  // The value under the key, or null.
  Value* value(FieldKeyView key) {
    if (tree_) {
      const auto found = tree_->find(key);
      return found == tree_->end() ? nullptr : &found.value();
    }
    const auto found = blockFind(key);
    return found == block_.end() ? nullptr : &found->value;
  }

  // Stores the value under the key, replacing what it held. On an exception
  // the fields stay as they were.
  void put(FieldKeyView key, Value value) {
    if (!tree_) {
      const auto at = blockLowerBound(key);
      if (at != block_.end() && compareKeys(at->key.view(), key) == 0) {
        at->value = std::move(value);
        return;
      }
      if (block_.size() < blockLimit) {
        block_.emplace(at, key, std::move(value));
        structureChanged();
        return;
      }
      growIntoTree();
    }
    if (tree_->put(key, std::move(value))) structureChanged();
  }

  // Makes room for `more` fields beyond those held while they fit in the
  // block, so that a record written with many fields at once grows once.
  void reserveMore(std::size_t more) {
    if (tree_) return;
    const std::size_t wanted = block_.size() + more;
    if (wanted <= blockLimit && wanted > block_.capacity()) block_.reserve(wanted);
  }

  // Erases the field under the cursor; false when the cursor stands at the end.
  bool eraseAtCursor() {
    if (tree_) {
      if (tree_->cursor == tree_->end()) return false;
      tree_->erase(tree_->cursor);
    } else {
      if (blockCursor_ == noCursor) return false;
      block_.erase(block_.begin() + static_cast<std::ptrdiff_t>(blockCursor_));
      block_.shrinkToInline();
    }
    structureChanged();
    return true;
  }

  // Empties the store; a cleared record starts small again.
  void clear() {
    tree_.reset();
    block_.release();
    structureChanged();
  }

  // The field at a 0-based position in key order; a null reference outside
  // 0..size()-1.
  FieldRef at(std::ptrdiff_t index) {
    const auto count = static_cast<std::ptrdiff_t>(size());
    if (index < 0 || index >= count) return {};
    if (!tree_) {
      Field& field = block_[static_cast<std::size_t>(index)];
      return {field.key.view(), &field.value};
    }
    std::ptrdiff_t from = 0;
    typename Tree::iterator it;
    // A walk in order asks for the position after the last one, or the same
    // one again (its key, then its value): no need to look at the ends.
    if (tree_->hintValid && std::abs(index - tree_->hintIndex) <= 1) {
      from = tree_->hintIndex;
      it = tree_->hintIt;
    } else {
      it = tree_->begin();
      if (count - 1 - index < index - from) {
        from = count - 1;
        it = tree_->last();
      }
      if (tree_->hintValid && std::abs(index - tree_->hintIndex) < std::abs(index - from)) {
        from = tree_->hintIndex;
        it = tree_->hintIt;
      }
    }
    it = tree_->advance(it, index - from);
    tree_->hintIndex = index;
    tree_->hintIt = it;
    tree_->hintValid = true;
    return {it.key(), &it.value()};
  }

private:
  struct Field {
    Field(FieldKeyView key, Value value) : key(key), value(std::move(value)) {}
    FieldKey key;
    Value value;
  };
  using Block = InlineBlock<Field, inlineFields>;
  using Tree = FieldTree<Value>;
  // A large record's fields with its cursor and the position last asked for;
  // a small record has no room for what only the tree needs.
  struct TreeFields : Tree {
    typename Tree::iterator cursor{};
    std::ptrdiff_t hintIndex = 0;
    typename Tree::iterator hintIt{};
    bool hintValid = false;
  };
  static constexpr std::size_t noCursor = static_cast<std::size_t>(-1);
  static constexpr std::size_t linearSearchFields = 8;

  Field* blockLowerBound(FieldKeyView key) {
    return std::lower_bound(block_.begin(), block_.end(), key, [](const Field& field, FieldKeyView wanted) {
      return compareKeys(field.key.view(), wanted) < 0;
    });
  }

  Field* blockFind(FieldKeyView key) {
    // Most records hold a handful of fields, whose keys mostly differ in
    // length: comparing each for equality beats halving by their order.
    if (block_.size() <= linearSearchFields) {
      for (Field& field : block_)
        if (sameKeys(field.key.view(), key)) return &field;
      return block_.end();
    }
    const auto at = blockLowerBound(key);
    return at != block_.end() && compareKeys(at->key.view(), key) == 0 ? at : block_.end();
  }

  // Moves the block's fields into a new tree; when a node cannot be made, the
  // values taken so far go back and the block stays.
  void growIntoTree() {
    auto tree = std::make_unique<TreeFields>();
    std::size_t moved = 0;
    try {
      for (; moved < block_.size(); ++moved) tree->append(block_[moved].key.view(), std::move(block_[moved].value));
    } catch (...) {
      std::size_t back = 0;
      for (auto it = tree->begin(); it != tree->end(); ++it) block_[back++].value = std::move(it.value());
      throw;
    }
    tree_ = std::move(tree);
    block_.release();
    structureChanged();
  }

  void structureChanged() {
    blockCursor_ = noCursor;
    if (!tree_) return;
    tree_->cursor = tree_->end();
    tree_->hintValid = false;
  }

  Block block_;                  // the fields while the record is small
  std::unique_ptr<TreeFields> tree_;  // the fields once it grew past blockLimit
  std::size_t blockCursor_ = noCursor;
};

}  // namespace brevic
