// Tags and their attachments through the dispatcher, with the JSON the page sends.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "harness.h"

namespace {

using korva::Json;
using namespace korva::testing;  // Backend and the shared fixtures

// Tests the tag commands through the Backend harness, with arguments as the page sends them.
// Arguments come as objects or positional arrays, and kinds as strings or single-key maps.
// Backend::ok expects success and returns the value, while err returns the error text, so the
// tests compare exact messages, including database and argument-decoding errors. Tags have a
// generated id and a unique name. An attachment links a tag to a kind and an id without checking
// that the id exists, and deleting a tag takes its attachments with it.
Json new_tag(Backend& b, const std::string& name, const std::string& color) {
  return b.ok("create_tag", {{"newTag", {{"name", name}, {"color", color}}}});
}

// type is Json so that a case can pass the single-key map form or a wrong type in place of a
// string.
Json entity(const Json& tag_id, const Json& type, const std::string& id) {
  return {{"tagId", tag_id}, {"taggableType", type}, {"taggableId", id}};
}

TEST(Tags, CreateGetAndListByteWise) {
  Backend b;
  const Json t = new_tag(b, "bug", "#ff0000");
  // Comparing dumps checks the key order id, name, color, which plain Json equality would not.
  EXPECT_EQ(t.dump(), Json({{"id", t["id"]}, {"name", "bug"}, {"color", "#ff0000"}}).dump());
  EXPECT_EQ(b.ok("get_tag", {{"id", t["id"]}}), t);
  // The positional form is [name, color]; the color is not validated.
  const Json arr = b.ok("create_tag", {{"newTag", Json::array({"Bug", "not a colour"})}});
  EXPECT_EQ(arr["name"], "Bug");
  EXPECT_EQ(arr["color"], "not a colour");
  new_tag(b, "", "");
  new_tag(b, "apple", "green");
  // Names sort byte-wise: the empty name first, then "Bug" before "apple" because uppercase
  // letters sort before lowercase ones.
  EXPECT_EQ(values_of(b.ok("list_tags", nullptr), "name"),
            (std::vector<std::string>{"", "Bug", "apple", "bug"}));
  EXPECT_EQ(b.call_bytes("list_tags").value.size(), 4u);
}

TEST(Tags, ADuplicateNameIsRefusedByTheUniqueColumn) {
  Backend b;
  const Json first = new_tag(b, "bug", "red");
  const Json second = new_tag(b, "ui", "blue");
  // The database's constraint error is passed through unchanged, and a rename onto an existing
  // name fails with the same text.
  const std::string unique = "Database error: error returned from database: (code: 2067) UNIQUE constraint failed: tags.name";
  EXPECT_EQ(b.err("create_tag", {{"newTag", {{"name", "bug"}, {"color", "other"}}}}), unique);
  EXPECT_EQ(b.err("update_tag", {{"id", second["id"]}, {"updates", {{"name", "bug"}, {"color", "x"}}}}), unique);
  // The list is unchanged, so neither failed write stored anything.
  EXPECT_EQ(b.ok("list_tags"), Json::array({first, second}));
}

TEST(Tags, BadArgumentsAndMissingIdsAreRefused) {
  Backend b;
  const std::string id = new_tag(b, "t", "c")["id"];
  struct Case {
    std::string cmd;
    Json args;
    std::string err;
  };
  // The kind must match one of these names exactly, with case and spaces significant.
  auto variant_err = [](const std::string& cmd, const std::string& text) {
    return "invalid args `taggableType` for command `" + cmd + "`: unknown variant `" + text +
           "`, expected one of `session`, `issue`, `checklist_item`, `codex_entry`, `screenshot`";
  };
  // These cases cover decode errors (a misspelled field, wrong array lengths, a two-key map, an
  // integer kind, a missing key), then a missing tag id on get, update, delete and attach.
  const Case cases[] = {
      {"create_tag", {{"newTag", {{"name", "x"}, {"colour", "red"}}}},
       "invalid args `newTag` for command `create_tag`: missing field `color`"},
      {"create_tag", {{"newTag", Json::array({"x"})}},
       "invalid args `newTag` for command `create_tag`: invalid length 1, expected struct NewTag with 2 elements"},
      {"create_tag", {{"newTag", Json::array({"x", "y", "z"})}},
       "invalid args `newTag` for command `create_tag`: invalid length 3, expected fewer elements in array"},
      {"update_tag", {{"id", id}, {"updates", Json::array({nullptr})}},
       "invalid args `updates` for command `update_tag`: invalid length 1, expected struct UpdateTag with 2 elements"},
      {"add_tag_to_entity", entity(id, "Issue", "r"), variant_err("add_tag_to_entity", "Issue")},
      {"add_tag_to_entity", entity(id, "issues", "r"), variant_err("add_tag_to_entity", "issues")},
      {"add_tag_to_entity", entity(id, "", "r"), variant_err("add_tag_to_entity", "")},
      {"remove_tag_from_entity", entity(id, " issue", "r"), variant_err("remove_tag_from_entity", " issue")},
      {"get_tags_for_entity", {{"taggableType", "Session"}, {"taggableId", "r"}},
       variant_err("get_tags_for_entity", "Session")},
      {"add_tag_to_entity", entity(id, {{"issue", nullptr}, {"session", nullptr}}, "r"),
       "invalid args `taggableType` for command `add_tag_to_entity`: invalid value: map, expected map with a single key"},
      {"add_tag_to_entity", entity(id, 1, "r"),
       "invalid args `taggableType` for command `add_tag_to_entity`: invalid type: integer `1`, expected string or map"},
      {"add_tag_to_entity", {{"taggableType", "issue"}, {"taggableId", "r"}},
       "invalid args `tagId` for command `add_tag_to_entity`: command add_tag_to_entity missing required key tagId"},
      {"get_tag", {{"id", "missing"}}, "Entity not found: Tag with id missing"},
      {"update_tag", {{"id", "missing"}, {"updates", Json::object()}}, "Entity not found: Tag with id missing"},
      {"delete_tag", {{"id", "missing"}}, "Entity not found: Tag with id missing"},
      {"add_tag_to_entity", entity("missing", "issue", "r"), "Entity not found: Tag with id missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd + " " + c.args.dump());
    EXPECT_EQ(b.err(c.cmd, c.args), c.err);
  }
  // No refused attach stored a row, and only the first tag exists.
  EXPECT_EQ(b.ok("get_tags_for_entity", {{"taggableType", "issue"}, {"taggableId", "r"}}), Json::array());
  EXPECT_EQ(b.ok("list_tags").size(), 1u);
}

TEST(Tags, UpdateMergesPresentFields) {
  Backend b;
  const Json t = new_tag(b, "bug", "red");
  // An empty updates object and explicit nulls both leave every field as it was.
  EXPECT_EQ(b.ok("update_tag", {{"id", t["id"]}, {"updates", Json::object()}}), t);
  EXPECT_EQ(b.ok("update_tag", {{"id", t["id"]}, {"updates", {{"name", nullptr}, {"color", nullptr}}}}), t);
  const Json recoloured = b.ok("update_tag", {{"id", t["id"]}, {"updates", {{"color", "blue"}}}});
  EXPECT_EQ(recoloured, Json({{"id", t["id"]}, {"name", "bug"}, {"color", "blue"}}));
  // In the positional form [name, color], the null keeps the color set before.
  const Json renamed = b.ok("update_tag", {{"id", t["id"]}, {"updates", Json::array({"defect", nullptr})}});
  EXPECT_EQ(renamed, Json({{"id", t["id"]}, {"name", "defect"}, {"color", "blue"}}));
}

TEST(Tags, AttachmentsMatchKindAndIdAndGoWithTheirTag) {
  Backend b;
  const Json bug = new_tag(b, "bug", "red");
  const Json ui = new_tag(b, "ui", "blue");
  const Json Api = new_tag(b, "Api", "grey");
  for (const Json& t : {ui, bug, Api}) {
    // Attaching answers null.
    EXPECT_TRUE(b.ok("add_tag_to_entity", entity(t["id"], "issue", "X")).is_null());
  }
  b.ok("add_tag_to_entity", entity(bug["id"], "issue", "X"));  // twice: still one row
  b.ok("add_tag_to_entity", entity(ui["id"], {{"screenshot", nullptr}}, "X"));
  // An id with no record behind it is still accepted.
  b.ok("add_tag_to_entity", entity(ui["id"], "checklist_item", "no record has this id"));

  auto tags_of = [&](const Json& type, const std::string& id) {
    return values_of(b.ok("get_tags_for_entity", {{"taggableType", type}, {"taggableId", id}}),
                     "name");
  };
  using V = std::vector<std::string>;
  // Results sort by name byte-wise, so "Api" comes before "bug"; the map form {"issue": null}
  // means the same as "issue".
  EXPECT_EQ(tags_of("issue", "X"), (V{"Api", "bug", "ui"}));
  EXPECT_EQ(tags_of({{"issue", nullptr}}, "X"), (V{"Api", "bug", "ui"}));
  // Attachments are kept per kind, so the same id "X" under screenshot has only "ui".
  EXPECT_EQ(tags_of("screenshot", "X"), (V{"ui"}));
  EXPECT_EQ(tags_of("session", "X"), V{});
  EXPECT_EQ(tags_of("codex_entry", "Y"), V{});
  EXPECT_EQ(tags_of("checklist_item", "no record has this id"), (V{"ui"}));

  EXPECT_TRUE(b.ok("remove_tag_from_entity", entity(Api["id"], "issue", "X")).is_null());
  // Removing an attachment that does not exist, even for an unknown tag, answers null rather than
  // not found.
  EXPECT_TRUE(b.ok("remove_tag_from_entity", entity("no-tag", "session", "nothing")).is_null());
  EXPECT_EQ(tags_of("issue", "X"), (V{"bug", "ui"}));

  // Deleting a tag removes its attachments under every kind, and a second delete is not found.
  EXPECT_TRUE(b.ok("delete_tag", {{"id", ui["id"]}}).is_null());
  EXPECT_EQ(b.err("delete_tag", {{"id", ui["id"]}}), "Entity not found: Tag with id " + ui["id"].get<std::string>());
  EXPECT_EQ(tags_of("issue", "X"), (V{"bug"}));
  EXPECT_EQ(tags_of("screenshot", "X"), V{});
  EXPECT_EQ(tags_of("checklist_item", "no record has this id"), V{});
}

}  // namespace
