// "image": RGBA images the page makes; "clipboard-manager": text and images
// to and from the system clipboard. With the automation flag every write is
// also kept for the harness.
#include <fmt/format.h>
#include <gtk/gtk.h>
#include <openssl/sha.h>

#include <limits>
#include <memory>

#include "shell/minisign.h"
#include "shell/plugin_call.h"
#include "shell/plugin_services.h"

namespace korva::shell {

namespace {

// The pixels as the page sends them: an array of byte values, or Base64 text.
std::string rgba_bytes(const Json& j) {
  // Text is decoded as Base64, and a decoding failure is reported as a PluginError so the page
  // sees a plain message.
  if (j.is_string()) {
    try {
      return minisign::base64_decode(j.get<std::string>());
    } catch (const minisign::Error&) {
      throw PluginError("The image's rgba text is not Base64");
    }
  }
  if (!j.is_array()) throw PluginError("The image's rgba must be an array of bytes or Base64 text");
  std::string out;
  // Each array element becomes exactly one byte, so the element count is the final size.
  out.reserve(j.size());
  for (const auto& v : j) {
    // Each element must be an integer from 0 to 255; a single -1, 256 or 1.5 rejects the whole
    // array. The range is checked before the narrowing cast.
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 255)
      throw PluginError("The image's rgba must be an array of bytes or Base64 text");
    out.push_back(static_cast<char>(v.get<std::int64_t>()));
  }
  return out;
}

Json image_new(PluginCall& c) {
  const auto rgba = c.arg<Json>("rgba");
  const auto width = c.arg<std::uint32_t>("width");
  const auto height = c.arg<std::uint32_t>("height");
  ImageResource image;
  image.width = width;
  image.height = height;
  image.rgba = rgba_bytes(rgba);
  // This is computed in 64 bits so large 32-bit dimensions cannot wrap: 65536 x 65536 x 4 is 2^34.
  // A 2 x 3 image needs 24 bytes. A zero side is refused even though an empty rgba would equal the
  // product 0.
  const std::uint64_t needed = std::uint64_t{width} * height * 4;
  if (width == 0 || height == 0 || image.rgba.size() != needed) {
    throw PluginError(fmt::format("An image of {} x {} pixels needs {} RGBA bytes, not {}", width,
                                  height, needed, image.rgba.size()));
  }
  // The returned id is what the page later passes as write_image's "image" argument.
  return c.services().add_image(std::move(image));
}

void record(PluginServices& s, Json entry) {
  // Entries are kept only when test seams exist; otherwise nothing is recorded.
  if (TestSeams* seams = s.seams()) seams->clipboard.push_back(std::move(entry));
}

GtkClipboard* clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

Json clipboard_write_text(PluginCall& c) {
  const auto text = c.arg<std::string>("text");
  PluginServices& s = c.services();
  // The length is passed explicitly instead of relying on a terminating NUL.
  gtk_clipboard_set_text(clipboard(), text.c_str(), static_cast<gint>(text.size()));
  // Storing hands the data to the clipboard manager, so the text can outlive this process.
  gtk_clipboard_store(clipboard());
  record(s, Json{{"kind", "text"}, {"text", text}});
  return nullptr;
}

// Asked without a nested main loop: the answer comes when the owner replies.
void clipboard_read_text(PluginCall& c) {
  c.services();
  // The responder goes on the heap because GTK calls back after this function has returned; the
  // callback takes ownership and frees it through the unique_ptr.
  auto* respond = new Responder(c.responder());
  gtk_clipboard_request_text(
      clipboard(),
      [](GtkClipboard*, const gchar* text, gpointer data) {
        std::unique_ptr<Responder> r(static_cast<Responder*>(data));
        // GTK passes null when the clipboard is empty or holds nothing convertible to text; the
        // page then gets a failed reply.
        if (text == nullptr) {
          (*r)(Reply{false, "The clipboard holds no text"});
        } else {
          (*r)(Reply{true, std::string(text)});
        }
      },
      respond);
}

Json clipboard_write_image(PluginCall& c) {
  const auto rid = c.arg<std::uint32_t>("image");
  PluginServices& s = c.services();
  // This is null for an id that was never issued or is no longer held.
  const ImageResource* image = s.image(rid);
  if (image == nullptr)
    throw PluginError(fmt::format("There is no image with resource id {}", rid));
  // These bounds keep the int casts below exact: the width, the height and the row stride width*4,
  // which fits in int only when the width is at most INT_MAX/4.
  if (image->width > static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4) ||
      image->height > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
    throw PluginError("The image is too large for the clipboard");
  // The pixels are copied into the GBytes, and the pixbuf keeps its own reference to them, so
  // dropping ours at once leaves the pixbuf valid.
  GBytes* bytes = g_bytes_new(image->rgba.data(), image->rgba.size());
  // RGB with alpha at 8 bits gives 4 bytes per pixel; a stride of width*4 means rows are packed
  // with no padding, matching the layout image_new checked.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
      bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image->width),
      static_cast<int>(image->height), static_cast<int>(image->width * 4));
  g_bytes_unref(bytes);
  if (pixbuf == nullptr) throw PluginError("The image cannot be put on the clipboard");
  // The clipboard takes its own reference to the pixbuf, so ours is released afterwards.
  gtk_clipboard_set_image(clipboard(), pixbuf);
  gtk_clipboard_store(clipboard());
  g_object_unref(pixbuf);

  // The harness gets a SHA-256 of the raw RGBA bytes instead of the pixels: 32 bytes printed as 64
  // lowercase hex digits, enough to compare content.
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(image->rgba.data()), image->rgba.size(), digest);
  std::string hex;
  for (unsigned char b : digest) hex += fmt::format("{:02x}", b);
  record(s, Json{{"kind", "image"},
                 {"width", image->width},
                 {"height", image->height},
                 {"rgbaSha256", hex}});
  return nullptr;
}

}  // namespace

void add_clipboard_plugins(PluginTable& t) {
  t["plugin:image|new"] = {image_new, nullptr};
  t["plugin:clipboard-manager|write_text"] = {clipboard_write_text, nullptr};
  t["plugin:clipboard-manager|read_text"] = {nullptr, clipboard_read_text};
  t["plugin:clipboard-manager|write_image"] = {clipboard_write_image, nullptr};
}

}  // namespace korva::shell
