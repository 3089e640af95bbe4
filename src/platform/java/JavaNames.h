#pragma once
// Java names the system and its desktop stand-ins share.
//
// The host activity is the static field `currentActivity` of our player class,
// org.glyphreel.player.GlyphreelPlayer: the Java class of the Android shell that hosts the engine.
// Every intent is started on that activity, and the media scanner gets its application context.
#include <string_view>

namespace gr::java_names {

inline constexpr std::string_view kPlayerClass = "org.glyphreel.player.GlyphreelPlayer";
inline constexpr std::string_view kCurrentActivity = "currentActivity";
// The class of the host activity object itself (an android.app.Activity).
inline constexpr std::string_view kActivityClass = "org.glyphreel.player.GlyphreelActivity";
// The Android type of the proxies that receive activity results.
inline constexpr std::string_view kAndroidActivity = "android.app.Activity";
inline constexpr std::string_view kApplicationClass = "android.app.Application";
inline constexpr std::string_view kPackageName = "org.quillon.reels";

inline constexpr std::string_view kMediaScannerConnection = "android.media.MediaScannerConnection";
inline constexpr std::string_view kFramewrightVideo = "com.pellam.framewright.FramewrightVideo";
// The maker's video thumbnailer, and the scene object its reports go to (by name, as on the phone).
inline constexpr std::string_view kThumbnailer = "vantor.get.thumb.GetThumbnail";
inline constexpr std::string_view kThumbnailReceiver = "Thumbnails";

inline constexpr std::string_view kIntent = "android.content.Intent";
inline constexpr std::string_view kUri = "android.net.Uri";
inline constexpr std::string_view kActivityNotFound = "android.content.ActivityNotFoundException";
// The runtime-permission plugin's Java class: static boolean hasPermission(String permission).
inline constexpr std::string_view kPermissionPlugin = "org.glyphreel.permissions.RuntimePermissions";
inline constexpr std::string_view kWriteExternalStorage = "android.permission.WRITE_EXTERNAL_STORAGE";
inline constexpr std::string_view kReadExternalStorage = "android.permission.READ_EXTERNAL_STORAGE";
inline constexpr std::string_view kApplicationDetailsSettings = "android.settings.APPLICATION_DETAILS_SETTINGS";

// Our clipboard bridge: static setText(String) and getText() on the system clipboard.
inline constexpr std::string_view kClipboardBridge = "org.glyphreel.clipboard.ClipboardBridge";
inline constexpr std::string_view kPackageManagerClass = "android.app.ApplicationPackageManager";
inline constexpr std::string_view kPackageInfoClass = "android.content.pm.PackageInfo";
inline constexpr std::string_view kNameNotFoundException =
    "android.content.pm.PackageManager$NameNotFoundException";

}  // namespace gr::java_names
