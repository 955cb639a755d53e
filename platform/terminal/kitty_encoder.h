#pragma once
#include <string>

#include "platform/terminal/bitmap_scaling.h"

// The picture as a one-bit PNG, white on black.
std::string encodePng(const Bitmap& picture);

// The kitty graphics commands that replace image `imageId` with the picture
// and place it at the cursor, which stays where it is: the old image of that
// id is deleted first, the PNG is sent in base64 chunks of at most 4096
// bytes, and the terminal is asked not to reply.
std::string encodeKittyImage(const Bitmap& picture, int imageId);

// Removes every image this program placed.
std::string kittyDeleteAll();
