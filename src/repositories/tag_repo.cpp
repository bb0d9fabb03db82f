/*
 * Handles tag rows and their attachments in `taggables`, each function one or two statements on
 * the repo's pool. Writes that answer a tag read it back through find_tag_by_id, which also raises
 * every NotFound for a missing tag.
 */
#include "repositories/tag_repo.h"

#include "util/uuid.h"

namespace korva {

Tag find_tag_by_id(const TagRepo& repo, const std::string& id) {
  auto tag = repo.pool->fetch_optional<Tag>("SELECT * FROM tags WHERE id = ?", id);
  if (!tag) throw AppError::not_found("Tag", id);
  return std::move(*tag);
}

Tag create_tag(const TagRepo& repo, const NewTag& input) {
  // The id is made here so the row can be read back by it right after the insert.
  const std::string id = new_uuid();
  repo.pool->execute("INSERT INTO tags (id, name, color) VALUES (?, ?, ?)", id, input.name,
                     input.color);
  return find_tag_by_id(repo, id);
}

std::vector<Tag> list_tags(const TagRepo& repo) {
  return repo.pool->fetch_all<Tag>("SELECT * FROM tags ORDER BY name ASC");
}

Tag update_tag(const TagRepo& repo, const std::string& id, const UpdateTag& updates) {
  // Reading first turns an unknown id into NotFound before anything is written.
  const Tag stored = find_tag_by_id(repo, id);
  // An absent field takes the stored value; for example, updates with only a color write the
  // stored name back unchanged next to the new color.
  const std::string name = updates.name.value_or(stored.name);
  const std::string color = updates.color.value_or(stored.color);
  repo.pool->execute("UPDATE tags SET name = COALESCE(?, name), color = COALESCE(?, color) WHERE id = ?",
                     name, color, id);
  return find_tag_by_id(repo, id);
}

void delete_tag(const TagRepo& repo, const std::string& id) {
  // execute answers the number of deleted rows; zero means no tag had the id.
  if (repo.pool->execute("DELETE FROM tags WHERE id = ?", id) == 0) {
    throw AppError::not_found("Tag", id);
  }
}

void add_tag_to_entity(const TagRepo& repo, const std::string& tag_id, TaggableType type,
                       const std::string& taggable_id) {
  // The result is dropped; the call is there only to throw NotFound for an unknown tag before the
  // insert.
  find_tag_by_id(repo, tag_id);
  // OR IGNORE turns a repeated attachment of the same tag to the same record into a no-op instead
  // of an error.
  repo.pool->execute(
      "INSERT OR IGNORE INTO taggables (tag_id, taggable_type, taggable_id) VALUES (?, ?, ?)",
      tag_id, type, taggable_id);
}

void remove_tag_from_entity(const TagRepo& repo, const std::string& tag_id, TaggableType type,
                            const std::string& taggable_id) {
  repo.pool->execute(
      "DELETE FROM taggables WHERE tag_id = ? AND taggable_type = ? AND taggable_id = ?", tag_id,
      type, taggable_id);
}

std::vector<Tag> get_tags_for_entity(const TagRepo& repo, TaggableType type,
                                     const std::string& taggable_id) {
  return repo.pool->fetch_all<Tag>(
      "SELECT t.* FROM tags t\n"
      "             INNER JOIN taggables tg ON t.id = tg.tag_id\n"
      "             WHERE tg.taggable_type = ? AND tg.taggable_id = ?\n"
      "             ORDER BY t.name ASC",
      type, taggable_id);
}

}  // namespace korva
