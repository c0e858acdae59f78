// Names that downloads are saved under.

#include "shell/core/download_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SafeDownloadName, KeepsTheNameInsideTheFolderAndHonestToTheUser) {
  struct Case {
    std::string suggested;
    std::string saved;
  };
  // Separators are dropped, not turned into a split: "../../.bashrc" becomes "....bashrc", and
  // then loses its leading dots. A name with nothing left falls back to the second argument. The
  // override character would make "txt.exe" display as "exe.txt", so the user would see a harmless
  // ending. The explicit length 7 carries the embedded NUL into the string.
  const Case cases[] = {
      {"report.csv", "report.csv"},
      {"گزارش ماهانه.pdf", "گزارش ماهانه.pdf"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "etcpasswd"},
      {"a\\b\\c.txt", "abc.txt"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"  . ", "download"},
      {".hidden", "hidden"},
      {"name. ", "name"},
      {std::string("a\0b.txt", 7), "ab.txt"},
      {"line\nbreak\r\t.txt", "linebreak.txt"},
      {"bell\x07\x7f.txt", "bell.txt"},
      {"c1\xc2\x85.txt", "c1.txt"},                              // U+0085 NEXT LINE
      {"invoice\xe2\x80\xaetxt.exe", "invoicetxt.exe"},          // U+202E RIGHT-TO-LEFT OVERRIDE
      {"x\xe2\x81\xa6y\xe2\x81\xa9\xe2\x80\x8f.txt", "xy.txt"},  // isolates, RLM
      {"bad\xff\xfe.txt", "bad\xef\xbf\xbd\xef\xbf\xbd.txt"},    // ill-formed UTF-8 repaired
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::safe_download_name(c.suggested, "download"), c.saved) << c.suggested;
  }
}

TEST(SafeDownloadName, ShortensLongNamesOnACharacterBoundaryKeepingTheExtension) {
  const std::string persian_letter = "\xd8\xa8";  // two bytes
  // Both stems are 300 bytes long, one of single-byte letters and one of 150 two-byte letters.
  for (const std::string& stem : {std::string(300, 'a'), [&] {
                                    std::string s;
                                    for (int i = 0; i < 150; ++i) s += persian_letter;
                                    return s;
                                  }()}) {
    const std::string saved = shell::safe_download_name(stem + ".tar.gz", "download");
    EXPECT_LE(saved.size(), shell::kMaxDownloadNameBytes);
    // One byte of slack: when the limit falls inside a two-byte letter, the whole letter goes.
    EXPECT_GE(saved.size(), shell::kMaxDownloadNameBytes - 1);
    EXPECT_TRUE(saved.ends_with(".tar.gz")) << saved;
    // Half a letter would be ill-formed and come back as U+FFFD, so an unchanged second pass shows
    // that none was cut.
    EXPECT_EQ(shell::safe_download_name(saved, "download"), saved) << "whole characters only";
  }
}

TEST(NumberedDownloadName, PutsTheNumberBeforeTheExtension) {
  // Zero stands for the first try and adds no number.
  EXPECT_EQ(shell::numbered_download_name("report.csv", 0), "report.csv");
  EXPECT_EQ(shell::numbered_download_name("report.csv", 1), "report (1).csv");
  EXPECT_EQ(shell::numbered_download_name("report.csv", 12), "report (12).csv");
  EXPECT_EQ(shell::numbered_download_name("archive.tar.gz", 2), "archive (2).tar.gz");
  EXPECT_EQ(shell::numbered_download_name("README", 1), "README (1)");
  // ".tar.gz" moves as one extension, but here only ".zip" does; the "2" belongs to the version.
  EXPECT_EQ(shell::numbered_download_name("v1.2.zip", 1), "v1.2 (1).zip");
}

}  // namespace
