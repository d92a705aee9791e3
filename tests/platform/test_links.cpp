/*
 * Checks which addresses an opener hands to a launcher, which it refuses or drops, and what it
 * logs. Recorder stands in for the launcher, the log and the clock, so these tests start no
 * program and control time by moving a field. A URL goes into open(), and the test then compares
 * the return value with what reached the launched and log lists. The last test bypasses Recorder
 * and calls the static spawn(), which really starts processes.
 */
#include "platform/DesktopLinkOpener.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using platform::DesktopLinkOpener;

struct Recorder {
    std::vector<std::vector<std::string>> launched;
    std::vector<std::string> log;
    // Set to false to imitate a handler that fails to start; the attempt is still recorded in
    // launched.
    bool launchSucceeds = true;
    std::chrono::steady_clock::time_point now{};

    // The three callbacks capture this, so the Recorder must outlive the opener and stay where it
    // is. They read the fields at call time, so changes to now or launchSucceeds affect an opener
    // already made.
    DesktopLinkOpener opener() {
        return DesktopLinkOpener(
            [this](const std::vector<std::string>& argv) {
                launched.push_back(argv);
                return launchSucceeds;
            },
            [this](const std::string& line) { log.push_back(line); }, [this] { return now; });
    }
};

struct LinkCase {
    std::string url;
    bool opened;
    // Matched as a substring of the log line.
    std::string reasonPart; // for refusals
};

TEST(DesktopLinkOpener, OnlyWebMailAndStoreAddressesAreHandedOn) {
    // The entry with an explicit length needs it: a plain literal would end at the NUL byte. 22
    // covers the 21 characters up to the slash plus the NUL, and leaves out the x.
    const std::vector<LinkCase> cases = {
        {"https://example.test/app?id=1", true, ""},
        {"http://example.test/", true, ""},
        {"HTTPS://EXAMPLE.TEST/", true, ""},
        {"mailto:support@example.test?subject=Hello%20there", true, ""},
        {"market://details?id=com.example.game", true, ""},
        {"market:details?id=com.example.game", true, ""},
        {"market:", false, "nothing after"},
        {"mailto:support@example.test?body=Hi&SUBJECT=x", true, ""},
        {"mailto:support@example.test", true, ""},
        {"mailto:?attach=/etc/passwd", false, "no recipient"},
        {"mailto:a@example.test?attach=/etc/passwd", false, "mail field 'attach'"},
        {"mailto:a@example.test?subject=x&Attachment=~/.ssh/id_rsa", false, "field 'attachment'"},
        {"mailto:a@example.test?bcc=b@example.test", false, "mail field 'bcc'"},
        {"market://search?q=dress", false, "not a game's page"},
        {"market://details?id=com.example&url=file:///etc", false, "not a game's page"},
        {"market://details?id=", false, "not a game's page"},
        {"https://store.example.test/apps/details?id=com.example.game&hl=de", true, ""},
        {"file:///etc/passwd", false, "scheme 'file'"},
        {"javascript:alert(1)", false, "scheme 'javascript'"},
        {"JavaScript:alert(1)", false, "scheme"},
        {"data:text/html,<script>alert(1)</script>", false, "scheme 'data'"},
        {"smb://host/share", false, "scheme 'smb'"},
        {"--help", false, "starts with '-'"},
        {"-https://example.test", false, "starts with '-'"},
        {"https://example.test/\nrm -rf", false, "control characters"},
        {"https://example.test/\x1b[2J", false, "control characters"},
        {std::string("https://example.test/\0x", 22), false, "control characters"},
        {"", false, "empty"},
        {"example.test/page", false, "no scheme"},
        {"https://", false, "nothing after"},
        {"http:///etc/passwd", false, "nothing after"},
        {"mailto:", false, "nothing after"},
        {" https://example.test", false, "space"},
        {"https://example.test/" + std::string(9000, 'a'), false, "longer than"},
    };
    for (const LinkCase& c : cases) {
        // Shortened because one URL is over 9000 characters; substr(0, 60) is also valid for the
        // empty one.
        SCOPED_TRACE(c.url.substr(0, 60));
        // A fresh recorder and opener for each case, since the minimum interval would otherwise
        // drop every address after the first one opened.
        Recorder rec;
        auto opener = rec.opener();
        EXPECT_EQ(opener.open(c.url), c.opened);
        if (c.opened) {
            // ASSERT, not EXPECT, because the next line indexes element 0.
            ASSERT_EQ(rec.launched.size(), 1u);
            EXPECT_EQ(rec.launched[0], (std::vector<std::string>{"xdg-open", c.url}));
            EXPECT_TRUE(rec.log.empty());
        } else {
            EXPECT_TRUE(rec.launched.empty());
            ASSERT_EQ(rec.log.size(), 1u);
            EXPECT_NE(rec.log[0].find("Link refused"), std::string::npos) << rec.log[0];
            EXPECT_NE(rec.log[0].find(c.reasonPart), std::string::npos) << rec.log[0];
            EXPECT_EQ(rec.log[0].find('\n'), std::string::npos) << "control bytes reach the log";
        }
    }
}

TEST(DesktopLinkOpener, AHandlerThatCannotStartIsReportedAsFailure) {
    Recorder rec;
    rec.launchSucceeds = false;
    auto opener = rec.opener();
    EXPECT_FALSE(opener.open("https://example.test/"));
    ASSERT_EQ(rec.log.size(), 1u);
    EXPECT_NE(rec.log[0].find("could not be started"), std::string::npos);
}

// A burst of requests starts one handler; the rest are dropped with a line each, and the next
// address after the interval opens again.
TEST(DesktopLinkOpener, ABurstOpensOneLinkPerInterval) {
    Recorder rec;
    auto opener = rec.opener();
    int opened = 0;
    for (int i = 0; i < 200; ++i) {
        // Each address differs, so requests are dropped for their timing and not as duplicates.
        // The bool result adds 0 or 1.
        opened += opener.open("https://example.test/" + std::to_string(i));
        // The last request comes at 398 ms, so the test holds only while kMinInterval is longer
        // than that.
        rec.now += std::chrono::milliseconds(2);
    }
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(rec.launched.size(), 1u);
    EXPECT_EQ(rec.launched[0][1], "https://example.test/0");
    ASSERT_EQ(rec.log.size(), 199u);
    EXPECT_NE(rec.log[0].find("Link dropped"), std::string::npos) << rec.log[0];
    // The first log line belongs to i = 1, as request 0 opened without logging.
    EXPECT_NE(rec.log[0].find("https://example.test/1"), std::string::npos) << rec.log[0];
    // Refused addresses do not hold the next one back.
    rec.now += DesktopLinkOpener::kMinInterval;
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    // The clock has not moved since the refusal, so a refusal that started a new interval would
    // make this fail.
    EXPECT_TRUE(opener.open("https://example.test/later"));
    EXPECT_EQ(rec.launched.size(), 2u);
}

TEST(DesktopLinkOpener, SpawnStartsProgramsWithoutAShell) {
    // "true" exists everywhere; a shell construct as the program name is no program at all.
    EXPECT_TRUE(DesktopLinkOpener::spawn({"true", "https://example.test/; false"}));
    // The whole string is taken as one program name, so the semicolon separates nothing.
    EXPECT_FALSE(DesktopLinkOpener::spawn({"true; false"}));
    // A program that cannot be found must show in spawn's own return value.
    EXPECT_FALSE(DesktopLinkOpener::spawn({"/nonexistent/xdg-open", "https://example.test/"}));
    // An empty list has no program name and must return false.
    EXPECT_FALSE(DesktopLinkOpener::spawn({}));
}

} // namespace
