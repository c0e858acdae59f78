// The time the release-key check adds to a hand-off: verifying minisign's
// default signature of a 64 MiB and a 1 GiB installer that the download has
// just written (so it sits in the page cache), against only reading the same
// file through the same positioned reads and against libsodium's BLAKE2b
// alone, which the check must keep at least 0.9 times the speed of. Keys and
// signatures come from Debian's minisign, run before the measurements.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sodium.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/child_process.h"
#include "base/unique_fd.h"
#include "update/installer_signature.h"

namespace {

namespace fs = std::filesystem;

// Measures verify_installer on files of two sizes and sets it beside a plain read of the same
// files and a hash of bytes in memory. One lazily built fixture makes a key pair, writes the
// installers, signs them with the minisign program and keeps paths and signatures by size. main
// builds it before the benchmarks run, so none of that work is timed, and deletes its directory
// afterwards. The benchmarks that open a file look their argument up in the fixture's maps.
struct Fixture {
  fs::path directory;
  orvik::update::InstallerTrust trust;
  std::map<std::int64_t, fs::path> installers;     // by size
  std::map<std::int64_t, std::string> signatures;  // by size
};

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Ends the whole program when minisign cannot be run or reports failure, so callers read the files
// it wrote without checking again.
void minisign(std::vector<std::string> arguments) {
  const base::ChildCommand command{"minisign", std::move(arguments),
                                   base::ProgramLookup::search_path, base::ChildStream::null_device,
                                   base::ChildStream::null_device};
  auto ended = base::run_and_wait(command);
  if (!ended || !ended->succeeded()) {
    std::fprintf(stderr, "minisign failed: %s\n", ended ? "exit status" : ended.error().c_str());
    std::exit(1);
  }
}

Fixture& fixture() {
  static Fixture made = [] {
    Fixture f;
    std::string pattern = (fs::temp_directory_path() / "orvik-signature-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the path is taken from pattern only after
    // this call.
    if (::mkdtemp(pattern.data()) == nullptr) std::exit(1);
    f.directory = pattern;
    const fs::path pub = f.directory / "release.pub", secret = f.directory / "release.key";
    // -W makes a key without a password; otherwise creating it and signing with it would both ask
    // for one.
    minisign({"-G", "-W", "-p", pub.string(), "-s", secret.string()});
    const std::string pub_text = read_text(pub);
    // The public key file is a comment line followed by the key, so this steps past the first
    // newline and takes the second line without its own.
    const std::size_t line = pub_text.find('\n') + 1;
    f.trust.keys = {
        *orvik::update::parse_release_key(pub_text.substr(line, pub_text.find('\n', line) - line))};

    std::mt19937_64 random(1);
    for (std::int64_t size : {std::int64_t{64} << 20, std::int64_t{1} << 30}) {
      const fs::path installer = f.directory / ("Setup-" + std::to_string(size) + ".AppImage");
      std::ofstream out(installer, std::ios::binary);
      // 1 << 17 words of 8 bytes make a 1 MiB block, so the loop writes exactly 64 or 1024 blocks;
      // a size that is no multiple of 1 MiB would come out rounded up.
      std::vector<std::uint64_t> block(1 << 17);
      for (std::int64_t written = 0; written < size;
           written += static_cast<std::int64_t>(block.size() * 8)) {
        for (auto& word : block) word = random();
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size() * 8));
      }
      // Flushes what the stream still buffers before minisign reads the file; otherwise the
      // signature could cover a shorter file.
      out.close();
      f.installers[size] = installer;
      const fs::path signature = installer.string() + ".minisig";
      minisign({"-S", "-s", secret.string(), "-m", installer.string(), "-x", signature.string()});
      f.signatures[size] = read_text(signature);
    }
    return f;
  }();
  return made;
}

base::UniqueFd open_installer(std::int64_t size) {
  return base::UniqueFd(::open(fixture().installers.at(size).c_str(), O_RDONLY | O_CLOEXEC));
}

void BM_VerifyPrehashed(benchmark::State& state) {
  const std::int64_t size = state.range(0);
  const std::string& signature = fixture().signatures.at(size);
  const std::string name = fixture().installers.at(size).filename().string();
  for (auto _ : state) {
    // Opened anew in each pass and inside the timing, as in BM_ReadOnly, so opening weighs equally
    // on both.
    base::UniqueFd fd = open_installer(size);
    auto verified = orvik::update::verify_installer(fd.get(), fixture().trust, name, signature);
    if (!verified) state.SkipWithError(verified.error().reason.c_str());
    benchmark::DoNotOptimize(verified);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

// The floor: the same file read once through the same positioned reads.
void BM_ReadOnly(benchmark::State& state) {
  const std::int64_t size = state.range(0);
  std::vector<char> block(256 * 1024);
  for (auto _ : state) {
    base::UniqueFd fd = open_installer(size);
    std::int64_t offset = 0;
    for (ssize_t got; (got = ::pread(fd.get(), block.data(), block.size(), offset)) > 0;) {
      offset += got;
    }
    benchmark::DoNotOptimize(offset);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

// The ceiling: libsodium's BLAKE2b-512 over bytes already in memory, which the
// check cannot beat.
void BM_Blake2bInMemory(benchmark::State& state) {
  // Filling the vector touches its pages before the loop, which keeps first-use page faults out of
  // the timing.
  const std::vector<unsigned char> bytes(static_cast<std::size_t>(state.range(0)), 0x5a);
  if (sodium_init() < 0) state.SkipWithError("sodium_init failed");
  for (auto _ : state) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
    benchmark::DoNotOptimize(hash);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// These must equal the sizes fixture() writes, since at() throws for a size it does not hold.
constexpr std::int64_t k64MiB = std::int64_t{64} << 20;
constexpr std::int64_t k1GiB = std::int64_t{1} << 30;

// Wall-clock time sets the rates, because CPU time would leave out any waiting for file reads.
BENCHMARK(BM_VerifyPrehashed)
    ->Arg(k64MiB)
    ->Arg(k1GiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Blake2bInMemory)->Arg(k64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOnly)->Arg(k64MiB)->Arg(k1GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fixture();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // The error_code overload reports failure without throwing, so a directory that cannot be
  // removed does not change the exit status.
  fs::remove_all(fixture().directory, ignored);
  return 0;
}
