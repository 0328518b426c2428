// ANSI/NIST-ITL transactions: each finger image record found, named and
// decoded; other records skipped and counted; lying lengths and counts
// refused before anything of picture size is allocated.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "an2/an2_transaction.h"
#include "files/image_file.h"
#include "fixtures/an2_files.h"
#include "fixtures/bmp_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "formats/readers.h"
#include "tool/run_tool.h"
#include "tool/temp_folder.h"

namespace zorv_tool_test {
namespace {

using zorv_tool::An2Transaction;
using zorv_tool::DecodeStatus;
using zorv_tool::ReadLimits;

// One byte per pixel, row after row as Picture holds them. This is the payload for the
// uncompressed records: compression code 0 in Type-4, "NONE" in Type-14.
Bytes Raw(const Picture& p) {
  return p.gray;
}

// Writing the same byte twice gives a 16-bit sample that reads alike in either byte order: 200
// becomes 200 * 256 + 200 = 51400 = 200 * 257. The decoded picture can therefore be compared with
// the 8-bit original without rounding.
Bytes Raw16(const Picture& p) {
  Bytes out;
  for (std::uint8_t v : p.gray) {  // v * 257 scales back to v exactly
    out.push_back(v);
    out.push_back(v);
  }
  return out;
}

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
// After a failure the caller still gets a transaction, so callers check images.size() with ASSERT
// before they index into it.
An2Transaction Parse(const Bytes& b) {
  An2Transaction t;
  const DecodeStatus s = zorv_tool::ParseTransaction(b.data(), b.size(), t);
  EXPECT_TRUE(s.ok) << s.error;
  return t;
}

// One way to store a picture in a finger image record. `add` appends exactly one record with IDC 1
// to a builder that already holds a Type-2 record, and the test relies on both the number and the
// position. `name` becomes part of the test name, so it may hold only letters, digits and
// underscores.
struct RecordCase {
  const char* name;
  std::function<void(TransactionBuilder&, const Picture&)> add;
  int fingerPosition;
};

const RecordCase kRecordCases[] = {
    {"type4_uncompressed",
     [](TransactionBuilder& t, const Picture& p) { t.Type4(1, 3, p.width, p.height, 0, Raw(p)); },
     3},
    {"type14_uncompressed",
     [](TransactionBuilder& t, const Picture& p) {
       t.Type14(1, 7, p.width, p.height, "NONE", Raw(p));
     },
     7},
    {"type14_uncompressed_16_bits",
     [](TransactionBuilder& t, const Picture& p) {
       t.Type14(1, 2, p.width, p.height, "NONE", Raw16(p), 16);
     },
     2},
    {"type14_png",
     [](TransactionBuilder& t, const Picture& p) {
       t.Type14(1, 10, p.width, p.height, "PNG", EncodePng(p, PngKind::kGray));
     },
     10},
    {"type4_png_code",
     [](TransactionBuilder& t, const Picture& p) {
       // Code 6 is the numeric counterpart of "PNG" in a Type-14 record. This case also covers
       // finger position 0, which must come back as 0 and not as an error.
       t.Type4(1, 0, p.width, p.height, 6, EncodePng(p, PngKind::kGray));
     },
     0},
};

class MinimalTransactions : public ::testing::TestWithParam<RecordCase> {};

// Takes each case through build, parse and decode, then parses every shorter prefix of the same
// bytes.
TEST_P(MinimalTransactions, GiveTheRecordsPictureNameAndFingerPosition) {
  const Picture p = AsymmetricPicture(9, 6);
  TransactionBuilder builder;
  builder.Tagged(2, 0, {{2, "00"}, {3, "user text"}});
  GetParam().add(builder, p);
  const Bytes bytes = builder.Build();
  const An2Transaction t = Parse(bytes);
  ASSERT_EQ(t.images.size(), 1u);
  // The Type-1 record is not counted among the others, so only the Type-2 record is left. It does
  // count for recordNumber: Type-1 is 1, Type-2 is 2 and the image is 3.
  EXPECT_EQ(t.otherRecords, 1u);
  EXPECT_EQ(t.images[0].name, "#1");
  EXPECT_EQ(t.images[0].recordNumber, 3);
  EXPECT_EQ(t.images[0].fingerPosition, GetParam().fingerPosition);
  Picture out;
  const DecodeStatus s = zorv_tool::DecodeTransactionImage(t.images[0], ReadLimits{}, out);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(out.width, p.width);
  EXPECT_EQ(out.height, p.height);
  EXPECT_EQ(out.gray, p.gray);

  // Every cut of the file is refused with a reason.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    // n stops one short of the full size, so the complete file, which parses, is not among the
    // cuts. A fresh transaction per cut keeps results from one length out of the next.
    An2Transaction cut;
    const DecodeStatus c = zorv_tool::ParseTransaction(bytes.data(), n, cut);
    EXPECT_FALSE(c.ok) << "cut at " << n;
    EXPECT_FALSE(c.error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(An2, MinimalTransactions, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Separator bytes are put into the binary parts of several records, so a parser that searched for
// the next separator instead of using the declared length would lose its place and miss the
// Type-14 image further on.
TEST(An2, RecordsOfOtherTypesAreSkippedAndCounted) {
  const Picture p = AsymmetricPicture(4, 3);
  const Bytes bytes = TransactionBuilder()
                          .Tagged(2, 0, {{2, "00"}})
                          .Tagged(9, 1, {{2, "01"}, {3, "U"}})
                          .Type4(2, 1, p.width, p.height, 0, Raw(p))
                          .Binary(7, 3, Bytes(20, 0x1c))  // separators inside binary data
                          .Tagged(10, 4, {{2, "04"}, {3, "FACE"}}, Bytes{1, 2, 0x1c, 0x1d})
                          .Type14(5, 6, p.width, p.height, "NONE", Raw(p))
                          .Binary(8, 6, Bytes(7, 0))
                          .Tagged(13, 7, {{2, "07"}}, Bytes(9, 0x1e))
                          .Build();
  const An2Transaction t = Parse(bytes);
  ASSERT_EQ(t.images.size(), 2u);
  // Types 2, 9, 7, 10, 8 and 13 make six. The Type-1 record is left out, and the two images are
  // counted by images.size().
  EXPECT_EQ(t.otherRecords, 6u);
  EXPECT_EQ(t.images[0].name, "#2");
  EXPECT_EQ(t.images[0].recordType, 4);
  EXPECT_EQ(t.images[1].name, "#5");
  EXPECT_EQ(t.images[1].recordType, 14);
  EXPECT_EQ(t.images[1].fingerPosition, 6);
}

// Thirty bytes of value 7 are no PNG file, but the record around them is well formed. So parsing
// succeeds and the failure belongs to that one image, reported through the callback while the call
// as a whole still returns ok.
TEST(An2, AnImageThatCannotBeDecodedDoesNotStopTheOthers) {
  const Picture p = AsymmetricPicture(4, 3);
  const Bytes bytes = TransactionBuilder()
                          .Type4(1, 1, p.width, p.height, 0, Raw(p))
                          .Type14(2, 2, p.width, p.height, "PNG", Bytes(30, 7))
                          .Tagged(9, 3, {{2, "03"}})
                          .Type14(4, 4, p.width, p.height, "NONE", Raw(p))
                          .Build();
  std::vector<std::string> seen;
  // Starts at a value the transaction cannot give, so the later check for 1 shows that the call
  // has written it.
  std::size_t others = 99;
  const DecodeStatus s = zorv_tool::DecodeTransaction(
      bytes.data(), bytes.size(), ReadLimits{},
      [&](const zorv_tool::An2Image& image, const DecodeStatus& status, Picture& picture) {
        seen.push_back(image.name + (status.ok ? " ok" : " " + status.error));
        // Ties the status to the pixels in both directions: a decoded image must equal the source,
        // and a failed one must not be handed over with the source's pixels.
        EXPECT_EQ(status.ok, picture.gray == p.gray) << image.name;
      },
      others);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(others, 1u);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "#1 ok");
  // The name uses the IDC (#2) and the message uses the place in the file (record 3, after the
  // Type-1 record and the first image), so the two numbers differ.
  EXPECT_NE(seen[1].find("#2 record 3 (Type-14): not a PNG file"), std::string::npos) << seen[1];
  EXPECT_EQ(seen[2], "#4 ok");

  // A structure that is refused gives no image at all.
  const Bytes cut(bytes.begin(), bytes.end() - 1);
  // `seen` still holds the three entries of the first run, so it has to be emptied before it can
  // show that the callback was not called. Losing a single byte of the last record is enough, even
  // though the earlier records are intact.
  seen.clear();
  EXPECT_FALSE(zorv_tool::DecodeTransaction(
                   cut.data(), cut.size(), ReadLimits{},
                   [&](const zorv_tool::An2Image&, const DecodeStatus&, Picture&) {
                     seen.push_back("called");
                   },
                   others)
                   .ok);
  EXPECT_TRUE(seen.empty());
}

// Transactions without a finger image record: once, measure gave them no
// row at all and exited 0, so an audit did not see the file.
struct NoImageCase {
  const char* name;
  std::function<Bytes()> make;
  const char* reason;
};

// The three cases cover the three wordings of the reason: no other record, exactly one (singular)
// and several (plural). The texts are compared whole, so a change of wording has to be made here
// too.
const NoImageCase kNoImageCases[] = {
    {"type1_only", [] { return TransactionBuilder().Build(); },
     "no finger image in the transaction (only its Type-1 record)"},
    {"one_binary_record", [] { return TransactionBuilder().Binary(7, 1, Bytes(20, 0)).Build(); },
     "no finger image in the transaction (1 record of another type)"},
    {"text_and_face_records",
     [] {
       return TransactionBuilder()
           .Tagged(2, 0, {{2, "00"}})
           .Tagged(9, 1, {{2, "01"}, {3, "U"}})
           .Tagged(10, 2, {{2, "02"}, {3, "FACE"}}, Bytes{1, 2, 3})
           .Build();
     },
     "no finger image in the transaction (3 records of other types)"},
};

class TransactionsWithoutFingerImages : public ::testing::TestWithParam<NoImageCase> {};

// The same reason must come out at three levels: DecodeTransaction, DecodeImage, and the row that
// the measure command prints. DecodeTransaction reports it by its return status alone, without
// calling back.
TEST_P(TransactionsWithoutFingerImages, GiveOneErrorRowWithTheReason) {
  const Bytes bytes = GetParam().make();
  bool called = false;
  std::size_t others = 0;
  const DecodeStatus s = zorv_tool::DecodeTransaction(
      bytes.data(), bytes.size(), ReadLimits{},
      [&](const zorv_tool::An2Image&, const DecodeStatus&, Picture&) { called = true; }, others);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.error, GetParam().reason);
  EXPECT_FALSE(called);
  Picture p;
  EXPECT_EQ(zorv_tool::DecodeImage(bytes.data(), bytes.size(), ReadLimits{}, p).error,
            GetParam().reason);

  const std::string dir = TempFolder("an2-no-image");
  WriteFile(dir + "/t.an2", bytes);
  const RunResult r = RunTool("measure -q --format csv " + ShellQuote(dir));
  // The folder goes before the checks, since a failing ASSERT returns from the test at once. The
  // output needed below is already held in `r`.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(r.exitCode, 1);
  const auto rows = ParseCsv(r.out);
  // Row 0 is the header, so two rows mean one row for the file. Column 0 is the path, column 10
  // the status and the last column the reason.
  ASSERT_EQ(rows.size(), 2u) << r.out;
  EXPECT_EQ(rows[1][0], dir + "/t.an2");
  EXPECT_EQ(rows[1][10], "error");
  EXPECT_EQ(rows[1].back(), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(An2, TransactionsWithoutFingerImages, ::testing::ValuesIn(kNoImageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One file holds three images with different outcomes: raw pixels, a PNG, and four bytes that
// cannot be decoded as JPEG. Each must get its own row, named path#IDC, and the failed one must
// keep its finger position.
TEST(An2, MeasureGivesARowPerFingerImageWithItsPosition) {
  const Picture a = AsymmetricPicture(40, 30), b = AsymmetricPicture(33, 21);
  const Bytes bytes = TransactionBuilder()
                          .Tagged(2, 0, {{2, "00"}})
                          .Type4(1, 2, a.width, a.height, 0, Raw(a))
                          .Type14(7, 12, b.width, b.height, "PNG", EncodePng(b, PngKind::kGray))
                          .Type14(9, 3, b.width, b.height, "JPEGB", Bytes{0xFF, 0xD8, 0xFF, 0})
                          .Build();
  const std::string dir = TempFolder("an2-measure");
  WriteFile(dir + "/t.eft", bytes);
  WriteFile(dir + "/a.pgm", EncodePgm(a, false));
  const RunResult r = RunTool("measure -q --format csv " + ShellQuote(dir));
  std::filesystem::remove_all(dir);
  // One failed record is enough for exit code 1, although the other rows are measured normally.
  EXPECT_EQ(r.exitCode, 1);  // the JPEG record cannot be decoded
  const auto rows = ParseCsv(r.out);
  ASSERT_EQ(rows.size(), 5u) << r.out;
  // The position is the last column but one, since the reason comes last. It is located from the
  // end, and the header check below stops the test if the columns are rearranged.
  const std::size_t fgp = rows[0].size() - 2;
  ASSERT_EQ(rows[0][fgp], "finger_position");
  // The order matters, because rows are compared by index: a.pgm comes before t.eft, and the
  // records follow in file order. A plain picture has an empty position, not 0.
  const std::vector<std::pair<std::string, std::string>> expected = {{dir + "/a.pgm", ""},
                                                                     {dir + "/t.eft#1", "2"},
                                                                     {dir + "/t.eft#7", "12"},
                                                                     {dir + "/t.eft#9", "3"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(rows[i + 1][0], expected[i].first);
    EXPECT_EQ(rows[i + 1][fgp], expected[i].second) << rows[i + 1][0];
  }
  // The plain picture and the same pixels in a Type-4 record measure alike.
  EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 1, rows[1].begin() + 11),
            std::vector<std::string>(rows[2].begin() + 1, rows[2].begin() + 11));
  EXPECT_EQ(rows[3][10], "ok");
  EXPECT_EQ(rows[4][10], "error");
  // Without libjpeg the record is refused before its data is looked at.
  const char* reason = zorv_tool::JpegSupported() ? "record 5 (Type-14): JPEG"
                                                  : "record 5 (Type-14): this zorv was built "
                                                    "without JPEG support (libjpeg)";
  EXPECT_NE(rows[4].back().find(reason), std::string::npos) << rows[4].back();
  EXPECT_NE(r.err.find("t.eft#9: record 5"), std::string::npos) << r.err;
}

// Two records share IDC 1, so the second can only be reached by its longer name. The pictures
// differ in size, so opening the wrong record would show in the pixels.
TEST(An2, PicturesOpenOneRecordByTheNameMeasureGivesIt) {
  const Picture a = AsymmetricPicture(40, 30), b = AsymmetricPicture(33, 21);
  const Bytes bytes = TransactionBuilder()
                          .Type4(1, 2, a.width, a.height, 0, Raw(a))
                          .Type14(1, 12, b.width, b.height, "NONE", Raw(b))
                          .Build();
  const std::string dir = TempFolder("an2-pictures");
  const std::string t = dir + "/t.an2";
  WriteFile(t, bytes);
  Picture p;
  // The second record is read first, and `p` is then reused for the first one. A read that left
  // the old pixels in place would fail the next comparison.
  ASSERT_TRUE(zorv_tool::ReadImageFile(t + "#1@3", ReadLimits{}, p).ok);
  EXPECT_EQ(p.gray, b.gray);
  ASSERT_TRUE(zorv_tool::ReadImageFile(t + "#1", ReadLimits{}, p).ok);
  EXPECT_EQ(p.gray, a.gray);
  // An unknown IDC is refused with the list of names that would have worked.
  const DecodeStatus none = zorv_tool::ReadImageFile(t + "#5", ReadLimits{}, p);
  EXPECT_FALSE(none.ok);
  EXPECT_NE(none.error.find("no finger image #5 in the transaction (it holds #1, #1@3)"),
            std::string::npos)
      << none.error;
  // A path without a record name is ambiguous here, since the file holds two images. With a single
  // image no name is needed, as SniffedByContent shows through DecodeImage.
  const DecodeStatus whole = zorv_tool::ReadImageFile(t, ReadLimits{}, p);
  EXPECT_FALSE(whole.ok);
  EXPECT_NE(whole.error.find("2 finger images: name one as FILE#IDC"), std::string::npos)
      << whole.error;
  const RunResult r =
      RunTool("spectrum " + ShellQuote(t + "#1@3") + " -o " + ShellQuote(dir + "/s.png"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/s.png"));
  std::filesystem::remove_all(dir);
}

// The names #1 and #12 differ in length by one character, which would shift the columns if their
// width did not follow the longest name.
TEST(An2, TableColumnsStayAlignedWithRecordNames) {
  const Picture a = AsymmetricPicture(40, 30);
  const Bytes bytes = TransactionBuilder()
                          .Type4(1, 1, a.width, a.height, 0, Raw(a))
                          .Type4(12, 2, a.width, a.height, 0, Raw(a))
                          .Build();
  const std::string dir = TempFolder("an2-table");
  WriteFile(dir + "/t.an2", bytes);
  const RunResult r = RunTool("measure -q " + ShellQuote(dir + "/t.an2"));
  std::filesystem::remove_all(dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<std::size_t> widthEnds;  // where the right-aligned width column ends
  // Records the column just past the right edge of the width on each line. The header gives the
  // start of "width" plus 5. In a data row " 40 " matches at its leading space, so plus 3 passes
  // that space and two digits: a match at 20 puts the digits at 21 and 22 and the edge at 23.
  for (std::string line; std::getline(lines, line);)
    widthEnds.push_back(line.find("width") != std::string::npos ? line.find("width") + 5
                                                                : line.find(" 40 ") + 3);
  ASSERT_EQ(widthEnds.size(), 3u) << r.out;
  EXPECT_EQ(widthEnds[1], widthEnds[0]) << r.out;
  EXPECT_EQ(widthEnds[2], widthEnds[0]) << r.out;
}

// The first record with an IDC keeps the short name, and a later one gets its record number
// appended: the Type-14 record is third after the Type-1 and Type-4 records, hence #1@3. Names
// must be unique because they are used to open a record.
TEST(An2, ARepeatedIdcIsNamedByTheRecordsPosition) {
  const Picture p = AsymmetricPicture(4, 3);
  const Bytes bytes = TransactionBuilder()
                          .Type4(1, 1, p.width, p.height, 0, Raw(p))
                          .Type14(1, 1, p.width, p.height, "NONE", Raw(p))
                          .Build();
  const An2Transaction t = Parse(bytes);
  ASSERT_EQ(t.images.size(), 2u);
  EXPECT_EQ(t.images[0].name, "#1");
  EXPECT_EQ(t.images[1].name, "#1@3");
}

TEST(An2, SniffedByContent) {
  const Picture p = AsymmetricPicture(4, 3);
  const Bytes bytes = TransactionBuilder().Type4(1, 1, p.width, p.height, 0, Raw(p)).Build();
  EXPECT_EQ(zorv_tool::SniffFormat(bytes.data(), bytes.size()), zorv_tool::ImageFormat::kAn2);
  Picture out;
  const DecodeStatus s = zorv_tool::DecodeImage(bytes.data(), bytes.size(), ReadLimits{}, out);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(out.gray, p.gray);
  // Near misses, in order: no length after the tag, a length that is not a number, the wrong
  // field, the wrong record type, and a tag with too few digits.
  for (const char* text : {"1.001:", "1.001:x\x1d", "1.002:12\x1d", "2.001:12\x1d", "1.01:9"}) {
    const std::string s2(text);
    EXPECT_NE(zorv_tool::SniffFormat(reinterpret_cast<const std::uint8_t*>(s2.data()), s2.size()),
              zorv_tool::ImageFormat::kAn2)
        << text;
  }
}

// One change to a valid transaction, and a word the refusal must contain.
struct Lie {
  const char* name;
  std::function<Bytes()> make;
  const char* message;
};

// The base that most lies start from: Type-1, Type-2, Type-4 and Type-14, so the content field
// counts 3 further records. The 4x3 picture has 12 pixels, which makes the Type-4 record 18 + 12 =
// 30 bytes long.
Bytes Valid() {
  const Picture p = AsymmetricPicture(4, 3);
  return TransactionBuilder()
      .Tagged(2, 0, {{2, "00"}})
      .Type4(1, 1, p.width, p.height, 0, Raw(p))
      .Type14(2, 2, p.width, p.height, "NONE", Raw(p))
      .Build();
}

// Gives the offset of the first match, or b.size() if there is none.
std::size_t Find(const Bytes& b, const std::string& s) {
  return static_cast<std::size_t>(std::search(b.begin(), b.end(), s.begin(), s.end()) - b.begin());
}

// Changes the first match only and does not adjust the declared lengths, so a replacement of equal
// size leaves the other lengths true. `from` must occur in `b`; the check reports a lie whose text
// is no longer found in the valid transaction.
Bytes Replace(Bytes b, const std::string& from, const std::string& to) {
  const std::size_t at = Find(b, from);
  EXPECT_LT(at, b.size()) << from;
  b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
          b.begin() + static_cast<std::ptrdiff_t>(at + from.size()));
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), to.begin(), to.end());
  return b;
}

// "R.001:LEN" as it stands in `b`.
std::string LengthField(const Bytes& b, const std::string& tag) {
  // The value ends at the separator 0x1d, which is not part of the result. Replacing this whole
  // string swaps the length without the case having to know its digits.
  std::size_t at = Find(b, tag), end = at + tag.size();
  while (end < b.size() && b[end] != 0x1d) ++end;
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                     b.begin() + static_cast<std::ptrdiff_t>(end));
}

// Offset of the Type-4 record: after the Type-1 and Type-2 records.
std::size_t Type4Offset(const Bytes& b) {
  // A Type-4 record is binary and has no tag to search for, so its start is computed. substr(6)
  // skips "2.001:", and the length counts from the record's first byte: a record at 60 with length
  // 35 would put the next one at 95.
  const std::string field = LengthField(b, "2.001:");
  return Find(b, "2.001:") + std::stoul(field.substr(6));
}

const Lie kLies[] = {
    {"count_above_records",
     [] {
       // The literals are split because a hex escape takes as many hex digits as follow: "\x1f3"
       // would be read as one character with the value 0x1f3. The pair is the head of the content
       // field, raised here from 3 records to 4.
       return Replace(Valid(),
                      "1\x1f"
                      "3\x1e",
                      "1\x1f"
                      "4\x1e");
     },
     "counts 4 records but lists 3"},
    {"listed_record_missing",
     [] {
       const Picture p = AsymmetricPicture(4, 3);
       TransactionBuilder t;
       t.Type4(1, 1, p.width, p.height, 0, Raw(p)).Type4(2, 1, p.width, p.height, 0, Raw(p));
       Bytes b = t.Build();
       // Removes exactly the last Type-4 record, 18 header bytes and 12 pixels. The file then ends
       // on a record boundary, so only the list in the Type-1 record can reveal the loss.
       b.resize(b.size() - 18 - 12);
       return b;
     },
     "the file ends after 2 of the 3 records"},
    {"bytes_after_last_record",
     [] {
       Bytes b = Valid();
       b.push_back(0);
       return b;
     },
     "1 bytes after the last record"},
    {"type1_length_past_end", [] { return Replace(Valid(), "1.001:", "1.001:9"); },
     "runs past the end"},
    {"type1_length_short",
     [] {
       const Bytes b = Valid();
       // The text "1.001:5" alone takes 7 bytes, so a record of 5 bytes could not even hold its
       // own length field.
       return Replace(b, LengthField(b, "1.001:"), "1.001:5");
     },
     "shorter than its own field"},
    {"tagged_length_misses_separator",
     [] {
       const Bytes b = Valid();
       // The shortened length makes the record end on a byte that is not its closing separator,
       // although it still lies inside the file.
       return Replace(b, LengthField(b, "2.001:"), "2.001:17");
     },
     "does not end with a record separator"},
    {"type4_length_past_end",
     [] {
       Bytes b = Valid();
       // The length is four bytes, highest first, so 0x7f in the first one declares more than 2.1
       // billion bytes.
       b[Type4Offset(b)] = 0x7f;
       return b;
     },
     "runs past the end"},
    {"type4_length_below_header",
     [] {
       Bytes b = Valid();
       const std::size_t at = Type4Offset(b);
       // The lowest byte of the length goes from 30 to 10, which is less than the 18 bytes of the
       // header.
       b[at + 3] = 10;
       return b;
     },
     "shorter than its header"},
    {"type4_unknown_compression",
     [] {
       Bytes b = Valid();
       // Offset 17 is the last header byte, the compression code.
       b[Type4Offset(b) + 17] = 99;
       return b;
     },
     "unknown compression code 99"},
    {"record_of_another_type", [] { return Replace(Valid(), "2.001:", "9.001:"); },
     "is a Type-9 record"},
    {"field_of_another_type", [] { return Replace(Valid(), "14.006:", "15.006:"); },
     "belongs to another record type"},
    {"field_twice", [] { return Replace(Valid(), "14.007:", "14.006:"); }, "appears twice"},
    {"type14_without_width", [] { return Replace(Valid(), "14.006:", "14.016:"); },
     "no HLL field (14.006)"},
    {"type14_malformed_height", [] { return Replace(Valid(), "14.007:3", "14.007:x"); },
     "malformed VLL"},
    {"type14_unknown_compression", [] { return Replace(Valid(), "NONE", "ZIP!"); },
     "unknown compression 'ZIP!'"},
    {"type14_without_data", [] { return Replace(Valid(), "14.999:", "14.998:"); },
     "no image data field"},
    {"content_entry_malformed",
     [] {
       // Damages the type number in the entry of the Type-4 record. It is reported as entry 2
       // because the leading count pair is not numbered: Type-2 is entry 1 and Type-4 entry 2. The
       // literals are split for the same reason as in the first case.
       return Replace(Valid(),
                      "\x1e"
                      "4\x1f",
                      "\x1e"
                      "x\x1f");
     },
     "malformed content field entry 2"},
    {"no_content_field", [] { return Replace(Valid(), "1.003:", "1.006:"); }, "no content field"},
};

class LyingTransactions : public ::testing::TestWithParam<Lie> {};

TEST_P(LyingTransactions, AreRefusedWithAReason) {
  const Bytes b = GetParam().make();
  An2Transaction t;
  const DecodeStatus s = zorv_tool::ParseTransaction(b.data(), b.size(), t);
  ASSERT_FALSE(s.ok);
  EXPECT_NE(s.error.find(GetParam().message), std::string::npos) << s.error;
  // A reason also ends up as one cell of a measure row, so it has to stay on one line.
  EXPECT_EQ(s.error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(An2, LyingTransactions, ::testing::ValuesIn(kLies),
                         [](const auto& info) { return std::string(info.param.name); });

// The transactions themselves are well formed, so Parse accepts them; the sizes are judged only
// when the image is decoded.
TEST(An2, ImagesLargerThanTheirDataOrTheLimitAreRefusedBeforeAllocating) {
  struct Case {
    int width, height;
    Bytes data;
    std::int64_t limit;
    const char* message;
  };
  const Picture p = AsymmetricPicture(4, 3);
  // The first case needs 4 * 4 = 16 bytes and has 12. The second declares 65535 * 65535 =
  // 4294836225 pixels, more than a signed 32-bit int can hold, and must be refused for the limit
  // although its data is too short as well. The last passes the limit, but its PNG disagrees with
  // the declared width.
  const Case cases[] = {
      {4, 4, Raw(p), 1000, "truncated: 12 bytes of pixels for 16"},
      {65535, 65535, Raw(p), 100'000'000, "above the limit"},
      {0, 3, Raw(p), 1000, "invalid size"},
      {5, 3, EncodePng(p, PngKind::kGray), 1000, "the record declares 5x3, its image is 4x3"},
  };
  for (const Case& c : cases) {
    // The data size tells the cases apart: 12 bytes are the raw 4x3 pixels, and a PNG file is
    // longer than that.
    const Bytes bytes =
        TransactionBuilder()
            .Type14(1, 1, c.width, c.height, c.data.size() == 12 ? "NONE" : "PNG", c.data)
            .Build();
    const An2Transaction t = Parse(bytes);
    ASSERT_EQ(t.images.size(), 1u);
    Picture out;
    ReadLimits limits;
    limits.maxPixels = c.limit;
    const DecodeStatus s = zorv_tool::DecodeTransactionImage(t.images[0], limits, out);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.error.find(c.message), std::string::npos) << s.error;
    EXPECT_NE(s.error.find("record 2 (Type-14)"), std::string::npos) << s.error;
  }
}

// The reference transactions: 40 finger images in five files.
struct Reference {
  const char* file;
  std::vector<std::pair<std::string, int>> images;  // name, finger position
};

// Images "#1".."#N" with these finger positions.
std::vector<std::pair<std::string, int>> Numbered(const std::vector<int>& positions) {
  // {14, 13, 15} gives ("#1", 14), ("#2", 13), ("#3", 15). This fits files whose IDCs run from 1
  // without repeats, so no name carries an @ part.
  std::vector<std::pair<std::string, int>> out;
  for (std::size_t i = 0; i < positions.size(); ++i)
    out.emplace_back("#" + std::to_string(i + 1), positions[i]);
  return out;
}

// Ten rolled fingers, then the plain impressions: both thumbs, right and left four.
const std::vector<int> kTenprint = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 12, 11, 13};

// The lists hold 3 + 4 + 14 + 5 + 14 = 40 images, the total checked at the end of the test.
const Reference kReferences[] = {
    {"slaps-type4-type14.an2", Numbered({14, 13, 15})},
    {"slaps-type4.an2", Numbered({14, 12, 11, 13})},
    {"tenprint-type4.an2", Numbered(kTenprint)},
    {"tip-eji-type14-wsq.an2", Numbered({19, 19, 19, 19, 19})},
    {"tpcard-type14-nqm.an2", Numbered(kTenprint)},
};

// Three bytes cannot hold a picture, so only the error text tells whether the decoder is there.
// The string must match the one DecodeWsq gives in a build without it, or the tests below would
// try to decode.
bool WsqBuilt() {
  Picture p;
  const std::uint8_t empty[3] = {0xFF, 0xA0, 0xFF};
  return zorv_tool::DecodeWsq(empty, 3, ReadLimits{}, p).error != "WSQ decoding not built";
}

TEST(An2References, FortyImagesFoundNamedAndDecoded) {
  const std::filesystem::path dir = ZORV_AN2_DIR;
  if (!std::filesystem::exists(dir / "tenprint-type4.an2"))
    GTEST_SKIP() << "reference transactions not available (" << dir << ")";
  std::size_t total = 0;
  for (const Reference& r : kReferences) {
    const Bytes bytes = ReadFile((dir / r.file).string());
    const An2Transaction t = Parse(bytes);
    ASSERT_EQ(t.images.size(), r.images.size()) << r.file;
    EXPECT_EQ(t.otherRecords, 1u) << r.file;  // the Type-2 record
    for (std::size_t i = 0; i < t.images.size(); ++i) {
      EXPECT_EQ(t.images[i].name, r.images[i].first) << r.file;
      EXPECT_EQ(t.images[i].fingerPosition, r.images[i].second) << r.file << " " << i;
      EXPECT_EQ(t.images[i].compression, zorv_tool::An2Compression::kWsq);
      // Without the decoder the names, positions and compression are still checked; only the
      // decoding is left out.
      if (!WsqBuilt()) continue;
      Picture p;
      const DecodeStatus s = zorv_tool::DecodeTransactionImage(t.images[i], ReadLimits{}, p);
      EXPECT_TRUE(s.ok) << r.file << " " << t.images[i].name << ": " << s.error;
    }
    total += t.images.size();
  }
  EXPECT_EQ(total, 40u);
}

// Compares twice: the payload in the record must be the WSQ file byte for byte, and both ways of
// reading it, from the record and from the file, must give the same pixels.
TEST(An2References, Type4PixelsEqualTheWsqDecodesOfTheSamePayloads) {
  const std::filesystem::path an2 = ZORV_AN2_DIR, wsq = ZORV_WSQ_DIR;
  if (!std::filesystem::exists(an2 / "tenprint-type4.an2") ||
      !std::filesystem::exists(wsq / "tenprint-01.wsq"))
    GTEST_SKIP() << "reference transactions or WSQ files not available";
  if (!WsqBuilt()) GTEST_SKIP() << "built without the WSQ decoder";
  const Bytes bytes = ReadFile((an2 / "tenprint-type4.an2").string());
  const An2Transaction t = Parse(bytes);
  ASSERT_EQ(t.images.size(), 14u);
  for (const auto& image : t.images) {
    // The files are named by finger position.
    const int f = image.fingerPosition;
    // Positions below 10 get a leading zero: 3 gives tenprint-03.wsq, 14 gives tenprint-14.wsq.
    // The IDC would not do, since image #11 is finger position 14.
    const std::string name =
        std::string("tenprint-") + (f < 10 ? "0" : "") + std::to_string(f) + ".wsq";
    const Bytes payload = ReadFile((wsq / name).string());
    EXPECT_EQ(Bytes(image.data, image.data + image.size), payload) << name;
    Picture fromRecord, fromFile;
    ASSERT_TRUE(zorv_tool::DecodeTransactionImage(image, ReadLimits{}, fromRecord).ok) << name;
    ASSERT_TRUE(zorv_tool::ReadImageFile((wsq / name).string(), ReadLimits{}, fromFile).ok);
    EXPECT_EQ(fromRecord.width, fromFile.width);
    EXPECT_EQ(fromRecord.gray, fromFile.gray) << name;
  }
}

}  // namespace
}  // namespace zorv_tool_test
