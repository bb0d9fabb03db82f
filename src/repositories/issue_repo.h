// Issues: defects found while exploring, each with a running number that is
// unique over the whole database. All SQL of the domain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/codec.h"
#include "repositories/repos.h"

namespace korva {

// One row of `issues`.
struct Issue {
  std::string id;
  std::optional<std::string> test_id;
  std::int32_t number = 0;
  std::string title;
  std::optional<std::string> description;
  std::string status;
  std::string priority;
  std::optional<std::string> screenshot_id;
  std::optional<std::string> recording_id;
  std::string created_at;
  std::string updated_at;
};
KORVA_RECORD(Issue, id, test_id, number, title, description, status, priority, screenshot_id,
             recording_id, created_at, updated_at)

struct NewIssue {
  std::optional<std::string> test_id;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> priority;
  std::optional<std::string> screenshot_id;
  std::optional<std::string> recording_id;
};
KORVA_RECORD(NewIssue, test_id, title, description, priority, screenshot_id, recording_id)

struct UpdateIssue {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> status;
  std::optional<std::string> priority;
  std::optional<std::string> screenshot_id;
  std::optional<std::string> recording_id;
};
KORVA_RECORD(UpdateIssue, title, description, status, priority, screenshot_id, recording_id)

struct IssueFilter {
  std::optional<std::string> test_id;
  std::optional<std::string> status;
  std::optional<std::string> priority;
  std::optional<std::int32_t> limit;
};
KORVA_RECORD(IssueFilter, test_id, status, priority, limit)

// The issue, or NotFound("Issue", id).
Issue find_issue_by_id(const IssueRepo& repo, const std::string& id);
// The first issue with that number, or NotFound("Issue", number in decimal).
Issue find_issue_by_number(const IssueRepo& repo, std::int32_t number);

// Starts "open" with the number one past the highest of any test, taken in the
// insert itself so that overlapping creates never share a number. Validation,
// and nothing stored, when that number does not fit 32 bits.
Issue create_issue(const IssueRepo& repo, const NewIssue& input);
// Highest number first.
std::vector<Issue> list_issues(const IssueRepo& repo, const IssueFilter& filter);
// Absent fields keep their stored value; updated_at always changes.
Issue update_issue(const IssueRepo& repo, const std::string& id, const UpdateIssue& updates);
// NotFound when no row had the id; the other issues keep their numbers.
void delete_issue(const IssueRepo& repo, const std::string& id);
std::int32_t count_issues_by_status(const IssueRepo& repo, const std::string& status);
// Leaves out the issues whose status is "verified".
std::int32_t count_issues_by_priority(const IssueRepo& repo, const std::string& priority);

}  // namespace korva
