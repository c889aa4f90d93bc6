#pragma once
// Screen and node capture into upright RGBA PNG files, read back from what the renderer drew.
// Without a renderer (headless) the picture is the clear colour (opaque black) at the same size.
//
// The completion runs on the main thread, from the frame loop, once a full frame has been
// rendered after the request: a screen capture holds that frame (the clear colour at the size
// asked for, if the frame has changed size in between). A relative file name lands in
// the writable directory; an absolute path is used as given. The file is written to a temporary
// name and renamed, so a reader never sees half a PNG.
#include <functional>
#include <string>

namespace eng {
class Node;
}

namespace eng::utils {

using CaptureCallback = std::function<void(bool succeeded, const std::string& outputFile)>;

// The frame size in pixels (the view's frame size), as a screenshot of the same frame.
void captureScreen(CaptureCallback afterCaptured, const std::string& filename);
// The node's content size times the content scale factor, each side truncated to whole pixels;
// the node (and its children) drawn at once into a target of that size, its content's bottom-left
// corner at the picture's bottom-left corner.
void captureNode(Node* node, CaptureCallback afterCaptured, const std::string& filename);

// Where a capture with this file name is written.
[[nodiscard]] std::string captureOutputPath(const std::string& filename);

// Makes every following capture fail (completion with false and the path, no file).
void setCaptureFailureForTests(bool fail);

}  // namespace eng::utils
