/*
 * Checks how DictationModels names the model files, picks the folder to load them from, verifies
 * that each file opens, and finds the worker program. Every test gets its own directory from
 * mkdtemp, removed again in TearDown. folder() fills subfolders with placeholder files holding
 * only the text model. The cases spoil a folder by leaving out the last name, vad.onnx, or by
 * putting a directory or a FIFO in its place.
 */
#include "Dictation/DictationModels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace tumarly {
namespace {

namespace fs = std::filesystem;

class DictationModelsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string folder = (fs::temp_directory_path() / "tumarly-models-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in the buffer itself, which is why a mutable string is passed;
    // a null result means no folder was made.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    root_ = folder;
  }
  void TearDown() override { fs::remove_all(root_); }

  // A folder with every model file, or only the first `count` of them.
  fs::path folder(const std::string& name, std::size_t count = SIZE_MAX) {
    const fs::path path = root_ / name;
    fs::create_directories(path);
    const auto& names = DictationModels::filenames();
    // The loop also stops at the list's end, so the default SIZE_MAX writes every file and a count
    // of 1 writes only the first.
    for (std::size_t k = 0; k < names.size() && k < count; ++k) {
      std::ofstream(path / names[k]) << "model";
    }
    return path;
  }

  fs::path root_;
};

TEST_F(DictationModelsTest, FilenamesFollowTheWorkersPack) {
  const auto& names = DictationModels::filenames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "vad.onnx") << "every pack has the speech gate";
#if defined(TUMARLY_TEST_WHISPER_PACK)
  EXPECT_EQ(names, (std::vector<std::string>{"asr.bin", "vad.onnx"}));
#else
  EXPECT_EQ(names,
            (std::vector<std::string>{"encoder.onnx", "decoder.onnx", "tokens.txt", "vad.onnx"}));
#endif
}

TEST_F(DictationModelsTest, FolderChoice) {
  const fs::path resources = root_ / "share" / "tumarly";
  const fs::path bundled = resources / "VoiceModels";
  const fs::path complete = folder("complete");
  const fs::path partial = folder("partial", 1);
  // Every file but the last, then a directory under the last file's name.
  const fs::path withFolder = folder("with-folder", DictationModels::filenames().size() - 1);
  fs::create_directories(withFolder / DictationModels::filenames().back());
  const fs::path withFifo = folder("with-fifo", DictationModels::filenames().size() - 1);
  // mkfifo returns 0 on success; a FIFO under the last name is a file that exists but holds no
  // model.
  ASSERT_EQ(::mkfifo((withFifo / DictationModels::filenames().back()).c_str(), 0600), 0);

  struct Row {
    std::string preferred;
    bool bundledComplete;
    bool withResources;
    std::optional<fs::path> expected;
    const char* why;
  };
  // The expected folder follows one rule: a complete preferred folder wins; otherwise
  // resources/VoiceModels, when a resource folder is given and the bundle is complete; otherwise
  // none.
  const Row rows[] = {
      {complete.string(), true, true, complete, "a readable chosen folder wins"},
      {complete.string(), false, false, complete, "the chosen folder needs no bundle"},
      {partial.string(), true, true, bundled, "a folder with only some files falls back"},
      {"", true, true, bundled, "no choice uses the bundled models"},
      {(root_ / "gone").string(), true, true, bundled, "a folder that went falls back"},
      {withFolder.string(), true, true, bundled, "a folder in place of a file is no model"},
      {withFifo.string(), true, true, bundled, "a FIFO in place of a file is no model"},
      {partial.string(), false, true, std::nullopt, "neither folder is readable"},
      {partial.string(), true, false, std::nullopt, "no resource folder to fall back on"},
      {"", false, true, std::nullopt, "no choice and an incomplete bundle"},
  };
  for (const Row& row : rows) {
    // The bundle is rebuilt for every row, so one row's completeness never leaks into the next.
    fs::remove_all(bundled);
    fs::create_directories(bundled);
    const auto& names = DictationModels::filenames();
    // An incomplete bundle lacks only its last file, vad.onnx.
    for (std::size_t k = 0; k < names.size() - (row.bundledComplete ? 0 : 1); ++k) {
      std::ofstream(bundled / names[k]) << "model";
    }
    const std::optional<fs::path> resourceFolder =
        row.withResources ? std::optional<fs::path>(resources) : std::nullopt;
    EXPECT_EQ(DictationModels::directory(row.preferred, resourceFolder), row.expected) << row.why;
    // bundledDirectory ignores the preferred folder: it gives the bundle exactly when resources
    // are given and the bundle is complete.
    EXPECT_EQ(
        DictationModels::bundledDirectory(resourceFolder),
        row.withResources && row.bundledComplete ? std::optional<fs::path>(bundled) : std::nullopt)
        << row.why;
  }
  EXPECT_EQ(DictationModels::punctuationDirectory(), std::nullopt);
}

TEST_F(DictationModelsTest, VerifyAccessThrowsTheFirstFailure) {
  const auto& names = DictationModels::filenames();
  struct Row {
    const char* name;
    int error;  // 0: no error
    const char* why;
  };
  const Row rows[] = {
      {"complete", 0, "every file opens"},
      {"missing", ENOENT, "a missing gate model"},
      {"fifo", EINVAL, "a FIFO is refused without blocking"},
      {"folder", EISDIR, "a folder in place of a file"},
  };
  // Each row builds a full folder and then spoils its last file. Only std::system_error is caught,
  // so a row that expects an error but gets none fails on the comparison with 0.
  for (const Row& row : rows) {
    const fs::path path = folder(row.name);
    const fs::path last = path / names.back();
    const std::string name = row.name;
    if (name != "complete") fs::remove(last);
    if (name == "fifo") {
      ASSERT_EQ(::mkfifo(last.c_str(), 0600), 0);
    }
    if (name == "folder") fs::create_directories(last);
    try {
      DictationModels::verifyAccess(path);
      EXPECT_EQ(row.error, 0) << row.why;
    } catch (const std::system_error& error) {
      // The errno value in the error's code tells which kind of failure verifyAccess met.
      EXPECT_EQ(error.code().value(), row.error) << row.why << ": " << error.what();
    }
  }
}

// For resources at prefix/share/tumarly the program is expected at
// prefix/libexec/tumarly/TumarlyDictationWorker. Each step fixes one thing, until only a regular
// file with execute permission is returned.
TEST_F(DictationModelsTest, WorkerIsTheBundlesRegularExecutable) {
  const fs::path resources = root_ / "prefix" / "share" / "tumarly";
  const fs::path folder = root_ / "prefix" / "libexec" / "tumarly";
  const fs::path program = folder / "TumarlyDictationWorker";
  fs::create_directories(resources);
  fs::create_directories(folder);

  EXPECT_EQ(DictationModels::worker(resources), std::nullopt) << "no program";
  fs::create_directories(program);
  EXPECT_EQ(DictationModels::worker(resources), std::nullopt) << "a folder is no program";
  fs::remove(program);
  std::ofstream(program) << "#!/bin/sh\n";
  fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(DictationModels::worker(resources), std::nullopt) << "not executable";
  fs::permissions(program, fs::perms::owner_all);
  EXPECT_EQ(DictationModels::worker(resources), program);
}

TEST(DictationModelsBundle, TheBuildsBundleHoldsTheWorker) {
  // TUMARLY_TEST_SHARE_DIR is the build's own share folder, so this checks the bundle the build
  // produced.
  const auto worker = DictationModels::worker(TUMARLY_TEST_SHARE_DIR);
  ASSERT_TRUE(worker.has_value());
  EXPECT_EQ(worker->filename(), "TumarlyDictationWorker");
}

}  // namespace
}  // namespace tumarly
