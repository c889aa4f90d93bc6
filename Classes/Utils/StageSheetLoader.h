#pragma once
// Loads one row of the stage resource lists: each sheet's texture in turn through the texture
// cache's asynchronous load, then its frame list once that texture is in. A file that is not
// shipped is skipped, so a partial row still ends. Callbacks run on the main thread.
#include <cstddef>
#include <functional>

class StageSheetLoader {
public:
    // `loaded` sheets of `total` are in (called after each entry, skipped ones included).
    using Progress = std::function<void(std::size_t loaded, std::size_t total)>;
    using Done = std::function<void()>;

    // Starts loading `row`; an empty or bad row calls `done` before returning.
    static void loadRow(int row, Progress progress, Done done);
};
