#pragma once
// The game's icon: a gold sight on a dusk-blue badge. The install draws it at
// every size desktops look for (packaging/make_icon.cpp); the window shows it.
#include <vector>

namespace content {

// size x size RGBA pixels, rows from the top, straight (not premultiplied)
// alpha. Every size is drawn for itself (4 x 4 samples a pixel), not scaled.
std::vector<unsigned char> drawAppIcon(int size);

}  // namespace content
