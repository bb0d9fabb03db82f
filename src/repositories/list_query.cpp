/*
 * Builds one list statement piece by piece. Each builder appends a clause to sql_. equal and
 * condition also push their bound values onto values_ in the order their '?' appear, so fetch_all
 * can bind them by position starting at 1.
 */
#include "repositories/list_query.h"

#include <fmt/format.h>

namespace korva {

ListQuery& ListQuery::equal(std::string_view column, const std::optional<std::string>& value) {
  if (value) {
    // Only the column name goes into the text; the value itself is bound.
    sql_ += fmt::format(" AND {} = ?", column);
    values_.push_back(*value);
  }
  return *this;
}

ListQuery& ListQuery::condition(std::string_view condition, std::vector<std::string> values) {
  sql_ += fmt::format(" AND {}", condition);
  for (auto& v : values) values_.push_back(std::move(v));
  return *this;
}

ListQuery& ListQuery::order_by(std::string_view clause) {
  sql_ += fmt::format(" ORDER BY {}", clause);
  return *this;
}

ListQuery& ListQuery::limit(std::optional<std::int32_t> n) {
  // fmt writes integers without the locale, with a leading '-' when negative.
  if (n) sql_ += fmt::format(" LIMIT {}", *n);
  return *this;
}

}  // namespace korva
