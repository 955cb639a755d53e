// The key-script notation and when its keys arrive.
#include <gtest/gtest.h>

#include <string>

#include "platform/scripted/key_script.h"
#include "platform/scripted/scripted_backend.h"

namespace {

// Most tokens give one key event each, but the raw line end and the <# ...> comment give none, so
// b follows a directly.
TEST(KeyScript, CharactersTokensAndSkippedLineEnds) {
    const auto events = parseKeyScript("a\r\nb<Enter><Esc><Backspace><Tab><Left><Right><Up><Down><F1><F10><F12>"
                                       "<Alt-P><Alt-x><lt><# a comment><shot one><wait 3>");
    // The code checks run in script order. F1 to F10 span 59 to 68 and F12 is 134. Alt-P and Alt-x
    // show that the letter's case does not matter.
    const Key expected[] = {Key::character('a'),  Key::character('b'),  Key::character(13), Key::character(27),
                            Key::character(8),    Key::character(9),    Key::extended(75),  Key::extended(77),
                            Key::extended(72),    Key::extended(80),    Key::extended(59),  Key::extended(68),
                            Key::extended(134),   Key::extended(25),    Key::extended(45),  Key::character('<')};
    // The 16 keys fill indexes 0 to 15, then come the shot at 16 and the wait at 17. The size has
    // to be asserted first, because the loop and the lines after it index without a check.
    ASSERT_EQ(events.size(), std::size(expected) + 2);
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(events[i].kind, ScriptEvent::Kind::Key) << i;
        EXPECT_EQ(events[i].key, expected[i]) << i;
    }
    EXPECT_EQ(events[16].kind, ScriptEvent::Kind::Shot);
    EXPECT_EQ(events[16].shotName, "one");
    EXPECT_EQ(events[17].kind, ScriptEvent::Kind::Wait);
    EXPECT_EQ(events[17].waitReads, 3);
}

TEST(KeyScript, ASnapshotNameHasAtMost200Characters) {
    const std::string longest(200, 'n');
    const auto events = parseKeyScript("<shot " + longest + ">");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].shotName, longest);
    try {
        parseKeyScript("<shot " + longest + "n>");
        // Reached only if the parser throws nothing.
        ADD_FAILURE() << "201 characters";
    } catch (const KeyScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("at most 200 characters"), std::string::npos) << e.what();
    }
}

TEST(KeyScript, MalformedTokensNameTheLineAndColumn) {
    struct Case {
        std::string script;
        const char* where;
    };
    const Case cases[] = {
        {"ab\ncd<Nope>", "line 2, column 3"},
        {"<Enter", "line 1, column 1"},
        {"x\n\n  <wait -1>", "line 3, column 3"},
        {"<shot ../etc>", "line 1, column 1"},
        // A name that no file system takes with its ".json" after it.
        {"x\n<shot " + std::string(201, 'n') + ">", "line 2, column 1"},
        {"<wait 1x>", "line 1, column 1"},
    };
    for (const Case& c : cases) {
        try {
            parseKeyScript(c.script);
            ADD_FAILURE() << c.script;
        } catch (const KeyScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
}

TEST(ScriptedBackend, NonBlockingReadsSeeKeysOnlyAfterAWait) {
    PcDisplay display;
    ScriptedBackend backEnd(display, parseKeyScript("a<wait 2>bc<shot s>d"));
    EXPECT_FALSE(backEnd.pollKey()) << "a arrives only at a wait for a key";
    EXPECT_EQ(backEnd.waitKey(), Key::character('a'));
    EXPECT_FALSE(backEnd.pollKey());
    EXPECT_FALSE(backEnd.pollKey());
    // The two polls above used up <wait 2>, so the third delivers b, and c follows without a wait
    // of its own.
    EXPECT_EQ(backEnd.pollKey(), Key::character('b'));
    EXPECT_EQ(backEnd.pollKey(), Key::character('c'));
    EXPECT_FALSE(backEnd.pollKey()) << "a snapshot stops the released keys";
    // A blocking wait passes the snapshot, takes it on the way and then delivers d.
    EXPECT_EQ(backEnd.waitKey(), Key::character('d'));
    EXPECT_EQ(backEnd.snapshots().size(), 1u);
    // With the script used up, a blocking wait ends the session and adds a last snapshot named
    // "final".
    EXPECT_THROW(backEnd.waitKey(), SessionEnded);
    EXPECT_EQ(backEnd.snapshots().back().first, "final");
}

TEST(ScriptedBackend, KeysAfterAWaitArriveAtTheNextWaitIfFewerReadsCame) {
    PcDisplay display;
    ScriptedBackend backEnd(display, parseKeyScript("<wait 40><Esc>"));
    // This uses one of the 40 reads. The blocking wait then skips the rest and gets Esc at once.
    EXPECT_FALSE(backEnd.pollKey());
    EXPECT_EQ(backEnd.waitKey(), Key::character(27));
}

}  // namespace
