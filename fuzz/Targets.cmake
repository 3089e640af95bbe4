# The fuzz targets, each "name:source" (fuzz/<source>.cpp, corpora fuzz/seeds/<name> and
# fuzz/regressions/<name>). fuzz/CMakeLists.txt builds them for libFuzzer (fuzz_<name>);
# tests/fuzz replays their corpora in the normal test run.
set(GR_FUZZ_TARGETS
  scene:SceneFileTarget
  input:InputScriptTarget
  settings:SettingsTarget
  picture:PictureTarget
  xml:XmlReplyTarget
  catalogue:CatalogueTarget
  bundle:BundleTarget
  video:VideoTarget
)

# gr_fuzz_target_parts(PAIR NAME_VAR SOURCE_VAR): the name and the source file of one entry.
function(gr_fuzz_target_parts pair name_var source_var)
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 name)
  list(GET parts 1 source)
  set(${name_var} ${name} PARENT_SCOPE)
  set(${source_var} ${PROJECT_SOURCE_DIR}/fuzz/${source}.cpp PARENT_SCOPE)
endfunction()
