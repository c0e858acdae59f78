// url_conformance FILE.json: runs a web-platform-tests data file (URL parser,
// host to ASCII, or URL Pattern cases) against the library and reports every
// failure. Exit status 1 on any failure, 2 when the file cannot be used.
#include <exception>
#include <iostream>
#include <string>

#include "json_file.h"
#include "url_test_data.h"

namespace {

enum class Format { kUrl, kToAscii, kUrlPattern, kUnknown };

// The format is read from the first test object's keys.
Format detect_format(const nlohmann::json& entries) {
  if (!entries.is_array()) return Format::kUnknown;
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    if (entry.contains("pattern")) return Format::kUrlPattern;
    if (entry.contains("output")) return Format::kToAscii;
    if (entry.contains("input")) return Format::kUrl;
  }
  return Format::kUnknown;
}

int run(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: url_conformance FILE.json\n";
    return 2;
  }
  std::string error;
  const auto entries = url::conformance::read_json_file(argv[1], error);
  if (!entries) {
    std::cerr << "url_conformance: " << error << "\n";
    return 2;
  }
  url::conformance::Report report;
  const Format format = detect_format(*entries);
  switch (format) {
    case Format::kUrl:
      report = url::conformance::run_url_test_data(*entries);
      break;
    case Format::kToAscii:
      report = url::conformance::run_toascii_data(*entries);
      break;
    case Format::kUrlPattern:
      report = url::conformance::run_url_pattern_data(*entries);
      break;
    case Format::kUnknown:
      std::cerr << "url_conformance: unknown test data format in " << argv[1] << "\n";
      return 2;
  }
  std::cout << report.passed << " passed, " << report.failed << " failed";
  if (format == Format::kUrlPattern || report.unsupported > 0) {
    std::cout << ", " << report.unsupported << " unsupported";
  }
  std::cout << "\n";
  return report.failed == 0 && report.passed > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "url_conformance: " << e.what() << "\n";
    return 2;
  }
}
