#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "vesk/model/network/FlatMap.h"

namespace vesk {

class VeskItem;

// An ordered list of distinct items that takes an item out, and puts one back
// at a position, in time of about the square root of its length, and reads as
// a plain list. It borrows its items.
class ItemSequence {
public:
  static constexpr std::size_t npos = SIZE_MAX;

  ItemSequence() = default;
  ItemSequence(const ItemSequence&) = delete;
  ItemSequence& operator=(const ItemSequence&) = delete;

  // The items in order. After a change other than an append the list is
  // rebuilt when it is next asked for: a reference held across such a change
  // shows it only once the list was asked for again.
  const std::vector<VeskItem*>& Items() const;
  // Rebuilds the list now, so that references held to it are current.
  void Sync() const { Items(); }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  bool Contains(const VeskItem* item) const { return blockOf_.Find(item) != nullptr; }
  // The item's position; npos when it is not here.
  std::size_t PositionOf(const VeskItem* item) const;

  // An item already here is not added again.
  void Append(VeskItem* item);
  // Takes the item out; false when it was not here.
  bool Remove(const VeskItem* item);
  // Puts the item at the position, at the end when the position is past it.
  void Insert(VeskItem* item, std::size_t position);
  // Room for `count` items without growing.
  void Reserve(std::size_t count);
  // Forgets every item (which it never owned).
  void Clear();

private:
  struct Block {
    std::vector<VeskItem*> items;
  };
  std::size_t BlockIndex(const Block* block) const;
  std::size_t ItemsBefore(std::size_t blockIndex) const;
  void SplitIfFull(std::size_t blockIndex);
  // Appends an item whose entry in blockOf_ was just made.
  void AppendNew(VeskItem* item, Block*& entry);

  std::vector<std::unique_ptr<Block>> blocks_;
  FlatMap<const VeskItem*, Block*> blockOf_;
  std::size_t size_ = 0;
  mutable std::vector<VeskItem*> list_;
  mutable bool listCurrent_ = true;
};

}  // namespace vesk
