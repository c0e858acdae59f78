#include "shell/browsing/notifications.h"

#include <utility>
#include <vector>

#include "shell/support/gobject_ptr.h"
#include "shell/support/object_state.h"
#include "shell/support/translation.h"

namespace shell {
namespace {

constexpr char kServiceName[] = "org.freedesktop.Notifications";
constexpr char kServicePath[] = "/org/freedesktop/Notifications";
constexpr char kServiceInterface[] = "org.freedesktop.Notifications";
// The action a service invokes when the notification itself is clicked.
constexpr char kDefaultAction[] = "default";

}  // namespace

// One notification of a page, from its showing until it is closed.
struct ShownNotification {
  NotificationService* service;
  GObjectPtr<WebKitNotification> notification;
  GtkWindow* window;       // cleared by GObject when the window goes first
  guint32 id = 0;          // the service's, once it has answered
  bool sending = false;    // Notify is under way
  bool closed = false;     // the page closed it while Notify was under way
  std::string activation;  // the token the service sent for the next action

  ShownNotification(NotificationService* owner, WebKitNotification* shown, GtkWindow* in);
  ~ShownNotification();
  ShownNotification(const ShownNotification&) = delete;
  ShownNotification& operator=(const ShownNotification&) = delete;
};

struct NotificationService : std::enable_shared_from_this<NotificationService> {
  explicit NotificationService(NotificationSender from) : sender(std::move(from)) {}
  ~NotificationService();
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  void connect();
  void connected(GDBusConnection* connection);
  void capabilities_known(bool markup);
  void unavailable(const char* why);
  void show(WebKitNotification* notification, GtkWindow* window);
  void send(ShownNotification& shown);
  void answered(WebKitNotification* notification, guint32 id);
  void page_closed(ShownNotification& shown);
  void action_invoked(guint32 id, const char* action);
  void service_closed(guint32 id);
  void activation_token(guint32 id, const char* token);
  ShownNotification* find(guint32 id);
  ShownNotification* find(WebKitNotification* notification);
  void forget(ShownNotification& shown);
  void close_at_service(guint32 id);

  NotificationSender sender;
  GObjectPtr<GDBusConnection> bus;
  bool connecting = false;  // the bus has been asked for
  bool ready = false;       // the bus is there and the service's capabilities are known
  bool no_bus = false;      // there is no session bus to reach the service on
  bool markup = true;       // the service reads markup in a notification's body
  bool reported = false;
  guint subscription = 0;
  std::vector<std::unique_ptr<ShownNotification>> shown;
};

namespace {

// A callback's hold on the service: it may be gone by the time one runs.
using ServiceRef = std::weak_ptr<NotificationService>;

void free_service_ref(gpointer data) { delete static_cast<ServiceRef*>(data); }

struct NotifyCall {
  ServiceRef service;
  GObjectPtr<WebKitNotification> notification;
};

struct NotificationView {
  ServiceRef service;
  GtkWindow* window;  // outlives the view, its child
};

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ServiceRef> ref(static_cast<ServiceRef*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) connection = g_bus_get_finish(result, &error);
  auto service = ref->lock();
  if (!service) return;
  if (connection == nullptr) {
    service->unavailable(error->message);
    return;
  }
  service->connected(connection);
}

void on_capabilities(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ServiceRef> ref(static_cast<ServiceRef*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  auto service = ref->lock();
  if (!service) return;
  // Unknown, body text is taken for markup: escaped text that shows its
  // entities is better than a page's markup that the service acts on.
  bool markup = true;
  if (reply != nullptr) {
    g_autofree const char** names = nullptr;
    g_variant_get(reply, "(^a&s)", &names);
    markup = names != nullptr && g_strv_contains(names, "body-markup");
  }
  service->capabilities_known(markup);
}

void on_notify(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  auto service = call->service.lock();
  if (!service) return;
  if (reply == nullptr) {
    service->unavailable(error->message);
    if (ShownNotification* shown = service->find(call->notification.get())) {
      service->forget(*shown);
    }
    return;
  }
  guint32 id = 0;
  g_variant_get(reply, "(u)", &id);
  service->answered(call->notification.get(), id);
}

void on_service_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                       GVariant* parameters, gpointer data) {
  auto service = static_cast<ServiceRef*>(data)->lock();
  if (!service) return;
  guint32 id = 0;
  if (g_strcmp0(signal, "ActionInvoked") == 0 &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const char* action = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &action);
    service->action_invoked(id, action);
  } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    service->service_closed(id);
  } else if (g_strcmp0(signal, "ActivationToken") == 0 &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const char* token = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &token);
    service->activation_token(id, token);
  }
}

// The page closed the notification, or the engine did for it.
void on_notification_closed(WebKitNotification*, ShownNotification* shown) {
  shown->service->page_closed(*shown);
}

gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification,
                              NotificationView* view) {
  auto service = view->service.lock();
  if (!service) return FALSE;
  service->show(notification, view->window);
  return TRUE;
}

}  // namespace

ShownNotification::ShownNotification(NotificationService* owner, WebKitNotification* shown_one,
                                     GtkWindow* in)
    : service(owner), notification(WEBKIT_NOTIFICATION(g_object_ref(shown_one))), window(in) {
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
  g_signal_connect(notification.get(), "closed", G_CALLBACK(on_notification_closed), this);
}

ShownNotification::~ShownNotification() {
  g_signal_handlers_disconnect_by_data(notification.get(), this);
  if (window != nullptr) {
    g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
  }
}

NotificationService::~NotificationService() {
  if (subscription != 0) g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
}

void NotificationService::connect() {
  connecting = true;
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new ServiceRef(weak_from_this()));
}

void NotificationService::connected(GDBusConnection* connection) {
  bus.reset(G_DBUS_CONNECTION(g_object_ref(connection)));
  // Only the service's own signals: another client on the bus must not
  // click or close the page's notifications.
  subscription = g_dbus_connection_signal_subscribe(
      connection, kServiceName, kServiceInterface, nullptr, kServicePath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, on_service_signal, new ServiceRef(weak_from_this()),
      free_service_ref);
  g_dbus_connection_call(connection, kServiceName, kServicePath, kServiceInterface,
                         "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                         -1, nullptr, on_capabilities, new ServiceRef(weak_from_this()));
}

void NotificationService::capabilities_known(bool body_markup) {
  markup = body_markup;
  ready = true;
  // Shown while the service was still being reached: their turn now.
  for (auto& waiting : shown) {
    if (waiting->id == 0 && !waiting->sending) send(*waiting);
  }
}

void NotificationService::unavailable(const char* why) {
  if (!reported) g_message("the desktop's notification service cannot be reached: %s", why);
  reported = true;
  if (bus) return;
  no_bus = true;
  shown.clear();  // nothing will ever show them
}

void NotificationService::show(WebKitNotification* notification, GtkWindow* window) {
  if (no_bus) return;
  // The bus only once a page shows something: most runs never need it.
  if (!connecting) connect();
  ShownNotification* entry = find(notification);
  if (entry == nullptr) {
    shown.push_back(std::make_unique<ShownNotification>(this, notification, window));
    entry = shown.back().get();
  }
  if (ready && !entry->sending) send(*entry);
}

void NotificationService::send(ShownNotification& entry) {
  WebKitNotification* notification = entry.notification.get();
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  // The page's text stays text, whatever markup it holds.
  g_autofree char* escaped = markup ? g_markup_escape_text(body ? body : "", -1) : nullptr;

  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", kDefaultAction);
  /* TRANSLATORS: the action of a notification that shows its page. */
  g_variant_builder_add(&actions, "s", tr("Open"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (!sender.desktop_entry.empty()) {
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(sender.desktop_entry.c_str()));
  }
  GVariant* parameters = g_variant_new(
      "(susssasa{sv}i)", sender.app_name.c_str(), entry.id, sender.icon.c_str(), title ? title : "",
      escaped ? escaped : (body ? body : ""), &actions, &hints, -1);
  entry.sending = true;
  g_dbus_connection_call(
      bus.get(), kServiceName, kServicePath, kServiceInterface, "Notify", parameters,
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notify,
      new NotifyCall{weak_from_this(), GObjectPtr<WebKitNotification>(
                                           WEBKIT_NOTIFICATION(g_object_ref(notification)))});
}

void NotificationService::answered(WebKitNotification* notification, guint32 id) {
  ShownNotification* entry = find(notification);
  if (entry == nullptr) {
    close_at_service(id);  // forgotten meanwhile
    return;
  }
  entry->sending = false;
  entry->id = id;
  if (entry->closed) {
    close_at_service(id);
    forget(*entry);
  }
}

void NotificationService::page_closed(ShownNotification& entry) {
  if (entry.sending) {
    entry.closed = true;  // closed once the service has named it
    return;
  }
  if (entry.id != 0) close_at_service(entry.id);
  forget(entry);
}

void NotificationService::action_invoked(guint32 id, const char* action) {
  ShownNotification* entry = find(id);
  if (entry == nullptr || g_strcmp0(action, kDefaultAction) != 0) return;
  if (entry->window != nullptr) {
    // The service's token lets the desktop hand the window the focus.
    if (!entry->activation.empty()) {
      gtk_window_set_startup_id(entry->window, entry->activation.c_str());
    }
    gtk_window_present(entry->window);
  }
  entry->activation.clear();
  webkit_notification_clicked(entry->notification.get());
}

void NotificationService::service_closed(guint32 id) {
  ShownNotification* entry = find(id);
  if (entry == nullptr) return;
  GObjectPtr<WebKitNotification> notification(
      WEBKIT_NOTIFICATION(g_object_ref(entry->notification.get())));
  forget(*entry);
  webkit_notification_close(notification.get());  // the page hears of it
}

void NotificationService::activation_token(guint32 id, const char* token) {
  if (ShownNotification* entry = find(id)) entry->activation = token ? token : "";
}

ShownNotification* NotificationService::find(guint32 id) {
  if (id == 0) return nullptr;
  for (auto& entry : shown) {
    if (entry->id == id) return entry.get();
  }
  return nullptr;
}

ShownNotification* NotificationService::find(WebKitNotification* notification) {
  for (auto& entry : shown) {
    if (entry->notification.get() == notification) return entry.get();
  }
  return nullptr;
}

void NotificationService::forget(ShownNotification& entry) {
  std::erase_if(shown, [&entry](const auto& held) { return held.get() == &entry; });
}

void NotificationService::close_at_service(guint32 id) {
  g_dbus_connection_call(bus.get(), kServiceName, kServicePath, kServiceInterface,
                         "CloseNotification", g_variant_new("(u)", id), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

DesktopNotifications::DesktopNotifications(NotificationSender sender)
    : service_(std::make_shared<NotificationService>(std::move(sender))) {}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::serve(WebKitWebView* view, GtkWindow* window) {
  auto& state =
      own_with(view, std::make_unique<NotificationView>(NotificationView{service_, window}));
  g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), &state);
}

}  // namespace shell
