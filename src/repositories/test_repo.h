// Tests: exploration sessions under an app. All SQL of the domain; the other
// subsystems use find_test_by_id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/codec.h"
#include "repositories/repos.h"

namespace korva {

// One row of `tests`.
struct Test {
  std::string id;
  std::string app_id;
  std::string name;
  std::string status;
  std::string created_at;
  std::string updated_at;
};
KORVA_RECORD(Test, id, app_id, name, status, created_at, updated_at)

struct NewTest {
  std::string app_id;
  std::string name;
};
KORVA_RECORD(NewTest, app_id, name)

struct UpdateTest {
  std::optional<std::string> name;
  std::optional<std::string> status;
};
KORVA_RECORD(UpdateTest, name, status)

struct TestFilter {
  std::optional<std::string> app_id;
  std::optional<std::string> status;
  std::optional<std::int32_t> limit;
};
KORVA_RECORD(TestFilter, app_id, status, limit)

// The test, or NotFound("Test", id).
Test find_test_by_id(const TestRepo& repo, const std::string& id);

// Starts as "draft". The schema refuses an app_id that names no app.
Test create_test(const TestRepo& repo, const NewTest& input);
// Most recently updated first.
std::vector<Test> list_tests_filtered(const TestRepo& repo, const TestFilter& filter);
// Absent fields keep their stored value; updated_at always changes.
Test update_test(const TestRepo& repo, const std::string& id, const UpdateTest& updates);
// NotFound when no row had the id.
void delete_test(const TestRepo& repo, const std::string& id);
std::int32_t count_tests_by_app(const TestRepo& repo, const std::string& app_id);
// Status texts compare exactly, case included.
std::int32_t count_tests_by_status(const TestRepo& repo, const std::string& status);

}  // namespace korva
