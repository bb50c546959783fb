#include "vesk/model/network/ItemSequence.h"

#include <algorithm>

namespace vesk {
namespace {

// Blocks split in halves past this size, so that taking out and putting back
// costs a walk over the blocks and one block's items.
constexpr std::size_t maxBlockSize = 1024;

}  // namespace

const std::vector<VeskItem*>& ItemSequence::Items() const {
  if (!listCurrent_) {
    list_.clear();
    list_.reserve(size_);
    for (const auto& block : blocks_) list_.insert(list_.end(), block->items.begin(), block->items.end());
    listCurrent_ = true;
  }
  return list_;
}

std::size_t ItemSequence::BlockIndex(const Block* block) const {
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    if (blocks_[i].get() == block) return i;
  return npos;
}

std::size_t ItemSequence::ItemsBefore(std::size_t blockIndex) const {
  std::size_t count = 0;
  for (std::size_t i = 0; i < blockIndex; ++i) count += blocks_[i]->items.size();
  return count;
}

std::size_t ItemSequence::PositionOf(const VeskItem* item) const {
  Block* const* entry = blockOf_.Find(item);
  if (!entry) return npos;
  const Block* block = *entry;
  const auto at = std::find(block->items.begin(), block->items.end(), item);
  return ItemsBefore(BlockIndex(block)) + static_cast<std::size_t>(at - block->items.begin());
}

void ItemSequence::Append(VeskItem* item) {
  if (!item) return;
  // One look-up files the item and tells whether it was here.
  if (Block*& entry = blockOf_[item]; !entry) AppendNew(item, entry);
}

void ItemSequence::AppendNew(VeskItem* item, Block*& entry) {
  if (blocks_.empty() || blocks_.back()->items.size() >= maxBlockSize / 2) {
    blocks_.push_back(std::make_unique<Block>());
    // A sequence past one block is a large one: its next blocks fill up
    // without growing step by step (a copy and fresh memory each step).
    if (blocks_.size() > 1) blocks_.back()->items.reserve(maxBlockSize / 2);
  }
  blocks_.back()->items.push_back(item);
  entry = blocks_.back().get();
  ++size_;
  if (listCurrent_) list_.push_back(item);
}

bool ItemSequence::Remove(const VeskItem* item) {
  Block* const* entry = blockOf_.Find(item);
  if (!entry) return false;
  Block* block = *entry;
  const auto at = std::find(block->items.begin(), block->items.end(), item);
  // Only the last item's removal keeps the list current. Found from its block
  // alone: counting the items before it walks every block, and a large
  // network's removals (a triplet building's) are many.
  const bool last = block == blocks_.back().get() && at + 1 == block->items.end();
  block->items.erase(at);
  blockOf_.Erase(item);
  if (block->items.empty()) blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(BlockIndex(block)));
  if (listCurrent_ && last)
    list_.pop_back();
  else
    listCurrent_ = false;
  --size_;
  return true;
}

void ItemSequence::Insert(VeskItem* item, std::size_t position) {
  if (!item) return;
  Block*& entry = blockOf_[item];
  if (entry) return;
  if (position >= size_) {
    AppendNew(item, entry);
    return;
  }
  std::size_t blockIndex = 0;
  std::size_t offset = position;
  while (offset >= blocks_[blockIndex]->items.size()) offset -= blocks_[blockIndex++]->items.size();
  Block& block = *blocks_[blockIndex];
  block.items.insert(block.items.begin() + static_cast<std::ptrdiff_t>(offset), item);
  entry = &block;
  ++size_;
  listCurrent_ = false;
  SplitIfFull(blockIndex);
}

void ItemSequence::SplitIfFull(std::size_t blockIndex) {
  Block& full = *blocks_[blockIndex];
  if (full.items.size() < maxBlockSize) return;
  auto second = std::make_unique<Block>();
  const auto half = full.items.begin() + static_cast<std::ptrdiff_t>(full.items.size() / 2);
  second->items.assign(half, full.items.end());
  full.items.erase(half, full.items.end());
  for (const VeskItem* moved : second->items) blockOf_[moved] = second.get();
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(blockIndex + 1), std::move(second));
}

void ItemSequence::Reserve(std::size_t count) {
  blockOf_.Reserve(count);
  list_.reserve(count);
}

void ItemSequence::Clear() {
  blocks_.clear();
  blockOf_.Clear();
  size_ = 0;
  list_.clear();
  listCurrent_ = true;
}

}  // namespace vesk
