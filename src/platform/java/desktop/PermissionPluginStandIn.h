#pragma once
// Desktop stand-in for the runtime-permission plugin's Java class
// (org.glyphreel.permissions.RuntimePermissions): static boolean hasPermission(String).
//
// The storage permissions (android.permission.WRITE_EXTERNAL_STORAGE, READ_EXTERNAL_STORAGE) are
// held when the shared-storage root is a folder this process may write to (and, for reading,
// read); every other permission is not held on the desktop. Asked again each time, so a root made
// writable later is seen at the next call.
#include <filesystem>
#include <memory>

#include "platform/java/StandInClass.h"

namespace gr {

class PermissionPluginStandIn : public StandInClass {
 public:
  explicit PermissionPluginStandIn(std::filesystem::path storage_root);

  bool has_permission(const std::string& permission) const;

 private:
  std::filesystem::path root_;
};

}  // namespace gr
