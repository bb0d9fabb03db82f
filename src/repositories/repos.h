// The thirteen repository handles registered as managed state. Each is a plain
// value holding the one shared connection pool.
#pragma once

#include "db/db.h"

namespace korva {

struct AppRepo { db::PoolHandle pool; };
struct TestRepo { db::PoolHandle pool; };
struct RecordingRepo { db::PoolHandle pool; };
struct IssueRepo { db::PoolHandle pool; };
struct ChecklistRepo { db::PoolHandle pool; };
struct ScreenshotRepo { db::PoolHandle pool; };
struct TagRepo { db::PoolHandle pool; };
struct SettingsRepo { db::PoolHandle pool; };
struct DocumentRepo { db::PoolHandle pool; };
struct DiagramRepo { db::PoolHandle pool; };
struct ArchitectureDocRepo { db::PoolHandle pool; };
struct DemoRepo { db::PoolHandle pool; };
struct FeatureRepo { db::PoolHandle pool; };

}  // namespace korva
