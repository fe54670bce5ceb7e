// The reader of a record's XML fragments against one plain pass over the
// same text (finding every '<'): the ratio stays flat from a short
// fragment to the longest one accepted, so the reader's time is linear in
// the fragment's length.
#include <benchmark/benchmark.h>

#include <string>

#include "import/kit/fragment_reader.h"
#include "ratio.h"

namespace {

// Elements of drug items filling `size` bytes.
std::string fragment(std::size_t size) {
  std::string text;
  const std::string item = "<LEK_PR><REGNUM>000074</REGNUM><CODE_SH>sh0001</CODE_SH><DATE_INJ>2024-06-05</DATE_INJ></LEK_PR>";
  while (text.size() + item.size() <= size) text += item;
  return text;
}

void BM_ReadElements(benchmark::State& state) {
  const std::string text = fragment(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto e = lorgis::import::read_elements(text, "LEK_PR");
    benchmark::DoNotOptimize(e);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FindEveryTag(benchmark::State& state) {
  const std::string text = fragment(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t n = 0;
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ReadElements)->Arg(1000)->Arg(65000);
BENCHMARK(BM_FindEveryTag)->Arg(1000)->Arg(65000);

}  // namespace

LORGIS_BENCH_MAIN({{"fragment_reader_1k", "BM_ReadElements/1000", "BM_FindEveryTag/1000"},
                   {"fragment_reader_64k", "BM_ReadElements/65000", "BM_FindEveryTag/65000"}});
