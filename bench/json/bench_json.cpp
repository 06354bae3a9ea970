// Reading 5 MB of object-heavy JSON (tweets-like) and 5 MB of number-heavy JSON (coordinate
// arrays) with our reader, nlohmann::json and RapidJSON side by side; cStringBuilder appending a
// million short pieces against std::string +=. Prints the speed ratios at the end.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "json/cstringbuilder.h"
#include "json/json.h"

namespace {

constexpr std::size_t kTamano = 5 * 1024 * 1024;

// Deterministic pseudo-random numbers (the documents are the same on every run).
class Azar {
public:
    // A 64-bit linear congruential step from a fixed seed; the top 31 bits are returned, so every
    // value is below 2^31.
    std::uint32_t operator()() {
        s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(s_ >> 33);
    }
    // Modulo reduction; n must be nonzero.
    std::uint32_t Hasta(std::uint32_t n) { return (*this)() % n; }

private:
    std::uint64_t s_ = 0x1234567890ABCDEFULL;
};

std::string Palabra(Azar& a, int min, int max) {
    static const char* silabas[] = {"ta", "ma", "no", "ri", "que", "sol", "pa", "len", "tu", "co", "ar", "mi"};
    std::string w;
    // The target length is drawn in [min, max] and syllables of 2 or 3 letters are added until
    // reached, so a word can run up to 2 letters past max, and min = 0 can give an empty word.
    int n = min + static_cast<int>(a.Hasta(max - min + 1));
    while (static_cast<int>(w.size()) < n) w += silabas[a.Hasta(12)];
    return w;
}

// Short texts with the escapes tweets carry: quotes, line breaks, slashes, \u sequences.
std::string Frase(Azar& a) {
    std::string f;
    // 3 to 14 words; after each one, cases 0 to 4 out of 14 add an escape, so about 5 words in 14
    // carry one.
    int palabras = 3 + static_cast<int>(a.Hasta(12));
    for (int k = 0; k < palabras; ++k) {
        if (k) f += ' ';
        f += Palabra(a, 2, 9);
        switch (a.Hasta(14)) {
            // Backslashes are doubled in C++, so the document holds the JSON escape itself and
            // each reader must decode it.
            case 0: f += "\\n"; break;
            case 1: f += "\\\"ok\\\""; break;
            case 2: f += " \\u00e9\\u00f1"; break;
            case 3: f += " http:\\/\\/t.co\\/" + Palabra(a, 4, 6); break;
            case 4: f += " \\ud83d\\ude00"; break;
            default: break;
        }
    }
    return f;
}

std::string GenerarTweets() {
    Azar a;
    std::string s = "{\"statuses\": [";
    // Statuses are added while the text is under kTamano, so the result ends a little over 5 MB,
    // plus the closing brackets.
    for (int n = 0; s.size() < kTamano; ++n) {
        if (n) s += ",";
        // 1e18 plus a value below 2^31 fits in a signed 64-bit integer, so each reader gets a
        // whole number rather than an overflow.
        std::string id = std::to_string(1000000000000000000ULL + a());
        s += "{\"created_at\": \"Sun Aug 31 00:29:15 +0000 2014\", \"id\": " + id + ", \"id_str\": \"" + id +
             "\", \"text\": \"" + Frase(a) + "\", \"truncated\": false, \"entities\": {\"hashtags\": [";
        // 0 to 2 hashtags, counting down; the comma follows every one but the last (h > 1).
        for (std::uint32_t h = a.Hasta(3); h > 0; --h)
            s += "{\"text\": \"" + Palabra(a, 3, 8) + "\", \"indices\": [" + std::to_string(a.Hasta(100)) + ", " +
                 std::to_string(a.Hasta(140)) + "]}" + (h > 1 ? "," : "");
        s += "], \"urls\": [], \"user_mentions\": []}, \"user\": {\"id\": " + std::to_string(a()) +
             ", \"name\": \"" + Palabra(a, 4, 12) + "\", \"screen_name\": \"" + Palabra(a, 4, 10) +
             "\", \"location\": \"" + Palabra(a, 0, 10) + "\", \"description\": \"" + Frase(a) +
             "\", \"followers_count\": " + std::to_string(a.Hasta(100000)) +
             ", \"verified\": " + (a.Hasta(2) ? "true" : "false") + ", \"lang\": \"es\", \"profile_image_url\": "
             "\"http:\\/\\/pbs.twimg.com\\/profile_images\\/" + std::to_string(a()) + ".jpeg\"}, \"geo\": null, "
             "\"retweet_count\": " + std::to_string(a.Hasta(1000)) + ", \"favorited\": false, \"lang\": \"es\"}";
    }
    return s + "]}";
}

std::string Coordenada(Azar& a, int enteros) {
    std::string c = a.Hasta(2) ? "-" : "";
    c += std::to_string(a.Hasta(enteros)) + ".";
    // 6 to 14 decimal digits follow an integer part below enteros.
    for (std::uint32_t k = 6 + a.Hasta(9); k > 0; --k) c += static_cast<char>('0' + a.Hasta(10));
    return c;
}

std::string GenerarCoordenadas() {
    Azar a;
    std::string s = "{\"type\": \"FeatureCollection\", \"features\": [";
    for (int f = 0; s.size() < kTamano; ++f) {
        if (f) s += ",";
        s += "{\"type\": \"Feature\", \"properties\": {\"name\": \"" + Palabra(a, 4, 10) +
             "\"}, \"geometry\": {\"type\": \"Polygon\", \"coordinates\": [[";
        // 500 points per feature, longitude below 180 and latitude below 90 in absolute value.
        for (int p = 0; p < 500; ++p) s += std::string(p ? "," : "") + "[" + Coordenada(a, 180) + "," + Coordenada(a, 90) + "]";
        s += "]]}}";
    }
    return s + "]}";
}

const std::string& Documento(int cual) {
    // Function-local statics: both documents are built once, on the first call, even when only one
    // is used; each benchmark calls this before its timed loop, so generation is never timed.
    static const std::string tweets = GenerarTweets(), coordenadas = GenerarCoordenadas();
    return cual == 0 ? tweets : coordenadas;
}
// Indexed by the benchmark argument: 0 is tweets, 1 is coordenadas.
const char* kNombreDoc[] = {"tweets", "coordenadas"};

void BM_Ixo(benchmark::State& st) {
    const std::string& doc = Documento(static_cast<int>(st.range(0)));
    // One reader is reused across iterations.
    ixo::json::LectorJson lector;
    for (auto _ : st) {
        auto r = lector.JsonRead(doc);
        // A null result or any recorded error marks the run as failed.
        if (!r || !lector.JsonErrors().empty()) st.SkipWithError("read failed");
        benchmark::DoNotOptimize(r);
    }
    // Sets the bytes_per_second counter that Recolector reads after the run.
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * doc.size()));
    st.SetLabel(kNombreDoc[st.range(0)]);
}

void BM_Nlohmann(benchmark::State& st) {
    const std::string& doc = Documento(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        auto j = nlohmann::json::parse(doc);
        benchmark::DoNotOptimize(j);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * doc.size()));
    st.SetLabel(kNombreDoc[st.range(0)]);
}

void BM_RapidJson(benchmark::State& st) {
    const std::string& doc = Documento(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        // A new Document each iteration, so its allocation is timed as it is for the other
        // readers.
        rapidjson::Document d;
        d.Parse(doc.data(), doc.size());
        if (d.HasParseError()) st.SkipWithError("parse failed");
        benchmark::DoNotOptimize(d);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * doc.size()));
    st.SetLabel(kNombreDoc[st.range(0)]);
}

BENCHMARK(BM_Ixo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nlohmann)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

const std::vector<std::string>& Piezas() {
    // 2^20 pieces, each a word and a space, built once; the largest range argument is also 2^20,
    // so piezas[k] stays in bounds.
    static const std::vector<std::string> piezas = [] {
        Azar a;
        std::vector<std::string> v;
        v.reserve(1 << 20);
        for (int k = 0; k < (1 << 20); ++k) v.push_back(Palabra(a, 2, 12) + " ");
        return v;
    }();
    return piezas;
}

// Range(0) pieces appended; Complexity() shows the growth is linear.
void BM_Builder(benchmark::State& st) {
    const auto& piezas = Piezas();
    for (auto _ : st) {
        ixo::json::cStringBuilder sb;
        for (std::int64_t k = 0; k < st.range(0); ++k) sb.Append(piezas[k]);
        benchmark::DoNotOptimize(sb.Length());
    }
    // SetComplexityN lets Complexity() fit the time against the piece count.
    st.SetComplexityN(st.range(0));
}

void BM_StringMasIgual(benchmark::State& st) {
    const auto& piezas = Piezas();
    for (auto _ : st) {
        std::string s;
        for (std::int64_t k = 0; k < st.range(0); ++k) s += piezas[k];
        benchmark::DoNotOptimize(s.size());
    }
    st.SetComplexityN(st.range(0));
}

// The naive s = s + piece, only at small sizes: it grows with the square of the count.
void BM_StringIngenuo(benchmark::State& st) {
    const auto& piezas = Piezas();
    for (auto _ : st) {
        std::string s;
        for (std::int64_t k = 0; k < st.range(0); ++k) s = s + piezas[k];
        benchmark::DoNotOptimize(s.size());
    }
    st.SetComplexityN(st.range(0));
}

// Multiplier 4 gives 16384, 65536, 262144 and 1048576 pieces; BM_StringIngenuo, with multiplier 2,
// runs 4096, 8192 and 16384.
BENCHMARK(BM_Builder)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringMasIgual)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringIngenuo)->RangeMultiplier(2)->Range(1 << 12, 1 << 14)->Complexity()->Unit(benchmark::kMillisecond);

// Keeps each run's figures so the ratios can be printed after the table.
class Recolector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class prints the table first; the loop below only records figures.
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median is kept; otherwise the single run.
        for (const auto& r : runs) {
            if (r.error_occurred) continue;
            // Only iteration runs and median aggregates are kept, both under the same run name;
            // other aggregates are skipped.
            bool mediana = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !mediana) continue;
            auto it = r.counters.find("bytes_per_second");
            // A run without the counter keeps 0 bytes per second; tiempo is the CPU time per
            // iteration in the benchmark's unit, milliseconds for all of these.
            Dato d{it == r.counters.end() ? 0.0 : static_cast<double>(it->second), r.GetAdjustedCPUTime()};
            std::string nombre = r.run_name.str();
            if (mediana) medianas[nombre] = d;
            else datos[nombre] = d;
        }
    }
    struct Dato {
        double bytesPorSegundo, tiempo;
    };
    // datos holds plain runs and medianas the medians, each keyed by run name such as BM_Ixo/0; a
    // later run with the same name replaces the earlier one.
    std::map<std::string, Dato> datos, medianas;
    // The figures of a run: its median when there are repetitions, nullptr when it did not run.
    const Dato* Buscar(const std::string& n) const {
        auto m = medianas.find(n);
        if (m != medianas.end()) return &m->second;
        auto d = datos.find(n);
        return d != datos.end() ? &d->second : nullptr;
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Returns 1 when Initialize left any argument it did not consume.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recolector r;
    benchmark::RunSpecifiedBenchmarks(&r);
    // MiB per second of a run, 0 when it is missing or had no counter.
    auto mbs = [&](const std::string& n) {
        const auto* d = r.Buscar(n);
        return d ? d->bytesPorSegundo / (1024.0 * 1024.0) : 0.0;
    };
    std::printf("\n%-12s %10s %10s %10s %12s %12s\n", "document", "ixo MB/s", "nlohmann", "RapidJSON", "ixo/nlohmann",
                "ixo/RapidJSON");
    for (int d = 0; d < 2; ++d) {
        std::string arg = "/" + std::to_string(d);
        double i = mbs("BM_Ixo" + arg), n = mbs("BM_Nlohmann" + arg), rj = mbs("BM_RapidJson" + arg);
        // A row is printed only when all three readers ran; a ratio above 1 means our reader was
        // faster.
        if (i > 0 && n > 0 && rj > 0)
            std::printf("%-12s %10.1f %10.1f %10.1f %12.2f %12.2f\n", kNombreDoc[d], i, n, rj, i / n, i / rj);
    }
    // 1048576 is the 1 << 20 argument, the largest size both builders ran.
    const auto *b = r.Buscar("BM_Builder/1048576"), *s = r.Buscar("BM_StringMasIgual/1048576");
    if (b && s)
        std::printf("cStringBuilder / std::string += (1M pieces, CPU time): %.2f ms / %.2f ms = %.2f\n", b->tiempo,
                    s->tiempo, b->tiempo / s->tiempo);
    benchmark::Shutdown();
    return 0;
}
