// Row reading for the records that carry the `is_fixed` flag (screenshot
// markers, annotations). The flag came to both tables later than their other
// columns, so a row selected without it reads as not fixed; every other
// column is read strictly, as for any record.
#pragma once

#include <string_view>
#include <type_traits>

#include "db/db.h"

namespace korva::db {

template <class T>
T read_row_flag_optional(Row& row) {
  T out{};
  const bool has_flag = row.has("is_fixed");
  ipc::for_each_field<T>([&](const auto& fd) {
    using M = typename std::decay_t<decltype(fd)>::type;
    if (fd.name == std::string_view("is_fixed") && !has_flag) return;  // stays false
    out.*(fd.ptr) = row.get<M>(fd.name);
  });
  return out;
}

}  // namespace korva::db
