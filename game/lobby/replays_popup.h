#pragma once

// The lobby's list of replays ("ReplaysPanel"): one row per replay, newest first, each a
// button that asks for that replay; a "CloseButton" last. The lobby knows nothing of the
// files: the shell hands it what to list.

#include "engine/core/signal.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kw {

class Panel;
class ScrollList;

// One replay as the list shows it.
struct ReplayListing {
    std::string path;
    std::string title;  // the room's name, or the file's when it has none
    std::string detail; // when and what: "2026-12-30 12:03 UTC · 4 players · 610 KB"
};

struct ReplaysPopup {
    ScrollList* list = nullptr;
};
std::unique_ptr<Panel> make_replays_popup(ReplaysPopup& out);

// Rows "ReplayRow<n>" for `replays` ("No replays yet." when there are none); a press calls
// `on_press` with the row's path.
void render_replays_list(ScrollList& list, const std::vector<ReplayListing>& replays,
                         const std::function<void(const std::string&)>& on_press,
                         ConnectionBag& rows);

} // namespace kw
