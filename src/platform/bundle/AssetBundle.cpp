/*
 * Opens a zip archive held in memory, indexes its entries by bare file name, and unpacks fonts
 * from it on request. `open` does the checks and builds `entries_` once; `load_font` looks a name
 * up there, has `read_entry` unpack and verify the bytes, and hands them to `Font`. `zip_` is the
 * shared state that tells whether the bundle is loaded: `unload` clears it while the index stays,
 * so names can still be listed afterwards but nothing can be read.
 */
#include "platform/bundle/AssetBundle.h"

#include <zip.h>

#include "platform/bundle/ZipLibrary.h"
#include "platform/engine/InputFile.h"

#include <algorithm>
#include <cctype>


namespace gr {
namespace {

std::string lower(std::string s) {
  // The cast matters because `tolower` is undefined for negative values, which a plain char above
  // 127 can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool is_font_extension(std::string_view ext) { return ext == "ttf" || ext == "otf" || ext == "ttc"; }

std::string zip_message(zip_error_t* error) {
  const char* s = zip_error_strerror(error);
  return s ? s : "unknown zip error";
}

}  // namespace

Result<std::shared_ptr<AssetBundle>> AssetBundle::open(std::shared_ptr<const Bytes> bytes, std::string address,
                                                       BundleLimits limits) {
  if (!bytes || bytes->empty())
    return Result<std::shared_ptr<AssetBundle>>::failure("the asset bundle " + address + " is empty");
  // An archive of exactly the limit is still accepted.
  if (bytes->size() > limits.archive_bytes)
    return Result<std::shared_ptr<AssetBundle>>::failure(
        "the asset bundle " + address + " is " + std::to_string(bytes->size()) + " bytes, over the limit of " +
        byte_size_text(limits.archive_bytes) + " for a bundle");
  // The library has to load before the first zip call below.
  if (auto loaded = libzip::load(); !loaded)
    return Result<std::shared_ptr<AssetBundle>>::failure("cannot open the asset bundle " + address + ": " + loaded.error());
  // The constructor is private, so `make_shared` cannot be used here.
  std::shared_ptr<AssetBundle> bundle(new AssetBundle());
  bundle->address_ = std::move(address);
  bundle->limits_ = limits;
  bundle->bytes_ = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  // The source reads the shared bytes in place; they stay alive as long as the bundle.
  zip_source_t* source = zip_source_buffer_create(bundle->bytes_->data(), bundle->bytes_->size(), 0, &error);
  if (source) {
    bundle->zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // A successful open hands the source over to the archive; after a failed one it still belongs
    // to the caller and must be freed here.
    if (!bundle->zip_) zip_source_free(source);
  }
  if (!bundle->zip_) {
    // The message is built before `zip_error_fini`, because the text it copies belongs to the
    // error object.
    std::string message = "the asset bundle " + bundle->address_ + " is not a readable zip archive: " + zip_message(&error);
    zip_error_fini(&error);
    return Result<std::shared_ptr<AssetBundle>>::failure(std::move(message));
  }
  zip_error_fini(&error);
  const zip_int64_t count = zip_get_num_entries(bundle->zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(bundle->zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!raw) continue;
    std::string name = raw;
    if (name.empty() || name.back() == '/') continue;  // a folder
    // The folder goes first, then the last dot splits the rest: "fonts/Title.Bold.TTF" gives the
    // name "Title.Bold" and the extension "ttf". A name whose only dot comes first, such as
    // ".notes", stays whole with no extension.
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    std::string ext;
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
      ext = lower(name.substr(dot + 1));
      name = name.substr(0, dot);
    }
    // The first entry of a name wins, as a lookup by name can only give one.
    bundle->entries_.try_emplace(std::move(name), Entry{i, std::move(ext)});
  }
  return bundle;
}

// The archive is closed here, before the members are destroyed, because it reads from `bytes_`
// until then.
AssetBundle::~AssetBundle() { unload(); }

std::vector<std::string> AssetBundle::asset_names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

// True for entries that are not fonts as well, and still true after `unload`, so it doesn't
// promise that `load_font` succeeds.
bool AssetBundle::contains(std::string_view asset) const { return entries_.find(asset) != entries_.end(); }

// Needs an open `zip_` and an index taken from `entries_`; `load_font` checks both before calling.
Result<AssetBundle::Bytes> AssetBundle::read_entry(std::int64_t index, std::string_view asset) {
  const std::string what = "the asset \"" + std::string(asset) + "\" of the bundle " + address_;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return Result<Bytes>::failure("cannot read " + what + ": " + zip_strerror(zip_));
  // The stated size is checked before the buffer is allocated, so an oversized entry costs no
  // memory.
  if (st.size > limits_.entry_bytes)
    return Result<Bytes>::failure(what + " unpacks to " + std::to_string(st.size) + " bytes, over the limit of " +
                                  byte_size_text(limits_.entry_bytes) + " for an entry");
  zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
  if (!file) return Result<Bytes>::failure("cannot open " + what + ": " + zip_strerror(zip_));
  Bytes data(static_cast<std::size_t>(st.size));
  std::string failure;
  // An empty entry skips this read, but the end-of-data read below still runs for it.
  const zip_int64_t got = data.empty() ? 0 : zip_fread(file, data.data(), data.size());
  // A short read counts as damage too: if the header gives 1000 bytes and 900 arrive, the entry is
  // refused.
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
    failure = what + " is damaged: " + zip_file_strerror(file);
  } else {
    // libzip checks the entry's CRC-32 only when a read reaches the end of its data, so one more
    // read must find that end: it fails on a wrong checksum, and finds more bytes in an entry that
    // unpacks to more than its header says (which are not taken).
    std::uint8_t beyond = 0;
    const zip_int64_t more = zip_fread(file, &beyond, 1);
    if (more < 0)
      failure = what + " is damaged: " + zip_file_strerror(file);
    else if (more > 0)
      failure = what + " is damaged: it unpacks to more than the " + std::to_string(st.size) + " bytes its header gives";
  }
  // Closing can report an error of its own, which is used only when no earlier failure was
  // recorded. The earlier messages are built before this point because their text comes from the
  // open file handle.
  if (zip_fclose(file) != 0 && failure.empty()) failure = what + " is damaged (checksum mismatch)";
  if (!failure.empty()) return Result<Bytes>::failure(std::move(failure));
  return data;
}

Result<FontPtr> AssetBundle::load_font(std::string_view asset) {
  const std::string what = "the font \"" + std::string(asset) + "\" of the bundle " + address_;
  const std::string source = address_ + ": the font \"" + std::string(asset) + "\"";
  // This check comes first because the index outlives the archive, and a lookup alone would still
  // find the name.
  if (!zip_) return Result<FontPtr>::failure("cannot load " + what + ": the bundle is unloaded");
  const auto it = entries_.find(asset);
  if (it == entries_.end()) return Result<FontPtr>::failure("the bundle " + address_ + " has no asset named \"" + std::string(asset) + "\"");
  if (!is_font_extension(it->second.extension))
    return Result<FontPtr>::failure("the asset \"" + std::string(asset) + "\" of the bundle " + address_ +
                                         " is not a font (." + it->second.extension + ")");
  // The unpacked bytes are moved into the font, so it doesn't depend on the archive.
  Result<Bytes> data = read_entry(it->second.index, asset);
  if (!data) return Result<FontPtr>::failure(data.error());
  return Font::from_bytes(std::move(data).value(), std::string(asset), source);
}

void AssetBundle::unload() {
  // `zip_discard` closes the archive without writing anything back. Clearing the pointer makes a
  // second call, such as the destructor's after an explicit `unload`, do nothing.
  if (zip_) zip_discard(zip_);
  zip_ = nullptr;
}

}  // namespace gr
