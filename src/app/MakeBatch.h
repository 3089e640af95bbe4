#pragma once
// `glyphreel make --batch ROWS -o DIR [--jobs N] [--shard K/N]`: a clip for each row of a list
// (BatchRows.h), each made by a `make` of its own.
//
// Each row runs as a child process of `program` (the glyphreel executable) with its own argument
// vector and a storage of its own in a private work folder, so rows never share a scratch folder
// and a row that crashes takes no other with it. As many rows run at once as the process may use
// processors (`--jobs` overrides). A finished clip is copied into DIR under a hidden temporary name
// and only then given its own, so DIR never holds part of a clip, also when the batch is killed;
// a rerun skips the rows whose clip is there, so it resumes a stopped batch.
//
// Clip names: the row's `file`, else its `name` (plus .mp4 or .gif), else "row-0007" (its number in the whole
// list). Names are worked out for the whole list whatever the shard, so machines sharing a list
// agree on them; a name with a folder in it, a hidden or otherwise unusable name, and the second
// row to give a name already taken fail that row.
#include <string>
#include <vector>

#include "app/Cli.h"

namespace gr::app {

// True when make's arguments ask for a batch (--batch before any "--").
bool is_batch(const std::vector<std::string>& args);

int make_batch_command(const std::vector<std::string>& args, CommandIo io, const std::string& program);

}  // namespace gr::app
