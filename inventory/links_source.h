// The rows of inventory links, from netinv's own code: its factor tables,
// network input and link pass, run on the files of the working directory,
// watched through the pass's observer. The listing goes to a channel that
// discards it and the VMT records to a record file nobody keeps.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "inventory/links_map.h"
#include "inventory/links_row.h"

namespace inventory {

// Memory for the rows, some megabytes at the table's limits: taken in huge
// pages where the system gives them (a few page faults instead of one per
// 4 KiB), in ordinary ones otherwise.
void* take_row_memory(std::size_t bytes);
void give_back_row_memory(void* memory, std::size_t bytes);

template <class T>
struct RowAllocator {
  using value_type = T;
  RowAllocator() = default;
  template <class U>
  RowAllocator(const RowAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(take_row_memory(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { give_back_row_memory(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const RowAllocator<U>&) const {
    return true;
  }
};

struct LinkCollection {
  std::vector<LinkRow, RowAllocator<LinkRow>> rows;  // one per link record, in file order
  TravelCells travel;
};

// The five input files must exist in the working directory. A record that
// netinv cannot read ends the process as it ends netinv (status 1).
void collect_links(std::string_view cards, LinkCollection& out);

}  // namespace inventory
