// Files dragged onto the window from outside reach the page as
// "korva://drag-drop" events with their local paths instead of being opened
// by the web view.
#pragma once

#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace korva::shell {

inline constexpr const char* kDragDropEvent = "korva://drag-drop";

// The local paths of a text/uri-list; URIs that are not local files are skipped.
std::vector<std::string> paths_from_uri_list(const std::string& uri_list);

class Shell;
// Takes over file drops on `view`; drags that start inside the page stay the page's.
void attach_drag_drop(WebKitWebView* view, Shell& shell);

}  // namespace korva::shell
