#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>

#include "app/Commands.h"
#include "app/MakeBatch.h"
#include "app/Session.h"
#include "app/TemplateFill.h"
#include "app/TemplateLibrary.h"
#include "editor/CompositionFile.h"
#include "platform/bundle/AssetBundleCache.h"
#include "platform/engine/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/StreamingAssets.h"
#include "platform/fonts/FontFace.h"
#include "platform/render/RenderValues.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

namespace gr::app {
namespace {

// The font catalogue: the bundle "fonts" of the streaming-assets folder.
constexpr const char* kFontBundle = "fonts";
// The longest clip --seconds asks for, and record's own bound on a scene's engine time.
constexpr double kMaxClipSeconds = 600;
constexpr double kRecordBound = 120;

struct MakeOptions {
  std::vector<std::string> lines;
  std::string template_name = TemplateLibrary::kDefault;
  std::string font;
  std::optional<Color> colour;
  std::optional<Color> background;
  std::filesystem::path background_picture;  // --background FILE: a PNG or JPEG instead of a colour
  bool gif = false;
  std::optional<Aspect> aspect;  // --square or --story; none: the template's own (landscape)
  double seconds = 0;  // --seconds: the clip lasts at least this long (0: as its animation plays)
  bool bound_given = false;
  std::string output;
  std::string scene;                       // --scene: write the filled composition, do not record
  std::vector<std::string> record_options;  // passed on to the recording as given
  SessionOptions session;
};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "#rrggbb", "#rrggbbaa" or one of a few plain names.
std::optional<Color> parse_colour(const std::string& text) {
  static const std::vector<std::pair<std::string, const char*>> names = {
      {"white", "#ffffff"}, {"black", "#000000"}, {"red", "#e53935"},    {"green", "#43a047"},
      {"blue", "#1e88e5"},  {"yellow", "#fdd835"}, {"orange", "#fb8c00"}, {"pink", "#f06292"},
      {"purple", "#8e24aa"}, {"cyan", "#00e5ff"},  {"magenta", "#ff00ff"}, {"gray", "#9e9e9e"},
      {"grey", "#9e9e9e"}};
  const std::string name = lower(text);
  for (const auto& [known, hex] : names)
    if (name == known) return parse_hex_colour(hex);
  return parse_hex_colour(text);
}

Color colour_option(const std::string& option, const std::string& value) {
  if (const std::optional<Color> c = parse_colour(value)) return *c;
  throw UsageError(option + " '" + value + "' is no colour: give #rrggbb, #rrggbbaa or a name such as white or black");
}

MakeOptions parse(const std::vector<std::string>& args) {
  MakeOptions o;
  const auto value = [&](std::size_t& i, const std::string& what) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs " + what);
    return args[++i];
  };
  bool texts_only = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (texts_only || a.empty() || a[0] != '-' || a == "-") {
      o.lines.push_back(a);
    } else if (a == "--") {
      texts_only = true;  // what follows are lines, even if they start with "-"
    } else if (a == "--template" || a == "-t") {
      o.template_name = value(i, "a template name (glyphreel templates lists them)");
    } else if (a == "--font") {
      o.font = value(i, "a font of the catalogue, by number or name");
    } else if (a == "--color" || a == "--colour") {
      o.colour = colour_option(a, value(i, "a colour"));
    } else if (a == "--background") {
      const std::string& v = value(i, "a colour or a picture file");
      if (parse_colour(v)) {
        o.background = parse_colour(v);
        o.background_picture.clear();
      } else if (std::filesystem::exists(v)) {
        o.background_picture = v;
        o.background.reset();
      } else {
        throw UsageError(a + " '" + v + "' is no colour and no picture file: give #rrggbb, #rrggbbaa, a name such as "
                         "white or black, or a PNG or JPEG file");
      }
    } else if (a == "--gif") {
      o.gif = true;
    } else if (a == "--square" || a == "--story") {
      const Aspect shape = a == "--square" ? Aspect::Square : Aspect::Story;
      if (o.aspect && *o.aspect != shape) throw UsageError("--square and --story ask for two shapes; give one");
      o.aspect = shape;
    } else if (a == "-o" || a == "--output") {
      o.output = value(i, "a file path");
    } else if (a == "--scene") {
      o.scene = value(i, "a .json file path");
    } else if (a == "--seconds") {
      const std::string& v = value(i, "a number of seconds");
      double s = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
      if (ec != std::errc() || end != v.data() + v.size() || !(s > 0) || !(s <= kMaxClipSeconds))
        throw UsageError("--seconds wants the clip's length in seconds, above 0 and at most " +
                         std::to_string(static_cast<int>(kMaxClipSeconds)) + ", got '" + v + "'");
      o.seconds = s;
    } else if (a == "--max-seconds") {
      o.bound_given = true;
      o.record_options.push_back(a);
      o.record_options.push_back(value(i, "a number of seconds"));
    } else {
      const std::size_t first = i;
      if (!parse_session_option(args, i, o.session)) throw UsageError("unknown option '" + a + "'");
      o.record_options.insert(o.record_options.end(), args.begin() + static_cast<std::ptrdiff_t>(first),
                              args.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
  }
  if (o.lines.empty()) throw UsageError("make needs at least one line of text");
  if (!o.scene.empty() && (o.gif || !o.output.empty()))
    throw UsageError("--scene writes the composition instead of recording it; it does not go with --gif or -o");
  return o;
}

// The catalogue font named by its number ("2"), its asset name ("fonts (2)") or its family
// ("DejaVu Serif", any case).
FontPtr catalogue_font(Engine& engine, const std::string& wanted) {
  auto* folder = engine.find_service<StreamingAssets>();
  auto* cache = engine.find_service<AssetBundleCache>();
  if (!folder || !cache) throw std::runtime_error("the font catalogue is not available");
  Result<AssetBundlePtr> bundle = cache->load_now(folder->path() + "/" + kFontBundle, 1);
  if (!bundle) throw std::runtime_error("the font catalogue could not be opened: " + bundle.error());
  std::vector<std::string> assets = bundle.value()->asset_names();
  std::string known;
  FontPtr found;
  for (std::size_t i = 0; i < assets.size(); ++i) {
    Result<FontPtr> font = bundle.value()->load_font(assets[i]);
    if (!font) continue;
    const std::string family = font.value()->face().family();
    known += (known.empty() ? "" : ", ") + std::to_string(i + 1) + " " + family;
    if (!found && (wanted == std::to_string(i + 1) || lower(wanted) == lower(assets[i]) || lower(wanted) == lower(family)))
      found = font.value();
  }
  bundle.value()->unload();
  if (!found) throw UsageError("--font '" + wanted + "' is not a font of the catalogue (" + known + ")");
  return found;
}

// A folder of its own under the system's temporary folder, removed with this object.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    std::random_device random;
    std::ostringstream name;
    name << "glyphreel-make-" << std::hex << random() << random();
    path = std::filesystem::temp_directory_path() / name.str();
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// The picture file of --background, cut to the middle part of it that has the canvas's shape
// (it covers the canvas without being stretched). A file that is no picture we can read is a
// usage error naming it.
TexturePtr background_picture(const std::filesystem::path& file, Vec2 canvas) {
  Result<std::shared_ptr<Texture2D>> loaded = Texture2D::load_file(file);
  if (!loaded)
    throw UsageError("--background '" + file.string() + "' is no colour and no picture we can read: " + loaded.error());
  const std::shared_ptr<Texture2D> picture = std::move(loaded).value();
  const Bitmap& whole = picture->pixels();
  const double want = static_cast<double>(canvas.x) / canvas.y;
  int width = whole.width(), height = whole.height();
  if (static_cast<double>(width) / height > want)
    width = std::max(1, static_cast<int>(std::lround(height * want)));
  else
    height = std::max(1, static_cast<int>(std::lround(width / want)));
  const int left = (whole.width() - width) / 2, bottom = (whole.height() - height) / 2;
  Bitmap cut(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) cut.at(x, y) = whole.at(left + x, bottom + y);
  auto texture = Texture2D::from_bitmap(std::move(cut));
  texture->name = file.stem().string();
  return texture;
}

// The template filled in, written as a saved composition at `target`.
void write_filled(const MakeOptions& o, const ClipTemplate& clip, const std::filesystem::path& target) {
  SessionOptions quiet;
  quiet.storage = o.session.storage;
  quiet.verbose = o.session.verbose;
  const std::unique_ptr<Session> session_owner = start_session(quiet);
  Session& session = *session_owner;
  Engine& engine = session.engine();
  TemplateFill fill;
  fill.lines = o.lines;
  fill.colour = o.colour;
  fill.background = o.background;
  fill.aspect = o.aspect;
  if (!o.font.empty()) fill.font = catalogue_font(engine, o.font);
  // The template's own story form, when it has one; otherwise its layout is mapped onto the shape.
  const std::filesystem::path& file = o.aspect == Aspect::Story && !clip.story_file.empty() ? clip.story_file : clip.file;
  Result<Composition> composition = read_composition_file(engine, file);
  if (!composition) throw std::runtime_error("the template '" + clip.name + "' cannot be read: " + composition.error());
  Composition c = std::move(composition).value();
  fill.apply(c);
  if (!o.background_picture.empty()) {
    c.background_picture = Sprite::whole(background_picture(o.background_picture, composition_size(c.aspect)));
    c.background = Color{1, 1, 1, 1};  // the picture as it is
  }
  std::vector<std::string> names;
  for (std::size_t i = 0; i < c.items.size(); ++i)
    names.push_back(c.items[i].slot.empty() ? "Item " + std::to_string(i + 1) : "Slot " + c.items[i].slot + " " + std::to_string(i + 1));
  CompositionFileWriter writer{kFontBundle};
  writer.shortest_seconds = o.seconds;
  const Result<std::filesystem::path> written = writer.write(c, names, target);
  if (!written) throw std::runtime_error("the filled template could not be written: " + written.error());
}

}  // namespace

int make_command(const std::vector<std::string>& args, CommandIo io) {
  // Each row of a batch runs as a make of this executable.
  if (is_batch(args)) return make_batch_command(args, io, "/proc/self/exe");
  const MakeOptions o = parse(args);
  const TemplateLibrary library;
  const ClipTemplate* clip = library.find(o.template_name);
  if (!clip) throw UsageError("--template '" + o.template_name + "' is not a template (" + library.names() + ")");
  if (o.lines.size() > clip->slots.size()) {
    std::string slots;
    for (const std::string& s : clip->slots) slots += (slots.empty() ? "" : ", ") + s;
    throw UsageError(std::to_string(o.lines.size()) + " lines were given, but the template '" + clip->name + "' has " +
                     std::to_string(clip->slots.size()) + (clip->slots.size() == 1 ? " slot" : " slots") + " (" + slots + ")");
  }
  if (!o.scene.empty()) {
    write_filled(o, *clip, o.scene);
    io.out << std::filesystem::absolute(o.scene).string() << "\n";
    return kExitOk;
  }
  const ScratchFolder scratch;
  const std::filesystem::path scene = scratch.path / (clip->name + ".json");
  write_filled(o, *clip, scene);
  std::vector<std::string> record_args = {scene.string()};
  if (o.gif) record_args.push_back("--gif");
  if (o.aspect) record_args.push_back("--" + std::string(aspect_name(*o.aspect)));
  if (!o.output.empty()) {
    record_args.push_back("-o");
    record_args.push_back(o.output);
  }
  record_args.insert(record_args.end(), o.record_options.begin(), o.record_options.end());
  // A clip longer than record's own bound on engine time gets a bound beyond its end.
  if (!o.bound_given && o.seconds + 10 > kRecordBound) {
    record_args.push_back("--max-seconds");
    record_args.push_back(std::to_string(static_cast<int>(o.seconds) + 10));
  }
  // A clip of text mostly holds still (every template holds its last pose): those frames are not
  // encoded again, the picture just stays on (Mp4Recorder, "Repeats").
  RecordingChoices choices;
  choices.hold_repeated_frames = true;
  return record_with(record_args, io, choices);
}

}  // namespace gr::app
