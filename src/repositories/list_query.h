// The list statements of the record domains: a fixed SELECT ... WHERE 1=1,
// one "AND <column> = ?" per filter field present, a fixed ORDER BY and an
// optional LIMIT written into the text. Column names and clauses come from
// our own code; only values from the page are bound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace korva {

class ListQuery {
 public:
  // `select` ends in a condition that holds, e.g. "SELECT * FROM apps WHERE 1=1".
  explicit ListQuery(std::string select) : sql_(std::move(select)) {}

  // Appends " AND <column> = ?" when `value` is present.
  ListQuery& equal(std::string_view column, const std::optional<std::string>& value);
  // Appends " AND <condition>" with one bound value per '?' in it.
  ListQuery& condition(std::string_view condition, std::vector<std::string> values);
  // Appends " ORDER BY <clause>".
  ListQuery& order_by(std::string_view clause);
  // Appends " LIMIT <n>" when present. SQLite answers no row for 0 and every
  // row for a negative limit.
  ListQuery& limit(std::optional<std::int32_t> n);

  const std::string& sql() const { return sql_; }
  const std::vector<std::string>& values() const { return values_; }

  // Runs the statement under one hold of the pool and reads every row as T.
  template <class T>
  std::vector<T> fetch_all(db::Pool& pool) const {
    return pool.with([&](db::Connection& c) {
      db::Statement st(c.raw(), sql_);
      for (std::size_t i = 0; i < values_.size(); ++i) st.bind(static_cast<int>(i + 1), values_[i]);
      std::vector<T> out;
      while (st.step()) {
        db::Row row = st.row();
        out.push_back(db::read_row<T>(row));
      }
      return out;
    });
  }

 private:
  std::string sql_;
  std::vector<std::string> values_;
};

}  // namespace korva
