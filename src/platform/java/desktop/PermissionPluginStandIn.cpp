/*
 * Answers hasPermission by testing the storage root on disk at each call, keeping no result
 * between calls; the Java method rejects null and leaves the rest to has_permission.
 */
#include "platform/java/desktop/PermissionPluginStandIn.h"

#include <unistd.h>

#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"

namespace gr {

PermissionPluginStandIn::PermissionPluginStandIn(std::filesystem::path storage_root)
    : StandInClass(std::string(java_names::kPermissionPlugin)), root_(std::move(storage_root)) {
  static_method("hasPermission", 1, [this](std::span<const JavaData> args) {
    if (args[0].is_null()) throw JavaException("java.lang.NullPointerException", "hasPermission: the permission is null");
    return JavaData(has_permission(args[0].as_string()));
  });
}

bool PermissionPluginStandIn::has_permission(const std::string& permission) const {
  std::error_code ec;
  // The error_code overload turns a failed lookup into "not held" instead of an exception.
  if (root_.empty() || !std::filesystem::is_directory(root_, ec)) return false;
  // Creating entries in a folder needs search permission (X_OK) as well as write permission.
  if (permission == java_names::kWriteExternalStorage) return ::access(root_.c_str(), W_OK | X_OK) == 0;
  if (permission == java_names::kReadExternalStorage) return ::access(root_.c_str(), R_OK | X_OK) == 0;
  return false;
}

}  // namespace gr
