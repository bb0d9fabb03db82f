// Tags: reusable labels with a unique name, attached to records of five kinds
// through `taggables`. All SQL of the domain.
#pragma once

#include <string>
#include <vector>

#include "ipc/codec.h"
#include "repositories/repos.h"

namespace korva {

// One row of `tags`.
struct Tag {
  std::string id;
  std::string name;
  std::string color;
};
KORVA_RECORD(Tag, id, name, color)

struct NewTag {
  std::string name;
  std::string color;
};
KORVA_RECORD(NewTag, name, color)

struct UpdateTag {
  std::optional<std::string> name;
  std::optional<std::string> color;
};
KORVA_RECORD(UpdateTag, name, color)

// The kind of record a tag is attached to; its text is what `taggable_type` holds.
enum class TaggableType { Session, Issue, ChecklistItem, CodexEntry, Screenshot };
KORVA_ENUM(TaggableType, {TaggableType::Session, "session"}, {TaggableType::Issue, "issue"},
           {TaggableType::ChecklistItem, "checklist_item"},
           {TaggableType::CodexEntry, "codex_entry"}, {TaggableType::Screenshot, "screenshot"})

// The tag, or NotFound("Tag", id).
Tag find_tag_by_id(const TagRepo& repo, const std::string& id);

// The unique name column refuses a name another tag has.
Tag create_tag(const TagRepo& repo, const NewTag& input);
// Names ascending, byte-wise.
std::vector<Tag> list_tags(const TagRepo& repo);
Tag update_tag(const TagRepo& repo, const std::string& id, const UpdateTag& updates);
// NotFound when no row had the id; the schema removes the tag's attachments.
void delete_tag(const TagRepo& repo, const std::string& id);
// NotFound for a tag that does not exist; attaching twice keeps one row. The
// tagged record itself is never looked up.
void add_tag_to_entity(const TagRepo& repo, const std::string& tag_id, TaggableType type,
                       const std::string& taggable_id);
// Nothing either way when no row matched.
void remove_tag_from_entity(const TagRepo& repo, const std::string& tag_id, TaggableType type,
                            const std::string& taggable_id);
std::vector<Tag> get_tags_for_entity(const TagRepo& repo, TaggableType type,
                                     const std::string& taggable_id);

}  // namespace korva
