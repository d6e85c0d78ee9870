// BrowseQuery: what a browse list asks of its query-by-example object (BrowseList::QUERY).
//
// The query object lets the user type example values and turns them into a filter
// expression, which the browse list installs as the named filter "9 - QBE". The browse
// list does not create the object; it releases it when it is torn down. The query
// classes implement this interface. All calls come from the window's thread.
#pragma once

#include <cstdint>
#include <string>

namespace quillet {

class BrowseQuery {
 public:
  BrowseQuery() = default;
  BrowseQuery(const BrowseQuery&) = delete;
  BrowseQuery& operator=(const BrowseQuery&) = delete;

  // Lets the user enter the example values (the browse list passes 1). Non-zero when
  // the values are to be applied.
  virtual std::uint8_t Ask(std::uint8_t mode) = 0;
  // The filter expression of the values entered; empty when none has a value.
  virtual std::string BuildFilterText() = 0;
  // Releases what the query object holds; called by the browse list's Teardown.
  virtual void Release() = 0;

 protected:
  ~BrowseQuery() = default;
};

}  // namespace quillet
