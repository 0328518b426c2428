#include "cli/measure_input.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>
#include <string>

#include "api/record_conversion.h"
#include "files/file_pictures.h"
#include "zorv_io.h"

namespace zorv_tool {

namespace {

std::size_t FileSize(const std::string& path) {
  std::error_code ec;
  const auto name = std::filesystem::u8path(path);
  if (!std::filesystem::is_regular_file(name, ec)) return 0;
  const auto size = std::filesystem::file_size(name, ec);
  return ec ? 0 : static_cast<std::size_t>(size);
}

// One reading of a file under the budget, as the readers' reserve and
// release callbacks see it.
struct Holding {
  Reservation& reservation;
  const std::vector<std::uint8_t>& bytes;
  // The largest holding a picture of the file has needed: after giving
  // everything back, the worker waits for this much before reading again.
  std::size_t& largest;
  bool retry = false;  // a picture did not fit beside the others' holdings
};

// Holds the file's bytes and what the picture's decoding and measuring take,
// or asks for a retry.
int ZORV_IO_CALL Reserve(void* context, std::int64_t width, std::int64_t height) {
  Holding& h = *static_cast<Holding*>(context);
  const std::size_t need = h.bytes.size() + static_cast<std::size_t>(zorv_io_peak_bytes(
                                                h.bytes.data(), h.bytes.size(), width, height));
  h.largest = std::max(h.largest, need);
  if (h.retry) return 0;
  if (need <= h.reservation.held() || h.reservation.Resize(need)) return 1;
  h.retry = true;
  return 0;
}

// The picture is measured: its share goes back, the file's bytes stay held.
void ZORV_IO_CALL Release(void* context, std::int64_t, std::int64_t) {
  Holding& h = *static_cast<Holding*>(context);
  if (h.reservation.held() > h.bytes.size()) h.reservation.Resize(h.bytes.size());
}

zorv_io_options IoOptions(const MeasureOptions& options) {
  zorv_io_options io;
  zorv_io_options_init(&io);
  io.order = options.order == RowOrder::kTopDown ? ZORV_IO_TOP_DOWN : ZORV_IO_BOTTOM_UP;
  io.threshold = options.threshold;
  io.details = options.details ? 1 : 0;
  return io;
}

// The readers' limits; with a holding, each picture is reserved in the
// budget through it.
zorv_io_limits IoLimits(const ReadLimits& limits, Holding* holding) {
  zorv_io_limits io;
  zorv_io_limits_init(&io);
  io.max_pixels = limits.maxPixels;
  io.max_file_bytes = MaxFileBytes(limits);
  if (holding) {
    io.reserve = Reserve;
    io.release = Release;
    io.context = holding;
  }
  return io;
}

}  // namespace

std::vector<Measurement> MeasureInput(const InputItem& item, const MeasureOptions& options,
                                      const ReadLimits& limits, std::size_t* otherRecords,
                                      MemoryBudget* budget,
                                      std::shared_ptr<TransactionRecords>* records) {
  if (!item.error.empty()) return {ErrorMeasurement(item.path, item.error)};
  std::vector<Measurement> out;
  const zorv_io_options io = IoOptions(options);
  Reservation reservation(budget);
  std::size_t largest = 0;
  try {
    for (;;) {
      if (budget) reservation.Acquire(std::max(largest, FileSize(item.path)));
      std::vector<std::uint8_t> bytes;
      const DecodeStatus read = ReadFileBytes(item.path, limits, bytes);
      if (!read.ok) return {ErrorMeasurement(item.path, read.error)};
      if (records) {
        const std::size_t count = zorv_io_record_count(bytes.data(), bytes.size());
        if (count > 1) {
          if (otherRecords) *otherRecords = zorv_io_other_records(bytes.data(), bytes.size());
          *records = std::make_shared<TransactionRecords>(
              TransactionRecords{item.path, std::move(bytes), count});
          return out;
        }
      }
      Holding holding{reservation, bytes, largest};
      const zorv_io_limits readLimits = IoLimits(limits, budget ? &holding : nullptr);
      // Most files give one record; a transaction a few dozen at most.
      std::vector<zorv_io_record> rows(16);
      std::size_t count = 0;
      for (;;) {
        const int result = zorv_io_measure_bytes(bytes.data(), bytes.size(), &readLimits, &io,
                                                 rows.data(), rows.size(), &count);
        if (result != ZORV_IO_E_SPACE || holding.retry) break;
        rows.resize(count);
      }
      if (holding.retry) {
        // No room beside the others: give everything back and wait, holding
        // nothing, for the whole need (so that waiting never deadlocks).
        reservation.Clear();
        continue;
      }
      if (otherRecords) *otherRecords = zorv_io_other_records(bytes.data(), bytes.size());
      for (std::size_t i = 0; i < count && i < rows.size(); ++i) {
        out.emplace_back();
        FromRecord(rows[i], item.path, out.back());
      }
      break;
    }
  } catch (const std::bad_alloc&) {
    out.push_back(ErrorMeasurement(item.path + PositionPart(out.size()), "out of memory"));
  } catch (const std::exception& e) {
    out.push_back(ErrorMeasurement(item.path + PositionPart(out.size()), e.what()));
  }
  return out;
}

Measurement MeasureRecord(const TransactionRecords& records, std::size_t index,
                          const MeasureOptions& options, const ReadLimits& limits,
                          MemoryBudget* budget) {
  const zorv_io_options io = IoOptions(options);
  Reservation reservation(budget);
  // The file's bytes are shared by its records; each holds them, so that
  // the budget counts them while any record is being measured.
  std::size_t largest = records.bytes.size();
  Measurement m;
  try {
    for (;;) {
      if (budget) reservation.Acquire(largest);
      Holding holding{reservation, records.bytes, largest};
      const zorv_io_limits readLimits = IoLimits(limits, budget ? &holding : nullptr);
      zorv_io_record row;
      zorv_io_measure_record(records.bytes.data(), records.bytes.size(), index, &readLimits, &io,
                             &row);
      if (holding.retry) {
        reservation.Clear();  // wait, holding nothing, for the whole need
        continue;
      }
      FromRecord(row, records.path, m);
      break;
    }
  } catch (const std::bad_alloc&) {
    m = ErrorMeasurement(records.path, "out of memory");
  } catch (const std::exception& e) {
    m = ErrorMeasurement(records.path, e.what());
  }
  return m;
}

}  // namespace zorv_tool
