// Parse and dump throughput of json98 on canada.json, citm_catalog.json and twitter.json,
// beside nlohmann-json, RapidJSON and simdjson, each reading the same bytes into its own
// document. simdjson is run as it is meant to be used: one parser kept across documents,
// over a padded copy of the text made once.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "json98/json98.h"

namespace {

// The benchmarks' argument is an index into this list, and the same index picks the cached text
// and the label.
const char* const kFiles[] = {"canada.json", "citm_catalog.json", "twitter.json"};

// Reads a file on first use and keeps its text for the process, so the returned reference stays
// valid and repeated runs do not go back to the disk. Callers fetch the text before their timed
// loop. A file that cannot be opened throws.
const std::string& file_text(int index) {
    static std::string texts[std::size(kFiles)];
    std::string& text = texts[index];
    // An empty string marks a text not read yet.
    if (text.empty()) {
        const std::string path = std::string(KAVAROO_TESTDATA_DIR) + "/jsonbench/" + kFiles[index];
        // Binary mode keeps the bytes as stored, so sizes and throughput do not depend on the
        // platform's line endings.
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + path);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

// Call it after the timed loop, when iterations() is the full count. `bytes` is the size of one
// iteration: 10 iterations over 1,000 bytes count as 10,000, which the library divides by the
// time.
void label(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetLabel(kFiles[state.range(0)]);
}

void Json98Parse(benchmark::State& state) {
    const std::string& text = file_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The document lives inside the loop, so freeing it is timed along with building it. The
        // other libraries' parse loops are laid out the same way.
        json98::Json doc = json98::Json::parse(text);
        if (!doc.is_valid()) state.SkipWithError("json98 rejected the file");
        // Keeps the compiler from dropping work whose result is otherwise unused.
        benchmark::DoNotOptimize(doc);
    }
    label(state, text.size());
}

// A deep copy of the parsed document: the lists, maps and strings of a parse made without
// reading any text, which bounds how fast a parse into these containers can be.
void Json98Copy(benchmark::State& state) {
    const std::string& text = file_text(static_cast<int>(state.range(0)));
    // Parsed once, outside the timing; the loop measures only copying and freeing.
    const json98::Json doc = json98::Json::parse(text);
    for (auto _ : state) {
        json98::Json copy(doc);
        benchmark::DoNotOptimize(copy);
    }
    // Counts the source text's size although no text is read, so the rate can be set directly
    // beside Json98Parse.
    label(state, text.size());
}

void NlohmannParse(benchmark::State& state) {
    const std::string& text = file_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // This call throws on malformed text, so there is no result to check as in the other
        // parsers.
        nlohmann::json doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(doc);
    }
    label(state, text.size());
}

void RapidjsonParse(benchmark::State& state) {
    const std::string& text = file_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new Document each time starts with a fresh allocator, so its memory costs are part of
        // every iteration.
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError()) state.SkipWithError("RapidJSON rejected the file");
        benchmark::DoNotOptimize(doc);
    }
    label(state, text.size());
}

void SimdjsonParse(benchmark::State& state) {
    const std::string& text = file_text(static_cast<int>(state.range(0)));
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        // The element is only a view into memory the parser owns, and the next parse overwrites
        // it. The parser must therefore outlive it, and reusing the parser saves allocating its
        // buffers again.
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc) != simdjson::SUCCESS) state.SkipWithError("simdjson rejected the file");
        benchmark::DoNotOptimize(doc);
    }
    // Uses the text's own size, leaving the padding out of the throughput.
    label(state, text.size());
}

// Dump throughput counts the bytes written.
void Json98Dump(benchmark::State& state) {
    const json98::Json doc = json98::Json::parse(file_text(static_cast<int>(state.range(0))));
    // Set anew in each iteration but the same each time, since the document does not change; the
    // last value goes to label().
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = doc.dump();
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    label(state, bytes);
}

void NlohmannDump(benchmark::State& state) {
    const nlohmann::json doc = nlohmann::json::parse(file_text(static_cast<int>(state.range(0))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = doc.dump();
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    label(state, bytes);
}

void RapidjsonDump(benchmark::State& state) {
    const std::string& text = file_text(static_cast<int>(state.range(0)));
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Buffer and writer are made afresh, so growing the output is timed here as it is for the
        // libraries that return a new string.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        // The size in bytes of the text written, without a terminating null.
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    label(state, bytes);
}

void SimdjsonDump(benchmark::State& state) {
    const simdjson::padded_string padded(file_text(static_cast<int>(state.range(0))));
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    // Parsing is done once before the loop; parser and element stay alive together because the
    // element reads from the parser.
    if (parser.parse(padded).get(doc) != simdjson::SUCCESS) state.SkipWithError("simdjson rejected the file");
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Given a parsed element, minify() writes the document out as compact text, which makes it
        // the counterpart of dump().
        std::string out = simdjson::minify(doc);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    label(state, bytes);
}

// Registers one run per entry of kFiles, so a file added there is picked up by every benchmark
// below without further changes.
void files(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < static_cast<int>(std::size(kFiles)); ++i) b->Arg(i);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Json98Parse)->Apply(files);
BENCHMARK(Json98Copy)->Apply(files);
BENCHMARK(NlohmannParse)->Apply(files);
BENCHMARK(RapidjsonParse)->Apply(files);
BENCHMARK(SimdjsonParse)->Apply(files);
BENCHMARK(Json98Dump)->Apply(files);
BENCHMARK(NlohmannDump)->Apply(files);
BENCHMARK(RapidjsonDump)->Apply(files);
BENCHMARK(SimdjsonDump)->Apply(files);

}  // namespace

BENCHMARK_MAIN();
