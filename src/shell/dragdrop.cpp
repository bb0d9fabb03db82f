/*
 * Turns GTK drag-and-drop signals on the web view into drag-drop events for the page, each
 * carrying a type, the file paths and the pointer position. Only drags from outside the window
 * that offer a URI list are handled. The first motion asks for the data and its arrival sends
 * "enter"; later motions send "over"; a leave waits one idle turn so a following drop can cancel
 * it; a drop asks for the data again and its arrival sends "drop". One DragState per view holds
 * this sequence.
 */
#include "shell/dragdrop.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/shell.h"

namespace korva::shell {

std::vector<std::string> paths_from_uri_list(const std::string& uri_list) {
  std::vector<std::string> out;
  gchar** uris = g_uri_list_extract_uris(uri_list.c_str());
  // URIs with no local file path are skipped, so the result can be shorter than the URI list, or
  // empty.
  for (gchar** u = uris; u != nullptr && *u != nullptr; ++u) {
    gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
    if (path != nullptr) {
      out.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  return out;
}

namespace {

// One drag from outside the page at a time, as GTK delivers it: motion (enter
// once the paths are known, then over), leave, or drop followed by the data.
struct DragState {
  Shell* shell = nullptr;
  bool active = false;
  bool dropping = false;
  // Set while the data for "enter" has been asked for but has not arrived; motions in that gap
  // only update the position.
  bool asked = false;
  // Id of the pending idle callback that sends "leave"; zero when none is pending.
  guint leave_source = 0;
  std::vector<std::string> paths;
  int x = 0;
  int y = 0;
};

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

bool is_external_file_drag(GdkDragContext* ctx) {
  if (gtk_drag_get_source_widget(ctx) != nullptr) return false;  // started inside the window
  for (GList* t = gdk_drag_context_list_targets(ctx); t != nullptr; t = t->next) {
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list_atom()) return true;
  }
  return false;
}

void send(DragState& s, const char* type) {
  Json payload = Json::object();
  payload["type"] = type;
  payload["paths"] = s.paths;
  payload["position"] = Json{{"x", s.x}, {"y", s.y}};
  s.shell->emit(kDragDropEvent, payload);
}

void reset(DragState& s) {
  s.active = s.dropping = s.asked = false;
  s.paths.clear();
}

gboolean on_motion(GtkWidget* w, GdkDragContext* ctx, gint x, gint y, guint time, gpointer data) {
  auto& s = *static_cast<DragState*>(data);
  if (!is_external_file_drag(ctx)) return FALSE;
  if (s.leave_source != 0) {  // GTK leaves and re-enters while a drag moves over child areas
    g_source_remove(s.leave_source);
    s.leave_source = 0;
  }
  s.x = x;
  s.y = y;
  if (!s.active) {
    s.active = true;
    s.asked = true;
    gtk_drag_get_data(w, ctx, uri_list_atom(), time);  // "enter" goes out with the paths
  } else if (!s.asked) {
    send(s, "over");
  }
  // Answering COPY tells the source a drop would be accepted, and returning TRUE claims the
  // signal.
  gdk_drag_status(ctx, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_leave(GtkWidget* w, GdkDragContext* ctx, guint, gpointer data) {
  auto& s = *static_cast<DragState*>(data);
  if (!s.active || !is_external_file_drag(ctx)) return;
  // Stopping the emission keeps later handlers of drag-leave from running for this drag.
  g_signal_stop_emission_by_name(w, "drag-leave");
  // A drop is preceded by a leave; wait a turn of the loop to tell them apart.
  if (s.leave_source == 0) {
    s.leave_source = g_idle_add(
        [](gpointer d) -> gboolean {
          auto& st = *static_cast<DragState*>(d);
          st.leave_source = 0;
          // A drop that arrived in the meantime has set dropping, so no "leave" goes out and the
          // state stays for the data.
          if (st.active && !st.dropping) {
            send(st, "leave");
            reset(st);
          }
          return G_SOURCE_REMOVE;
        },
        &s);
  }
}

gboolean on_drop(GtkWidget* w, GdkDragContext* ctx, gint x, gint y, guint time, gpointer data) {
  auto& s = *static_cast<DragState*>(data);
  if (!is_external_file_drag(ctx)) return FALSE;
  // active is set here too, so a drop with no motion before it still passes the check in on_data.
  s.active = true;
  s.dropping = true;
  s.x = x;
  s.y = y;
  gtk_drag_get_data(w, ctx, uri_list_atom(), time);
  return TRUE;
}

void on_data(GtkWidget* w, GdkDragContext* ctx, gint x, gint y, GtkSelectionData* sel, guint,
             guint time, gpointer data) {
  auto& s = *static_cast<DragState*>(data);
  if (!s.active || !is_external_file_drag(ctx)) return;
  g_signal_stop_emission_by_name(w, "drag-data-received");
  const guchar* raw = gtk_selection_data_get_data(sel);
  const gint len = gtk_selection_data_get_length(sel);
  // A missing or empty selection gives an empty path list rather than an error.
  s.paths = (raw != nullptr && len > 0)
                ? paths_from_uri_list(std::string(reinterpret_cast<const char*>(raw),
                                                  static_cast<std::size_t>(len)))
                : std::vector<std::string>{};
  if (s.dropping) {
    s.x = x;
    s.y = y;
    send(s, "drop");
    // Reports success without asking the source to delete anything, then clears the state for the
    // next drag.
    gtk_drag_finish(ctx, TRUE, FALSE, time);
    reset(s);
  } else if (s.asked) {
    s.asked = false;
    send(s, "enter");
  }
}

}  // namespace

void attach_drag_drop(WebKitWebView* view, Shell& shell) {
  auto* state = new DragState;
  state->shell = &shell;
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), state);
  // The view owns the state; it is deleted when the view is finalized or the key is set again.
  g_object_set_data_full(G_OBJECT(view), "korva-drag-state", state,
                         [](gpointer d) { delete static_cast<DragState*>(d); });
}

}  // namespace korva::shell
