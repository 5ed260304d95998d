#include "platform/secrets/secret_store.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace platform::secrets {

namespace {

// One schema for every secret of the program, told apart by "kind".
const SecretSchema* schema() {
  static const SecretSchema made = [] {
    SecretSchema s{};
    s.name = "io.github.tumblewick.Tumblewick";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &made;
}

// Whether a session bus is there to ask without starting one: where the
// address is unknown, GLib would launch a bus of its own through dbus-launch
// and leave it running after the program.
bool session_bus_known() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Ref = std::unique_ptr<T, ObjectUnref>;

struct Attributes {
  explicit Attributes(const std::string& name)
      : table(secret_attributes_build(schema(), "kind", name.c_str(), nullptr)) {}
  ~Attributes() { g_hash_table_unref(table); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  GHashTable* table;
};

// The default collection, where it is open; `service` holds what it needs.
Ref<SecretCollection> open_collection(Ref<SecretService>& service) {
  if (!session_bus_known()) return nullptr;
  GError* error = nullptr;
  service.reset(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error));
  g_clear_error(&error);
  if (!service) return nullptr;
  Ref<SecretCollection> collection(secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
  g_clear_error(&error);
  if (!collection || secret_collection_get_locked(collection.get())) return nullptr;
  return collection;
}

}  // namespace

Found find(const std::string& name) {
  Ref<SecretService> service;
  const Ref<SecretCollection> collection = open_collection(service);
  if (!collection) return {};
  const Attributes attributes(name);
  GError* error = nullptr;
  GList* items = secret_collection_search_sync(collection.get(), schema(), attributes.table,
                                               SECRET_SEARCH_LOAD_SECRETS, nullptr, &error);
  if (error) {
    g_error_free(error);
    return {};
  }
  Found found{true, std::nullopt};
  for (GList* at = items; at && !found.secret; at = at->next) {
    SecretValue* value = secret_item_get_secret(SECRET_ITEM(at->data));
    if (!value) continue;
    gsize length = 0;
    const gchar* text = secret_value_get(value, &length);
    found.secret = std::string(text, length);
    secret_value_unref(value);
  }
  g_list_free_full(items, g_object_unref);
  return found;
}

bool keep(const std::string& name, const std::string& label, const std::string& secret) {
  Ref<SecretService> service;
  const Ref<SecretCollection> collection = open_collection(service);
  if (!collection) return false;
  const Attributes attributes(name);
  SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()),
                                        "text/plain");
  GError* error = nullptr;
  SecretItem* item = secret_item_create_sync(collection.get(), schema(), attributes.table,
                                             label.c_str(), value, SECRET_ITEM_CREATE_REPLACE,
                                             nullptr, &error);
  secret_value_unref(value);
  g_clear_error(&error);
  if (!item) return false;
  g_object_unref(item);
  return true;
}

}  // namespace platform::secrets
