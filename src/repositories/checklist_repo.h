// Checklist items: the testing requirements of a test (or of no test), kept in
// their own order. All SQL of the domain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/codec.h"
#include "repositories/repos.h"

namespace korva {

// One row of `checklist_items`.
struct ChecklistItem {
  std::string id;
  std::optional<std::string> test_id;
  std::string title;
  std::optional<std::string> description;
  std::string status;
  std::int32_t sort_order = 0;
  std::optional<std::string> group_name;
  std::string created_at;
  std::string updated_at;
};
KORVA_RECORD(ChecklistItem, id, test_id, title, description, status, sort_order, group_name,
             created_at, updated_at)

struct NewChecklistItem {
  std::optional<std::string> test_id;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> group_name;
  std::optional<std::int32_t> sort_order;
};
KORVA_RECORD(NewChecklistItem, test_id, title, description, group_name, sort_order)

struct UpdateChecklistItem {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> status;
  std::optional<std::string> group_name;
  std::optional<std::int32_t> sort_order;
};
KORVA_RECORD(UpdateChecklistItem, title, description, status, group_name, sort_order)

struct ChecklistFilter {
  std::optional<std::string> test_id;
  std::optional<std::string> status;
  std::optional<std::string> group_name;
};
KORVA_RECORD(ChecklistFilter, test_id, status, group_name)

// The three counted statuses, in answer order.
struct ChecklistCounts {
  std::int32_t passing = 0;
  std::int32_t failing = 0;
  std::int32_t untested = 0;
};

// The item, or NotFound("ChecklistItem", id).
ChecklistItem find_checklist_item_by_id(const ChecklistRepo& repo, const std::string& id);

// Starts "untested". Without a sort_order it goes one past the highest
// position of its test (or of the items of no test), 1 in an empty list;
// Validation, and nothing stored, when that does not fit 32 bits.
ChecklistItem create_checklist_item(const ChecklistRepo& repo, const NewChecklistItem& input);
// Ascending sort_order; an absent test_id lists every item.
std::vector<ChecklistItem> list_checklist_items(const ChecklistRepo& repo,
                                                const ChecklistFilter& filter);
// Absent fields keep their stored value; updated_at always changes.
ChecklistItem update_checklist_item(const ChecklistRepo& repo, const std::string& id,
                                    const UpdateChecklistItem& updates);
// NotFound when no row had the id.
void delete_checklist_item(const ChecklistRepo& repo, const std::string& id);
// Gives each listed item its list position (0, 1, ...); ids of no item are
// passed over and use up their position. updated_at is left alone.
void reorder_checklist_items(const ChecklistRepo& repo, const std::vector<std::string>& ids);
// Over every item of every test and of no test.
ChecklistCounts get_checklist_counts(const ChecklistRepo& repo);

}  // namespace korva
