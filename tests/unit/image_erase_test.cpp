// The bytes each image protocol sends to take a plot's image off the screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc_display.h"
#include "platform/terminal/image_screen.h"

namespace {

struct ProtocolErase {
    const char* name;
    GraphicsProtocol protocol;
    std::string erase;  // kitty deletes its images; a sixel image goes with the screen's text
};

TEST(ImageErase, EachProtocolSendsItsOwnEraseOnceAfterAnImage) {
    const ProtocolErase cases[] = {
        {"kitty", GraphicsProtocol::Kitty, "\x1b_Ga=d,d=A,q=2\x1b\\"},
        {"sixel", GraphicsProtocol::Sixel, "\x1b[2J"},
    };
    PcDisplay display;
    ASSERT_TRUE(display.setMode(9));
    display.setPixel(10, 10);
    for (const ProtocolErase& c : cases) {
        ImageScreen images(c.protocol, 6, 13);
        EXPECT_EQ(images.erase(), "") << c.name << ": nothing shown, nothing to erase";
        ASSERT_FALSE(images.update(display).empty()) << c.name;
        ASSERT_TRUE(images.showing()) << c.name;
        EXPECT_EQ(images.erase(), c.erase) << c.name;
        EXPECT_FALSE(images.showing()) << c.name;
        EXPECT_EQ(images.erase(), "") << c.name << ": erased already";
        EXPECT_FALSE(images.update(display).empty()) << c.name << ": the next update sends the image whole";
    }
}

}  // namespace
