// The floor the shell is measured against: the least a WebKitGTK program needs
// to show a page and answer its requests. One window, one web view, one custom
// scheme that answers POSTed fetches; for streaming it decodes base64 and
// appends the bytes to a file. No policy, no command table, no page script.
//
//   orvik-bench-floor [--sandbox] [--title TITLE] URL [STREAM_FILE]
//
// --sandbox runs web processes in the engine's sandbox (bubblewrap), as the
// shell does where bubblewrap works, so that the two compare like for like.
// --title gives the window the product's title. What a title costs is the
// product's, not the shell's: under X11 one outside Latin-1 (the product's is
// Persian) makes Xlib load its locale converters for the window's WM_NAME.
//
// POST floor://localhost/echo   -> "null"
// POST floor://localhost/chunk  -> base64 body decoded, appended to STREAM_FILE,
//                                  answers the bytes received so far
// POST floor://localhost/begin  -> truncates STREAM_FILE, answers its path

#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string g_stream_file;
std::uint64_t g_received = 0;

std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  char buffer[64 * 1024];
  for (;;) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    body.append(buffer, static_cast<std::size_t>(n));
  }
  g_object_unref(stream);
  return body;
}

bool append_all(const std::string& path, const guchar* data, gsize size) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  gsize done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0) {
      close(fd);
      return false;
    }
    done += static_cast<gsize>(n);
  }
  close(fd);
  return true;
}

void answer(WebKitURISchemeRequest* request, std::string text, guint status) {
  gsize size = text.size();
  GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(text.data(), size),
                                                             static_cast<gssize>(size), g_free);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = in ? soup_message_headers_get_one(in, "Origin") : nullptr;
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin ? origin : "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (std::strcmp(path, "/echo") == 0) {
    read_body(request);
    answer(request, "null", 200);
  } else if (std::strcmp(path, "/begin") == 0) {
    read_body(request);
    int fd = open(g_stream_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    g_received = 0;
    answer(request, fd >= 0 ? "\"" + g_stream_file + "\"" : "\"cannot create\"",
           fd >= 0 ? 200 : 500);
  } else if (std::strcmp(path, "/chunk") == 0) {
    std::string body = read_body(request);
    gsize size = 0;
    g_base64_decode_inplace(body.data(), &size);
    auto* bytes = reinterpret_cast<const guchar*>(body.data());
    if (!append_all(g_stream_file, bytes, size)) {
      answer(request, "\"write failed\"", 500);
      return;
    }
    g_received += size;
    answer(request, std::to_string(g_received), 200);
  } else {
    answer(request, "\"unknown\"", 404);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool sandbox = false;
  const char* title = nullptr;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--sandbox") == 0) {
      sandbox = true;
    } else if (std::strcmp(argv[first], "--title") == 0 && first + 1 < argc) {
      title = argv[++first];
    } else {
      break;
    }
  }
  if (argc < first + 1) {
    g_printerr("usage: %s [--sandbox] [--title TITLE] URL [STREAM_FILE]\n", argv[0]);
    return 2;
  }
  const char* url = argv[first];
  if (argc > first + 1) g_stream_file = argv[first + 1];
  gtk_init(nullptr, nullptr);

  WebKitWebContext* context = webkit_web_context_get_default();
  if (sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);  // before any web process
  webkit_web_context_register_uri_scheme(context, "floor", on_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_maximize(GTK_WINDOW(window));
  if (title != nullptr) gtk_window_set_title(GTK_WINDOW(window), title);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
