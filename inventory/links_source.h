// The rows of inventory links, from netinv's own code: its factor tables,
// network input, link pass and off-network pass, run on the files of the
// working directory, watched through the passes' observer. The listing goes to a channel that
// discards it and the VMT records to a record file nobody keeps.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "inventory/links_map.h"
#include "inventory/links_row.h"
#include "inventory/offnet_placement.h"
#include "netinv/run_state.h"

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
  std::vector<OffnetWarning> offnet;  // off-network travel not placed, by county
};

// netinv's state for one run, as the phases expect it (what make_unique
// would make), in pages the system gives zero: only what the run touches
// is faulted in, as with netinv's static one. Null when there is no memory.
using NetinvState = std::unique_ptr<netinv::RunState, void (*)(void*)>;
NetinvState fresh_netinv_state();

// The five input files must exist in the working directory. `run` must be
// fresh. A record that netinv cannot read ends the run as it ends netinv,
// through recio (see program_ends.h).
void collect_links(std::string_view cards, netinv::RunState& run, LinkCollection& out);

}  // namespace inventory
