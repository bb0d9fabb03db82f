// "dialog": the native open and save dialogs (GTK's file chooser, which asks
// the desktop portal where there is one). With the automation flag the
// answers come from the harness's queue instead, and each request is kept.
#include <fmt/format.h>
#include <gtk/gtk.h>

#include <cctype>
#include <filesystem>

#include "ipc/codec.h"
#include "shell/plugin_call.h"
#include "shell/plugin_services.h"

namespace korva::shell {

namespace {

namespace fs = std::filesystem;

// The page's option records keep its camelCase keys.
struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;
};
KORVA_RECORD(DialogFilter, name, extensions)

struct DialogOptions {
  std::optional<std::string> title;
  std::optional<std::vector<DialogFilter>> filters;
  // Used only by the open dialog; the save dialog ignores it.
  std::optional<bool> multiple;
  std::optional<bool> directory;
  // This may name an existing folder, or a file whose parent folder is used.
  std::optional<std::string> defaultPath;
};
KORVA_RECORD(DialogOptions, title, filters, multiple, directory, defaultPath)

// "*.[mM][pP]4": extensions match in either case.
std::string pattern_of(const std::string& ext) {
  // A bare "*" matches every file, not only names that contain a dot.
  if (ext == "*") return "*";
  std::string p = "*.";
  // Letters become two-case sets and glob characters are bracketed so they match themselves: "mp4"
  // gives "*.[mM][pP]4" and "a?" gives "*.[aA][?]".
  for (unsigned char ch : ext) {
    if (std::isalpha(ch)) {
      p += '[';
      p += static_cast<char>(std::tolower(ch));
      p += static_cast<char>(std::toupper(ch));
      p += ']';
    } else if (ch == '*' || ch == '?' || ch == '[' || ch == ']') {
      p += '[';
      p += static_cast<char>(ch);
      p += ']';
    } else {
      p += static_cast<char>(ch);
    }
  }
  return p;
}

// This is allocated per dialog and freed by on_response, which is the only place that answers.
struct Pending {
  Responder respond;
  bool multiple = false;
};

// Any response other than accept (cancel or closing the dialog) still succeeds, with null. With
// multiple selection the answer is an array of file names, each freed after copying; otherwise it
// is one name, or null if the chooser gave none. The final unref drops the reference
// gtk_file_chooser_native_new returned.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (pending->multiple) {
      answer = Json::array();
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* n = names; n != nullptr; n = n->next) {
        answer.push_back(static_cast<const char*>(n->data));
        g_free(n->data);
      }
      g_slist_free(names);
    } else if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      answer = name;
      g_free(name);
    }
  }
  pending->respond(Reply{true, answer});
  delete pending;
  g_object_unref(dialog);
}

void show(PluginCall& c, bool save) {
  // The options are read twice: typed here for use, and raw on the next line so the harness
  // records exactly what the page sent.
  const auto options = c.arg<std::optional<DialogOptions>>("options").value_or(DialogOptions{});
  const auto raw = c.arg<std::optional<Json>>("options");
  PluginServices& s = c.services();

  // Under automation no dialog opens; preset answers are used in order and returned as they are,
  // and an empty queue fails the call after it has been recorded.
  if (TestSeams* seams = s.seams()) {
    seams->dialogs.push_back(
        Json{{"kind", save ? "save" : "open"}, {"options", raw.value_or(nullptr)}});
    if (seams->dialog_answers.empty())
      throw PluginError("No preset answer is left for this dialog");
    Json answer = std::move(seams->dialog_answers.front());
    seams->dialog_answers.pop_front();
    c.responder()(Reply{true, std::move(answer)});
    return;
  }

  // The directory and multiple options apply only to opening; a save dialog always picks one file.
  const bool directory = !save && options.directory.value_or(false);
  const GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                  : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string title = options.title.value_or(save ? "Save" : "Open");
  // Without a parent window the dialog is not tied to any window.
  GtkWindow* parent = s.parent_window() != nullptr ? GTK_WINDOW(s.parent_window()) : nullptr;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), parent, action,
                                                             save ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  const bool multiple = !save && options.multiple.value_or(false);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);

  for (const auto& f : options.filters.value_or(std::vector<DialogFilter>{})) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions)
      gtk_file_filter_add_pattern(filter, pattern_of(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
  }

  // With no existing folder named, the parent folder is used if it exists. A save dialog prefills
  // the file name, e.g. "/home/u/out.txt" opens in "/home/u" with "out.txt"; an open dialog
  // preselects the file only if it exists. Filesystem errors count as "no".
  if (options.defaultPath && !options.defaultPath->empty()) {
    const fs::path p(*options.defaultPath);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      gtk_file_chooser_set_current_folder(chooser, p.c_str());
    } else {
      if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec))
        gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
      if (save && p.has_filename()) {
        gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
      } else if (fs::exists(p, ec)) {
        gtk_file_chooser_set_filename(chooser, p.c_str());
      }
    }
  }

  // The copied responder travels as signal data; from here on on_response owns and deletes it.
  auto* pending = new Pending{c.responder(), multiple};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  // This returns at once; the page's answer is sent later from on_response.
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void dialog_open(PluginCall& c) { show(c, false); }
void dialog_save(PluginCall& c) { show(c, true); }

}  // namespace

void add_dialog_plugin(PluginTable& t) {
  t["plugin:dialog|open"] = {nullptr, dialog_open};
  t["plugin:dialog|save"] = {nullptr, dialog_save};
}

}  // namespace korva::shell
