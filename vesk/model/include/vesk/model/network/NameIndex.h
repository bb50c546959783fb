#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

class VeskItem;

// The short names of a list of items, as the name rules ask about them: a
// name is a prefix and a trailing number (ItemNames.h); prefixes compare
// without regard to case, numbers as numbers (so "P05" is "p5"). Items
// without a short name count with the empty name.
class NameSet {
public:
  virtual ~NameSet() = default;
  virtual bool Empty() const = 0;
  // An item other than `except` that carries the name; null for none.
  virtual const VeskItem* Holder(std::string_view name, const VeskItem* except) const = 0;
  // Whether an item other than `except` carries the name.
  bool IsTaken(std::string_view name, const VeskItem* except) const { return Holder(name, except) != nullptr; }
  // The greatest trailing number among the items other than `except` whose
  // prefix agrees with `prefix` over the shorter of the two; none when no item
  // shares it. Digits without leading zeros ("" for 0).
  virtual std::optional<std::string> GreatestNumberSharing(std::string_view prefix,
                                                           const VeskItem* except) const = 0;
  // The lowest number from 1 up that no item other than `except` carries
  // after exactly `prefix`.
  virtual std::string LowestFreeNumber(std::string_view prefix, const VeskItem* except) const;
};

// The names of a plain list, asked item by item.
class ListNames : public NameSet {
public:
  explicit ListNames(const std::vector<VeskItem*>& list) : list_(list) {}
  bool Empty() const override { return list_.empty(); }
  const VeskItem* Holder(std::string_view name, const VeskItem* except) const override;
  std::optional<std::string> GreatestNumberSharing(std::string_view prefix,
                                                   const VeskItem* except) const override;

private:
  const std::vector<VeskItem*>& list_;
};

// The names of a list its owner keeps filed: the owner files each item that
// joins the list, refiles it when its short name changes and takes it out
// when it leaves. Answers cost a map look-up by prefix and a binary search
// whatever the list's length.
class NameIndex : public NameSet {
public:
  void Add(const VeskItem& item);
  void Remove(const VeskItem& item);
  // The item was filed under `oldName` and now carries another short name.
  void Rename(const VeskItem& item, std::string_view oldName);
  void Clear();

  bool Empty() const override { return count_ == 0; }
  const VeskItem* Holder(std::string_view name, const VeskItem* except) const override;
  std::optional<std::string> GreatestNumberSharing(std::string_view prefix,
                                                   const VeskItem* except) const override;
  std::string LowestFreeNumber(std::string_view prefix, const VeskItem* except) const override;

private:
  struct NumberOrder {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  struct Entry {
    std::uint64_t number;
    // Null once taken out, until the entries are next compacted.
    const VeskItem* item;
  };
  // The items of one prefix by trailing number: a flat sorted array instead of
  // a node and a number text per item, as a network files 100,000 of them.
  class Numbers {
  public:
    bool Empty() const { return count_ == 0; }
    void Add(std::string_view digits, const VeskItem& item);
    bool Remove(std::string_view digits, const VeskItem& item);
    const VeskItem* Holder(std::string_view digits, const VeskItem* except) const;
    std::optional<std::string> Greatest(const VeskItem* except) const;
    std::string LowestFree(const VeskItem* except) const;

  private:
    const VeskItem* Holder(std::uint64_t number, const VeskItem* except) const;
    std::optional<std::uint64_t> GreatestSmall(const VeskItem* except) const;
    void Merge();
    void Compact();

    // Ordered by number; an item added in order is appended here.
    std::vector<Entry> sorted_;
    // Added out of order since the last merge, which comes once they are
    // too many to search one by one.
    std::vector<Entry> recent_;
    std::size_t removed_ = 0;
    // Numbers past 64 bits, each above every number in sorted_ and recent_.
    std::map<std::string, std::vector<const VeskItem*>, NumberOrder> long_;
    std::size_t count_ = 0;
  };

  void File(const VeskItem& item, std::string_view name);
  void Unfile(const VeskItem& item, std::string_view name);

  // By prefix in lower case.
  std::map<std::string, Numbers> byPrefix_;
  std::size_t count_ = 0;
};

}  // namespace vesk
