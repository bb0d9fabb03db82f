// "global-shortcut": key combinations that reach Korva while another program
// has the focus (X11 key grabs through keybinder). None is registered until
// the page asks; a press is sent to the page as the event it named.
#include <fmt/format.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <keybinder.h>

#include <cctype>

#include "shell/events.h"
#include "shell/plugin_call.h"
#include "shell/plugin_services.h"

namespace korva::shell {

namespace {

// "CommandOrControl+Shift+K" -> "<Control><Shift>k", in GTK's canonical form.
std::string accelerator_of(const std::string& shortcut) {
  // Modifiers accumulate in gtk; key holds the single non-modifier key, which must come last.
  std::string gtk;
  std::string key;
  std::size_t start = 0;
  // Using <= lets the empty part after a trailing '+' be seen and refused: "Ctrl+" fails. For
  // "Ctrl++", after "Ctrl" start is 5, the '+' found there is also the last character, so the part
  // is "+" and becomes "plus".
  while (start <= shortcut.size()) {
    std::size_t end = shortcut.find('+', start);
    // "Ctrl++" names the plus key.
    if (end == start && end + 1 == shortcut.size()) end = std::string::npos;
    if (end == std::string::npos) end = shortcut.size();
    std::string part = shortcut.substr(start, end - start);
    start = end + 1;
    // A part after the key ("K+Shift") or an empty part fails; "Ctrl++K" yields an empty part,
    // because its second '+' is not the last character.
    if (!key.empty() || part.empty())
      throw PluginError(fmt::format("Invalid shortcut: {}", shortcut));
    std::string lower;
    for (unsigned char ch : part) lower += static_cast<char>(std::tolower(ch));
    if (lower == "commandorcontrol" || lower == "cmdorctrl" || lower == "control" ||
        lower == "ctrl") {
      gtk += "<Control>";
    } else if (lower == "shift") {
      gtk += "<Shift>";
    } else if (lower == "alt" || lower == "option") {
      gtk += "<Alt>";
    } else if (lower == "super" || lower == "command" || lower == "cmd" || lower == "meta") {
      gtk += "<Super>";
    } else if (lower.size() == 1) {
      // Single characters are used lowercased, so "K" becomes "k"; "+" and "-" become the GTK key
      // names "plus" and "minus".
      key = lower == "+" ? "plus" : lower == "-" ? "minus" : lower;
    } else {
      static const std::pair<const char*, const char*> names[] = {{"space", "space"},
                                                                  {"enter", "Return"},
                                                                  {"return", "Return"},
                                                                  {"tab", "Tab"},
                                                                  {"escape", "Escape"},
                                                                  {"esc", "Escape"},
                                                                  {"backspace", "BackSpace"},
                                                                  {"delete", "Delete"},
                                                                  {"insert", "Insert"},
                                                                  {"home", "Home"},
                                                                  {"end", "End"},
                                                                  {"pageup", "Page_Up"},
                                                                  {"pagedown", "Page_Down"},
                                                                  {"up", "Up"},
                                                                  {"down", "Down"},
                                                                  {"left", "Left"},
                                                                  {"right", "Right"},
                                                                  {"arrowup", "Up"},
                                                                  {"arrowdown", "Down"},
                                                                  {"arrowleft", "Left"},
                                                                  {"arrowright", "Right"},
                                                                  {"plus", "plus"},
                                                                  {"minus", "minus"}};
      // The table's names are distinct, so at most one entry matches.
      for (const auto& [from, to] : names) {
        if (lower == from) key = to;
      }
      // An "f" followed by one or two digits is a function key: "f5" gives "F5" and "f12" gives
      // "F12"; "f123" is refused.
      if (key.empty() && lower[0] == 'f' && lower.size() <= 3 &&
          lower.find_first_not_of("0123456789", 1) == std::string::npos)
        key = "F" + lower.substr(1);
      if (key.empty()) throw PluginError(fmt::format("Invalid shortcut: {}", shortcut));
    }
  }
  guint keyval = 0;
  GdkModifierType mods{};
  // Parsing and re-naming make different spellings of one combination ("ctrl+k", "Control+K") the
  // same string, which serves both as the map key and as the grab keybinder receives. A key GTK
  // does not know, or a shortcut made only of modifiers, is refused.
  gtk_accelerator_parse((gtk + key).c_str(), &keyval, &mods);
  if (key.empty() || keyval == 0) throw PluginError(fmt::format("Invalid shortcut: {}", shortcut));
  gchar* name = gtk_accelerator_name(keyval, mods);
  std::string out(name);
  g_free(name);
  return out;
}

// The keystring is looked up in the shortcut map. Presses for unknown strings, or arriving when no
// emit function is set, are dropped. The event carries the page's own spelling of the shortcut.
void on_pressed(const char* keystring, void* data) {
  auto& s = *static_cast<PluginServices*>(data);
  const auto it = s.shortcuts().find(keystring);
  if (it == s.shortcuts().end() || !s.env().emit) return;
  s.env().emit(it->second.event, Json{{"shortcut", it->second.shortcut}, {"state", "Pressed"}});
}

std::vector<std::string> shortcuts_arg(PluginCall& c) {
  const auto j = c.arg<Json>("shortcuts");
  // The argument may be a single string or an array of strings.
  if (j.is_string()) return {j.get<std::string>()};
  return c.arg<std::vector<std::string>>("shortcuts");
}

Json shortcut_register(PluginCall& c) {
  const auto shortcuts = shortcuts_arg(c);
  const auto event = c.arg<std::string>("onEvent");
  if (!valid_event_name(event)) {
    throw ipc::ArgError(
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  }
  PluginServices& s = c.services();
  GdkDisplay* display = gdk_display_get_default();
  // Grabs work only on X11; on any other display kind the call fails before anything is bound.
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display))
    throw PluginError("Global shortcuts need an X11 display");
  std::vector<std::pair<std::string, std::string>> wanted;
  // Every shortcut is converted and checked against existing bindings before any grab, so an
  // invalid or already-registered entry fails the call with nothing bound.
  for (const auto& sc : shortcuts) {
    const std::string accel = accelerator_of(sc);
    if (s.shortcuts().count(accel) > 0)
      throw PluginError(fmt::format("{} is already registered", sc));
    wanted.emplace_back(accel, sc);
  }
  // keybinder_init runs at most once per PluginServices; the flag records that it has run.
  if (!s.shortcut_grabs_ready()) {
    keybinder_init();
    s.shortcut_grabs_ready() = true;
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const auto& [accel, sc] = wanted[i];
    // The services object is the callback data that on_pressed casts back, so it must outlive its
    // grabs, which unregister_all_shortcuts releases.
    if (!keybinder_bind(accel.c_str(), on_pressed, &s)) {
      // All or nothing: the ones bound so far are let go again.
      for (std::size_t k = 0; k < i; ++k) {
        keybinder_unbind(wanted[k].first.c_str(), on_pressed);
        s.shortcuts().erase(wanted[k].first);
      }
      throw PluginError(fmt::format("{} could not be registered; another program may hold it", sc));
    }
    // The map entry is added only after a successful bind, which is what lets the rollback above
    // erase exactly the bound ones.
    s.shortcuts()[accel] = ShortcutBinding{sc, event};
  }
  return nullptr;
}

Json shortcut_unregister(PluginCall& c) {
  const auto shortcuts = shortcuts_arg(c);
  PluginServices& s = c.services();
  for (const auto& sc : shortcuts) {
    const std::string accel = accelerator_of(sc);
    // A shortcut that is not registered is skipped silently; an invalid spelling still throws,
    // after any earlier entries in the list were already released.
    if (s.shortcuts().erase(accel) > 0) keybinder_unbind(accel.c_str(), on_pressed);
  }
  return nullptr;
}

}  // namespace

// Each grab is released, then the map is emptied, leaving no binding that points at this services
// object.
void unregister_all_shortcuts(PluginServices& s) {
  for (const auto& [accel, binding] : s.shortcuts()) keybinder_unbind(accel.c_str(), on_pressed);
  s.shortcuts().clear();
}

void add_global_shortcut_plugin(PluginTable& t) {
  t["plugin:global-shortcut|register"] = {shortcut_register, nullptr};
  t["plugin:global-shortcut|unregister"] = {shortcut_unregister, nullptr};
}

}  // namespace korva::shell
