/*
 * Queues pictures on a CaptureWriter whose root is a scratch folder, then checks what ends up on
 * disk and what the returned jobs report. A path or picture that is refused throws from write()
 * itself, while a failure met during the writing shows up later in the job's error() and in the
 * writer's. Jobs are therefore looked at only after waitUntilDone() or after the writer is
 * destroyed, since either one finishes the queue. One test also reads the target from a second
 * thread while the writer keeps replacing it.
 */
#include "platform/CaptureWriter.h"
#include "platform/ImageCodecs.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Image;
using platform::CaptureWriter;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Image frame(int w, int h, int seed) {
    Image img(w, h);
    for (std::size_t i = 0; i < img.rgba.size(); ++i) {
        // Alpha is 255 throughout and the other bytes depend on the seed, so frames can be told
        // apart: byte 0 is 0 for seed 0 and (5 * 97) >> 3 = 60 for seed 5.
        img.rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>((i * 31 + seed * 97) >> 3);
    }
    return img;
}

class CaptureWriterTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time in separate folders.
        // Whatever an earlier process with the same id left there is removed first.
        root_ = fs::temp_directory_path() /
                ("dressup-capture-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        // The writer does not create missing folders, so the one the pictures go to has to exist
        // beforehand.
        fs::create_directories(root_ / "Velvetine Games");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::vector<std::string> filesIn(const fs::path& dir) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives no fixed order, and callers compare the whole list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root_;
};

TEST_F(CaptureWriterTest, APollingReaderNeverSeesAPartialPicture) {
    const fs::path target = root_ / "Velvetine Games" / "Photo01.png";
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
    std::atomic<int> broken{0};
    // The thread holds references to the locals above, so it must be joined before the test
    // returns.
    std::thread reader([&] {
        const platform::ImageCodecs codecs;
        while (!stop) {
            // Until the first write lands there is no file, which does not count as a broken
            // picture.
            if (!fs::exists(target)) {
                continue;
            }
            const auto bytes = readFile(target);
            try {
                const Image img = codecs.decode(bytes, target.string());
                if (img.width != 720 || img.height != 1280) {
                    ++broken;
                }
                ++seen;
            } catch (const engine::ServiceError&) {
                ++broken; // only a partial file can fail here
            }
        }
    });
    {
        CaptureWriter writer(root_);
        std::vector<std::shared_ptr<const CaptureWriter::Job>> jobs;
        for (int i = 0; i < 6; ++i) {
            // All six go to one target, so the file must end up as the last one queued, seed 5,
            // which is compared below.
            jobs.push_back(writer.write(frame(720, 1280, i), "Velvetine Games/Photo01.png"));
        }
        writer.waitUntilDone();
        for (const auto& job : jobs) {
            EXPECT_TRUE(job->isDone());
            EXPECT_EQ(job->error(), "");
            EXPECT_EQ(job->path(), target);
        }
        EXPECT_TRUE(writer.isDone());
        EXPECT_EQ(writer.error(), "");
    }
    // Let the reader find the final file at least once (for at most 10 s).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    // EXPECT rather than ASSERT: returning here would destroy a joinable thread, which ends the
    // whole process.
    EXPECT_GT(seen, 0) << "the reader never saw the final file";
    stop = true;
    reader.join();
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(platform::ImageCodecs().decode(readFile(target), "last").rgba,
              frame(720, 1280, 5).rgba);
    // A temporary file left by one of the six writes would show up as a second name.
    EXPECT_EQ(filesIn(root_ / "Velvetine Games"), std::vector<std::string>{"Photo01.png"});
}

TEST_F(CaptureWriterTest, PathsOutsideTheDataFolderAreRefused) {
    // The neighbouring folder really exists, so paths into it can't be refused merely for being
    // missing.
    fs::create_directories(root_.parent_path() / (root_.filename().string() + "-outside"));
    fs::create_directory_symlink(root_.parent_path() / (root_.filename().string() + "-outside"),
                                 root_ / "escape");
    CaptureWriter writer(root_);
    const std::vector<fs::path> refused = {
        "../Photo01.png",
        "Velvetine Games/../../Photo01.png",
        "/etc/Photo01.png",
        root_.string() + "-outside/Photo01.png", // shares the root's name as a prefix
        "escape/Photo01.png",                    // a link leading out
        "",
        "Velvetine Games/",
        "Velvetine Games/..",
    };
    for (const fs::path& path : refused) {
        EXPECT_THROW(writer.write(frame(4, 4, 0), path), engine::ServiceError) << path;
    }
    EXPECT_THROW(writer.write(Image{}, "Velvetine Games/Empty.png"), engine::ServiceError);
    EXPECT_EQ(writer.resolve("Velvetine Games/./Photo02.png"),
              root_ / "Velvetine Games" / "Photo02.png");
    EXPECT_EQ(writer.resolve(root_ / "Velvetine Games" / "Photo03.png"),
              root_ / "Velvetine Games" / "Photo03.png");
    // The neighbour lies beside root_, where TearDown does not reach.
    fs::remove_all(root_.parent_path() / (root_.filename().string() + "-outside"));
}

TEST_F(CaptureWriterTest, AFailedWriteIsReportedAndLeavesNothingBehind) {
    CaptureWriter writer(root_);
    // The path stays inside the root, so write() accepts it; the missing folder comes out only in
    // the job.
    auto job = writer.write(frame(8, 8, 1), "Missing Folder/Photo01.png");
    writer.waitUntilDone();
    ASSERT_TRUE(job->isDone());
    EXPECT_NE(job->error().find("Missing Folder/Photo01.png"), std::string::npos) << job->error();
    EXPECT_EQ(writer.error(), job->error());
    EXPECT_FALSE(fs::exists(root_ / "Missing Folder"));

    // A target that is a folder: the rename fails, the temporary file is removed.
    fs::create_directories(root_ / "Velvetine Games" / "Photo02.png");
    auto blocked = writer.write(frame(8, 8, 1), "Velvetine Games/Photo02.png");
    writer.waitUntilDone();
    EXPECT_NE(blocked->error(), "");
    EXPECT_EQ(filesIn(root_ / "Velvetine Games"), std::vector<std::string>{"Photo02.png"});

    // The writer goes on working after failures.
    auto ok = writer.write(frame(8, 8, 2), "Velvetine Games/Photo03.png");
    writer.waitUntilDone();
    EXPECT_EQ(ok->error(), "");
    EXPECT_TRUE(fs::exists(root_ / "Velvetine Games" / "Photo03.png"));
}

TEST_F(CaptureWriterTest, DestroyingTheWriterFinishesQueuedWrites) {
    std::vector<std::shared_ptr<const CaptureWriter::Job>> jobs;
    {
        // There is no waitUntilDone() here: leaving the block has to drain the queue. The jobs are
        // shared pointers and outlive the writer.
        CaptureWriter writer(root_, engine::PngEffort::Default);
        for (int i = 1; i <= 3; ++i) {
            jobs.push_back(writer.write(frame(64, 64, i),
                                        "Velvetine Games/Photo0" + std::to_string(i) + ".png"));
        }
    }
    for (const auto& job : jobs) {
        EXPECT_TRUE(job->isDone());
        EXPECT_EQ(job->error(), "");
        EXPECT_TRUE(fs::exists(job->path()));
    }
}

} // namespace
