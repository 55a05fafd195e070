/*
 * Scans a Markdown document line by line, either inside a wanted block, inside another block, or
 * between blocks. Each wanted block becomes a DocExample, whose text is parsed when its closing
 * fence is reached.
 */
#include "tests/docs/protocol/doc_examples_support.h"

#include <fstream>

namespace kw::test {

std::string DocExample::where() const {
    return path + ":" + std::to_string(line);
}

std::vector<DocExample> read_doc_examples(std::string_view relative_path) {
    const std::string path = std::string(KW_SOURCE_DIR) + "/" + std::string(relative_path);
    std::ifstream in(path);
    std::vector<DocExample> out;
    std::string line;
    // Points at the last element of `out`. It stays valid because nothing is added to `out` until
    // the block closes.
    DocExample* open = nullptr;
    bool in_other_block = false;
    for (int number = 1; std::getline(in, line); ++number) {
        const bool fence = line.rfind("```", 0) == 0;
        if (open) {
            if (fence) {
                open->json = parse_json(open->text).value_or(Json());
                open = nullptr;
            } else {
                open->text += line + "\n";
            }
            continue;
        }
        if (!fence)
            continue;
        if (in_other_block) {
            in_other_block = false;
            continue;
        }
        const std::string_view info = std::string_view(line).substr(3);
        constexpr std::string_view TAG = "json ";
        const size_t arrow = info.find("->");
        if (info.rfind(TAG, 0) != 0 || arrow == std::string_view::npos) {
            in_other_block = true; // a block of another kind: skipped up to its closing fence
            continue;
        }
        // For "json client->host" the arrow is at 11, so `from` is the 6 characters after the tag,
        // "client", and `to` is the rest, "host".
        DocExample& e = out.emplace_back();
        e.from = std::string(info.substr(TAG.size(), arrow - TAG.size()));
        e.to = std::string(info.substr(arrow + 2));
        e.line = number;
        e.path = std::string(relative_path);
        open = &e;
    }
    return out;
}

std::string canonical(const Json& value) {
    return dump_json(value);
}

} // namespace kw::test
