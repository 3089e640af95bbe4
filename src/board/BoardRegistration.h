#pragma once
// Registers the state-board users of the app shell: the component `getlistFile` and the action
// `checkfolder`. Safe to call more than once.
namespace gr {

void register_board_types();

}  // namespace gr
